/*
 * Works out the template editor's menus, enabling rules, name checks and folders from plain
 * values, so the window only has to apply the answers. Menu rows pair a shown text with a tag, and
 * the row searches look at the tag alone; -1 tells the caller to use an extra row. A name is
 * checked when typed by RefusNomModele, which gives a reason, and again when a path is built by
 * DossierModele, which gives an empty string.
 */
#include "cvxSiteEditorRules.h"

#include "CommunFichiers.h"
#include "CommunTextes.h"
#include "SiteWebClass.h"
#include "cvxPosterCodec.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsPublication.h"

#include <QDir>
#include <QFileInfo>

namespace cvxSiteEditorRules {

namespace {

// The tag holds the same 64-bit number as the text, so RowOfNumber finds it again without parsing
// the label.
QList<MenuRow> numberRows(std::initializer_list<qint64> numbers)
{
    QList<MenuRow> rows;
    for (const qint64 n : numbers)
        rows.append({QString::number(n), QVariant::fromValue(n)});
    return rows;
}

} // namespace

QList<MenuRow> DernieresEntreesRows()
{
    // kDernieresEntreesFirstRow points into this list: row 2 is 15. Inserting or reordering
    // numbers means changing that constant too.
    return numberRows({5, 10, 15, 20});
}

QList<MenuRow> NbFilmsParPageRows()
{
    return numberRows({25, 50, 75, 100, 150, 200, 300});
}

QList<MenuRow> SecondeColonneRows()
{
    // The labels follow the language while the tags stay fixed, so a stored choice survives a
    // change of language.
    return {
        {lsDB::kDBGenre(), QStringLiteral("Genre")},         {lsDB::kDBTitreVO(), QStringLiteral("TitreVO")},
        {lsDB::kDBActeurs(), QStringLiteral("Acteurs")},     {lsDB::kDBRealisateurs(), QStringLiteral("Realisateurs")},
        {lsDB::kDBReference(), QStringLiteral("Reference")}, {lsDB::kDBAnnee(), QStringLiteral("Annee")},
        {lsDB::kDBDuree(), QStringLiteral("Duree")}};
}

int RowOfNumber(const QList<MenuRow>& rows, qint64 number)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).tag.toLongLong() == number)
            return i;
    }
    return -1;
}

int RowOfColumn(const QList<MenuRow>& rows, const QString& column)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).tag.toString().compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

MenuRow ExtraNumberRow(qint64 number)
{
    return {QString::number(number), QVariant::fromValue(number)};
}

MenuRow ExtraColumnRow(const QString& column)
{
    return {column, column};
}

const QList<OptionRule>& OptionRules()
{
    // The two header buttons have mirrored rules: with the picture selected and the title not,
    // both rules enable PBModifierImage and disable EFTitreHautDePage, whichever is applied last.
    static const QList<OptionRule> rules = {
        {QStringLiteral("CBDernieresEntrees"),
         {QStringLiteral("STDernieresEntrees"), QStringLiteral("PMDernieresEntrees")},
         {}},
        {QStringLiteral("CBPaginer"), {QStringLiteral("STNbFilmParPage"), QStringLiteral("PMNbFilmsParPage")}, {}},
        {QStringLiteral("CBCopyright"), {QStringLiteral("STCopyright"), QStringLiteral("EFCopyright")}, {}},
        {QStringLiteral("CBMail"),
         {QStringLiteral("STMail"), QStringLiteral("EFMailNom"), QStringLiteral("STMail1"),
          QStringLiteral("EFMailAdresse")},
         {}},
        {QStringLiteral("RBHautDePageImage"),
         {QStringLiteral("PBModifierImage")},
         {QStringLiteral("EFTitreHautDePage")}},
        {QStringLiteral("RBHautDePageTitre"),
         {QStringLiteral("EFTitreHautDePage")},
         {QStringLiteral("PBModifierImage")}},
    };
    return rules;
}

bool IsDefault(const QString& name)
{
    return name.compare(lsCommuns::kDefaut(), Qt::CaseInsensitive) == 0;
}

std::optional<QString> RefusNomModele(const QString& name)
{
    if (name.isEmpty())
        return lsPublication::kLeNomDuModeleNePeutEtreVide();
    // The menu's own entries and its separator can't be template names; "." and ".." would write
    // into the themes folder itself or into the data folder.
    const bool refused = IsDefault(name) || name.compare(lsCommuns::kEnregistrerCeModele(), Qt::CaseInsensitive) == 0 ||
                         name.compare(lsCommuns::kGererLesModeles(), Qt::CaseInsensitive) == 0 || name == u"-" ||
                         !Commun::NomFichierAutorise(name) || name == u"." || name == u"..";
    if (refused)
        return Commun::LibelleDynamique(lsCommuns::kNomModeleInterdit(), name);
    return std::nullopt;
}

int LienEnDouble(const QStringList& names)
{
    // For {"A", "b", "a"}, j starts at 2 and matches row 0, so 2 is returned: the later of the
    // pair is reported, not the first.
    for (int j = int(names.size()) - 1; j >= 0; --j) {
        for (int i = 0; i < names.size(); ++i) {
            if (i != j && names.at(i).compare(names.at(j), Qt::CaseInsensitive) == 0)
                return j;
        }
    }
    return -1;
}

std::optional<QStringList> ListeThemes(const QString& dataFolder)
{
    // An empty path would make QDir use the current directory and list a themes folder that
    // belongs to something else.
    if (dataFolder.isEmpty())
        return std::nullopt;
    const QDir themes(QDir(dataFolder).filePath(QStringLiteral("Cinovaxel_themes")));
    return themes.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
}

QString DossierModele(const QString& themesFolder, const QString& name)
{
    if (themesFolder.isEmpty() || !SiteWebClass::IsValidName(name))
        return {};
    // cleanPath resolves ".." in the text before the parent is compared. ".." itself ends up above
    // the themes folder and "a/b" has "a" as its parent, so both give an empty result.
    const QString folder = QDir::cleanPath(QDir(themesFolder).filePath(name));
    if (QFileInfo(folder).dir().absolutePath() != QDir(QDir::cleanPath(themesFolder)).absolutePath())
        return {};
    return folder;
}

void LireModele(SiteWebClass& site, const QString& themesFolder, const QString& name)
{
    if (site.LireModele(themesFolder, name))
        return;
    site.LiensURL.clear();
    const QString folder = DossierModele(themesFolder, name);
    // The picture is read apart from the settings, so a template whose settings can't be read
    // still shows its own header; the built-in logo is used only when that fails too.
    const QImage picture =
        folder.isEmpty() ? QImage() : cvxPosterCodec::Load(QDir(folder).filePath(QStringLiteral("top.png")));
    site.HautDePageImage = picture.isNull() ? QImage(QStringLiteral(":/pictures/logo_cinovaxel_2013.svg")) : picture;
    site.NomModele = name;
}

} // namespace cvxSiteEditorRules
