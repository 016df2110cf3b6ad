// The cover window's templates: its menu, the name dialog, the two questions, loading and saving
// template files, and the closing, with every dialog answered as a user would.
#include "MErreurs.h"
#include "MPref2.h"
#include "WJaquette.h"
#include "cvxAppearanceGuard.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxFakeAppServices.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxSystemLog.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"
#include "wAjouterReglage.h"

#include "cvxMenuAnswer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include <deque>
#include <functional>

#include <unistd.h>

namespace {

// Answers the menus and dialogs as they come up, one step each, and notes what each showed.
// A step runs after the poll has returned, so a dialog it opens in turn is answered too.
class Repondeur
{
public:
    using Etape = std::function<void(QWidget*)>;

    // The newest one answers; an older one waits until it goes.
    Repondeur()
        : mPrecedent(sActif)
    {
        // Makes a stack of the responders alive: the one replaced is kept in mPrecedent and comes
        // back in the destructor. They have to be destroyed in the reverse order of their
        // creation, as local variables are.
        sActif = this;
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            if (sActif == this)
                poll();
        });
        // A timer also fires inside the event loop that a menu or dialog runs while it blocks its
        // caller, which is what lets a test answer from within its own click.
        mTimer.start(10);
    }
    ~Repondeur() { sActif = mPrecedent; }
    Repondeur(const Repondeur&) = delete;
    Repondeur& operator=(const Repondeur&) = delete;

    void puis(Etape etape) { mEtapes.push_back(std::move(etape)); }
    // True as soon as the last step has been taken from the queue, which is just before that step
    // runs.
    [[nodiscard]] bool fini() const { return mEtapes.empty(); }

    QStringList vus; // one line per menu or dialog shown, in order

private:
    void poll()
    {
        // A popup comes first because it may be open above a modal dialog.
        QWidget* haut = QApplication::activePopupWidget();
        if (!haut) {
            haut = QApplication::activeModalWidget();
            // The cover window can itself be the active modal widget. Taken for a dialog, it would
            // use up a step.
            if (qobject_cast<WJaquette*>(haut))
                haut = nullptr;
        }
        // A widget that stays up is handled once, not at each tick. When an alert closes over the
        // name dialog, the dialog is on top again and differs from the last one handled, so it is
        // noted and answered a second time. Having nothing on screen does not reset mTraite.
        if (!haut || haut == mTraite)
            return;
        mTraite = haut;
        // Described before its step runs, so the line tells what the user saw before answering.
        vus << decrire(haut);
        // With no step left, the widget is noted and closed: a blocked test goes on, and its check
        // on the lines fails instead of hanging.
        if (mEtapes.empty()) {
            vus << QStringLiteral("(unexpected)");
            QTimer::singleShot(0, haut, [haut] { haut->close(); });
            return;
        }
        // Taken out of the queue before it is run, so that a dialog opened by this step finds the
        // next one at the front.
        Etape etape = std::move(mEtapes.front());
        mEtapes.pop_front();
        // The widget may be gone by the time the step runs; the guarded pointer then turns null
        // and the step is dropped.
        QPointer<QWidget> cible(haut);
        QTimer::singleShot(0, haut, [etape, cible] {
            if (cible)
                etape(cible);
        });
    }

    // One line per widget, starting with its kind. The error window is recognised by its object
    // name before the casts are tried, and what matches nothing gives its class name, so a
    // surprise can be read in the failure message.
    static QString decrire(QWidget* w)
    {
        if (auto* menu = qobject_cast<QMenu*>(w))
            return QStringLiteral("menu: ") + cvxTest::menuStructure(*menu);
        // The texts come from the static fields of MErreurs, not from the window's labels.
        if (w->objectName() == u"WMessageErreur")
            return QStringLiteral("error: ") + MErreurs::ErreurTitre + QStringLiteral(" | ") + MErreurs::ErreurDetail;
        // Reads the field as it is now: the proposed name at first, and what was typed when the
        // dialog comes back after a refusal.
        if (auto* d = qobject_cast<wAjouterReglage*>(w))
            return QStringLiteral("name: ") + d->EFNomModele->text();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            // A box without an object name counts as "alert". A named one gives, for example,
            // "ConfirmerEcrasementTheme: This template already exists. | Do you want to...", the
            // informative text after the bar.
            QString ligne = (box->objectName().isEmpty() ? QStringLiteral("alert") : box->objectName()) +
                            QStringLiteral(": ") + box->text();
            if (!box->informativeText().isEmpty())
                ligne += QStringLiteral(" | ") + box->informativeText();
            return ligne;
        }
        return QStringLiteral("other: ") + QString::fromLatin1(w->metaObject()->className());
    }

    static inline Repondeur* sActif = nullptr;
    Repondeur* mPrecedent = nullptr;
    QTimer mTimer;
    // A guarded pointer, so a new dialog created at the address of a deleted one is not taken for
    // it.
    QPointer<QWidget> mTraite;
    std::deque<Etape> mEtapes;
};

// Steps ------------------------------------------------------------------------------------------

Repondeur::Etape choisir(const QString& texte)
{
    // Looks for the exact text among the menu's own actions, without going into submenus.
    return [texte](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (a->text() == texte) {
                // The item is made current and confirmed with Return, so the menu closes through
                // its normal keyboard path with that action chosen.
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        // The menu is closed after the failure is recorded, otherwise the click that opened it
        // might not return.
        ADD_FAILURE() << "no menu item " << texte.toStdString();
        menu->close();
    };
}

Repondeur::Etape touche(Qt::Key key)
{
    return [key](QWidget* w) {
        // The key goes to the menu or dialog itself, not to the field that has the focus. A
        // QDialog turns Escape into a rejection and Return into a click on its default button.
        QTest::keyClick(w, key);
    };
}

Repondeur::Etape bouton(const QString& texte)
{
    return [texte](QWidget* w) {
        // Searches the whole tree under the dialog and clicks the first button with this text, so
        // the labels are checked along the way.
        for (auto* b : w->findChildren<QAbstractButton*>())
            if (b->text() == texte) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << texte.toStdString();
        w->close();
    };
}

// Types the name over the proposed one, then presses Return.
Repondeur::Etape nommer(const QString& nom)
{
    return [nom](QWidget* w) {
        auto* d = qobject_cast<wAjouterReglage*>(w);
        ASSERT_NE(d, nullptr);
        d->EFNomModele->setText(nom);
        // A line edit leaves Return to its dialog, which then presses its default button, Save.
        QTest::keyClick(d->EFNomModele, Qt::Key_Return);
    };
}

Repondeur::Etape ok()
{
    return [](QWidget* w) {
        // The button named PBOK is tried first; a message box without one is accepted directly. A
        // widget that is neither is left open.
        if (auto* b = w->findChild<QPushButton*>(QStringLiteral("PBOK")))
            b->click();
        else if (auto* box = qobject_cast<QMessageBox*>(w))
            box->accept();
    };
}

// Fixture ----------------------------------------------------------------------------------------

class CoverTemplates : public ::testing::Test
{
protected:
    // The steps build on one another: preferences, a database file, a profile that points to it,
    // that profile as the default, the connection, and one film selected. Whatever is asserted
    // here stops the setup at that point.
    void SetUp() override
    {
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        const QString file = cvxTest::tempPath(QStringLiteral("films.data"));
        const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(file);
        ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
        cvxSettingsTable profile;
        profile.insert(QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral(","));
        profile.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
        profile.insert(QStringLiteral("database/filename"), file);
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
        // Has to be the name under which the profile was just added.
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
        cvxDBRecord rec;
        rec.TitreVF = QStringLiteral("Alien");
        rec.TitreVO = QStringLiteral("Alien VO");
        rec.Support = QStringLiteral("DVD");
        // Nine characters repeated 30 times make 270, a synopsis long enough to fill several
        // lines.
        rec.Synopsis = QStringLiteral("A story. ").repeated(30);
        db.selectedID = {db.AddRecord(rec)};
        ASSERT_EQ(db.errorCode(), 0);
        // The folder where the tests put their template files and where the window lists them. It
        // starts out empty.
        dossier = QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(QStringLiteral("Cinovaxel_jaquettes"));
        ASSERT_TRUE(QDir().mkpath(dossier));
    }

    void TearDown() override
    {
        // Null when the window was closed and deleted during the test, or when the setup failed
        // before one was opened.
        if (window) {
            // Closing would ask about changes: the window just goes.
            window->ModificationEnCours = false;
            // Deleted here and not with the fixture's members, so the window is gone before the
            // database whose address it was given.
            delete window.data();
        }
    }

    WJaquette* open()
    {
        window = WJaquette::Afficher(nullptr, &db);
        if (window) {
            // EXPECT because ASSERT returns without a value and cannot be used in a function that
            // returns one. The tests check the result for null themselves.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }

    // Clicks the templates button; the steps answer the menu and what follows it.
    void menu(Repondeur& r)
    {
        // The menu and the dialogs after it are answered while this click is being handled.
        QTest::mouseClick(window->PMThemes, Qt::LeftButton);
        // Fails when a planned step was not used, that is when fewer dialogs came up than the test
        // foresaw. A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(cvxTest::waitFor([&] { return r.fini(); }));
    }

    [[nodiscard]] QString modele(const char* nom) const { return QDir(dossier).filePath(QString::fromUtf8(nom)); }

    void copier(const char* fixture, const char* nom)
    {
        // QFile::copy does not overwrite, and several tests copy again to put a changed template
        // back to its first state.
        QFile::remove(modele(nom));
        ASSERT_TRUE(QFile::copy(CVX_FIXTURE("modeles/") + QString::fromLatin1(fixture), modele(nom)));
    }

    // An element's text as python3 reads the file; "(none)" when it has no such element.
    static QString element(const QString& fichier, const char* nom)
    {
        // Stays at -1 unless the program reports a code, so a python3 that could not start also
        // gives "(unreadable)".
        int code = -1;
        // The lookup covers the direct children of the root. A file that does not parse makes
        // python3 end with an error code, which is kept apart from an element that is missing and
        // from one that is empty.
        const QByteArray sortie =
            cvxTest::runProgram(QStringLiteral("python3"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                                                "e = E.parse(sys.argv[1]).getroot().find(sys.argv[2])\n"
                                                "print('(none)' if e is None else (e.text or ''))\n"),
                                 fichier, QString::fromLatin1(nom)},
                                &code);
        return code == 0 ? QString::fromUtf8(sortie).trimmed() : QStringLiteral("(unreadable)");
    }

    cvxDatabase db;
    QString dossier;
    // Turns null when the window is deleted, which the closing tests rely on.
    QPointer<WJaquette> window;
};

// Writes nothing into the folder while it lives, whoever runs the test: for root, whose writes a
// mode does not stop, the folder is made immutable.
class DossierEnLectureSeule
{
public:
    explicit DossierEnLectureSeule(QString dossier)
        : mDossier(std::move(dossier))
    {
        // Without write permission on the folder, entries cannot be created, renamed or removed in
        // it. The mode says nothing about writing in place to a file it already holds.
        QFile::setPermissions(mDossier, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        if (geteuid() == 0) {
            int code = -1;
            (void)cvxTest::runProgram(QStringLiteral("chattr"), {QStringLiteral("+i"), mDossier}, &code);
            // Remembered so that the destructor lifts the flag only if it was set: chattr fails on
            // file systems that do not support it.
            mImmuable = code == 0;
        }
        // A real attempt to create a file decides, rather than the return codes above. The attempt
        // failing means that the protection works.
        const QString essai = QDir(mDossier).filePath(QStringLiteral("essai"));
        QFile f(essai);
        actif = !f.open(QIODevice::WriteOnly);
        if (!actif) {
            // Where the superuser writes anyway, nothing past the first bytes gets written.
            f.close();
            QFile::remove(essai);
            mLimite.emplace(16);
            // The size limit now stands in for the folder's protection, so the tests can go on.
            actif = true;
        }
    }
    ~DossierEnLectureSeule()
    {
        // Before the permissions, because the mode of an immutable folder cannot be changed.
        if (mImmuable)
            (void)cvxTest::runProgram(QStringLiteral("chattr"), {QStringLiteral("-i"), mDossier});
        QFile::setPermissions(mDossier, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool actif = false;

private:
    QString mDossier;
    bool mImmuable = false;
    // Filled in only when neither the mode nor the immutable flag stopped the attempt; it is
    // released with the object.
    std::optional<cvxTest::FileSizeLimit> mLimite;
};

// Tests ------------------------------------------------------------------------------------------

TEST_F(CoverTemplates, MenuListsTheFolderAndMarksTheCurrentTemplate)
{
    // Four copies of one content, so names alone decide: either case of the extension is accepted,
    // while notes.txt and a file with nothing before its extension are left out.
    for (const char* f : {"Kids.xml", "Default.XML", "notes.txt", ".XML"})
        copier("Kids.xml", f);
    // A folder whose name ends like a template must not be listed either.
    ASSERT_TRUE(QDir(dossier).mkpath(QStringLiteral("old.XML")));
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Default"));
    // Sorted in a copy, since the order in which the window found the files is not fixed.
    QStringList liste = w->ListeThemes;
    liste.sort();
    EXPECT_EQ(liste, (QStringList{"Default", "Kids"}));

    // With the default settings current, both Default items carry the mark; Escape chooses nothing.
    Repondeur r;
    r.puis(touche(Qt::Key_Escape));
    menu(r);
    ASSERT_EQ(r.vus.size(), 1);
    // The menu follows the order of ListeThemes, so the expected text depends on which file came
    // first. In both forms the fixed Default and the one from the file carry the star.
    const QString attendu = w->ListeThemes.first() == u"Kids"
                                ? QStringLiteral("menu: *Default | Kids *Default | Save this template | "
                                                 "[Manage templates]")
                                : QStringLiteral("menu: *Default | *Default Kids | Save this template | "
                                                 "[Manage templates]");
    EXPECT_EQ(r.vus.first(), attendu);
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Default"));
}

// The templates carry a check box, the one in use ticked; the two commands have none.
TEST_F(CoverTemplates, OnlyTheTemplatesCarryACheckBox)
{
    copier("Kids.xml", "Kids.xml");
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    QStringList entries;
    cvxTest::answerMenu([w] { QTest::mouseClick(w->PMThemes, Qt::LeftButton); },
                        [&entries](const QAction* a) {
                            // An action that cannot be checked gives no mark at all, which is
                            // different from the empty box of a template not in use.
                            const char* mark = !a->isCheckable() ? "" : a->isChecked() ? " [x]" : " [ ]";
                            entries << a->text() + QLatin1String(mark);
                            // False chooses nothing, so the callback sees the four entries in
                            // turn.
                            return false;
                        });
    EXPECT_EQ(entries, (QStringList{"Default [x]", "Kids [ ]", "Save this template", "Manage templates"}));
}

TEST_F(CoverTemplates, WithNoTemplateFileTheMenuHoldsItsFixedEntries)
{
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    Repondeur r;
    r.puis(touche(Qt::Key_Escape));
    menu(r);
    // The two bars with nothing between them are the empty place of the templates.
    EXPECT_EQ(r.vus, (QStringList{"menu: *Default | | Save this template | [Manage templates]"}));
}

TEST_F(CoverTemplates, ASavedTemplateIsListedAndLoadsBackAfterReopening)
{
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    // VHS and 90 both differ from the defaults, DVD and 70, so the later checks can tell a loaded
    // template from a reset.
    w->RBFormatVHS->setChecked(true);
    w->SliderEchelle->setValue(90);
    ASSERT_TRUE(w->ModificationEnCours);

    // The name dialog cancelled: nothing written, nothing changed.
    Repondeur r0;
    r0.puis(choisir(QStringLiteral("Save this template")));
    r0.puis(touche(Qt::Key_Escape));
    menu(r0);
    EXPECT_TRUE(QDir(dossier).isEmpty());
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Default"));
    EXPECT_TRUE(w->RBFormatVHS->isChecked());
    EXPECT_TRUE(w->ModificationEnCours);

    // "Save this template" never asks about the changes: the dialog proposes the current name.
    Repondeur r;
    r.puis(choisir(QStringLiteral("Save this template")));
    r.puis(nommer(QStringLiteral("T1")));
    menu(r);
    // Two lines: no question about the changes came between the menu and the name dialog, though
    // the settings were modified.
    EXPECT_EQ(r.vus, (QStringList{"menu: *Default | | Save this template | [Manage templates]", "name: Default"}));
    const QString t1 = modele("T1.XML");
    ASSERT_TRUE(QFileInfo(t1).isFile());
    // xmllint prints nothing for a well-formed file, so empty output is the success.
    EXPECT_EQ(cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), t1}), QByteArray());
    EXPECT_EQ(element(t1, "format_jaquette"), QStringLiteral("VHS"));
    EXPECT_EQ(element(t1, "recto_taille_affiche"), QStringLiteral("90"));
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("T1"));
    EXPECT_EQ(w->NomModele, QStringLiteral("T1"));
    EXPECT_FALSE(w->ModificationEnCours);
    EXPECT_EQ(w->ListeThemes, QStringList{"T1"});

    // Back to the defaults, then the template again from its file.
    Repondeur r2;
    r2.puis(choisir(QStringLiteral("Default")));
    menu(r2);
    // The menu is described before the choice, hence the star still on T1.
    EXPECT_EQ(r2.vus, (QStringList{"menu: Default | *T1 | Save this template | [Manage templates]"}));
    EXPECT_TRUE(w->RBFormatDVD->isChecked());
    EXPECT_EQ(w->SliderEchelle->value(), 70);
    Repondeur r3;
    r3.puis(choisir(QStringLiteral("T1")));
    menu(r3);
    EXPECT_TRUE(w->RBFormatVHS->isChecked());
    EXPECT_EQ(w->SliderEchelle->value(), 90);
    EXPECT_EQ(w->TabPanel1->currentIndex(), 1);
    EXPECT_FALSE(w->ModificationEnCours);
    // Choosing the current template again reads its file again.
    QByteArray contenu = cvxTest::readFile(t1);
    // Changed on disk behind the window's back: the slider can only reach 100 if the file is read
    // again.
    contenu.replace("<recto_taille_affiche>90<", "<recto_taille_affiche>100<");
    ASSERT_TRUE(cvxTest::writeFile(t1, contenu));
    Repondeur r4;
    r4.puis(choisir(QStringLiteral("T1")));
    menu(r4);
    EXPECT_EQ(r4.vus, (QStringList{"menu: Default | *T1 | Save this template | [Manage templates]"}));
    EXPECT_EQ(w->SliderEchelle->value(), 100);

    // The profile names it: a new window opens on it.
    delete w;
    // Written in small letters while the file is T1.XML: the name is matched without regard to
    // case, and the caption takes the spelling of the file.
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/modele_reglage_jaquette"),
                                      QStringLiteral("t1"));
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("T1"));
    EXPECT_TRUE(w->RBFormatVHS->isChecked());
    EXPECT_EQ(w->SliderEchelle->value(), 100);
    EXPECT_FALSE(w->ModificationEnCours);
    // A profile naming a template that has gone opens on the defaults.
    delete w;
    ASSERT_TRUE(QFile::remove(t1));
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Default"));
    EXPECT_TRUE(w->RBFormatDVD->isChecked());
}

TEST_F(CoverTemplates, AHandWrittenTemplateLoadsEveryOption)
{
    copier("Kids.xml", "Kids.xml");
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    // The box starts ticked so that its state after loading means something. The template gives
    // the three faces different colours, so a colour copied from one face to another during
    // loading would show below.
    ASSERT_TRUE(w->CBCopieCouleurs->isChecked());
    // The template names this font; if the list did not offer it, the check on the font would fail
    // for a reason unrelated to loading.
    ASSERT_GE(w->PMGeneralFonte->findData(QStringLiteral("DejaVu Sans")), 0) << "the tests' pinned font";
    Repondeur r;
    r.puis(choisir(QStringLiteral("Kids")));
    menu(r);

    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Kids"));
    EXPECT_TRUE(w->RBFormatCD->isChecked());
    // The dimensions differ from one another, so two fields swapped in the reading cannot pass
    // unnoticed.
    EXPECT_EQ(w->PersoHauteur, 1800);
    EXPECT_TRUE(w->PersoHauteurUnique);
    EXPECT_FALSE(w->PersoRectoAfficher);
    EXPECT_EQ(w->PersoRectoHauteur, 1700);
    EXPECT_EQ(w->PersoRectoLargeur, 1400);
    EXPECT_TRUE(w->PersoTrancheAfficher);
    EXPECT_EQ(w->PersoTrancheHauteur, 1600);
    EXPECT_EQ(w->PersoTrancheLargeur, 200);
    EXPECT_EQ(w->PersoVersoHauteur, 1500);
    EXPECT_EQ(w->PersoVersoLargeur, 1300);
    EXPECT_EQ(w->PMGeneralFonte->currentText(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(w->PMGeneralTaillePolice->currentText(), QStringLiteral("Bigger"));
    EXPECT_TRUE(w->RBGeneralLogoNero->isChecked());
    EXPECT_EQ(w->CouleurTexteVerso, QColor(255, 255, 255));
    EXPECT_EQ(w->CouleurFondVerso, QColor(0, 0, 128));
    EXPECT_TRUE(w->CBVersoLogo->isChecked());
    EXPECT_FALSE(w->CBVersoTitreOriginal->isChecked());
    EXPECT_TRUE(w->CBVersoBonus->isChecked());
    EXPECT_TRUE(w->CBVersoCommentaires->isChecked());
    EXPECT_TRUE(w->CBVersoReferenceCD->isChecked());
    EXPECT_EQ(w->CouleurTexteTranche, QColor(255, 0, 0));
    EXPECT_EQ(w->CouleurFondTranche, QColor(0, 255, 0));
    EXPECT_TRUE(w->CBTrancheInverserTitre->isChecked());
    EXPECT_EQ(w->PMTranchePolice->currentText(), QStringLiteral("(Same as cover)"));
    EXPECT_EQ(w->PMTrancheTaillePolice->currentText(), QStringLiteral("Smaller"));
    EXPECT_TRUE(w->CBTrancheTitreGras->isChecked());
    EXPECT_TRUE(w->CBTrancheTitreItalique->isChecked());
    EXPECT_FALSE(w->CBTrancheAfficherGenre->isChecked());
    EXPECT_TRUE(w->CBTrancheAfficherReference->isChecked());
    EXPECT_TRUE(w->RBTrancheGenreHaut->isChecked());
    EXPECT_FALSE(w->CBTrancheAfficherVignette->isChecked());
    EXPECT_TRUE(w->RBTrancheVignetteBas->isChecked());
    EXPECT_TRUE(w->RBTrancheReferenceHaut->isChecked());
    EXPECT_TRUE(w->CBTrancheAfficherLogo->isChecked());
    EXPECT_TRUE(w->RBTrancheLogoHaut->isChecked());
    EXPECT_TRUE(w->CBTrancheLogoInverser->isChecked());
    EXPECT_EQ(w->CouleurTexteRecto, QColor(10, 20, 30));
    EXPECT_EQ(w->CouleurFondRecto, QColor(200, 210, 220));
    EXPECT_FALSE(w->CBRectoTitreVF->isChecked());
    EXPECT_FALSE(w->CBRectoTitreVO->isChecked());
    EXPECT_FALSE(w->CBRectoGenre->isChecked());
    EXPECT_EQ(w->SliderEchelle->value(), 125);
    // The label has to follow the slider although the value came from a file and not from the
    // user.
    EXPECT_EQ(w->STSlider->text(), QStringLiteral("125 %"));
    // Loading leaves the copy box as it was, and counts as no change.
    EXPECT_TRUE(w->CBCopieCouleurs->isChecked());
    EXPECT_FALSE(w->ModificationEnCours);
    EXPECT_EQ(w->TabPanel1->currentIndex(), 1);
    EXPECT_TRUE(w->Canvas1->isVisible());
    EXPECT_FALSE(w->ProgressWheel1->isVisible());
    // The preview is drawn from it: the back face, on the left of a CD sheet, in its navy.
    EXPECT_EQ(w->jaquette_prevue.pixelColor(20, 20), QColor(0, 0, 128));
}

TEST_F(CoverTemplates, FilesThatAreNoTemplateChangeNothingOrGiveTheDefaults)
{
    copier("Broken.xml", "Broken.XML");
    copier("Bare.xml", "Bare.XML");
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    // VHS and 110 are not the defaults, which separates "nothing changed" from "reset to the
    // defaults" after the broken file.
    w->RBFormatVHS->setChecked(true);
    w->SliderEchelle->setValue(110);
    // Cleared so that choosing another template does not bring up the question about changes.
    w->ModificationEnCours = false;

    // Not XML: nothing changes and nothing is shown, and the preview still paints.
    Repondeur r;
    r.puis(choisir(QStringLiteral("Broken")));
    menu(r);
    EXPECT_EQ(r.vus.size(), 1) << r.vus.join(u'\n').toStdString();
    EXPECT_TRUE(w->RBFormatVHS->isChecked());
    EXPECT_EQ(w->SliderEchelle->value(), 110);
    EXPECT_TRUE(w->Canvas1->isVisible());
    // The end of a failed reading must leave these two flags as a successful one would: refresh
    // on, reading off.
    EXPECT_TRUE(w->RafraichirFenetre);
    EXPECT_FALSE(w->bLectureReglages);
    // The caption takes the chosen name even though none of its settings could be read.
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Broken"));

    // Another root with none of the elements: every option at its reading default.
    Repondeur r2;
    r2.puis(choisir(QStringLiteral("Bare")));
    menu(r2);
    EXPECT_EQ(r2.vus.size(), 1) << r2.vus.join(u'\n').toStdString();
    // DVD and 70 replace the VHS and 110 that survived the broken file, so missing elements do
    // reset their options.
    EXPECT_TRUE(w->RBFormatDVD->isChecked());
    EXPECT_EQ(w->SliderEchelle->value(), 70);
    EXPECT_TRUE(w->RBGeneralLogoDVD->isChecked());
    EXPECT_FALSE(w->CBVersoLogo->isChecked());
    EXPECT_FALSE(w->CBTrancheAfficherLogo->isChecked());
    EXPECT_TRUE(w->RBTrancheGenreBas->isChecked());
    EXPECT_TRUE(w->RBTrancheVignetteHaut->isChecked());
    EXPECT_FALSE(w->ModificationEnCours);
}

TEST_F(CoverTemplates, UnsavedChangesAreAskedAboutBeforeAnotherTemplate)
{
    copier("Kids.xml", "Kids.xml");
    copier("Bare.xml", "Other.XML");
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    const QString kids = modele("Kids.xml");
    const QString question =
        QStringLiteral("EnregistrementModification: You have made changes. | Do you want to save these changes ?");

    const struct
    {
        const char* reponse; // the button pressed, or "Escape"
        bool enregistre;
    } cas[] = {{"Save", true}, {"Don't save", false}, {"Escape", false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.reponse);
        // The "Save" turn writes 60 into the file; without a fresh copy the next turn would not
        // find 125.
        copier("Kids.xml", "Kids.xml");
        Repondeur r;
        r.puis(choisir(QStringLiteral("Kids")));
        menu(r);
        ASSERT_EQ(w->SliderEchelle->value(), 125);
        // 60 is neither the 125 of Kids nor the 70 that Other gives, so each outcome can be
        // recognised.
        w->SliderEchelle->setValue(60);
        ASSERT_TRUE(w->ModificationEnCours);

        Repondeur r2;
        r2.puis(choisir(QStringLiteral("Other")));
        r2.puis(QString::fromLatin1(c.reponse) == u"Escape" ? touche(Qt::Key_Escape)
                                                            : bouton(QString::fromLatin1(c.reponse)));
        menu(r2);
        // The menu and the question, nothing more. A name dialog or a replace question would add a
        // third line.
        ASSERT_EQ(r2.vus.size(), 2) << r2.vus.join(u'\n').toStdString();
        EXPECT_EQ(r2.vus.at(1), question);
        // A saved template is overwritten under its own file, without the replace question.
        EXPECT_EQ(element(kids, "recto_taille_affiche"), c.enregistre ? QStringLiteral("60") : QStringLiteral("125"));
        // The choice is carried out whatever the answer.
        EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Other"));
        EXPECT_EQ(w->SliderEchelle->value(), 70);
        EXPECT_FALSE(w->ModificationEnCours);
    }
    QStringList fichiers = QDir(dossier).entryList(QDir::Files | QDir::Hidden);
    fichiers.sort();
    // On a file system that distinguishes case, a save under a rebuilt name would leave a second
    // file next to the original.
    EXPECT_EQ(fichiers, (QStringList{"Kids.xml", "Other.XML"})) << "Kids.xml saved in place, no Kids.XML beside it";

    // Without changes, and when the menu closes without a choice, nothing is asked.
    Repondeur r3;
    r3.puis(choisir(QStringLiteral("Default")));
    menu(r3);
    EXPECT_EQ(r3.vus.size(), 1);
    w->SliderEchelle->setValue(80);
    Repondeur r4;
    r4.puis(touche(Qt::Key_Escape));
    menu(r4);
    EXPECT_EQ(r4.vus.size(), 1);
    // Giving up the menu keeps the changed value and the flag that marks it as unsaved.
    EXPECT_EQ(w->SliderEchelle->value(), 80);
    EXPECT_TRUE(w->ModificationEnCours);
}

TEST_F(CoverTemplates, ChangesToTheDefaultsAreSavedUnderANewNameWhichDoesNotBecomeCurrent)
{
    copier("Kids.xml", "Kids.xml");
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    // The current settings are the defaults, which have no file of their own to save into.
    w->SliderEchelle->setValue(100);

    // Saving the default settings asks for a name; the choice is then carried out.
    Repondeur r;
    r.puis(choisir(QStringLiteral("Kids")));
    r.puis(bouton(QStringLiteral("Save")));
    r.puis(nommer(QStringLiteral("Mine")));
    menu(r);
    // Third line, after the menu and the question. value() gives an empty text when it is missing,
    // so the check fails without going past the end of the list.
    EXPECT_EQ(r.vus.value(2), QStringLiteral("name: Default"));
    EXPECT_EQ(element(modele("Mine.XML"), "recto_taille_affiche"), QStringLiteral("100"));
    // The template chosen in the menu becomes current, not the one just saved on the way.
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Kids"));
    EXPECT_TRUE(w->ListeThemes.contains(QStringLiteral("Mine")));

    // Kids is a saved template: its own file takes the changes, no name asked.
    w->SliderEchelle->setValue(55);
    Repondeur r2;
    r2.puis(choisir(QStringLiteral("Default")));
    r2.puis(bouton(QStringLiteral("Save")));
    menu(r2);
    EXPECT_EQ(r2.vus.size(), 2);
    EXPECT_EQ(element(modele("Kids.xml"), "recto_taille_affiche"), QStringLiteral("55"));

    // Cancelling the name saves nothing and the choice is still carried out.
    w->SliderEchelle->setValue(56);
    Repondeur r3;
    r3.puis(choisir(QStringLiteral("Kids")));
    r3.puis(bouton(QStringLiteral("Save")));
    r3.puis(touche(Qt::Key_Escape));
    menu(r3);
    EXPECT_EQ(r3.vus.value(2), QStringLiteral("name: Default"));
    // Kids.xml and Mine.XML: the cancelled save added no third file.
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Kids"));
    // 55 is what the previous step saved into Kids, so the 56 was dropped and the file read again.
    EXPECT_EQ(w->SliderEchelle->value(), 55);
}

TEST_F(CoverTemplates, TheNameDialogRefusesTheMenusWordsAndBadFileNames)
{
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    // The refused names are two entries of the menu, one typed in capitals, a lone dash, and names
    // with a slash or a question mark.
    const struct
    {
        const char* nom;
        bool accepte;
    } cas[] = {{"Default", false}, {"MANAGE TEMPLATES", false}, {"-", false}, {"Kids/Adults", false}, {"What?", false},
               {" x ", true}};
    for (const auto& c : cas) {
        const QString nom = QString::fromUtf8(c.nom);
        SCOPED_TRACE(c.nom);
        Repondeur r;
        r.puis(nommer(nom));
        if (!c.accepte) {
            r.puis(ok());
            // Still open, the field as typed: cancel it.
            r.puis(bouton(QStringLiteral("Cancel")));
        }
        // A marker that the dialog would have to overwrite: still there afterwards, it proves that
        // a refused and then cancelled name is not handed over.
        w->NouveauModele = QStringLiteral("(unchanged)");
        wAjouterReglage dialogue(w);
        // exec() blocks until the dialog closes; the responder works from its timer inside that
        // loop.
        dialogue.exec();
        ASSERT_TRUE(cvxTest::waitFor([&] { return r.fini(); }));
        if (c.accepte) {
            EXPECT_EQ(r.vus.size(), 1);
            EXPECT_EQ(w->NouveauModele, nom) << "handed over with its blanks";
        } else {
            // The dialog, the alert, and the dialog once more. The alert came between the two, so
            // the responder treats the return of the same dialog as something new to answer.
            ASSERT_EQ(r.vus.size(), 3) << r.vus.join(u'\n').toStdString();
            EXPECT_EQ(r.vus.at(1), QStringLiteral("alert: You cannot use '%1' as name").arg(nom));
            EXPECT_EQ(r.vus.at(2), QStringLiteral("name: ") + nom);
            EXPECT_EQ(w->NouveauModele, QStringLiteral("(unchanged)"));
        }
    }
    // Return at once on the proposed "Default" is refused and names it.
    Repondeur r;
    r.puis(touche(Qt::Key_Return));
    r.puis(ok());
    r.puis(touche(Qt::Key_Escape));
    // The last pass above left " x " here. Emptied, it shows at the end whether the refused Return
    // wrote anything.
    w->NouveauModele.clear();
    wAjouterReglage dialogue(w);
    dialogue.exec();
    ASSERT_TRUE(cvxTest::waitFor([&] { return r.fini(); }));
    EXPECT_EQ(r.vus.value(1), QStringLiteral("alert: You cannot use 'Default' as name"));
    EXPECT_TRUE(w->NouveauModele.isEmpty());
}

TEST_F(CoverTemplates, TheNameDialogsForm)
{
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    // Set directly, without a template file: the dialog proposes whatever name the window holds as
    // current.
    w->NomModele = QStringLiteral("Kids");
    wAjouterReglage d(w);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.size(), QSize(499, 176));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Save this template"));
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    const struct
    {
        QWidget* control;
        QRect geometrie;
        const char* texte;
    } form[] = {
        {d.PBEnregistrer, {379, 136, 100, 20}, "Save"},
        {d.PBAnnuler, {255, 136, 100, 20}, "Cancel"},
        {d.STTitre1, {20, 78, 106, 20}, "Template"},
        {d.EFNomModele, {138, 77, 341, 22}, "Kids"},
        {d.cvxTopTitle1, {0, 0, 499, 45}, "Save this template"},
    };
    for (const auto& f : form) {
        EXPECT_EQ(f.control->geometry(), f.geometrie) << f.control->objectName().toStdString();
        // The four kinds of control share no common way to read their text, so the type is found
        // by casting.
        QString texte;
        if (auto* b = qobject_cast<QPushButton*>(f.control))
            texte = b->text();
        else if (auto* l = qobject_cast<QLabel*>(f.control))
            texte = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(f.control))
            texte = e->text();
        else if (auto* t = qobject_cast<cvxTopTitle*>(f.control))
            texte = t->caption();
        EXPECT_EQ(texte, QString::fromLatin1(f.texte));
    }
    EXPECT_TRUE(d.PBEnregistrer->isDefault());
    // The proposed name is selected, for typing over.
    EXPECT_EQ(d.focusWidget(), d.EFNomModele);
    EXPECT_EQ(d.EFNomModele->selectedText(), QStringLiteral("Kids"));
    // Keyboard order: Save, Cancel, the field.
    const auto suivant = [](QWidget* c) {
        // Moves on at least once, then passes over whatever the Tab key would skip. The focus
        // chain is a ring, so the search from the field comes round to Save.
        do
            c = c->nextInFocusChain();
        while (!(c->focusPolicy() & Qt::TabFocus));
        return c;
    };
    EXPECT_EQ(suivant(d.PBEnregistrer), d.PBAnnuler);
    EXPECT_EQ(suivant(d.PBAnnuler), d.EFNomModele);
    EXPECT_EQ(suivant(d.EFNomModele), d.PBEnregistrer);
    d.close();

    for (bool dark : {false, true}) {
        // Set before the dialog is built, so that it is created in that appearance, and undone
        // after the dialog has gone, once per turn.
        cvxAppearanceGuard guard(dark);
        wAjouterReglage vu(w);
        vu.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&vu));
        // Checks that a picture was produced, not what is in it.
        EXPECT_FALSE(cvxTest::grabToPng(&vu, dark ? QStringLiteral("wAjouterReglage_dark")
                                                  : QStringLiteral("wAjouterReglage_light"))
                         .isEmpty());
    }
}

TEST_F(CoverTemplates, AnExistingNameAsksBeforeReplacingAndKeepsItUnlessReplaceIsPressed)
{
    copier("Kids.xml", "Kids.xml");
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    const QString kids = modele("Kids.xml");
    // The whole content is kept, to show that a refused replacement does not touch a byte of the
    // file.
    const QByteArray avant = cvxTest::readFile(kids);
    w->SliderEchelle->setValue(99);
    // The file is Kids.xml and the name typed is "kids": the clash is found without regard to
    // case, and the question quotes the name as typed.
    const QString question = QStringLiteral("ConfirmerEcrasementTheme: This template already exists. | "
                                            "Do you want to overwrite the settings 'kids' ?");

    // Return (the default button) and Escape keep the template; so does "Don't replace".
    for (const Repondeur::Etape& garder :
         {touche(Qt::Key_Return), touche(Qt::Key_Escape), bouton(QStringLiteral("Don't replace"))}) {
        Repondeur r;
        r.puis(choisir(QStringLiteral("Save this template")));
        r.puis(nommer(QStringLiteral("kids")));
        r.puis(garder);
        menu(r);
        ASSERT_EQ(r.vus.size(), 3) << r.vus.join(u'\n').toStdString();
        EXPECT_EQ(r.vus.at(2), question);
        EXPECT_EQ(cvxTest::readFile(kids), avant);
        EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Default"));
        EXPECT_EQ(w->NomModele, QStringLiteral("Default"));
        EXPECT_TRUE(w->NouveauModele.isEmpty()) << "the refused name never becomes current";
        // Still marked as changed, so the next turn starts from the same state.
        EXPECT_TRUE(w->ModificationEnCours);
    }

    Repondeur r;
    r.puis(choisir(QStringLiteral("Save this template")));
    r.puis(nommer(QStringLiteral("kids")));
    r.puis(bouton(QStringLiteral("Replace")));
    menu(r);
    EXPECT_EQ(element(kids, "recto_taille_affiche"), QStringLiteral("99"));
    // The content went into the existing file under its old spelling. A file named after "kids"
    // would have appeared as a second entry.
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files | QDir::Hidden), QStringList{"Kids.xml"});
    // The caption shows the name as typed, whereas the file keeps its capital.
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("kids"));
    EXPECT_FALSE(w->ModificationEnCours);
}

TEST_F(CoverTemplates, ASaveIntoAReadOnlyFolderIsShownAndLosesNothing)
{
    copier("Kids.xml", "Kids.xml");
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/modele_reglage_jaquette"),
                                      QStringLiteral("Kids"));
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->PMThemes->text(), QStringLiteral("Kids"));
    const QString kids = modele("Kids.xml");
    const QByteArray avant = cvxTest::readFile(kids);
    w->SliderEchelle->setValue(51);

    cvxSystemLog::Capture log;
    // Made after the template was copied and the window opened, and kept to the end of the test:
    // the saves below all meet the same obstacle.
    DossierEnLectureSeule lectureSeule(dossier);
    ASSERT_TRUE(lectureSeule.actif);

    // The menu: the failure is shown, the changes stay, and the choice is not carried out.
    Repondeur r;
    r.puis(choisir(QStringLiteral("Default")));
    // Three answers for three windows: the menu, the question about the changes, and the error.
    r.puis(bouton(QStringLiteral("Save")));
    r.puis(ok());
    menu(r);
    ASSERT_EQ(r.vus.size(), 3) << r.vus.join(u'\n').toStdString();
    EXPECT_EQ(r.vus.at(2), QStringLiteral("error: Error while writing file | Unable to save Kids.xml"));
    // A save that fails halfway must not leave a shortened file where the old one was.
    EXPECT_EQ(cvxTest::readFile(kids), avant);
    EXPECT_TRUE(w->ModificationEnCours);
    EXPECT_EQ(w->SliderEchelle->value(), 51);
    // Kids stays current because going on to Default would have thrown away the 51 that could not
    // be saved.
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Kids"));
    ASSERT_FALSE(log.errors().isEmpty());
    // Compared up to the bracket; what follows depends on the system.
    EXPECT_TRUE(log.errors().last().startsWith(QStringLiteral("Erreur à l'écriture de Kids.xml(")))
        << log.errors().last().toStdString();

    // A new name: shown the same way, and the caption keeps the template in use.
    Repondeur r2;
    r2.puis(choisir(QStringLiteral("Save this template")));
    r2.puis(nommer(QStringLiteral("New")));
    r2.puis(ok());
    menu(r2);
    // A new template gets its extension in capitals, unlike the existing Kids.xml, which keeps its
    // own.
    EXPECT_EQ(r2.vus.value(2), QStringLiteral("error: Error while writing file | Unable to save New.XML"));
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Kids"));
    EXPECT_TRUE(w->ModificationEnCours);

    // Closing: a failed save keeps the window open; "Don't save" then lets it go.
    Repondeur r3;
    r3.puis(bouton(QStringLiteral("Save")));
    r3.puis(ok());
    // The close button replaces the menu here, so the helper that clicks the templates button
    // cannot be used.
    QTest::mouseClick(w->PBFermer, Qt::LeftButton);
    ASSERT_TRUE(cvxTest::waitFor([&] { return r3.fini(); }));
    EXPECT_TRUE(w->isVisible());
    Repondeur r4;
    r4.puis(bouton(QStringLiteral("Don't save")));
    QTest::mouseClick(w->PBFermer, Qt::LeftButton);
    ASSERT_TRUE(cvxTest::waitFor([&] { return r4.fini(); }));
    // Either state counts as closed, because the deletion may come later than the hiding. From
    // here on the window is reached through the guarded pointer, not through w.
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_EQ(cvxTest::readFile(kids), avant);
}

TEST_F(CoverTemplates, ClosingAsksAboutChangesOnlyWhenThereAreSome)
{
    copier("Kids.xml", "Kids.xml");
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/modele_reglage_jaquette"),
                                      QStringLiteral("Kids"));
    const QString kids = modele("Kids.xml");
    const struct
    {
        // "Save" must leave 66 in the file and "Don't save" the original 125.
        const char* reponse;
        const char* taille; // recto_taille_affiche in the file afterwards
    } cas[] = {{"Save", "66"}, {"Don't save", "125"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.reponse);
        copier("Kids.xml", "Kids.xml");
        WJaquette* w = open();
        ASSERT_NE(w, nullptr);
        w->SliderEchelle->setValue(66);
        Repondeur r;
        r.puis(bouton(QString::fromLatin1(c.reponse)));
        QTest::mouseClick(w->PBFermer, Qt::LeftButton);
        ASSERT_TRUE(cvxTest::waitFor([&] { return r.fini(); }));
        // One question and no name dialog: Kids has a file of its own to save into.
        EXPECT_EQ(r.vus.size(), 1);
        EXPECT_TRUE(window.isNull() || !window->isVisible());
        EXPECT_EQ(element(kids, "recto_taille_affiche"), QString::fromLatin1(c.taille));
        // A deletion asked for with deleteLater waits for the event loop. Delivering it here
        // settles whether the window really ends, and frees it before the next turn opens another.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "the window ends when it closes";
    }
    // A title typed is no template change: the window closes without a word.
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    QTest::keyClicks(w->EFTitre, QStringLiteral("!"));
    // Has no steps, so a dialog that should not appear would be noted and closed instead of
    // blocking the click.
    Repondeur r;
    QTest::mouseClick(w->PBFermer, Qt::LeftButton);
    // A question would have been asked inside the click, before the window closes.
    EXPECT_TRUE(cvxTest::waitFor([&] { return window.isNull() || !window->isVisible(); }));
    EXPECT_TRUE(r.vus.isEmpty()) << r.vus.join(u'\n').toStdString();
}

TEST_F(CoverTemplates, ManageTemplatesOpensThePreferencesThenReturnsToTheDefaults)
{
    copier("Kids.xml", "Kids.xml");
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/modele_reglage_jaquette"),
                                      QStringLiteral("Kids"));
    QWidget* parent = nullptr;
    // The preferences page renames the template while it is open.
    cvxTest::FakeAppServices app;
    // Stands in for the preferences page: it records the parent it was given and changes the
    // folder, as a user renaming a template there would.
    app.openPreferences = [&](QWidget* p, cvxAppServices::PreferencesPage page) {
        EXPECT_EQ(page, cvxAppServices::PreferencesPage::CoverTemplates);
        parent = p;
        QFile::rename(modele("Kids.xml"), modele("Children.XML"));
    };
    WJaquette* w = open();
    ASSERT_NE(w, nullptr);
    // CD comes from the template, so the DVD found at the end shows a real return to the defaults.
    ASSERT_TRUE(w->RBFormatCD->isChecked());
    Repondeur r;
    r.puis(choisir(QStringLiteral("Manage templates")));
    menu(r);
    // Manage templates has lost the brackets it carries in the other tests, where no fake services
    // are set up.
    EXPECT_EQ(r.vus.value(0), QStringLiteral("menu: Default | *Kids | Save this template | Manage templates"));
    EXPECT_EQ(parent, w);
    // The list has been read again after the page returned, otherwise it would still hold Kids.
    EXPECT_EQ(w->ListeThemes, QStringList{"Children"});
    // Children holds the same settings as the template that was in use, yet the window does not
    // follow the rename.
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Default"));
    EXPECT_TRUE(w->RBFormatDVD->isChecked());
    EXPECT_FALSE(w->ModificationEnCours);
}

} // namespace
