/*
 * Writes searches to XML without the editor and checks the document, the reading back and what is
 * left after a failure. Write returns an error that is empty on success, and a failed write must
 * leave the old file as it was. Values have their apostrophes doubled in the document and made
 * single again by the reader, while the name is stored as typed. Characters that XML cannot hold
 * are refused instead of being changed. Removing the file of a renamed search is a separate call,
 * tested here on plain files.
 */
#include "cvxSavedSearchFile.h"
#include "cvxSmartFolderTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using cvxSmartFolderTest::xpath;

namespace {

cvxDBSearch sample()
{
    cvxDBSearch s;
    // Blanks at both ends, an apostrophe, an accent and the characters that XML has to escape, all
    // in one name.
    s.name = QStringLiteral("  Films d'été <&> ");
    s.includeOut = true;
    s.logicalOperator = QStringLiteral("OR");
    (void)s.AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QStringLiteral("Contient"),
                        QStringLiteral("l'homme ''x"), {});
    (void)s.AddCriteria(QStringLiteral("Date"), QStringLiteral("EntreeDate"), QStringLiteral("Est entre"),
                        QStringLiteral("2003-02-01 00:00:00"), QStringLiteral("0000-00-00"));
    return s;
}

} // namespace

TEST(cvxSavedSearchFile, TheDocumentHoldsTheSearchWithApostrophesDoubled)
{
    const QString file = cvxTest::tempPath(QStringLiteral("s/Films.XML"));
    const cvxDBSearch s = sample();
    ASSERT_TRUE(cvxSavedSearchFile::Write(file, s, QStringLiteral("3.1.0")).isEmpty());
    int code = -1;
    (void)cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &code);
    EXPECT_EQ(code, 0);
    const struct
    {
        // Each apostrophe in a value is doubled, so "l'homme ''x" becomes "l''homme ''''x": one
        // gives two and two give four. The name keeps its single one. The last two paths require a
        // document without attributes and fix the order of the elements, with the items last.
        const char* path;
        const char* expected;
    } cases[] = {
        {"name(/*)", "recherche"},
        {"string(/recherche/version)", "3.1.0"},
        {"string(/recherche/nom)", "  Films d'été <&> "},
        {"string(/recherche/inclure_sortis)", "OUI"},
        {"string(/recherche/nombre_elements)", "2"},
        {"string(/recherche/operateur_logique)", "OR"},
        {"count(/recherche/item)", "2"},
        {"string(/recherche/item[1]/champs)", "TitreVF"},
        {"string(/recherche/item[1]/type)", "Texte"},
        {"string(/recherche/item[1]/operateur)", "Contient"},
        {"string(/recherche/item[1]/valeur1)", "l''homme ''''x"},
        {"string(/recherche/item[1]/valeur2)", ""},
        {"string(/recherche/item[2]/type)", "Date"},
        {"string(/recherche/item[2]/valeur1)", "2003-02-01 00:00:00"},
        {"string(/recherche/item[2]/valeur2)", "0000-00-00"},
        {"count(//@*)", "0"},
        {"concat(name(/recherche/*[1]),',',name(/recherche/*[2]),',',name(/recherche/*[3]),',',"
         "name(/recherche/*[4]),',',name(/recherche/*[5]),',',name(/recherche/*[6]))",
         "version,nom,inclure_sortis,nombre_elements,operateur_logique,item"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xpath(file, QString::fromUtf8(c.path)).toStdString(), c.expected) << c.path;

    // Read back by the program's reader: the values as typed again.
    cvxDBSearch read;
    ASSERT_TRUE(cvxDBSearch::LectureRecherche(file, read));
    EXPECT_EQ(read.name, s.name);
    EXPECT_TRUE(read.includeOut);
    EXPECT_EQ(read.logicalOperator, QStringLiteral("OR"));
    // The count must be right as well as the values, since the editor chooses its number of rows
    // by it.
    EXPECT_EQ(read.numberOfItem, 2);
    EXPECT_EQ(read.firstValue[0].toStdString(), "l'homme ''x");
    EXPECT_EQ(read.secondValue[1].toStdString(), "0000-00-00");
}

TEST(cvxSavedSearchFile, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = cvxSavedSearchFile::FilePath(folder, QStringLiteral("Polars"));
    ASSERT_TRUE(cvxTest::writeFile(file, "<recherche><nom>old</nom></recherche>"));
    {
        // A size limit makes the write fail even for root, whom a read-only folder would not stop.
        cvxTest::FileSizeLimit limit(16);
        const cvxError error = cvxSavedSearchFile::Write(file, sample(), QStringLiteral("1"));
        EXPECT_NE(error.code, 0);
    }
    EXPECT_EQ(cvxTest::readFile(file).toStdString(), "<recherche><nom>old</nom></recherche>");
    // One entry, hidden ones included: the failed write must leave no partial or temporary file
    // beside the old one.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);

    EXPECT_FALSE(cvxSavedSearchFile::Write(cvxTest::tempPath(QStringLiteral("gone")) + QStringLiteral("/x/A.XML"),
                                           sample(), QStringLiteral("1"))
                     .isEmpty());
}

TEST(cvxSavedSearchFile, ARenameRemovesOnlyTheOldFile)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("searches"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"A", "B", "keep"})
        ASSERT_TRUE(cvxTest::writeFile(cvxSavedSearchFile::FilePath(folder, QLatin1String(name)), "x"));
    // A differs from B, so A.XML is removed. The next two calls remove nothing: in one the name
    // has not changed, in the other there is no previous name.
    cvxSavedSearchFile::RemovePrevious(folder, QStringLiteral("A"), QStringLiteral("B"));
    cvxSavedSearchFile::RemovePrevious(folder, QStringLiteral("keep"), QStringLiteral("keep"));
    cvxSavedSearchFile::RemovePrevious(folder, {}, QStringLiteral("keep"));
    // A previous name that leads out of the folder names no file of it.
    ASSERT_TRUE(cvxTest::writeFile(cvxTest::tempPath(QStringLiteral("outside.XML")), "x"));
    cvxSavedSearchFile::RemovePrevious(folder, QStringLiteral("../outside"), QStringLiteral("keep"));
    EXPECT_TRUE(QFileInfo::exists(cvxTest::tempPath(QStringLiteral("outside.XML"))));
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left.join(u',').toStdString(), "B.XML,keep.XML");
}

TEST(cvxSavedSearchFile, ValuesComeBackAsTypedOrTheWriteIsRefused)
{
    const QString file = cvxTest::tempPath(QStringLiteral("s/Valeurs.XML"));
    // These are values that a plain XML writer and reader would alter. A parser turns a bare
    // carriage return, or one followed by a line feed, into a single line feed, so the carriage
    // return must be written in a form that survives. Text made only of blanks must not be
    // dropped, nor blanks at the ends trimmed.
    const QString kept[] = {QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("a\rb"), QStringLiteral("a\r\nb"),
                            QStringLiteral("  l'été  ")};
    for (const QString& value : kept) {
        cvxDBSearch s;
        s.name = QStringLiteral("Valeurs");
        (void)s.AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QStringLiteral("Contient"), value,
                            value);
        ASSERT_TRUE(cvxSavedSearchFile::Write(file, s, QStringLiteral("3.1.0")).isEmpty()) << value.toStdString();
        cvxDBSearch read;
        ASSERT_TRUE(cvxDBSearch::LectureRecherche(file, read));
        // Both value fields are filled with the same text, so the treatment is checked for valeur1
        // and valeur2 alike.
        EXPECT_EQ(read.firstValue[0], value) << value.toStdString();
        EXPECT_EQ(read.secondValue[0], value) << value.toStdString();
    }
    // The file still holds the last accepted value, and each refused write is compared against it.
    const QByteArray before = cvxTest::readFile(file);
    // Two control characters and half of a surrogate pair, none of which XML 1.0 allows even as a
    // character reference.
    for (const QString& value : {QStringLiteral("a\x01"), QStringLiteral("\x0c"), QString(QChar(0xDC00))}) {
        cvxDBSearch s;
        s.name = QStringLiteral("Valeurs");
        (void)s.AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QStringLiteral("Contient"), value, {});
        const cvxError error = cvxSavedSearchFile::Write(file, s, QStringLiteral("3.1.0"));
        EXPECT_FALSE(error.isEmpty()) << value.toStdString();
        // The error must carry a text as well, so that there is something to tell the user.
        EXPECT_FALSE(error.detail.isEmpty());
        EXPECT_EQ(cvxTest::readFile(file), before);
    }
    // Names are checked where they are typed.
    EXPECT_EQ(cvxSavedSearchFile::CheckName(QStringLiteral("Mes\x01films"), {}),
              cvxSavedSearchFile::NameCheck::Forbidden);
    // A tab is accepted in a value, as above, but not in a name.
    EXPECT_EQ(cvxSavedSearchFile::CheckName(QStringLiteral("Mes\tfilms"), {}),
              cvxSavedSearchFile::NameCheck::Forbidden);
}
