/*
 * Tests the list-settings page much as a user meets it: mouse clicks and key presses go to its
 * widgets, and results are read both from the widgets and from the settings store. The fixture
 * fills the store, opens the page and finds its widgets by object name. Page and store are
 * separate, so after a change made directly in the store the tests run OuvrirPage again. Much of
 * what is checked is the hand-over between settings: edits of the one shown are stored before
 * another takes its place. Error windows are modal, so ErrorWindows must exist before the action
 * that raises one.
 */
#include "cvxPrefsListePage.h"
#include "MErreurs.h"
#include "MPrefsListeTestSupport.h"
#include "cvxWaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace MPrefsListe;

namespace {

// Serves as the caption lookup that the page receives at construction. A key without an entry is
// its own label, so Acteurs sorts under A, while Emprunteur sorts under B for Borrower and so
// tells label order from key order.
QString pageLabel(const QString& cle)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("TitreVF"), QStringLiteral("Title")},
        {QStringLiteral("Genre"), QStringLiteral("Genre")},
        {QStringLiteral("Annee"), QStringLiteral("Year")},
        {QStringLiteral("Note"), QStringLiteral("Rating")},
        {QStringLiteral("Pays"), QStringLiteral("Country")},
        {QStringLiteral("Duree"), QStringLiteral("Duration")},
        {QStringLiteral("Support"), QStringLiteral("Media")},
        {QStringLiteral("Emprunteur"), QStringLiteral("Borrower")},
        {QStringLiteral("ID"), QStringLiteral("ID")},
        {QStringLiteral("TitreVO"), QStringLiteral("Original title")},
    };
    return labels.value(cle, cle);
}

struct Champ
{
    QString cle;
    bool cochee;
    friend bool operator==(const Champ&, const Champ&) = default;
    friend void PrintTo(const Champ& c, std::ostream* os) { *os << c.cle.toStdString() << (c.cochee ? " ticked" : ""); }
};

// Closes every error window that shows and keeps its title and detail.
class ErrorWindows
{
public:
    ErrorWindows()
    {
        // The timer keeps firing inside the modal window's own loop, so it can close a window that
        // is holding up the test. It is a member, so the captured this is not used after the
        // object has gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                // The texts come from MErreurs and not from the window, and are taken before OK is
                // clicked. A window without a PBOK button would stay open and be recorded again at
                // each tick.
                shown.append({MErreurs::ErreurTitre, MErreurs::ErreurDetail});
                if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("PBOK")))
                    ok->click();
            }
        });
        m_timer.start(10);
    }
    QList<std::pair<QString, QString>> shown;

private:
    QTimer m_timer;
};

class ListSettingsPage : public ListSettingsTest
{
protected:
    // Creates the settings and sets the default name before the page, since the page opens on the
    // default setting. It returns nothing because ASSERT macros need a void function; the widgets
    // are left in members for the tests.
    void open(const QStringList& names, const QString& defaut)
    {
        for (const QString& name : names)
            PrefsListeCreateSetting(name);
        PrefsListeSetDefautSettingName(defaut);
        page = std::make_unique<cvxPrefsListePage>(pageLabel);
        page->OuvrirPage();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        reglages = page->findChild<QTableWidget*>(QStringLiteral("LBListeReglages"));
        champs = page->findChild<QTreeWidget*>(QStringLiteral("LBListeChamps"));
        ajouter = page->findChild<QPushButton*>(QStringLiteral("PBAddReglage"));
        retirer = page->findChild<QPushButton*>(QStringLiteral("PBRemoveReglage"));
        police = page->findChild<QComboBox*>(QStringLiteral("PMPoliceListe"));
        taille = page->findChild<QComboBox*>(QStringLiteral("PMTailleListe"));
        note = page->findChild<QCheckBox*>(QStringLiteral("CBNoteGraphique"));
        horizontal = page->findChild<QAbstractButton*>(QStringLiteral("SCOrientation_0"));
        vertical = page->findChild<QAbstractButton*>(QStringLiteral("SCOrientation_1"));
        ASSERT_TRUE(reglages && champs && ajouter && retirer && police && taille && note && horizontal && vertical);
    }

    // Row 0 is the SETTINGS header, so the first setting is row 1 here and in clickRow.
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < reglages->rowCount(); ++row)
            texts.append(reglages->item(row, 0)->text());
        return texts;
    }

    // -1 stands for no selected row and for more than one, so comparing with a row number also
    // proves that the selection is single.
    int selectedRow() const
    {
        const auto selected = reglages->selectionModel()->selectedRows();
        return selected.size() == 1 ? selected.first().row() : -1;
    }

    QList<Champ> fields() const
    {
        QList<Champ> list;
        for (int i = 0; i < champs->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = champs->topLevelItem(i);
            list.append({item->data(0, Qt::UserRole).toString(), item->checkState(1) == Qt::Checked});
        }
        return list;
    }

    QStringList ticked() const
    {
        QStringList keys;
        for (const Champ& c : fields())
            if (c.cochee)
                keys.append(c.cle);
        return keys;
    }

    void clickRow(int row)
    {
        // Item rectangles are relative to the viewport, so the click must go there and not to the
        // table itself.
        QTest::mouseClick(reglages->viewport(), Qt::LeftButton, {},
                          reglages->visualItemRect(reglages->item(row, 0)).center());
    }

    void clickTick(const QString& cle)
    {
        for (int i = 0; i < champs->topLevelItemCount(); ++i) {
            if (champs->topLevelItem(i)->data(0, Qt::UserRole).toString() == cle) {
                const QModelIndex tick = champs->model()->index(i, 1);
                // Scrolling comes first: with 33 fields the row may lie outside the viewport,
                // where a click on its rectangle would miss.
                champs->scrollTo(tick);
                QTest::mouseClick(champs->viewport(), Qt::LeftButton, {}, champs->visualRect(tick).center());
                return;
            }
        }
        ADD_FAILURE() << "no row for " << cle.toStdString();
    }

    // Types a name into the row's editor and ends the editing with Return.
    void typeName(const QString& name)
    {
        // The row's editor is expected to hold the focus already, opened by a double-click or by
        // adding a setting.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no name being edited";
        // Selecting the old text makes the typed name replace it rather than extend it.
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    static QVariant value(const QString& key, const QString& name) { return PrefsListeGetSettingValue(key, name); }

    // The raw pointers below are children of this page, so they are valid while it lives.
    std::unique_ptr<cvxPrefsListePage> page;
    QTableWidget* reglages = nullptr;
    QTreeWidget* champs = nullptr;
    QPushButton* ajouter = nullptr;
    QPushButton* retirer = nullptr;
    QComboBox* police = nullptr;
    QComboBox* taille = nullptr;
    QCheckBox* note = nullptr;
    QAbstractButton* horizontal = nullptr;
    QAbstractButton* vertical = nullptr;
};

} // namespace

TEST_F(ListSettingsPage, OpensOnTheDefaultSettingUnderTheHeaderRow)
{
    open({QStringLiteral("Default"), QStringLiteral("b"), QStringLiteral("Anime")}, QStringLiteral("b"));
    PrefsListeSetSettingValue(Cle::kColonnes, QStringList{QStringLiteral("Genre"), QStringLiteral("TitreVF")},
                              QStringLiteral("b"));
    page->OuvrirPage();

    EXPECT_EQ(rows(), (QStringList{QStringLiteral("SETTINGS"), QStringLiteral("Anime"), QStringLiteral("b"),
                                   QStringLiteral("Default")}));
    // Case does not count in the order Anime, b, Default, which puts the default setting b at row
    // 2, below the header and Anime.
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(page->dernierReglageColonne(), QStringLiteral("b"));
    EXPECT_TRUE(retirer->isEnabled());

    const QList<Champ> shown = fields();
    ASSERT_EQ(shown.size(), 33);
    // Ticked fields lead in their stored order. Genre first is the reverse of a new setting's
    // columns, so the page cannot be showing the initial values.
    EXPECT_EQ(shown[0], (Champ{QStringLiteral("Genre"), true}));
    EXPECT_EQ(shown[1], (Champ{QStringLiteral("TitreVF"), true}));
    EXPECT_EQ(shown[2], (Champ{QStringLiteral("Acteurs"), false})) << "then the others by label";
    EXPECT_EQ(shown[6], (Champ{QStringLiteral("Emprunteur"), false})) << "shown as Borrower";
    EXPECT_EQ(champs->topLevelItem(0)->text(2), QStringLiteral("Genre"));
    EXPECT_EQ(champs->topLevelItem(1)->text(2), QStringLiteral("Title"));
    EXPECT_EQ(police->currentText(), QStringLiteral("System"));
    EXPECT_EQ(taille->currentText(), QStringLiteral("12"));
    EXPECT_TRUE(note->isChecked());
    EXPECT_TRUE(vertical->isChecked());

    PrefsListeDeleteSetting(QStringLiteral("Anime"));
    PrefsListeDeleteSetting(QStringLiteral("Default"));
    page->OuvrirPage();
    EXPECT_FALSE(retirer->isEnabled()) << "the last setting can't be removed";
}

TEST_F(ListSettingsPage, ChoosingAnotherSettingKeepsTheEditsOfTheOneShown)
{
    open({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("B"));
    // These widths have a first entry of 20 and one entry for each of the two initial columns.
    // Changing the columns below makes them out of date: three ticked columns give 20 and then 1*
    // three times.
    PrefsListeSetSettingValue(Cle::kLargeursColonnes, QStringLiteral("20,200,90"), QStringLiteral("A"));
    clickRow(1);
    ASSERT_EQ(page->dernierReglageColonne(), QStringLiteral("A"));

    // Genre starts ticked, so this click clears it; the next two tick Annee and Note. The stored
    // order is TitreVF, Note, Annee, which puts Rating before Year as the labels do and does not
    // follow the order of the clicks.
    clickTick(QStringLiteral("Genre"));
    clickTick(QStringLiteral("Annee"));
    clickTick(QStringLiteral("Note"));
    police->setFocus();
    QTest::keyClick(police, Qt::Key_Up); // System -> Verdana
    // Eight steps down from 12 run past 14, the largest size, and must stop there instead of going
    // round.
    taille->setFocus();
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(taille, Qt::Key_Down); // past the last entry
    QTest::mouseClick(note, Qt::LeftButton);
    QTest::mouseClick(horizontal, Qt::LeftButton);
    EXPECT_FALSE(vertical->isChecked());

    clickRow(2);
    EXPECT_EQ(page->dernierReglageColonne(), QStringLiteral("B"));
    EXPECT_EQ(PrefsListeGetDefautSettingName(), QStringLiteral("A")) << "the setting stored is the default one";
    EXPECT_EQ(value(Cle::kColonnes, QStringLiteral("A")).toStringList(),
              (QStringList{QStringLiteral("TitreVF"), QStringLiteral("Note"), QStringLiteral("Annee")}));
    EXPECT_EQ(value(Cle::kPolice, QStringLiteral("A")), QVariant(QStringLiteral("Verdana")));
    EXPECT_EQ(value(Cle::kTaille, QStringLiteral("A")), QVariant(14));
    EXPECT_EQ(value(Cle::kNoteGraphique, QStringLiteral("A")), QVariant(false));
    EXPECT_EQ(value(Cle::kOrientation, QStringLiteral("A")), QVariant(QStringLiteral("Horizontal")));
    EXPECT_EQ(value(Cle::kLargeursColonnes, QStringLiteral("A")), QVariant(QStringLiteral("20,1*,1*,1*")));
    EXPECT_EQ(value(Cle::kPolice, QStringLiteral("B")), QVariant(QStringLiteral("System"))) << "B is untouched";

    // Back on A, the page shows what was stored.
    clickRow(1);
    EXPECT_EQ(ticked(), (QStringList{QStringLiteral("TitreVF"), QStringLiteral("Note"), QStringLiteral("Annee")}));
    EXPECT_EQ(police->currentText(), QStringLiteral("Verdana"));
    EXPECT_EQ(taille->currentText(), QStringLiteral("14"));
    EXPECT_TRUE(horizontal->isChecked());
}

TEST_F(ListSettingsPage, SizesOutsideTheMenuAreClamped)
{
    // The menu runs from 9 to 14. 20 and 5 are pulled to the nearer end, 13.6 is rounded to 14,
    // and 10 is shown as it is.
    const std::pair<QVariant, const char*> cases[] = {{20, "14"}, {5, "9"}, {13.6, "14"}, {10, "10"}, {-2, "9"}};
    open({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("B"));
    for (const auto& [size, shown] : cases) {
        PrefsListeSetSettingValue(Cle::kTaille, size, QStringLiteral("A"));
        page->ActiverReglageColonne(QStringLiteral("A"), false);
        EXPECT_EQ(taille->currentText(), QString::fromLatin1(shown)) << size.toString().toStdString();
        // Storing writes back the size on show: 20 read from the store becomes the integer 14.
        page->EnregistrerReglageColonne(QStringLiteral("A"));
        EXPECT_EQ(value(Cle::kTaille, QStringLiteral("A")), QVariant(QString::fromLatin1(shown).toInt()));
    }
}

TEST_F(ListSettingsPage, TheHeaderRowNeverTakesTheSelection)
{
    open({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("A"));
    ASSERT_EQ(selectedRow(), 1);
    clickRow(0);
    EXPECT_EQ(selectedRow(), 1);
    // These keys would normally move the selection upwards, and the header is all there is above
    // row 1.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Home, Qt::Key_PageUp}) {
        QTest::keyClick(reglages, key);
        EXPECT_EQ(selectedRow(), 1) << key;
    }
    // Control with a click would normally clear the selected row, leaving the page without a
    // selected setting.
    QTest::mouseClick(reglages->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      reglages->visualItemRect(reglages->item(1, 0)).center());
    EXPECT_EQ(selectedRow(), 1) << "one row stays selected";
    QTest::mouseClick(reglages->viewport(), Qt::LeftButton, {}, QPoint(20, reglages->viewport()->height() - 5));
    EXPECT_EQ(selectedRow(), 1);

    // Moving down still works, so the checks above do not pass merely because the table ignores
    // keys.
    QTest::keyClick(reglages, Qt::Key_Down);
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(page->dernierReglageColonne(), QStringLiteral("B"));
}

TEST_F(ListSettingsPage, AddingNamesTheSettingAndLetsTheUserRenameIt)
{
    open({QStringLiteral("Default"), QStringLiteral("Default (1)")}, QStringLiteral("Default"));
    // Removed straight from the store, this leaves one setting on the page after reopening and
    // makes the name Default (1) free for the add button.
    PrefsListeDeleteSetting(QStringLiteral("Default (1)"));
    page->OuvrirPage();
    ASSERT_FALSE(retirer->isEnabled());

    // This edit is still unsaved when the add button is clicked. It must end up in Default and not
    // in the new setting, which starts with the two initial columns.
    clickTick(QStringLiteral("Pays"));
    QTest::mouseClick(ajouter, Qt::LeftButton);
    EXPECT_EQ(rows().last(), QStringLiteral("Default (1)"));
    EXPECT_TRUE(PrefsListeSettingExists(QStringLiteral("Default (1)")));
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(ticked(), (QStringList{QStringLiteral("TitreVF"), QStringLiteral("Genre")}));
    EXPECT_TRUE(retirer->isEnabled());
    EXPECT_TRUE(value(Cle::kColonnes, QStringLiteral("Default")).toStringList().contains(QStringLiteral("Pays")))
        << "the setting shown before keeps its edits";
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("Default (1)"));

    typeName(QStringLiteral("Loans"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("SETTINGS"), QStringLiteral("Default"), QStringLiteral("Loans")}));
    EXPECT_EQ(PrefsListeGetSettingList(), (QStringList{QStringLiteral("Default"), QStringLiteral("Loans")}));
    EXPECT_EQ(value(Cle::kNomReglage, QStringLiteral("Loans")), QVariant(QStringLiteral("Loans")));
    EXPECT_EQ(page->dernierReglageColonne(), QStringLiteral("Loans"));

    // Renaming to Loans freed the name Default (1), so the next setting takes it again; Return
    // accepts it unchanged.
    QTest::mouseClick(ajouter, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(rows().last(), QStringLiteral("Default (1)"));
}

TEST_F(ListSettingsPage, RenamingRefusesNamesInUseAndEmptyNames)
{
    open({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"));
    ErrorWindows errors;

    QTest::mouseDClick(reglages->viewport(), Qt::LeftButton, {},
                       reglages->visualItemRect(reglages->item(1, 0)).center());
    typeName(QStringLiteral("B"));
    (void)cvxTest::waitFor([&] { return !errors.shown.isEmpty(); });
    ASSERT_EQ(errors.shown.size(), 1);
    EXPECT_EQ(errors.shown[0].first, QStringLiteral("The name of this profile is already used"));
    EXPECT_EQ(errors.shown[0].second,
              QStringLiteral("The profile name 'B' is already used.\nPlease choose another name."));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("SETTINGS"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(PrefsListeGetSettingList(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    page->activateWindow(); // as the desktop does once the error window has gone
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));

    // Three spaces, or the name the row already has, leave A in place without an error window, so
    // the count stays at the 1 from the name clash.
    for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral("A")}) {
        QTest::mouseDClick(reglages->viewport(), Qt::LeftButton, {},
                           reglages->visualItemRect(reglages->item(1, 0)).center());
        typeName(name);
        EXPECT_EQ(rows()[1], QStringLiteral("A"));
        EXPECT_EQ(PrefsListeGetSettingList(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }
    EXPECT_EQ(errors.shown.size(), 1);

    // Renaming the default setting takes the default name along.
    QTest::mouseDClick(reglages->viewport(), Qt::LeftButton, {},
                       reglages->visualItemRect(reglages->item(1, 0)).center());
    // The store's own rename leaves the default name alone, so the page has to move it to Z as
    // well. The setting also changes place, since Z sorts after B.
    typeName(QStringLiteral("Z"));
    EXPECT_EQ(PrefsListeGetSettingList(), (QStringList{QStringLiteral("B"), QStringLiteral("Z")}));
    EXPECT_EQ(PrefsListeGetDefautSettingName(), QStringLiteral("Z"));
}

TEST_F(ListSettingsPage, RemovingSelectsANeighbourAndNeverLeavesADefaultWithoutSetting)
{
    open({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("A"));
    // A is removed from row 1, and B moves up into its place and is shown. The default was A, so
    // it has to change to a setting that remains.
    QTest::mouseClick(retirer, Qt::LeftButton);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("SETTINGS"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(page->dernierReglageColonne(), QStringLiteral("B"));
    EXPECT_FALSE(PrefsListeSettingExists(QStringLiteral("A")));
    EXPECT_TRUE(PrefsListeSettingExists(PrefsListeGetDefautSettingName()));
    EXPECT_TRUE(retirer->isEnabled());

    // C is the last row, so there is none below to take over and the selection goes up to B.
    clickRow(2);
    QTest::mouseClick(retirer, Qt::LeftButton);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("SETTINGS"), QStringLiteral("B")}));
    EXPECT_EQ(page->dernierReglageColonne(), QStringLiteral("B"));
    EXPECT_EQ(PrefsListeGetDefautSettingName(), QStringLiteral("B"));
    EXPECT_FALSE(retirer->isEnabled());
}

TEST_F(ListSettingsPage, ASettingThePageCannotShowIsReported)
{
    open({QStringLiteral("A"), QStringLiteral("Bad")}, QStringLiteral("A"));
    // Text where a number is expected makes the activation fail. It is written after the page has
    // opened, so the failure comes with the click on the row.
    PrefsListeSetSettingValue(Cle::kTaille, QStringLiteral("large"), QStringLiteral("Bad"));
    ErrorWindows errors;
    clickRow(2);
    (void)cvxTest::waitFor([&] { return !errors.shown.isEmpty(); });
    ASSERT_EQ(errors.shown.size(), 1);
    EXPECT_EQ(errors.shown[0],
              std::make_pair(QStringLiteral("Incorrect file"), QStringLiteral("Error activating the setting.")));
    EXPECT_EQ(page->dernierReglageColonne(), QStringLiteral("A"));

    // The bad setting is still selected, so it can be removed.
    QTest::mouseClick(retirer, Qt::LeftButton);
    // Removal follows the selected row. The page still gives A as its last setting, so a removal
    // based on dernierReglageColonne would have deleted A instead.
    EXPECT_FALSE(PrefsListeSettingExists(QStringLiteral("Bad")));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("SETTINGS"), QStringLiteral("A")}));
}

TEST_F(ListSettingsPage, LooksLikeAFinishedPage)
{
    open({QStringLiteral("Default"), QStringLiteral("Loans"), QStringLiteral("A very long setting name to shorten")},
         QStringLiteral("Default"));
    PrefsListeSetSettingValue(Cle::kColonnes,
                              QStringList{QStringLiteral("TitreVF"), QStringLiteral("Annee"), QStringLiteral("Note")},
                              QStringLiteral("Default"));
    page->OuvrirPage();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QImage image = page->grab().toImage();
    ASSERT_TRUE(image.save(dir + QStringLiteral("/cvxPrefsListePage.png")));
    EXPECT_EQ(image.size(), QSize(cvxPrefsListePage::kLargeur, cvxPrefsListePage::kHauteur) * image.devicePixelRatio());
    // The settings list's dark rows and the blue selected row are painted.
    EXPECT_EQ(image.pixelColor(195, 2 + 20 + 10), QColor(51, 51, 51));
    // 2 is the top of the list, each row is 20 high and 10 reaches the middle of a row: y = 52 is
    // row 2, Default, after the header and the long name. x = 195 is near the right edge of the
    // 200 wide list.
    EXPECT_EQ(image.pixelColor(195, 2 + 20 * 2 + 10), QColor(51, 110, 189));
    // Four rows of 20 end at y = 82, so y = 300 is in the empty part of the list.
    EXPECT_EQ(image.pixelColor(100, 300), QColor(51, 51, 51)) << "the list is dark under its last row too";

    // A taller window lengthens the settings list and keeps its bar at the bottom.
    page->resize(cvxPrefsListePage::kLargeur, cvxPrefsListePage::kHauteur + 100);
    // Neighbouring frames overlap by one pixel: the list ends at 2 + 557 = 559 and the bar starts
    // at 558, and the field list starts at 199 beside a list 200 wide.
    EXPECT_EQ(reglages->geometry(), QRect(0, 2, 200, 557));
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("CReglagesListe"))->geometry(), QRect(0, 558, 200, 22));
    EXPECT_EQ(champs->geometry(), QRect(199, 2, 631, 405));
}
