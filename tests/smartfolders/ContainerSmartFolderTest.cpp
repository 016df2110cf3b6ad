/*
 * Puts one criterion row on screen, picks entries from its menus and checks which operator menu,
 * value page and focused field follow. Entries are picked by their English label, while the
 * results are compared by the key stored behind the label, so both sides of each pair are pinned.
 * Choosing a field sets the operator page, and the operator then sets the value page and the
 * focus. The last test reads the row back as plain data and selects a field by key instead of by
 * label.
 */
#include "ContainerSmartFolder.h"
#include "cvxSmartFolderTestSupport.h"
#include "cvxTextField.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QTest>

namespace {

// A row shown in a window of its own, so that focus moves as on screen.
class Row : public ::testing::Test
{
protected:
    void SetUp() override
    {
        row.show();
        QApplication::setActiveWindow(&row);
        // Focus checks need an active window, because QApplication::focusWidget() answers for the
        // active one. If activation fails here, the assertion in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&row));
    }

    // What the row shows: field tag, operator page, chosen operator key, value page.
    std::string state() const
    {
        // The array follows the page order of PPOperateur: 0 text, 1 numeric, 2 boolean. The page
        // number is used as its index, so a further operator page would need a further entry.
        const QComboBox* menus[] = {row.PMFullText, row.PMNumeric, row.PMBoolean};
        const int page = row.PPOperateur->currentIndex();
        // Takes the data, not the label: Note with "is between" chosen gives "Note|1|Est entre|1".
        return QString(row.PMChamp->currentData().toString() + u'|' + QString::number(page) + u'|' +
                       menus[page]->currentData().toString() + u'|' + QString::number(row.PPValeurs->currentIndex()))
            .toStdString();
    }

    static void choose(QComboBox* menu, const char* text)
    {
        // findText returns -1 when no entry has this label. The assertion then leaves this helper
        // but not the calling test, and prints the label that was sought.
        const int index = menu->findText(QString::fromUtf8(text));
        ASSERT_GE(index, 0) << text;
        menu->setCurrentIndex(index);
    }

    static std::string items(const QComboBox* menu)
    {
        QStringList out;
        for (int i = 0; i < menu->count(); ++i)
            out << menu->itemText(i);
        return out.join(u',').toStdString();
    }

    ContainerSmartFolder row;
};

} // namespace

TEST_F(Row, ANewRowOffersTheTitleWithTextOperators)
{
    EXPECT_EQ(row.size(), QSize(640, 48));
    EXPECT_EQ(row.PMChamp->count(), 32);
    EXPECT_EQ(row.titleIndex, row.PMChamp->findText(QStringLiteral("Title")));
    EXPECT_EQ(row.PMChamp->currentText().toStdString(), "Title");
    EXPECT_EQ(state(), "TitreVF|0|Contient|0");
    EXPECT_EQ(items(row.PMFullText),
              "contains,does not contain,is equal to,begins with,ends with,is empty,is not empty");
    EXPECT_EQ(items(row.PMNumeric),
              "is equal to,is different from,is greater or equal to,is less than or equal to,is between");
    EXPECT_EQ(items(row.PMBoolean), "is true,is false");
    // Positions are the form's, in the row's coordinates.
    EXPECT_EQ(row.PMChamp->geometry(), QRect(20, 14, 148, 20));
    // The stacked pages have coordinates of their own, so mapTo brings the position back to the
    // row before it is compared.
    EXPECT_EQ(row.PMFullText->mapTo(&row, QPoint(0, 0)), QPoint(192, 14));
    EXPECT_EQ(row.EFFin->mapTo(&row, QPoint(0, 0)), QPoint(510, 14));
}

TEST_F(Row, FieldsAndOperatorsChosenByCodeSwitchPagesAndFocus)
{
    struct Step
    {
        const char* menu; // "field", "text", "numeric", "yesno"
        const char* choice;
        const char* expected;
        const char* focus; // object name of the focused field, "" when unchanged from the step before
    };
    // The steps build on one another. "is empty" is chosen first, yet coming back to Title after
    // Year shows "Contient" again: a new field resets the operator to its first entry. Region does
    // the same after "Est plus grand que". Value page 0 is the text field, 1 the range, 2 the
    // single value, and 3 goes with operators that need no value and leave the focus alone.
    const Step steps[] = {
        {"text", "is empty", "TitreVF|0|Est vide|3", ""},
        {"field", "Year", "Annee|1|Est égal à|2", "EFValeur"},
        {"field", "Title", "TitreVF|0|Contient|0", "EFFullText"},
        {"field", "Movie seen", "FilmVu|2|Est vrai|3", ""},
        {"yesno", "is false", "FilmVu|2|Est faux|3", ""},
        {"field", "Currently lend", "PretEnCours|2|Est vrai|3", ""},
        {"field", "Mark as 'Out'", "Sortie|2|Est vrai|3", ""},
        {"field", "Note", "Note|1|Est égal à|2", "EFValeur"},
        {"numeric", "is between", "Note|1|Est entre|1", "EFDebut"},
        {"numeric", "is greater or equal to", "Note|1|Est plus grand que|2", "EFValeur"},
        {"field", "Region", "Zone|1|Est égal à|2", "EFValeur"},
        {"field", "'In' : Date", "EntreeDate|1|Est égal à|2", "EFValeur"},
        {"field", "Lent date", "DateEmprunt|1|Est égal à|2", "EFValeur"},
        {"field", "'Out' : Date", "SortieDate|1|Est égal à|2", "EFValeur"},
        {"field", "Trailer", "BAChemin|0|Contient|0", "EFFullText"},
        {"text", "is not empty", "BAChemin|0|N'est pas vide|3", ""},
        {"text", "ends with", "BAChemin|0|Fini par|0", "EFFullText"},
    };
    row.EFFullText->setText(QStringLiteral("typed"));
    row.EFDebut->setText(QStringLiteral("1"));
    row.EFFin->setText(QStringLiteral("2"));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.choice);
        const std::string menu = s.menu;
        QComboBox* target = menu == "field"     ? row.PMChamp
                            : menu == "text"    ? row.PMFullText
                            : menu == "numeric" ? row.PMNumeric
                                                : row.PMBoolean;
        // The field menu stays in view whatever page shows: a choice that moves no focus leaves it there.
        if (!*s.focus)
            row.PMChamp->setFocus();
        // Read after the focus is put on the field menu and before the choice, so a difference
        // later can come only from the choice.
        QWidget* before = QApplication::focusWidget();
        choose(target, s.choice);
        EXPECT_EQ(state(), s.expected);
        if (*s.focus)
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "",
                      s.focus);
        else
            EXPECT_EQ(QApplication::focusWidget(), before);
        // No choice clears or converts what was typed.
        EXPECT_EQ(row.EFFullText->text().toStdString(), "typed");
        EXPECT_EQ(row.EFDebut->text().toStdString(), "1");
        EXPECT_EQ(row.EFFin->text().toStdString(), "2");
    }
}

TEST_F(Row, TheRowReadsBackWhatItShows)
{
    choose(row.PMChamp, "Note");
    choose(row.PMNumeric, "is between");
    row.EFDebut->setText(QStringLiteral("3"));
    row.EFFin->setText(QStringLiteral("5"));
    const cvxSmartFolderRules::Row r = row.Ligne();
    EXPECT_EQ(r.column.toStdString(), "Note");
    EXPECT_EQ(r.operatorPage, 1);
    EXPECT_EQ(r.numericOperator.toStdString(), "Est entre");
    EXPECT_EQ(r.valuePage, 1);
    EXPECT_EQ(r.debut.toStdString(), "3");
    EXPECT_EQ(r.fin.toStdString(), "5");
    // A key that the menu lacks returns false and leaves Note selected. A known key is found
    // whatever its case, and selecting it also switches the pages, as the state below shows.
    EXPECT_FALSE(ContainerSmartFolder::ChoisirCle(row.PMChamp, QStringLiteral("ID")));
    EXPECT_EQ(row.PMChamp->currentData().toString().toStdString(), "Note");
    EXPECT_TRUE(ContainerSmartFolder::ChoisirCle(row.PMChamp, QStringLiteral("titrevf")));
    EXPECT_EQ(state(), "TitreVF|0|Contient|0");
}
