// Template names and the templates folder's listing, without a window.
#include "cvxCoverTemplate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// QFile creates the file but not its folder, so callers run mkpath first. A failed ASSERT_TRUE
// leaves only this helper: the calling test goes on, already marked as failed.
void toucher(const QString& chemin)
{
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << chemin.toStdString();
}

// Reserved words are compared whole and in any letter case: "DEFAULT" is refused while "Default 2"
// passes. In the same way "-" alone is refused, but "--" and "My-Template" pass. A character such
// as / or ? refuses the name wherever it stands in these cases.
TEST(cvxCoverTemplateNames, TheNameDialogsRules)
{
    const struct
    {
        const char* nom;
        bool accepte;
    } cas[] = {
        {"", false},
        {"Default", false},
        {"default", false},
        {"DEFAULT", false},
        {"Save this template", false},
        {"save THIS template", false},
        {"MANAGE TEMPLATES", false},
        {"Manage templates", false},
        {"-", false},
        {"Kids/Adults", false},
        {"What?", false},
        {"a\\b", false},
        {"a:b", false},
        {"a*b", false},
        {"say \"hi\"", false},
        {"<x>", false},
        {"a|b", false},
        {"Default 2", true},
        {" Default", true}, // blanks belong to the name: it is not the reserved word
        {"My-Template", true},
        {"--", true},
        {" x ", true},
        {"Kids", true},
        {"Été 1999", true},
    };
    for (const auto& c : cas)
        EXPECT_EQ(cvxCoverTemplate::NomModeleAutorise(QString::fromUtf8(c.nom)), c.accepte) << c.nom;
}

TEST(cvxCoverTemplateList, ListsXmlFilesInAnyLetterCase)
{
    QTemporaryDir prefs;
    const QDir dossier(cvxCoverTemplate::DossierModeles(prefs.path()));
    ASSERT_TRUE(dossier.mkpath(QStringLiteral(".")));
    // ".XML" has nothing before its extension and "x.XML.bak" ends in another one, so both must
    // stay out of the list.
    for (const char* f : {"Kids.xml", "Adults.XmL", "Default.XML", ".XML", "notes.txt", "x.XML.bak", "a.XML"})
        toucher(dossier.filePath(QString::fromLatin1(f)));
    // A folder whose name ends like a template must not be listed.
    ASSERT_TRUE(dossier.mkpath(QStringLiteral("old.XML")));

    const cvxCoverTemplate::Liste liste = cvxCoverTemplate::ListeModeles(prefs.path());
    EXPECT_FALSE(liste.introuvable);
    QStringList noms;
    for (const cvxCoverTemplate::Modele& m : liste.modeles) {
        noms << m.nom;
        // Each entry keeps the file as the folder spells it.
        EXPECT_TRUE(QFileInfo(m.fichier).isFile()) << m.fichier.toStdString();
        EXPECT_EQ(QFileInfo(m.fichier).fileName().left(m.nom.size()), m.nom);
    }
    // Sorting makes the check independent of the listing's order. QString compares by character
    // code, so "a" comes after "Kids".
    std::sort(noms.begin(), noms.end());
    EXPECT_EQ(noms, (QStringList{"Adults", "Default", "Kids", "a"}));
}

// A missing templates folder is the normal state before the first template is saved, so only a
// missing parent sets introuvable.
TEST(cvxCoverTemplateList, NoTemplatesFolderListsNothingQuietly)
{
    QTemporaryDir prefs;
    const cvxCoverTemplate::Liste liste = cvxCoverTemplate::ListeModeles(prefs.path());
    EXPECT_TRUE(liste.modeles.isEmpty());
    EXPECT_FALSE(liste.introuvable);
    // Without the preferences folder itself, the listing says so.
    EXPECT_TRUE(cvxCoverTemplate::ListeModeles(prefs.filePath(QStringLiteral("gone"))).introuvable);
    EXPECT_TRUE(cvxCoverTemplate::ListeModeles(QString()).introuvable);
}

// Needs a file system that tells letter case apart, since Films.XML, films.xml and FILMS.xml must
// be three files.
TEST(cvxCoverTemplateList, ATemplateIsFoundByItsRealFileName)
{
    QTemporaryDir prefs;
    const QDir dossier(cvxCoverTemplate::DossierModeles(prefs.path()));
    ASSERT_TRUE(dossier.mkpath(QStringLiteral(".")));
    toucher(dossier.filePath(QStringLiteral("Kids.xml")));
    toucher(dossier.filePath(QStringLiteral("Films.XML")));
    toucher(dossier.filePath(QStringLiteral("films.xml")));
    toucher(dossier.filePath(QStringLiteral("FILMS.xml")));

    const struct
    {
        const char* nom;
        const char* fichier; // empty: none
    } cas[] = {
        {"Kids", "Kids.xml"},   {"KIDS", "Kids.xml"}, {"kids", "Kids.xml"},
        {"Films", "Films.XML"}, // the spelling the program writes comes first
        {"films", "films.xml"}, // then the name as written
        {"fILMS", "Films.XML"}, // then any letter case, the program's spelling first
        {"Adults", ""},         {"Kid", ""},          {"Kids.xml", ""},
    };
    // "fILMS" matches no file as written, so all three spellings are candidates and the one ending
    // in .XML wins. "Kids.xml" finds nothing because the extension is not part of a template's
    // name.
    for (const auto& c : cas) {
        const QString trouve = cvxCoverTemplate::FichierExistant(prefs.path(), QString::fromLatin1(c.nom));
        EXPECT_EQ(trouve.isEmpty() ? QString() : QFileInfo(trouve).fileName(), QString::fromLatin1(c.fichier)) << c.nom;
    }
}

} // namespace
