/*
 * Runs Supprimer on two symbolic links in turn, one to a folder and one to a file in it, with the
 * trash made unusable first, and compares the linked folder's listing and one file's text after
 * each.
 */
#include "cvxPrefsModeles.h"
#include "cvxLinkRacer.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

// A template or theme deleted for good (no trash to take it) whose place holds a link: the link
// goes, and what it names keeps every file.
TEST(TemplateDeletion, ForGoodALinkGoesItselfAndWhatItNamesStays)
{
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    // A plain file takes the place of the Trash folder, so nothing can be moved into it and
    // Supprimer has to delete for good.
    ASSERT_TRUE(cvxTest::writeFile(trash, "no trash here"));
    const QString siens = cvxTest::tempPath(QStringLiteral("mine"));
    const QStringList noms = {QStringLiteral("Blue.xml"), QStringLiteral("top.png"), QStringLiteral(".c"),
                              QStringLiteral("d"), QStringLiteral("e")};
    for (const QString& nom : noms)
        ASSERT_TRUE(cvxTest::writeFile(siens + u'/' + nom, "mine"));
    const QString themes = cvxTest::tempPath(QStringLiteral("Cinovaxel_themes"));
    ASSERT_TRUE(QDir().mkpath(themes));
    const struct
    {
        const char* name;
        QString target;
    } cases[] = {{"Blue", siens}, {"Blue.xml", siens + QStringLiteral("/Blue.xml")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString lien = themes + u'/' + QLatin1String(c.name);
        ASSERT_TRUE(QFile::link(c.target, lien));
        EXPECT_EQ(cvxPrefsModeles::Supprimer(lien), cvxPrefsModeles::Resultat::Fait);
        // The empty listing shows that the link is gone, and leaves the folder ready for the next
        // case.
        EXPECT_EQ(cvxTest::listed(themes), QStringList{});
        QStringList restes = cvxTest::listed(siens);
        restes.sort();
        QStringList attendus = noms;
        attendus.sort();
        EXPECT_EQ(restes, attendus);
        // The second case links straight to this file, so its text is checked as well as its name.
        EXPECT_EQ(cvxTest::readFile(siens + QStringLiteral("/Blue.xml")), "mine");
    }
}
