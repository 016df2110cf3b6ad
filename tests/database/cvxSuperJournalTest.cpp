#include "cvxSuperJournal.h"
#include "cvxDatabaseTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// Only what SQLite's own super-journal shows itself to be goes: a file of that name that is not a
// list of journals, or a link, stays; SQLite's own recovery of a file is left whole (the kill tests
// of the moves between two files show both).
TEST(SuperJournal, WhatIsNotAListOfJournalsStays)
{
    const QString file = cvxDatabaseTest::newFilmDatabase(QStringLiteral("kept.data"));
    ASSERT_FALSE(file.isEmpty());
    const QString notes = file + QStringLiteral("-mj0A1B2C9D3");
    const QString link = file + QStringLiteral("-mj0A1B2C9D4");
    const QString left = file + QStringLiteral("-mj0A1B2C9D5");
    const QString lower = file + QStringLiteral("-mj0a1b2c9d6");
    ASSERT_TRUE(cvxTest::writeFile(notes, "a person's notes\n"));
    ASSERT_TRUE(QFile::link(notes, link));
    const QByteArray journals = QFile::encodeName(file) + QByteArray("-journal", 9);
    ASSERT_TRUE(cvxTest::writeFile(left, journals));
    ASSERT_TRUE(cvxTest::writeFile(lower, journals));
    cvxSuperJournal::RemoveLeft(file);
    EXPECT_TRUE(QFileInfo::exists(notes));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(lower)) << "not a name SQLite gives";
    // A list of journals none of which names it: what a killed commit left for good.
    EXPECT_FALSE(QFileInfo::exists(left));
}
