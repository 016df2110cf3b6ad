/*
 * Pins down the table of file types: its order, the attributes of each type, the filter text made
 * for file dialogs and the matching of file names by extension. The types are shared objects
 * handed out by reference, so the tests compare addresses as well as contents.
 */
#include "FileTypes.h"

#include <gtest/gtest.h>

TEST(FileTypes, SevenTypesInCreationOrderEachTheSameObjectEveryTime)
{
    // The list holds addresses, so an equal copy of a type would fail the comparison; the order
    // matters too.
    const QList<const cvxFileType*> expected = {&FileTypes::Text(), &FileTypes::jpg(), &FileTypes::Data(),
                                                &FileTypes::Xml(),  &FileTypes::png(), &FileTypes::Csv(),
                                                &FileTypes::gif()};
    EXPECT_EQ(FileTypes::All(), expected);
    EXPECT_EQ(&FileTypes::jpg(), &FileTypes::jpg());

    struct Row
    {
        // A reference, so that the row reads the shared object itself.
        const cvxFileType& type;
        const char* name;
        const char* extensions;
        const char* macType;
        const char* macCreator;
    };
    const Row rows[] = {
        {FileTypes::Text(), "text", "txt", "TEXT", "R*ch"},  {FileTypes::jpg(), "image/jpeg", "jpg;jpeg", "JPEG", ""},
        {FileTypes::Data(), "data", "data", "CVXP", "CVXP"}, {FileTypes::Xml(), "xml", "xml", "CVXP", "CVXP"},
        {FileTypes::png(), "image/png", "png", "PNG", ""},   {FileTypes::Csv(), "csv", "csv", "TEXT", ""},
        {FileTypes::gif(), "image/gif", "gif", "GIF", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.type.displayName, QString::fromLatin1(r.name));
        // Several extensions are joined by a semicolon; nameFilter turns "jpg;jpeg" into "*.jpg
        // *.jpeg".
        EXPECT_EQ(r.type.extensions, QString::fromLatin1(r.extensions));
        EXPECT_EQ(r.type.macType, QString::fromLatin1(r.macType));
        EXPECT_EQ(r.type.macCreator, QString::fromLatin1(r.macCreator));
        EXPECT_TRUE(r.type.mimeType.isEmpty());
        EXPECT_TRUE(r.type.imported);
        EXPECT_EQ(r.type.conformsTo, QStringLiteral(", public.data"));
    }
}

TEST(FileTypes, FiltersAndMatchesByExtension)
{
    EXPECT_EQ(FileTypes::jpg().nameFilter(), QStringLiteral("image/jpeg (*.jpg *.jpeg)"));
    EXPECT_EQ(FileTypes::Data().nameFilter(), QStringLiteral("data (*.data)"));
    EXPECT_TRUE(FileTypes::jpg().matches(QStringLiteral("/tmp/Poster.JPEG")));
    EXPECT_TRUE(FileTypes::jpg().matches(QStringLiteral("a.jpg")));
    EXPECT_FALSE(FileTypes::jpg().matches(QStringLiteral("a.png")));
    // The dot is part of the match: a name that merely ends in the letters xml is not an XML file.
    EXPECT_FALSE(FileTypes::Xml().matches(QStringLiteral("fooxml")));
}
