/*
 * Opens the search editor on prepared searches, acts on its controls and checks the window, the
 * search handed back, the messages and the files left in the search folder. The work is done in
 * steps queued on a Session before run: a step receives the open window, and a later step finds it
 * still open when the earlier one was refused. The result of run is 0 for Cancel, 1 for accepted
 * without saving and 2 for saved. The editor works on its own copy, so after a cancel the caller's
 * search must be unchanged. Each test starts by setting the profile and making the search folder.
 */
#include "ContainerSmartFolder.h"
#include "cvxSmartFolderTestSupport.h"
#include "cvxSystemLog.h"
#include "cvxTextField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

using namespace cvxSmartFolderTest;

namespace {

// Makes a search of 0 to 5 title criteria; five is the limit because the values come from the
// array below. searchOf(3) looks for "un", "deux" and "trois".
cvxDBSearch searchOf(int criteria, const char* name = "", const char* logical = "AND", bool out = false)
{
    cvxDBSearch s;
    s.name = QString::fromUtf8(name);
    s.logicalOperator = QString::fromUtf8(logical);
    s.includeOut = out;
    const char* titles[] = {"un", "deux", "trois", "quatre", "cinq"};
    for (int i = 0; i < criteria; ++i)
        (void)s.AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QStringLiteral("Contient"),
                            QString::fromLatin1(titles[i]), {});
    return s;
}

// The rows in use and the enabled row buttons, as "3|227|+3 -3", read from the controls.
std::string layout(WSmartFolder* w)
{
    int rows = 0;
    QStringList enabled;
    QStringList shown;
    for (int k = 0; k < 5; ++k) {
        // Keeps the number of the last row in view. isVisibleTo asks whether the row would show
        // with its window, so the answer does not depend on the window being on screen.
        if (w->CCSelection[size_t(k)]->isVisibleTo(w))
            rows = k + 1;
        for (auto [sign, button] : {std::pair{'+', w->PBAdd[size_t(k)]}, std::pair{'-', w->PBRemove[size_t(k)]}}) {
            const QString tag = QChar::fromLatin1(sign) + QString::number(k + 1);
            // Shown and enabled are listed apart, since the buttons of upper rows stay in view but
            // are disabled. With three rows the result is "3|323|+3 -3|+1 +2 -2 +3 -3": the last
            // part holds all the buttons in view, the third only those that can be pressed.
            if (button->isVisibleTo(w))
                shown << tag;
            if (button->isVisibleTo(w) && button->isEnabled())
                enabled << tag;
        }
    }
    return QString(QString::number(rows) + u'|' + QString::number(w->height()) + u'|' + enabled.join(u' ') + u'|' +
                   shown.join(u' '))
        .toStdString();
}

class Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useProfile();
        folder = MPref2::PreferencesGetSearchFolder();
        // An empty folder name stops the test before any path is built from it.
        ASSERT_FALSE(folder.isEmpty());
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    QString folder;
};

} // namespace

TEST_F(Editor, OpensWithAsManyRowsAsTheSearchHasCriteria)
{
    // Rows in use, window height, enabled row buttons, shown row buttons: the Part's table.
    const struct
    {
        // Each row after the first adds 48 to the height: 227, 275, 323, 371, 419. Only the last
        // row in use has enabled buttons. The first row has no minus, as one row must remain, and
        // the fifth has no plus, as there is no sixth row to show.
        int criteria;
        const char* expected;
    } cases[] = {
        {0, "1|227|+1|+1"},
        {1, "1|227|+1|+1"},
        {2, "2|275|+2 -2|+1 +2 -2"},
        {3, "3|323|+3 -3|+1 +2 -2 +3 -3"},
        {4, "4|371|+4 -4|+1 +2 -2 +3 -3 +4 -4"},
        {5, "5|419|-5|+1 +2 -2 +3 -3 +4 -4 -5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criteria);
        cvxDBSearch s = searchOf(c.criteria, "Named");
        Session session;
        // Captures by reference, which holds because the step runs inside session.run, while the
        // case and the search still exist.
        session.steps << [&](WSmartFolder* w) {
            EXPECT_EQ(layout(w), c.expected);
            EXPECT_EQ(w->width(), 720);
            // The bottom line follows the bottom edge.
            EXPECT_EQ(w->PBOK->geometry(), QRect(620, w->height() - 40, 80, 20));
            EXPECT_EQ(w->Sep511->y(), w->height() - 56);
            // All five rows have a fixed place, 46 apart from 131 down to 315, whether or not they
            // are in use.
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(w->CCSelection[size_t(k)]->y(), 131 + 46 * k);
            w->PBAnnuler->click();
        };
        EXPECT_EQ(session.run(s), 0);
    }
    // More than five criteria in a file: one row, like none.
    cvxDBSearch six = searchOf(5);
    // Only the count is raised; five criteria are filled in. The editor must fall back to a single
    // row on the count alone.
    six.numberOfItem = 6;
    Session session;
    session.steps << [](WSmartFolder* w) {
        EXPECT_EQ(layout(w), "1|227|+1|+1");
        w->PBAnnuler->click();
    };
    EXPECT_EQ(session.run(six), 0);
}

// Whatever rows the search fills, typing at once replaces the whole name.
TEST_F(Editor, TypingReplacesTheWholeName)
{
    cvxDBSearch fresh;
    cvxDBSearch named = searchOf(1, "Polars");
    (void)named.AddCriteria(QStringLiteral("Texte"), QStringLiteral("Genre"), QStringLiteral("Contient"),
                            QStringLiteral("noir"), {});
    for (cvxDBSearch* search : {&fresh, &named}) {
        SCOPED_TRACE(search->name.toStdString());
        Session session;
        session.steps << [](WSmartFolder* w) {
            // The keys go to whatever holds the focus, not to the name field by name. Filling a
            // row chooses a field and an operator, which can move the focus, so the named search
            // with its two rows shows whether the name gets it back.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            QTest::keyClicks(focus, QStringLiteral("Noirs"));
            EXPECT_EQ(w->EFNomRecherche->text().toStdString(), "Noirs");
            w->PBAnnuler->click();
        };
        EXPECT_EQ(session.run(*search), 0);
    }
}

TEST_F(Editor, ShowsTheSearchNameFlagAndOperator)
{
    cvxDBSearch fresh;
    Session first;
    first.steps << [](WSmartFolder* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Search");
        // An unnamed search is shown as "Search", already selected, but the previous name stays
        // empty. The default text must not pass for a name under which the search was saved
        // before.
        EXPECT_EQ(w->EFNomRecherche->text().toStdString(), "Search");
        EXPECT_EQ(w->EFNomRecherche->selectedText().toStdString(), "Search");
        EXPECT_EQ(w->focusWidget(), w->EFNomRecherche);
        EXPECT_TRUE(w->RBAND->isChecked());
        EXPECT_FALSE(w->CBInclureFilmsSortis->isChecked());
        EXPECT_TRUE(w->CBMemoriser->isChecked());
        EXPECT_TRUE(w->PBOK->isEnabled());
        EXPECT_TRUE(w->ancienNomRecherche.isEmpty());
        // Emptying the name disables OK, one character enables it again.
        w->EFNomRecherche->selectAll();
        QTest::keyClick(w->EFNomRecherche, Qt::Key_Backspace);
        EXPECT_FALSE(w->PBOK->isEnabled());
        QTest::keyClick(w->EFNomRecherche, 'x');
        EXPECT_TRUE(w->PBOK->isEnabled());
        // Escape is Cancel.
        QTest::keyClick(w->EFNomRecherche, Qt::Key_Escape);
    };
    EXPECT_EQ(first.run(fresh), 0);

    // The operator is given in small letters: it must still tick OR, and it comes back as "OR" in
    // the string below. That string reads name, operator, flag for films that are out, then the
    // criteria as type/field/operator/value/second value.
    cvxDBSearch s = searchOf(3, "Polars d'été", "or", true);
    Session second;
    second.steps << [](WSmartFolder* w) {
        EXPECT_EQ(w->EFNomRecherche->selectedText().toStdString(), "Polars d'été");
        EXPECT_EQ(w->ancienNomRecherche.toStdString(), "Polars d'été");
        EXPECT_TRUE(w->RBOR->isChecked());
        EXPECT_TRUE(w->CBInclureFilmsSortis->isChecked());
        EXPECT_EQ(w->CCSelection3->EFFullText->text().toStdString(), "trois");
        EXPECT_TRUE(w->CBMemoriser->isChecked());
        // Unticked so that Return accepts without writing a file, hence the result 1 instead of 2.
        w->CBMemoriser->setChecked(false);
        // Return presses OK.
        QTest::keyClick(w->EFNomRecherche, Qt::Key_Return);
    };
    EXPECT_EQ(second.run(s), 1);
    EXPECT_EQ(criteria(s), "Polars d'été|OR|1|Texte/TitreVF/Contient/un/;Texte/TitreVF/Contient/deux/;"
                           "Texte/TitreVF/Contient/trois/");

    // A new window each time: "Save" ticked again, AND again.
    cvxDBSearch again;
    Session third;
    third.steps << [](WSmartFolder* w) {
        EXPECT_TRUE(w->CBMemoriser->isChecked());
        EXPECT_TRUE(w->RBAND->isChecked());
        w->PBAnnuler->click();
    };
    EXPECT_EQ(third.run(again), 0);
}

TEST_F(Editor, PlusAndMinusKeepTheRowTable)
{
    cvxDBSearch s;
    Session session;
    session.steps << [](WSmartFolder* w) {
        // Both helpers count rows from 1, as the layout string does, and subtract 1 for the array.
        // They send real mouse clicks, so a disabled button does not react.
        const auto plus = [w](int k) {
            QTest::mouseClick(w->PBAdd[size_t(k - 1)], Qt::LeftButton);
        };
        const auto minus = [w](int k) {
            QTest::mouseClick(w->PBRemove[size_t(k - 1)], Qt::LeftButton);
        };
        plus(1);
        EXPECT_EQ(layout(w), "2|275|+2 -2|+1 +2 -2");
        // The focus moves to the value field of the row just added, ready for typing.
        EXPECT_EQ(w->focusWidget(), w->CCSelection2->EFFullText);
        plus(2);
        plus(3);
        EXPECT_EQ(layout(w), "4|371|+4 -4|+1 +2 -2 +3 -3 +4 -4");
        plus(4);
        EXPECT_EQ(layout(w), "5|419|-5|+1 +2 -2 +3 -3 +4 -4 -5");
        // Row 5 is put on a numeric field with a value, then removed and shown again.
        w->CCSelection5->PMChamp->setCurrentIndex(w->CCSelection5->PMChamp->findText(QStringLiteral("Year")));
        w->CCSelection5->EFValeur->setText(QStringLiteral("1999"));
        w->CCSelection4->PMChamp->setCurrentIndex(w->CCSelection4->PMChamp->findText(QStringLiteral("Note")));
        // Index 4 is "is between", the last of the five numeric operators, so row 4 now shows the
        // range page with EFDebut.
        w->CCSelection4->PMNumeric->setCurrentIndex(4);
        minus(5);
        EXPECT_EQ(layout(w), "4|371|+4 -4|+1 +2 -2 +3 -3 +4 -4");
        // The focus goes to the range field that row 4 shows.
        EXPECT_EQ(w->focusWidget(), w->CCSelection4->EFDebut);
        plus(4);
        // A removed row comes back as new: Title instead of Year, the text page, and no trace of
        // "1999".
        EXPECT_EQ(w->CCSelection5->PMChamp->currentData().toString().toStdString(), "TitreVF");
        EXPECT_EQ(w->CCSelection5->PPValeurs->currentIndex(), 0);
        EXPECT_TRUE(w->CCSelection5->EFValeur->text().isEmpty());
        // Rows can be removed only from the bottom up, because the minus of the last row in use is
        // the one enabled.
        minus(5);
        minus(4);
        minus(3);
        EXPECT_EQ(layout(w), "2|275|+2 -2|+1 +2 -2");
        minus(2);
        EXPECT_EQ(layout(w), "1|227|+1|+1");
        plus(1);
        plus(2);
        w->CCSelection1->EFFullText->setText(QStringLiteral("a"));
        w->CCSelection2->EFFullText->setText(QStringLiteral("b"));
        w->CCSelection3->EFFullText->setText(QStringLiteral("c"));
        // Drops "c" with its row, so two criteria are left for the result.
        minus(3);
        // A hidden row adds nothing, whatever it still holds.
        w->CCSelection4->EFFullText->setText(QStringLiteral("hidden"));
        w->RBOR->setChecked(true);
        w->CBMemoriser->setChecked(false);
        w->PBOK->click();
    };
    EXPECT_EQ(session.run(s), 1);
    EXPECT_EQ(criteria(s), "Search|OR|0|Texte/TitreVF/Contient/a/;Texte/TitreVF/Contient/b/");
    // Hidden files are listed too, so a leftover temporary file would show up here as well.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Editor, CancelAfterARefusedSaveLeavesTheSearchAsItWas)
{
    cvxDBSearch s = searchOf(2, "Avant");
    const std::string before = criteria(s);
    Session session;
    session.steps << [](WSmartFolder* w) {
        // "-" is a forbidden name. "Save" is ticked by default, so OK runs into the refusal after
        // the rows have been read.
        w->EFNomRecherche->setText(QStringLiteral("-"));
        w->CCSelection1->EFFullText->setText(QStringLiteral("changed"));
        w->RBOR->setChecked(true);
        w->PBOK->click();
    };
    session.steps << [](WSmartFolder* w) {
        // Still open, nothing returned yet; the edited copy holds the refused OK.
        EXPECT_EQ(w->codeRetour, 0);
        // The rows reach the editor's copy before the name is checked. The caller's search is
        // compared after the cancel and must not show "changed".
        EXPECT_EQ(w->MaRecherche.firstValue[0].toStdString(), "changed");
        w->PBAnnuler->click();
    };
    EXPECT_EQ(session.run(s), 0);
    EXPECT_EQ(session.messages.join(u'#').toStdString(), "You cannot name a template '-'");
    EXPECT_EQ(criteria(s), before);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Editor, SaveRules)
{
    // The names in the side panel, which are what a typed name is checked against, including the
    // fixed entry and the header. Polars is at index 3, the value of ownRow in the cases that edit
    // it.
    const QStringList panel = {"Last search", "SEARCHES", "Alpha", "Polars"};
    struct Case
    {
        const char* name;
        const char* opened; // the search's name when the editor opens; "" for a new search
        // The panel row of the search being edited, which is left out of the duplicate check; -1
        // for a new search. "Polars" typed with 3 goes on to the replace question, while "polars"
        // with -1 is refused.
        int ownRow;
        const char* typed;
        QStringList answers;
        qint64 result; // 2 saved; 0: refused, then cancelled
        const char* messages;
        const char* files;            // the folder afterwards
        const char* polarsValue = ""; // valeur1 of Polars.XML afterwards, when it is there
    };
    // Names are compared without regard to case. Alpha has no file and is refused all the same, so
    // the panel decides and not the folder. Saving under the search's own name asks before
    // replacing, and "Cancel" there keeps the old content. A rename asks nothing and takes the old
    // file away, which leaves Noirs.XML alone, whereas a new search leaves Polars.XML in place.
    const Case cases[] = {
        {"forbidden dash", "", -1, "-", {}, 0, "You cannot name a template '-'", "Polars.XML"},
        {"slash", "", -1, "a/b", {}, 0, "You cannot name a template 'a/b'", "Polars.XML"},
        {"last search, other case", "", -1, "LAST SEARCH", {}, 0, "This name already exists", "Polars.XML"},
        {"header row", "", -1, "Searches", {}, 0, "This name already exists", "Polars.XML"},
        {"another saved name", "", -1, "polars", {}, 0, "This name already exists", "Polars.XML"},
        {"own name while editing, replace",
         "Polars",
         3,
         "Polars",
         {"Replace"},
         2,
         "The file 'Polars.XML' already exists. Do you want to replace it?",
         "Polars.XML",
         "new"},
        {"own name while editing, cancel",
         "Polars",
         3,
         "Polars",
         {"Cancel"},
         0,
         "The file 'Polars.XML' already exists. Do you want to replace it?",
         "Polars.XML",
         "old"},
        {"another row's name while editing", "Polars", 3, "alpha", {}, 0, "This name already exists", "Polars.XML"},
        {"rename", "Polars", 3, "Noirs", {}, 2, "", "Noirs.XML"},
        {"new name with blanks and accents", "", -1, " Été 2020 ", {}, 2, "", " Été 2020 .XML,Polars.XML", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder and a fresh Polars.XML holding "old", so no case
        // depends on the files of the one before.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        cvxDBSearch old = searchOf(1, "Polars");
        old.firstValue[0] = QStringLiteral("old");
        ASSERT_TRUE(cvxSavedSearchFile_write(folder, old));

        cvxDBSearch s = searchOf(1, c.opened);
        Session session;
        session.sidePanelNames = panel;
        session.ownRow = c.ownRow;
        session.answers = c.answers;
        session.steps << [&](WSmartFolder* w) {
            w->EFNomRecherche->setText(QString::fromUtf8(c.typed));
            w->CCSelection1->EFFullText->setText(QStringLiteral("new"));
            w->PBOK->click();
        };
        EXPECT_EQ(session.run(s), c.result);
        EXPECT_EQ(session.messages.join(u'#').toStdString(), c.messages);
        QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // This sort goes by character code, which puts the name with the leading blank before
        // "Polars" whatever the locale.
        files.sort();
        EXPECT_EQ(files.join(u',').toStdString(), c.files);
        cvxDBSearch polars;
        // Skipped when the case gives no expected value, as after the rename, where Polars.XML is
        // gone.
        if (*c.polarsValue && cvxDBSearch::LectureRecherche(folder + QStringLiteral("/Polars.XML"), polars)) {
            EXPECT_EQ(polars.firstValue[0].toStdString(), c.polarsValue);
        }
        if (c.result == 2) {
            cvxDBSearch written;
            ASSERT_TRUE(cvxDBSearch::LectureRecherche(folder + u'/' + QString::fromUtf8(c.typed) + ".XML", written));
            // The name inside the file must match what was typed, blanks included, and not just
            // the file name.
            EXPECT_EQ(written.name.toStdString(), c.typed);
            EXPECT_EQ(written.firstValue[0].toStdString(), "new");
        }
    }
}

TEST_F(Editor, EmptyNameIsRefusedBySave)
{
    cvxDBSearch s;
    Session session;
    session.steps << [](WSmartFolder* w) {
        w->EFNomRecherche->clear();
        // Called directly because the OK button is disabled while the name is empty; the save has
        // its own check behind it.
        EXPECT_FALSE(w->EnregistrerRecherche());
        w->PBAnnuler->click();
    };
    EXPECT_EQ(session.run(s), 0);
    EXPECT_EQ(session.messages.join(u'#').toStdString(), "Template name cannnot be empty");
}

TEST_F(Editor, AFailedWriteIsToldAndKeepsTheEditorAndTheOldFiles)
{
    cvxDBSearch old = searchOf(1, "Polars");
    old.firstValue[0] = QStringLiteral("old");
    ASSERT_TRUE(cvxSavedSearchFile_write(folder, old));
    const QByteArray before = cvxTest::readFile(folder + QStringLiteral("/Polars.XML"));

    // Has to exist before the save, so that the error logged during the step is caught.
    cvxSystemLog::Capture log;
    cvxDBSearch s = old;
    Session session;
    session.sidePanelNames = {"Last search", "SEARCHES", "Polars"};
    session.ownRow = 2;
    session.steps << [](WSmartFolder* w) {
        // A rename whose write fails: the old file stays, the new one never appears.
        w->EFNomRecherche->setText(QStringLiteral("Noirs"));
        w->CCSelection1->EFFullText->setText(QStringLiteral("new"));
        // Holds until the step ends, so it covers the click on OK and nothing after it. Sixteen
        // bytes are too few for a search document, so the write breaks off.
        cvxTest::FileSizeLimit limit(16);
        w->PBOK->click();
    };
    session.steps << [](WSmartFolder* w) {
        EXPECT_EQ(w->codeRetour, 0);
        w->PBAnnuler->click();
    };
    EXPECT_EQ(session.run(s), 0);
    ASSERT_EQ(session.messages.size(), 1);
    // Only the beginning is compared, because the reason that follows comes from the system. The
    // user is given the full path, while the log entry below names just the file.
    EXPECT_TRUE(session.messages[0].startsWith(QStringLiteral("Error while writing file\n") + folder +
                                               QStringLiteral("/Noirs.XML\n")))
        << session.messages[0].toStdString();
    ASSERT_EQ(log.errors().size(), 1);
    EXPECT_TRUE(log.errors()[0].startsWith(QStringLiteral("Erreur à l'écriture de Noirs.XML(")));
    EXPECT_TRUE(log.errors()[0].endsWith(u')'));
    // The old file may go only once the new one is written. Here the write fails, so Polars.XML
    // must be the same byte for byte.
    EXPECT_EQ(cvxTest::readFile(folder + QStringLiteral("/Polars.XML")), before);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Noirs.XML")));
    EXPECT_EQ(s.firstValue[0].toStdString(), "old");
}

TEST_F(Editor, ScreenshotWithARowOfEachKind)
{
    cvxDBSearch s;
    s.name = QStringLiteral("Films d'été");
    (void)s.AddCriteria("Texte", "TitreVF", "Contient", "l'homme", {});
    (void)s.AddCriteria("Numerique", "Note", "Est entre", "3", "5");
    (void)s.AddCriteria("Date", "EntreeDate", "Est plus grand que", "2020-12-25 00:00:00", {});
    (void)s.AddCriteria("Booléen", "FilmVu", "Est faux", {}, {});
    (void)s.AddCriteria("Texte", "Synopsis", "Est vide", {}, {});
    Session session;
    session.steps << [](WSmartFolder* w) {
        EXPECT_EQ(w->CCSelection2->PPValeurs->currentIndex(), 1);
        // The stored date "2020-12-25 00:00:00" is shown in the display format of the profile that
        // SetUp puts in place.
        EXPECT_EQ(w->CCSelection3->EFValeur->text().toStdString(), "25/12/2020");
        EXPECT_EQ(w->CCSelection4->PMBoolean->currentText().toStdString(), "is false");
        // "Est vide" takes no value, so its row shows page 3, as the boolean operators do.
        EXPECT_EQ(w->CCSelection5->PPValeurs->currentIndex(), 3);
        EXPECT_TRUE(cvxTest::grabLightAndDark(w, QStringLiteral("WSmartFolder-five-rows")));
        w->PBAnnuler->click();
    };
    EXPECT_EQ(session.run(s), 0);
}
