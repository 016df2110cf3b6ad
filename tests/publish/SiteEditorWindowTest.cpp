/*
 * Drives the site template editor, its name dialog and the publication wizard through their real
 * widgets, then checks the model that comes back, the template files on disk and, at the end, a
 * generated site. The windows block their caller, so a test first arms a handler for the next
 * window of a given type and only then makes the click that opens it; handlers nest where one
 * window leads to another. Editor tests go through one helper that runs the checks inside the open
 * editor and returns the model the editor hands back. They share the themes folder given by the
 * preferences, which therefore have to be started before a template path is built. Checks run
 * inside callbacks, where a failed ASSERT leaves only the callback, so the tests set a flag there
 * and test it again afterwards.
 */
#include "MPref2.h"
#include "WAssistantPublication.h"
#include "WSiteWeb.h"
#include "cvxAppearanceGuard.h"
#include "cvxFakeAppServices.h"
#include "cvxPhpSite.h"
#include "cvxPicture.h"
#include "cvxSiteEditorList.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxWhenShown.h"
#include "cvxWidgetGrab.h"
#include "wAjouterTemplate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using cvxTest::whenShown;

// Must run before themeFile, whose paths hang on the theme folder. The ASSERT returns from this
// helper only, so the calling test goes on after a failure here.
void usePreferences()
{
    EXPECT_TRUE(cvxTest::startPreferences().isEmpty());
    ASSERT_FALSE(MPref2::PreferencesGetThemeFolder().isEmpty());
}

// A template is a folder holding an XML file of the same name: themeFile("Maison") gives
// Maison/Maison.xml under the themes folder, and themeFile("Maison", "top.png") gives its header
// picture.
QString themeFile(const QString& name, const QString& file = {})
{
    return QDir(MPref2::PreferencesGetThemeFolder())
        .filePath(name + u'/' + (file.isEmpty() ? name + QStringLiteral(".xml") : file));
}

// The hand-written template "Maison" in the themes folder.
void installMaison()
{
    // Both files are needed, because the tests read the header picture back from the template's
    // own folder.
    for (const char* file : {"Maison.xml", "top.png"}) {
        const QString name = QString::fromLatin1(file);
        ASSERT_TRUE(cvxTest::writeFile(themeFile(QStringLiteral("Maison"), name),
                                       cvxTest::readFile(CVX_FIXTURE("themes/Maison/") + name)));
    }
}

// What xmllint reads at a path of a saved file.
QString xpath(const QString& file, const QString& path)
{
    // The string() wrapper turns each result into plain text: an element gives its unescaped
    // content, and count(...) gives a number such as "2". A path that matches several nodes yields
    // the first one, and one that matches nothing yields an empty string. Trimming drops the
    // newline xmllint prints, and with it spaces at the ends of the value, so those can't be
    // checked this way.
    return QString::fromUtf8(cvxTest::runProgram(QStringLiteral("xmllint"),
                                                 {QStringLiteral("--xpath"), u"string(" + path + u')', file}))
        .trimmed();
}

// The caption must match exactly. When no button has it, the box is rejected after the failure is
// recorded, so that the code waiting on the box goes on instead of hanging.
void press(QMessageBox* box, const QString& button)
{
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == button) {
            b->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << button.toStdString() << " in " << box->text().toStdString();
    box->reject();
}

// Types the file's path in the name field, as a user may, and accepts. selectFile would leave
// alone a name field that has the focus, and the dialog would then wait with no file chosen.
void chooseFile(QFileDialog* d, const QString& path)
{
    // This is the object name of the name field in Qt's own file dialog, so the helper works with
    // that dialog and not with a native one.
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(path);
    // QFileDialog makes accept() protected while QDialog has it public. The call is virtual, so
    // the file dialog's own accept still runs and takes up the typed path.
    static_cast<QDialog*>(d)->accept();
}

// Presses the next message box's button of that caption, and keeps what the box said.
void whenAsked(const QString& button, QString* said = nullptr, QString* explained = nullptr)
{
    // The handler runs later, when the box shows, so the strings behind the pointers must still be
    // alive then. Both texts are read before the press, because the press closes the box.
    whenShown<QMessageBox>([button, said, explained](QMessageBox* box) {
        if (said)
            *said = box->text();
        if (explained)
            *explained = box->informativeText();
        press(box, button);
    });
}

// Answers the name dialog with a name, or cancels it when the name is empty.
void whenNamed(const QString& name, QString* proposed = nullptr)
{
    // The proposed name has to be read before the field is overwritten. As an empty name means
    // Cancel here, saving with an empty field can't be tried through this helper; the name
    // dialog's own test does that.
    whenShown<wAjouterTemplate>([name, proposed](wAjouterTemplate* d) {
        if (proposed)
            *proposed = d->EFNomModele->text();
        if (name.isEmpty()) {
            d->PBAnnuler->click();
            return;
        }
        d->EFNomModele->setText(name);
        d->PBEnregistrer->click();
    });
}

// Chooses the template menu's entry of that text; keeps the menu's structure.
void choose(WSiteWeb* w, const QString& entry, QString* structure = nullptr)
{
    // The structure is taken before an entry is triggered, as the entry's action may change the
    // templates listed. A disabled or absent entry is not reported: the menu is just hidden, and
    // the caller's later checks have to notice. Calls with an empty entry are made for the
    // structure alone.
    whenShown<QMenu>([entry, structure](QMenu* menu) {
        if (structure)
            *structure = cvxTest::menuStructure(*menu);
        for (QAction* a : menu->actions()) {
            if (a->text() == entry && a->isEnabled()) {
                a->trigger();
                menu->hide();
                return;
            }
        }
        menu->hide();
    });
    // This click comes last because it brings up the menu the handler above waits for.
    w->PMThemes->click();
}

// Opens the editor, runs the checks inside it and returns the model it gives back on closing. With
// sansGestion the menu has no "Manage templates" entry; with menuBloque the template button is
// disabled. The inside function must close the editor itself, by OK or Cancel.
SiteWebClass runEditor(const QString& name, bool sansGestion, bool menuBloque, std::function<void(WSiteWeb*)> inside)
{
    whenShown<WSiteWeb>([inside](WSiteWeb* w) {
        inside(w);
        // A check that stopped half-way must not leave the editor waiting.
        if (w->isVisible()) {
            // An ASSERT that fails in the inside function returns from it early, before its
            // closing click. Cancelling here lets EditerSite return, so the test can report the
            // failure.
            ADD_FAILURE() << "the editor was left open";
            w->PBAnnuler->click();
        }
    });
    // Nor may a dialog that never got its answer: they are all closed, and the test fails.
    QTimer watchdog;
    // The first minute is the time allowed for the whole editor session. After it has run out the
    // timer goes on every two seconds, since closing one window may bring up another that also
    // waits.
    watchdog.setInterval(60000);
    QObject::connect(&watchdog, &QTimer::timeout, [&watchdog] {
        ADD_FAILURE() << "a window waited for an answer that never came";
        watchdog.setInterval(2000);
        // Menus are hidden and dialogs rejected, so that every nested loop gets its way out. Only
        // visible windows count, as hidden ones may stay among the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
                menu->hide();
            else if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                dialog->reject();
        }
    });
    watchdog.start();
    // Blocks until the editor closes; the handler above runs during this call. The watchdog is a
    // local, so it stops when the call returns.
    return WSiteWeb::Instance()->EditerSite(name, sansGestion, menuBloque);
}

// Finds the line edit of the cell being edited, or null when no cell is open. Qt deletes a closed
// editor a little later, so hidden leftovers may still be children of the viewport and are
// skipped.
QLineEdit* cellEditor(cvxSiteEditorList* list)
{
    for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>()) {
        if (e->isVisible())
            return e;
    }
    return nullptr;
}

// Types a cell's new text as the user does: the cell opened, its text replaced, Return.
void typeInCell(cvxSiteEditorList* list, int row, int column, const QString& text)
{
    // The row is made current first, as a click would do, and the cell is then opened from code,
    // so a test need not know which mouse action starts editing.
    list->setCurrentItem(list->topLevelItem(row), column);
    list->editItem(list->topLevelItem(row), column);
    QLineEdit* editor = cellEditor(list);
    // A cell that did not open ends this helper only; the caller goes on and its next check shows
    // the unchanged text.
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The list takes the text once the editor has closed.
    QCoreApplication::processEvents();
}

// Looks a label up by its key, which is the row's tag and not a visible column. Column 0 has the
// default text and column 1 the user's own. Gives null when no row has the key.
QTreeWidgetItem* labelRow(WSiteWeb* w, const QString& key)
{
    for (int i = 0; i < w->LBLibelles->topLevelItemCount(); ++i) {
        if (cvxSiteEditorList::RowTag(w->LBLibelles->topLevelItem(i)) == key)
            return w->LBLibelles->topLevelItem(i);
    }
    return nullptr;
}

// The names in list order, so a comparison of the joined string checks order and count together.
// Column 1 is the name; column 2 holds the address.
QStringList linkNames(WSiteWeb* w)
{
    QStringList names;
    for (int i = 0; i < w->LBLiens->topLevelItemCount(); ++i)
        names << w->LBLiens->Cell(i, 1);
    return names;
}

} // namespace

// Goes the whole way round: load a template that differs from the defaults, compare the controls,
// change one control of each kind, save, and read the file back. Elements that were not touched
// are checked too, so a value lost between loading and saving shows up.
TEST(SiteEditor, HandWrittenTemplateLoadsEditsAndSavesBackEveryElement)
{
    usePreferences();
    installMaison();
    // Each pixel gets its own colour, with red up to 63 * 4 = 252 and green up to 19 * 12 = 228,
    // both within 255. A picture that was scaled, flipped or cropped on its way to the template
    // would therefore not compare equal.
    QImage chosen(64, 20, QImage::Format_RGB32);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 20; ++y)
            chosen.setPixelColor(x, y, QColor(x * 4, y * 12, 90));
    const QString chosenFile = cvxTest::tempPath(QStringLiteral("pictures/header.png"));
    ASSERT_TRUE(chosen.save(chosenFile, "PNG"));

    // Set only once the checks inside the editor have passed their last ASSERT; the test stops
    // afterwards if it is still false, instead of reading a file that was never saved.
    bool checked = false;
    const SiteWebClass site = runEditor(QStringLiteral("Maison"), false, false, [&](WSiteWeb* w) {
        // Every control as loaded.
        struct Row
        {
            const char* what;
            QVariant actual;
            QVariant expected;
        };
        // The values are read while the table is built, before the edits below, so the comparison
        // is with the state right after loading.
        const Row loaded[] = {
            {"caption", w->PMThemes->text(), QStringLiteral("Maison")},
            {"window title", w->EFTitreFenetre->text(), QStringLiteral("Ma vidéothèque")},
            {"index.php", w->RBPHPIndex->isChecked(), true},
            {"picture header", w->RBHautDePageImage->isChecked(), false},
            {"title header", w->RBHautDePageTitre->isChecked(), true},
            {"header title", w->EFTitreHautDePage->text(), QStringLiteral("Chez moi")},
            {"latest entries", w->CBDernieresEntrees->isChecked(), false},
            {"latest number", w->PMDernieresEntrees->currentText(), QStringLiteral("10")},
            {"paginate", w->CBPaginer->isChecked(), true},
            {"per page, a number no row offers", w->PMNbFilmsParPage->currentText(), QStringLiteral("60")},
            {"second column", w->PMSecondeColonne->currentText(), QStringLiteral("Directors")},
            {"publishing date", w->CBDatePublication->isChecked(), false},
            {"lent", w->CBAfficherPrets->isChecked(), true},
            {"not seen", w->CBAfficherFilmsVus->isChecked(), false},
            {"list links", w->CBListeLiens->isChecked(), true},
            {"list code 1", w->CBListeCodePerso1->isChecked(), true},
            {"list code 2", w->CBListeCodePerso2->isChecked(), false},
            {"bonus", w->CBAfficherBonus->isChecked(), false},
            {"comments", w->CBAfficherCommentaires->isChecked(), true},
            {"media", w->CBAfficherInformationsSupport->isChecked(), false},
            {"detail links", w->CBDetailLiens->isChecked(), true},
            {"detail code 1", w->CBDetailCodePerso1->isChecked(), false},
            {"detail code 2", w->CBDetailCodePerso2->isChecked(), true},
            {"copyright", w->CBCopyright->isChecked(), true},
            {"copyright text", w->EFCopyright->text(), QStringLiteral("© 1999 La maison")},
            {"mail", w->CBMail->isChecked(), false},
            {"mail name", w->EFMailNom->text(), QStringLiteral("Écrivez-moi")},
            {"mail address", w->EFMailAdresse->text(), QStringLiteral("moi@example.org")},
            {"links title", w->EFTitreSiteFavoris->text(), QStringLiteral("Sites amis")},
            {"links", linkNames(w).join(u','), QStringLiteral("Zèbre,Abricot")},
            {"second link address", w->LBLiens->Cell(1, 2), QStringLiteral("http://abricot.example/?a=1&b=2")},
            {"code 1 title", w->EFTitreCodePerso1->text(), QStringLiteral("Annonce")},
            {"code 1", w->EFCodePerso1->toPlainText(), QStringLiteral("<b>Fermé</b> en août")},
            {"code 2 title", w->EFTitreCodePerso2->text(), QStringLiteral("Pied")},
            {"code 2", w->EFCodePerso2->toPlainText(), QStringLiteral("<i>merci</i>")},
            {"label navbar_go", labelRow(w, QStringLiteral("navbar_go"))->text(1), QStringLiteral("Allez !")},
            {"label navbar_go default", labelRow(w, QStringLiteral("navbar_go"))->text(0), QStringLiteral("Go!")},
            {"label powered_by", labelRow(w, QStringLiteral("powered_by"))->text(1), QStringLiteral("Propulsé par")},
            {"label movie_count", labelRow(w, QStringLiteral("movie_count"))->text(1), QStringLiteral("%d movie(s)")},
            {"label rows", w->LBLibelles->topLevelItemCount(), 17},
            {"header picture", w->CImageHautDePage->imageOriginal().pixelColor(3, 3), QColor(200, 30, 30)},
            {"changed", w->Changed, false},
        };
        // The rows are compared as QVariant, so the expected value should have the type the
        // control gives: a bool for a check box, an int for a count, a QColor for a pixel.
        for (const Row& r : loaded)
            EXPECT_EQ(r.actual, r.expected) << r.what;
        // The option rules hold for the loaded values.
        for (QWidget* off : {static_cast<QWidget*>(w->STDernieresEntrees), static_cast<QWidget*>(w->PMDernieresEntrees),
                             static_cast<QWidget*>(w->PBModifierImage), static_cast<QWidget*>(w->STMail),
                             static_cast<QWidget*>(w->EFMailNom), static_cast<QWidget*>(w->STMail1),
                             static_cast<QWidget*>(w->EFMailAdresse), static_cast<QWidget*>(w->BBSupprimerLien)})
            EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
        // The other half of the rules. Their controls depend on options that the template switches
        // on, such as pagination for the films per page.
        for (QWidget* on : {static_cast<QWidget*>(w->EFTitreHautDePage), static_cast<QWidget*>(w->PMNbFilmsParPage),
                            static_cast<QWidget*>(w->EFCopyright), static_cast<QWidget*>(w->PMThemes)})
            EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();

        // One change per kind of control.
        w->EFTitreFenetre->end(false);
        // Real key presses go in at the cursor, which was moved to the end, so "Ma vidéothèque"
        // becomes "Ma vidéothèque !".
        QTest::keyClicks(w->EFTitreFenetre, QStringLiteral(" !"));
        EXPECT_TRUE(w->Changed);
        // The template has the bonus option off, so this click turns it on and the saved file must
        // say OUI.
        w->CBAfficherBonus->click();
        w->RBPHPListe->click();
        // This list is disabled, as the latest entries are switched off. The number is saved all
        // the same: the file must hold 20 next to a switch that still says NON.
        w->PMDernieresEntrees->setCurrentIndex(w->PMDernieresEntrees->findText(QStringLiteral("20")));
        w->EFCodePerso1->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->EFCodePerso1, QStringLiteral(" <hr>"));
        w->TabPanel1->setCurrentIndex(1);
        // The earlier edits have already raised the flag. It is cleared before each step that
        // follows, so the check after the step proves that this step alone raises it.
        w->Changed = false;
        const int navbar = w->LBLibelles->indexOfTopLevelItem(labelRow(w, QStringLiteral("navbar_title")));
        typeInCell(w->LBLibelles, navbar, 1, QStringLiteral("Ma Ciné"));
        EXPECT_TRUE(w->Changed) << "label cell";
        // "+" opens the new link's name for editing.
        w->Changed = false;
        w->PBAjouterLien->click();
        EXPECT_TRUE(w->Changed) << "link added";
        QLineEdit* name = cellEditor(w->LBLiens);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), u"Website");
        name->setText(QStringLiteral("Nouveau lien"));
        QTest::keyClick(name, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->LBLiens->Cell(2, 2), u"https://");
        // "-" removes the selected link.
        w->LBLiens->setCurrentItem(w->LBLiens->topLevelItem(0));
        EXPECT_TRUE(w->BBSupprimerLien->isEnabled());
        w->Changed = false;
        // Removes row 0, "Zèbre", which leaves "Abricot" at 0 and "Nouveau lien" at 1.
        w->BBSupprimerLien->click();
        EXPECT_TRUE(w->Changed) << "link removed";
        // The last link dragged to the top, as the list's move does it.
        QTreeWidgetItem* moved = w->LBLiens->takeTopLevelItem(1);
        // takeTopLevelItem hands the item over to the caller, and inserting it gives it back to
        // the list. "Nouveau lien" goes from row 1 to row 0, and the saved file must follow this
        // order.
        w->LBLiens->insertTopLevelItem(0, moved);
        EXPECT_EQ(linkNames(w).join(u','), u"Nouveau lien,Abricot");
        // The header picture through the file dialog; cancelling it changes nothing.
        w->Changed = false;
        whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
        // The radio button has to come first. The template was loaded with a title header, which
        // keeps the picture button disabled, and click() on a disabled button does nothing. The
        // change this click makes is then cleared, so that the cancelled file dialog is judged on
        // its own.
        w->RBHautDePageImage->click();
        w->Changed = false;
        w->PBModifierImage->click();
        EXPECT_FALSE(w->Changed);
        EXPECT_EQ(w->CImageHautDePage->imageOriginal().pixelColor(3, 3), QColor(200, 30, 30));
        // A second handler is needed, as the first one was used up by the cancelled dialog.
        whenShown<QFileDialog>([chosenFile](QFileDialog* d) {
            EXPECT_TRUE(d->nameFilters().join(u' ').contains(u"*.png"));
            EXPECT_EQ(d->windowTitle(), u"Top picture");
            chooseFile(d, chosenFile);
        });
        w->PBModifierImage->click();
        EXPECT_TRUE(w->Changed);
        EXPECT_EQ(w->CImageHautDePage->imageOriginal().size(), QSize(64, 20));
        checked = true;
        QString said;
        // "Maison" is the user's own template, so Save writes it under its present name and no
        // name dialog has to be answered.
        whenAsked(QStringLiteral("Save"), &said);
        w->PBOK->click();
        EXPECT_EQ(said, u"You have made changes.");
    });
    ASSERT_TRUE(checked);
    EXPECT_EQ(site.NomModele, u"Maison");
    EXPECT_EQ(site.TitreFenetre, u"Ma vidéothèque !");

    const QString file = themeFile(QStringLiteral("Maison"));
    // With --noout xmllint only parses, and its exit code is 0 when the file is well-formed. That
    // covers the titles, addresses and HTML code with characters that must be escaped.
    EXPECT_EQ(cvxTest::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}).exitCode, 0);
    // The file keeps fixed words and not the captions on screen: the second column shows
    // "Directors" and is saved as "Realisateurs", and options are OUI or NON. The link positions
    // follow the moved list, so LienURL[1] is the added link. Addresses and code appear here
    // unescaped, as xpath returns them.
    const QPair<const char*, const char*> elements[] = {
        {"/cinovaxel_theme/TitreFenetre", "Ma vidéothèque !"},
        {"/cinovaxel_theme/NomPageIndex", "cinovaxel_liste.php"},
        {"/cinovaxel_theme/HautDePageFormat", "Image"},
        {"/cinovaxel_theme/HautDePageTitre", "Chez moi"},
        {"/cinovaxel_theme/ListeDernieresEntrees", "NON"},
        {"/cinovaxel_theme/ListeDernieresEntreesNombre", "20"},
        {"/cinovaxel_theme/ListePaginer", "OUI"},
        {"/cinovaxel_theme/ListePaginerNombre", "60"},
        {"/cinovaxel_theme/ListeSecondeColonne", "Realisateurs"},
        {"/cinovaxel_theme/ListeDatePublication", "NON"},
        {"/cinovaxel_theme/ListePretsEnCours", "OUI"},
        {"/cinovaxel_theme/ListeNonVus", "NON"},
        {"/cinovaxel_theme/ListeLiens", "OUI"},
        {"/cinovaxel_theme/ListeCodePerso1", "OUI"},
        {"/cinovaxel_theme/ListeCodePerso2", "NON"},
        {"/cinovaxel_theme/DetailBonus", "OUI"},
        {"/cinovaxel_theme/DetailCommentaires", "OUI"},
        {"/cinovaxel_theme/DetailInformationsSupport", "NON"},
        {"/cinovaxel_theme/DetailLiens", "OUI"},
        {"/cinovaxel_theme/DetailCodePerso1", "NON"},
        {"/cinovaxel_theme/DetailCodePerso2", "OUI"},
        {"/cinovaxel_theme/PiedCopyright", "OUI"},
        {"/cinovaxel_theme/PiedCopyrightLibelle", "© 1999 La maison"},
        {"/cinovaxel_theme/PiedMail", "NON"},
        {"/cinovaxel_theme/PiedMailNom", "Écrivez-moi"},
        {"/cinovaxel_theme/PiedMailAdresse", "moi@example.org"},
        {"/cinovaxel_theme/LiensTitre", "Sites amis"},
        {"count(/cinovaxel_theme/LiensURL/LienURL)", "2"},
        {"/cinovaxel_theme/LiensURL/LienURL[1]/Libelle", "Nouveau lien"},
        {"/cinovaxel_theme/LiensURL/LienURL[1]/URL", "https://"},
        {"/cinovaxel_theme/LiensURL/LienURL[2]/Libelle", "Abricot"},
        {"/cinovaxel_theme/LiensURL/LienURL[2]/URL", "http://abricot.example/?a=1&b=2"},
        {"/cinovaxel_theme/CodePerso1Titre", "Annonce"},
        {"/cinovaxel_theme/CodePerso1Valeur", "<b>Fermé</b> en août <hr>"},
        {"/cinovaxel_theme/CodePerso2Titre", "Pied"},
        {"/cinovaxel_theme/CodePerso2Valeur", "<i>merci</i>"},
        {"/cinovaxel_theme/Libelles/Libelle[Variable='navbar_title']/Valeur", "Ma Ciné"},
        {"/cinovaxel_theme/Libelles/Libelle[Variable='navbar_go']/Valeur", "Allez !"},
        {"/cinovaxel_theme/Libelles/Libelle[Variable='powered_by']/Valeur", "Propulsé par"},
        {"/cinovaxel_theme/Libelles/Libelle[Variable='extra_label']/Valeur", "en plus"},
        {"/cinovaxel_theme/Libelles/Libelle[Variable='last_update']/Valeur", "Last updated on %s"},
    };
    // The expected texts are UTF-8 literals with accents, so they are decoded as such; the paths
    // are plain ASCII.
    for (const auto& [path, expected] : elements)
        EXPECT_EQ(xpath(file, QString::fromLatin1(path)), QString::fromUtf8(expected)) << path;
    // The saved header picture is the chosen one, pixel for pixel.
    const QImage saved(themeFile(QStringLiteral("Maison"), QStringLiteral("top.png")));
    ASSERT_EQ(saved.size(), chosen.size());
    // QImage compares the format as well as the pixels, and a loaded PNG may come in another
    // format, so it is converted to that of the original first.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), chosen);
}

// An unreadable choice is not the same as a cancelled dialog: it clears the picture and counts as
// a change. Declining to save keeps the template file as it was, but the returned model still has
// the empty picture.
TEST(SiteEditor, AFileWithoutAPictureEmptiesTheHeaderPicture)
{
    usePreferences();
    const QString notAPicture = cvxTest::tempPath(QStringLiteral("pictures/faux.png"));
    ASSERT_TRUE(cvxTest::writeFile(notAPicture, "not a picture"));
    bool ran = false;
    const SiteWebClass site = runEditor(QStringLiteral("Default"), false, false, [&](WSiteWeb* w) {
        ran = true;
        // The default template does have a header picture; without that, the empty one checked
        // below would prove nothing.
        EXPECT_FALSE(w->CImageHautDePage->imageOriginal().isNull());
        whenShown<QFileDialog>([notAPicture](QFileDialog* d) { chooseFile(d, notAPicture); });
        w->PBModifierImage->click();
        EXPECT_TRUE(w->CImageHautDePage->imageOriginal().isNull());
        EXPECT_TRUE(w->Changed);
        EXPECT_TRUE(w->isVisible());
        whenAsked(QStringLiteral("Don't save"));
        w->PBOK->click();
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(site.HautDePageImage.isNull());
}

// Checks which controls each option enables or disables, and that every click marks the model as
// changed. The editor is opened with its template button blocked, which is checked first.
TEST(SiteEditor, OptionRulesFollowClicksAndMarkTheChange)
{
    usePreferences();
    bool ran = false;
    (void)runEditor(QStringLiteral("Default"), true, true, [&ran](WSiteWeb* w) {
        ran = true;
        EXPECT_FALSE(w->PMThemes->isEnabled());
        EXPECT_FALSE(w->Changed);
        struct Rule
        {
            const char* what;
            QAbstractButton* click;
            QList<QWidget*> enabled;
            QList<QWidget*> disabled;
        };
        // The rows run in order on the same window, and each starts from the state the one before
        // it left, so a row can't be moved alone. "Paginate on", for example, only makes sense
        // after "paginate off". A row need list only the controls it is about; the first one has
        // no click and describes the window as opened.
        const Rule rules[] = {
            {"at opening",
             nullptr,
             {w->STDernieresEntrees, w->PMDernieresEntrees, w->STNbFilmParPage, w->PMNbFilmsParPage, w->STCopyright,
              w->EFCopyright, w->PBModifierImage, w->PMSecondeColonne, w->CImageHautDePage, w->PBAjouterLien},
             {w->STMail, w->EFMailNom, w->STMail1, w->EFMailAdresse, w->EFTitreHautDePage, w->BBSupprimerLien}},
            {"recent entries off", w->CBDernieresEntrees, {}, {w->STDernieresEntrees, w->PMDernieresEntrees}},
            {"recent entries on", w->CBDernieresEntrees, {w->STDernieresEntrees, w->PMDernieresEntrees}, {}},
            {"paginate off", w->CBPaginer, {w->PMSecondeColonne}, {w->STNbFilmParPage, w->PMNbFilmsParPage}},
            {"paginate on", w->CBPaginer, {w->STNbFilmParPage, w->PMNbFilmsParPage}, {}},
            {"copyright off", w->CBCopyright, {}, {w->STCopyright, w->EFCopyright}},
            {"mail on", w->CBMail, {w->STMail, w->EFMailNom, w->STMail1, w->EFMailAdresse}, {}},
            {"mail off", w->CBMail, {}, {w->STMail, w->EFMailNom, w->STMail1, w->EFMailAdresse}},
            {"title header", w->RBHautDePageTitre, {w->EFTitreHautDePage, w->CImageHautDePage}, {w->PBModifierImage}},
            {"picture header", w->RBHautDePageImage, {w->PBModifierImage}, {w->EFTitreHautDePage}},
        };
        for (const Rule& r : rules) {
            w->Changed = false;
            if (r.click) {
                // Clicks near the left edge at half height, where the box or radio mark is. The
                // centre of a wide control may lie to the right of its text, where a click does
                // not toggle it.
                QTest::mouseClick(r.click, Qt::LeftButton, {}, QPoint(5, r.click->height() / 2));
                EXPECT_TRUE(w->Changed) << r.what;
            }
            for (QWidget* e : r.enabled)
                EXPECT_TRUE(e->isEnabled()) << r.what << " " << e->objectName().toStdString();
            for (QWidget* d : r.disabled)
                EXPECT_FALSE(d->isEnabled()) << r.what << " " << d->objectName().toStdString();
        }
        // Disabling keeps the choices and texts.
        EXPECT_EQ(w->PMNbFilmsParPage->currentText(), u"50");
        // The number is still 10 after its option was switched off and on again, and the picture
        // has stayed through the change to a title header and back.
        EXPECT_EQ(w->PMDernieresEntrees->currentText(), u"10");
        EXPECT_FALSE(w->CImageHautDePage->imageOriginal().isNull());
        w->PBAnnuler->click();
    });
    EXPECT_TRUE(ran);
}

// Names come back exactly as typed, spaces included, so even three spaces are accepted. Refused
// are an empty name, the menu's own entries whatever their case, and names such as "a/b" or ".."
// that could not be one plain folder name. A refusal leaves the dialog open with the typed text.
TEST(SiteEditor, NameDialogTakesNamesAsTypedAndRefusesTheOthers)
{
    struct Row
    {
        QString name;
        QString message; // empty: accepted
    };
    // "dEfAuLt" and "Manage Templates" show that case is ignored when comparing with the reserved
    // names, while the message quotes the name as it was typed.
    const Row rows[] = {
        {QString(), QStringLiteral("Template name cannnot be empty")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral(" name "), QString()},
        {QStringLiteral("dEfAuLt"), QStringLiteral("You cannot name a template 'dEfAuLt'")},
        {QStringLiteral("Save this template"), QStringLiteral("You cannot name a template 'Save this template'")},
        {QStringLiteral("Manage Templates"), QStringLiteral("You cannot name a template 'Manage Templates'")},
        {QStringLiteral("-"), QStringLiteral("You cannot name a template '-'")},
        {QStringLiteral("a/b"), QStringLiteral("You cannot name a template 'a/b'")},
        {QStringLiteral("a:b"), QStringLiteral("You cannot name a template 'a:b'")},
        {QStringLiteral("."), QStringLiteral("You cannot name a template '.'")},
        {QStringLiteral(".."), QStringLiteral("You cannot name a template '..'")},
    };
    for (const Row& r : rows) {
        QString seen;
        QString selected;
        whenShown<wAjouterTemplate>([&](wAjouterTemplate* d) {
            // Read before the text is replaced, as setText drops the selection. The proposed name
            // comes up selected, so that typing replaces it.
            selected = d->EFNomModele->selectedText();
            EXPECT_EQ(d->EFNomModele->text(), u"Proposé");
            d->EFNomModele->setText(r.name);
            if (!r.message.isEmpty())
                whenShown<QMessageBox>([&seen](QMessageBox* box) {
                    // This handler is armed only for rows that expect a refusal; otherwise it
                    // would stay waiting after an accepted name and could catch a message box of a
                    // later step.
                    seen = box->text();
                    box->accept();
                });
            // Return in the field is Save.
            QTest::keyClick(d->EFNomModele, Qt::Key_Return);
            // An accepted name has closed the dialog by now. A refused one has not, so Escape
            // closes it here and the call below can return.
            if (d->isVisible()) {
                EXPECT_EQ(d->EFNomModele->text(), r.name);
                QTest::keyClick(d, Qt::Key_Escape);
            }
        });
        // Blocks until the handler above has closed the dialog, so the strings it fills can be
        // checked right after.
        const QString result = wAjouterTemplate::ChoisirNomTemplate(nullptr, QStringLiteral("Proposé"));
        EXPECT_EQ(selected, u"Proposé");
        if (r.message.isEmpty()) {
            EXPECT_EQ(result, r.name);
            EXPECT_EQ(seen, QString());
        } else {
            // The refused name must not leak out after Escape: the result is empty, which callers
            // take as cancelled.
            EXPECT_EQ(result, QString()) << r.name.toStdString();
            EXPECT_EQ(seen, r.message);
        }
    }
    // Escape returns nothing even with a valid name.
    whenShown<wAjouterTemplate>([](wAjouterTemplate* d) {
        d->EFNomModele->setText(QStringLiteral("Valide"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(wAjouterTemplate::ChoisirNomTemplate(nullptr, QString()), QString());
}

// Follows "Save this template" through a new name, a name already taken, a folder the editor
// doesn't know of and a cancelled name dialog, then checks what Cancel gives back.
TEST(SiteEditor, SaveAsAndTheOverwriteQuestion)
{
    usePreferences();
    // The themes folder must be missing or empty at the start, because the menu strings below list
    // every template in it.
    ASSERT_FALSE(QDir(MPref2::PreferencesGetThemeFolder()).exists() &&
                 !QDir(MPref2::PreferencesGetThemeFolder()).isEmpty());
    const QString nouveau = themeFile(QStringLiteral("Nouveau"));
    bool ran = false;
    const SiteWebClass site = runEditor(QStringLiteral("Default"), false, false, [&](WSiteWeb* w) {
        ran = true;
        QString menu;
        choose(w, QString(), &menu);
        // The star marks the current template and the bars are separators. With no template of the
        // user's own, nothing stands between the first two bars.
        EXPECT_EQ(menu.toStdString(), "*Default | | Save this template | [Manage templates]");

        // Save this template asks no question about changes, and proposes the current name.
        w->EFTitreFenetre->setText(QStringLiteral("v1"));
        QString proposed;
        // The field must propose the name of the template being edited, here "Default", although
        // that name itself can't be saved to.
        whenNamed(QStringLiteral("Nouveau"), &proposed);
        choose(w, QStringLiteral("Save this template"));
        EXPECT_EQ(proposed, u"Default");
        EXPECT_EQ(w->PMThemes->text(), u"Nouveau");
        // Saving under a new name makes the new template the current one: the button, the model
        // and the menu's star all move to it, and the changes count as saved.
        EXPECT_EQ(w->NomModele, u"Nouveau");
        EXPECT_FALSE(w->Changed);
        EXPECT_EQ(xpath(nouveau, QStringLiteral("/cinovaxel_theme/TitreFenetre")), u"v1");
        choose(w, QString(), &menu);
        EXPECT_EQ(menu.toStdString(), "Default | *Nouveau | Save this template | [Manage templates]");

        // The existing template: Return and Escape keep it, only "Replace" replaces it.
        w->EFTitreFenetre->setText(QStringLiteral("v2"));
        // Neither key may fall on "Replace". After each one the file still has v1, the editor
        // keeps its changes and its template, and the next round starts from the same state.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            QString said;
            QString explained;
            // Typed in lower case although the template is "Nouveau": the name counts as taken
            // whatever its case, and the question quotes the spelling just typed.
            whenNamed(QStringLiteral("nouveau"));
            whenShown<QMessageBox>([&, key](QMessageBox* box) {
                said = box->text();
                explained = box->informativeText();
                QTest::keyClick(box, key);
            });
            choose(w, QStringLiteral("Save this template"));
            EXPECT_EQ(said, u"This template already exists.");
            EXPECT_EQ(explained, u"Do you want to replace template 'nouveau' ?");
            EXPECT_EQ(xpath(nouveau, QStringLiteral("/cinovaxel_theme/TitreFenetre")), u"v1") << key;
            EXPECT_TRUE(w->Changed);
            EXPECT_EQ(w->PMThemes->text(), u"Nouveau");
        }
        whenNamed(QStringLiteral("Nouveau"));
        whenAsked(QStringLiteral("Replace"));
        choose(w, QStringLiteral("Save this template"));
        EXPECT_EQ(xpath(nouveau, QStringLiteral("/cinovaxel_theme/TitreFenetre")), u"v2");

        // A folder made behind the editor's back is not overwritten unasked.
        ASSERT_TRUE(QDir().mkpath(QDir(MPref2::PreferencesGetThemeFolder()).filePath(QStringLiteral("Cachette"))));
        // The folder has no template file in it, yet its presence alone must bring up the
        // question. The check below makes sure that declining wrote no XML file there.
        ASSERT_TRUE(cvxTest::writeFile(themeFile(QStringLiteral("Cachette"), QStringLiteral("keep.txt")), "x"));
        QString said;
        whenNamed(QStringLiteral("Cachette"));
        whenAsked(QStringLiteral("Don't replace"), &said);
        choose(w, QStringLiteral("Save this template"));
        EXPECT_EQ(said, u"This template already exists.");
        EXPECT_FALSE(QFile::exists(themeFile(QStringLiteral("Cachette"))));

        // The name dialog cancelled: nothing written, the editor as it was.
        whenNamed(QString());
        choose(w, QStringLiteral("Save this template"));
        EXPECT_EQ(w->PMThemes->text(), u"Nouveau");
        // The current template is "Nouveau" at this point, which makes the check on the returned
        // "Default" meaningful.
        w->PBAnnuler->click();
    });
    ASSERT_TRUE(ran);
    // Cancel gives back the opening template; what was saved meanwhile stays.
    EXPECT_EQ(site.NomModele, u"Default");
    EXPECT_EQ(site.TitreFenetre, u"Cinovaxel");
    EXPECT_TRUE(QFile::exists(nouveau));
    // The header picture is written beside the XML file, so the new template stands on its own.
    EXPECT_TRUE(QFile::exists(themeFile(QStringLiteral("Nouveau"), QStringLiteral("top.png"))));
}

// Choosing another template while there are changes asks first. The steps build on one another:
// declined, no changes, saved, and last a default template whose save is cancelled.
TEST(SiteEditor, SwitchingTemplatesAsksAboutChanges)
{
    usePreferences();
    installMaison();
    // The raw bytes are kept, so that a rewrite with the same meaning would still be noticed after
    // "Don't save".
    const QByteArray maison = cvxTest::readFile(themeFile(QStringLiteral("Maison")));
    bool ran = false;
    const SiteWebClass site = runEditor(QStringLiteral("Maison"), true, false, [&](WSiteWeb* w) {
        ran = true;
        QString menu;
        choose(w, QString(), &menu);
        EXPECT_EQ(menu.toStdString(), "Default | *Maison | Save this template");

        // Declined: the other template comes, the changes are lost.
        w->EFTitreFenetre->setText(QStringLiteral("changed"));
        QString said;
        whenAsked(QStringLiteral("Don't save"), &said);
        choose(w, QStringLiteral("Default"));
        EXPECT_EQ(said, u"You have made changes.");
        EXPECT_EQ(w->EFTitreFenetre->text(), u"Cinovaxel");
        EXPECT_EQ(w->PMThemes->text(), u"Default");
        // The default template has no links, so an empty list shows that those of "Maison" were
        // cleared and not carried over.
        EXPECT_EQ(w->LBLiens->topLevelItemCount(), 0);
        EXPECT_FALSE(w->Changed);
        EXPECT_EQ(cvxTest::readFile(themeFile(QStringLiteral("Maison"))), maison);

        // No change: no question. Loading twice gives the same list.
        choose(w, QStringLiteral("Maison"));
        // Choosing the template that is already current loads it again. The links must be replaced
        // and not appended, which would give four names in place of two.
        choose(w, QStringLiteral("Maison"));
        EXPECT_EQ(w->EFTitreFenetre->text(), u"Ma vidéothèque");
        EXPECT_EQ(linkNames(w).join(u','), u"Zèbre,Abricot");
        EXPECT_FALSE(w->Changed);

        // Saved: the template is written under its own name, no name asked.
        w->EFTitreFenetre->setText(QStringLiteral("X"));
        whenAsked(QStringLiteral("Save"));
        choose(w, QStringLiteral("Default"));
        EXPECT_EQ(xpath(themeFile(QStringLiteral("Maison")), QStringLiteral("/cinovaxel_theme/TitreFenetre")), u"X");
        EXPECT_EQ(w->PMThemes->text(), u"Default");

        // On the default template "Save" asks a name; cancelling it keeps the editor as it was.
        w->EFTitreFenetre->setText(QStringLiteral("sur défaut"));
        // Two windows follow each other here: the question, then the name dialog. Their types
        // differ, so both handlers can be armed beforehand.
        whenAsked(QStringLiteral("Save"));
        whenNamed(QString());
        choose(w, QStringLiteral("Maison"));
        // Cancelling the name stops the switch as well. Otherwise "Maison" would load over changes
        // the user had asked to save.
        EXPECT_EQ(w->PMThemes->text(), u"Default");
        EXPECT_EQ(w->EFTitreFenetre->text(), u"sur défaut");
        EXPECT_TRUE(w->Changed);

        // OK asks again; declined, nothing is written and the model has the changes.
        whenAsked(QStringLiteral("Don't save"));
        // On OK, "Don't save" means something else than on a switch: no file is written, but the
        // edited values still go back to the caller.
        w->PBOK->click();
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(site.TitreFenetre, u"sur défaut");
    EXPECT_EQ(site.NomModele, u"Default");
    // The default template must never get a file of its own in the themes folder.
    EXPECT_FALSE(QFile::exists(themeFile(QStringLiteral("Default"))));
}

// Two writes that fail in different ways: the file can't be written in full, and the template's
// folder can't be made. Both must leave the editor open on "Maison" with the changes still marked.
TEST(SiteEditor, AFailedWriteIsShownAndKeepsTheChanges)
{
    usePreferences();
    installMaison();
    const QByteArray maison = cvxTest::readFile(themeFile(QStringLiteral("Maison")));
    bool ran = false;
    (void)runEditor(QStringLiteral("Maison"), false, false, [&](WSiteWeb* w) {
        ran = true;
        w->EFTitreFenetre->setText(QStringLiteral("never written"));
        QString said;
        {
            // The block holds the limit only for the save itself. A template is far longer than
            // 64, so its write fails, while the files written further down are not affected.
            const cvxTest::FileSizeLimit limit(64);
            whenShown<QMessageBox>([&said](QMessageBox* question) {
                // The failure message is a message box like the question, so its handler is armed
                // only once the question is up, and before the press that leads to it.
                whenAsked(QStringLiteral("OK"), &said);
                press(question, QStringLiteral("Save"));
            });
            w->PBOK->click();
        }
        EXPECT_TRUE(said.startsWith(u"Unable to save ")) << said.toStdString();
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->Changed);
        EXPECT_EQ(w->PMThemes->text(), u"Maison");
        // The old file is byte for byte the same, so a write that breaks off must not have cut it
        // short.
        EXPECT_EQ(cvxTest::readFile(themeFile(QStringLiteral("Maison"))), maison);

        // A template folder that can't be made: the same message, nothing else.
        ASSERT_TRUE(
            cvxTest::writeFile(QDir(MPref2::PreferencesGetThemeFolder()).filePath(QStringLiteral("Bloque")), "x"));
        said.clear();
        // A plain file named "Bloque" now stands where the folder would have to be. It counts as
        // an existing template, so the overwrite question comes first and the failure after
        // "Replace".
        whenNamed(QStringLiteral("Bloque"));
        whenShown<QMessageBox>([&said](QMessageBox* question) {
            // The overwrite question first, then the failure.
            whenAsked(QStringLiteral("OK"), &said);
            press(question, QStringLiteral("Replace"));
        });
        choose(w, QStringLiteral("Save this template"));
        EXPECT_TRUE(said.startsWith(u"Unable to save ")) << said.toStdString();
        EXPECT_EQ(w->PMThemes->text(), u"Maison");
        // The name may change only after a successful write; otherwise the next Save would go to a
        // template that doesn't exist.
        EXPECT_EQ(w->NomModele, u"Maison");
        EXPECT_TRUE(w->Changed);
        w->PBAnnuler->click();
    });
    ASSERT_TRUE(ran);
}

// Duplicate names are looked for on OK, not while typing. The editor then stays open, turns to the
// links page and opens the name of the later duplicate for editing.
TEST(SiteEditor, DuplicateLinkNamesKeepTheEditorOpenOnTheLinks)
{
    usePreferences();
    bool ran = false;
    const SiteWebClass site = runEditor(QStringLiteral("Default"), false, false, [&](WSiteWeb* w) {
        ran = true;
        w->TabPanel1->setCurrentIndex(1);
        // "A" and "a" are alike, since case is ignored. The third link, row 2, is the one to be
        // pointed out.
        for (const char* name : {"A", "B", "a"}) {
            w->PBAjouterLien->click();
            QLineEdit* editor = cellEditor(w->LBLiens);
            ASSERT_NE(editor, nullptr);
            editor->setText(QString::fromLatin1(name));
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        // Leaves the links page on purpose, so that the check for page 1 after OK shows that the
        // editor itself went back to it.
        w->TabPanel1->setCurrentIndex(0);
        QString said;
        whenAsked(QStringLiteral("OK"), &said);
        w->PBOK->click();
        EXPECT_EQ(said, u"This label is already used");
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->TabPanel1->currentIndex(), 1);
        EXPECT_EQ(w->LBLiens->indexOfTopLevelItem(w->LBLiens->currentItem()), 2);
        QLineEdit* open = cellEditor(w->LBLiens);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->text(), u"a");
        // The cell is already open for the correction, so the text goes straight into its editor;
        // "C" ends the conflict.
        open->setText(QStringLiteral("C"));
        QTest::keyClick(open, Qt::Key_Return);
        QCoreApplication::processEvents();

        // Two empty names are alike too.
        w->PBAjouterLien->click();
        // Escape closes the name cell but the row stays, so these two links become rows 3 and 4,
        // and their names are emptied below.
        QTest::keyClick(cellEditor(w->LBLiens), Qt::Key_Escape);
        QCoreApplication::processEvents();
        w->PBAjouterLien->click();
        QTest::keyClick(cellEditor(w->LBLiens), Qt::Key_Escape);
        QCoreApplication::processEvents();
        typeInCell(w->LBLiens, 3, 1, QString());
        typeInCell(w->LBLiens, 4, 1, QString());
        said.clear();
        whenAsked(QStringLiteral("OK"), &said);
        w->PBOK->click();
        EXPECT_EQ(said, u"This label is already used");
        EXPECT_EQ(w->LBLiens->indexOfTopLevelItem(w->LBLiens->currentItem()), 4);
        // Closes the cell that the refused OK opened, before rows are removed under it.
        QTest::keyClick(cellEditor(w->LBLiens), Qt::Key_Escape);
        QCoreApplication::processEvents();
        // Row 3 is removed twice: after the first removal, the former row 4 has moved up to 3.
        for (int i = 0; i < 2; ++i) {
            w->LBLiens->setCurrentItem(w->LBLiens->topLevelItem(3));
            w->BBSupprimerLien->click();
        }
        whenAsked(QStringLiteral("Don't save"));
        w->PBOK->click();
    });
    ASSERT_TRUE(ran);
    const QList<QPair<QString, QString>> links = {{QStringLiteral("A"), QStringLiteral("https://")},
                                                  {QStringLiteral("B"), QStringLiteral("https://")},
                                                  {QStringLiteral("C"), QStringLiteral("https://")}};
    // The three remaining links are in the model although saving was declined, each with the
    // address a new link starts with.
    EXPECT_EQ(site.LiensURL.entries(), links);
}

// The preferences may rename or remove the template being edited. After they close, the editor
// reads the list of templates again and goes to the default one, without marking a change.
TEST(SiteEditor, ManageTemplatesEndsOnTheDefaultTemplate)
{
    usePreferences();
    installMaison();
    // Stands in for the preferences' site themes page, which renames a template.
    QWidget* over = nullptr;
    // Declared before the editor runs, so that the fake services are in place for the whole
    // session. The handler stores the parent it was given, to show that the preferences open over
    // the editor.
    cvxTest::FakeAppServices app;
    app.openPreferences = [&over](QWidget* parent, cvxAppServices::PreferencesPage page) {
        EXPECT_EQ(page, cvxAppServices::PreferencesPage::SiteThemes);
        over = parent;
        QDir themes(MPref2::PreferencesGetThemeFolder());
        // Renames only the folder. That is enough for the new name to be listed, since the
        // editor's list below has "Villa" alone.
        EXPECT_TRUE(themes.rename(QStringLiteral("Maison"), QStringLiteral("Villa")));
    };
    bool ran = false;
    (void)runEditor(QStringLiteral("Maison"), false, false, [&](WSiteWeb* w) {
        ran = true;
        QString menu;
        choose(w, QStringLiteral("Manage templates"), &menu);
        // Taken before the entry was triggered, so it still shows "Maison". The entry has no
        // brackets here, unlike in the save-as test, which sets up no service to open the
        // preferences.
        EXPECT_EQ(menu.toStdString(), "Default | *Maison | Save this template | Manage templates");
        EXPECT_EQ(over, w);
        EXPECT_EQ(w->ListeThemes, QStringList{QStringLiteral("Villa")});
        EXPECT_EQ(w->PMThemes->text(), u"Default");
        EXPECT_EQ(w->EFTitreFenetre->text(), u"Cinovaxel");
        EXPECT_FALSE(w->Changed);
        w->PBAnnuler->click();
    });
    ASSERT_TRUE(ran);
}

// Makes pictures of both pages in both appearances, and checks one colour that must differ between
// them.
TEST(SiteEditor, ScreenshotsOfBothTabsLightAndDark)
{
    usePreferences();
    installMaison();
    for (const bool dark : {false, true}) {
        // The appearance holds for one round of the loop, so the editor has to open and close
        // within it.
        const cvxAppearanceGuard appearance(dark);
        bool ran = false;
        (void)runEditor(QStringLiteral("Maison"), false, false, [&](WSiteWeb* w) {
            ran = true;
            const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
            EXPECT_FALSE(cvxTest::grabToPng(w, u"WSiteWeb-general-" + mode).isEmpty());
            w->TabPanel1->setCurrentIndex(1);
            w->LBLiens->setCurrentItem(w->LBLiens->topLevelItem(0));
            // The pixel check uses its own picture, grabbed with the second page already in front.
            const QImage page2 = cvxTest::grab(w);
            EXPECT_FALSE(cvxTest::grabToPng(w, u"WSiteWeb-additional-" + mode).isEmpty());
            // The separator under the last label row that shows, in the appearance's grey.
            QTreeWidgetItem* second = w->LBLibelles->topLevelItem(1);
            // The rectangle is relative to the list's viewport, so the point is mapped to the
            // window, which is what was grabbed. bottom() is the last pixel row inside the
            // rectangle, where the separator is drawn.
            const QRect cell = w->LBLibelles->visualItemRect(second);
            const QPoint onLine = w->LBLibelles->viewport()->mapTo(w, QPoint(cell.center().x(), cell.bottom()));
            // The picture is in device pixels and the point in logical ones: at a ratio of 2,
            // (100, 50) on the window is (200, 100) in the picture.
            EXPECT_EQ(page2.pixelColor(onLine * page2.devicePixelRatio()),
                      dark ? QColor(0x33, 0x33, 0x33) : QColor(0xEE, 0xEE, 0xEE));
            w->PBAnnuler->click();
        });
        EXPECT_TRUE(ran);
    }
    whenShown<wAjouterTemplate>([](wAjouterTemplate* d) {
        EXPECT_FALSE(cvxTest::grabToPng(d, QStringLiteral("wAjouterTemplate")).isEmpty());
        d->PBAnnuler->click();
    });
    (void)wAjouterTemplate::ChoisirNomTemplate(nullptr, QStringLiteral("Mon modèle"));
}

// The name of a template saved from within the editor must come back through the wizard to its
// caller, and the edited values must reach the wizard's own model.
TEST(SiteEditor, WizardOpensTheEditorAndKeepsItsTemplate)
{
    usePreferences();
    WAssistantPublication wizard;
    QString modele = QStringLiteral("Default");
    bool edited = false;
    whenShown<WAssistantPublication>([&](WAssistantPublication* wiz) {
        // Four steps lead to the page with the button that opens the editor; its enabled state is
        // checked before it is used.
        for (int i = 0; i < 4; ++i)
            wiz->PBSuivant->click();
        ASSERT_TRUE(wiz->PBConfigurerSite->isEnabled());
        whenShown<WSiteWeb>([&](WSiteWeb* w) {
            edited = true;
            QString menu;
            choose(w, QString(), &menu);
            // Opened from the preferences side: no "Manage templates".
            EXPECT_EQ(menu.toStdString(), "*Default | | Save this template");
            w->EFTitreHautDePage->setText(QStringLiteral("Du magicien"));
            whenNamed(QStringLiteral("Assistant"));
            choose(w, QStringLiteral("Save this template"));
            // Saving the template has cleared the changes, so OK asks nothing and no handler is
            // armed for a question.
            w->PBOK->click();
        });
        wiz->PBConfigurerSite->click();
        EXPECT_EQ(wiz->STNomModele->text(), u"(Current template: Assistant)");
        EXPECT_EQ(wiz->siteWeb.HautDePageTitre, u"Du magicien");
        // Without a site there is nothing to configure, so the button must follow this box.
        wiz->CBInclureSiteWeb->setChecked(false);
        EXPECT_FALSE(wiz->PBConfigurerSite->isEnabled());
        // Closes the wizard by Escape. The template saved meanwhile is still reported through
        // modele, which went in as "Default".
        QTest::keyClick(wiz, Qt::Key_Escape);
    });
    EXPECT_TRUE(wizard.LancerAssistant(false, modele, QString()));
    EXPECT_TRUE(edited);
    EXPECT_EQ(modele, u"Assistant");
    EXPECT_EQ(xpath(themeFile(QStringLiteral("Assistant")), QStringLiteral("/cinovaxel_theme/HautDePageTitre")),
              u"Du magicien");
}

// Takes an edited template through saving, generation, a PHP server and a browser, so that it is
// the finished page that gets checked.
TEST(SiteEditor, EditedTemplateReachesTheGeneratedSite)
{
    usePreferences();
    QImage header(600, 80, QImage::Format_RGB32);
    // One strong colour over 600 x 80 = 48000 pixels, so that the picture can be counted in a
    // screenshot of the page.
    header.fill(QColor(255, 0, 255));
    const QString headerFile = cvxTest::tempPath(QStringLiteral("pictures/bandeau.png"));
    ASSERT_TRUE(header.save(headerFile, "PNG"));

    bool ran = false;
    const SiteWebClass site = runEditor(QStringLiteral("Default"), false, false, [&](WSiteWeb* w) {
        ran = true;
        whenShown<QFileDialog>([headerFile](QFileDialog* d) { chooseFile(d, headerFile); });
        // The default template already has a picture header, so the button is enabled without
        // choosing the option first.
        w->PBModifierImage->click();
        w->CBListeLiens->click();
        w->CBListeCodePerso1->click();
        w->EFTitreCodePerso1->setText(QStringLiteral("Annonce"));
        w->EFCodePerso1->setPlainText(QStringLiteral("<p id=\"perso\">Séance ce soir</p>"));
        w->EFTitreSiteFavoris->setText(QStringLiteral("Mes voisins"));
        w->TabPanel1->setCurrentIndex(1);
        w->PBAjouterLien->click();
        QLineEdit* name = cellEditor(w->LBLiens);
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("Ciné-club"));
        QTest::keyClick(name, Qt::Key_Return);
        QCoreApplication::processEvents();
        typeInCell(w->LBLiens, 0, 2, QStringLiteral("https://cineclub.example/"));
        const int navbar = w->LBLibelles->indexOfTopLevelItem(labelRow(w, QStringLiteral("navbar_title")));
        typeInCell(w->LBLibelles, navbar, 1, QStringLiteral("Ciné Maison"));
        whenAsked(QStringLiteral("Save"));
        // Save on the default template needs a name, so a name dialog follows the question. The
        // accent also tries out a folder name outside ASCII.
        whenNamed(QStringLiteral("Démo"));
        w->PBOK->click();
    });
    ASSERT_TRUE(ran);
    ASSERT_EQ(site.NomModele, u"Démo");

    // The wizard's generation: the template read again from its folder, then the site written.
    const QString root = cvxTest::tempPath(QStringLiteral("site/"));
    auto g = cvxPublishTest::generator(root, cvxPublishTest::sqliteFields());
    // The generator gets both the model and the themes folder, from which it reads the template
    // named in the model.
    g->siteWeb = site;
    g->themesFolder = MPref2::PreferencesGetThemeFolder();
    ASSERT_TRUE(g->GenererFichiers()) << g->lastError.text().toStdString();
    // The picture goes into the site unchanged, compared here before a browser may scale it.
    EXPECT_EQ(QImage(root + QStringLiteral("img/top.png")).convertToFormat(QImage::Format_RGB32), header);
    cvxPublishTest::PhpServer server(root);
    ASSERT_TRUE(server.running());
    // The table has to exist before the page is asked for, as the page reads from it.
    ASSERT_EQ(cvxPublishTest::api(server, QStringLiteral("create_table"),
                                  {{QStringLiteral("code"), QStringLiteral("s3cret")}})
                  .status,
              200);
    const auto browse = [&server](const QStringList& extra) {
        QStringList args = {QStringLiteral("--headless"),
                            QStringLiteral("--no-sandbox"),
                            QStringLiteral("--disable-gpu"),
                            QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"),
                            QStringLiteral("--user-data-dir=") + cvxTest::tempPath(QStringLiteral("chromium/")),
                            QStringLiteral("--virtual-time-budget=3000"),
                            QStringLiteral("--window-size=1000,900")};
        // The address goes last, after the options that say what to produce.
        return cvxTest::execute(QStringLiteral("chromium"),
                                args + extra + QStringList{server.url(QStringLiteral("index.php"))});
    };
    // The dumped page is the document after its scripts have run, so the texts are looked for as
    // the browser holds them.
    const QString dom = QString::fromUtf8(browse({QStringLiteral("--dump-dom")}).output);
    EXPECT_TRUE(dom.contains(u">Ciné Maison</a>")) << dom.left(2000).toStdString();
    EXPECT_TRUE(dom.contains(u"<h4>Mes voisins</h4>"));
    EXPECT_TRUE(dom.contains(u"<a href=\"https://cineclub.example/\">Ciné-club</a>"));
    EXPECT_TRUE(dom.contains(u"<h4>Annonce</h4><p id=\"perso\">Séance ce soir</p>"));
    EXPECT_TRUE(dom.contains(u"src=\"img/top.png\""));
    const QString shot = cvxTest::tempPath(QStringLiteral("shots/site.png"));
    (void)browse({QStringLiteral("--screenshot=") + shot});
    const QImage page(shot);
    ASSERT_FALSE(page.isNull());
    // Only pure magenta counts; blended pixels at scaled edges are left out. The limit of 10000 is
    // well under the 48000 of the full picture, which leaves room for a layout that shrinks or
    // covers part of it.
    int magenta = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            magenta += page.pixelColor(x, y) == QColor(255, 0, 255) ? 1 : 0;
    EXPECT_GT(magenta, 10000) << "the header picture on the page";
    // Keeps the screenshot for looking at when the variable names a folder. QFile::copy doesn't
    // replace an existing file, so an earlier picture there stays.
    if (qEnvironmentVariableIsSet("CVX_KEEP_SHOTS"))
        QFile::copy(shot, qEnvironmentVariable("CVX_KEEP_SHOTS") + QStringLiteral("/site-from-editor.png"));
}
