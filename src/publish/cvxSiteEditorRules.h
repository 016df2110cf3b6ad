#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class SiteWebClass;

// What the site template editor decides without a window: its menus' rows, which controls an
// option enables, the checks of a template name and of the links, and the template folders.
namespace cvxSiteEditorRules {

// One row of a choice menu: the text shown and the value it stands for.
struct MenuRow
{
    QString text;
    QVariant tag;
};

// Latest entries (5 to 20, "15" selected at first), films per page (25 to 300, "50") and the
// list's second column (localized column labels tagged with the column names, "Genre").
[[nodiscard]] QList<MenuRow> DernieresEntreesRows();
[[nodiscard]] QList<MenuRow> NbFilmsParPageRows();
[[nodiscard]] QList<MenuRow> SecondeColonneRows();
inline constexpr int kDernieresEntreesFirstRow = 2;
inline constexpr int kNbFilmsParPageFirstRow = 1;
inline constexpr int kSecondeColonneFirstRow = 0;

// The row whose tag is that number, or whose tag is that column name in any letter case; -1.
[[nodiscard]] int RowOfNumber(const QList<MenuRow>& rows, qint64 number);
[[nodiscard]] int RowOfColumn(const QList<MenuRow>& rows, const QString& column);
// The row that shows a value no fixed row carries, so that loading and saving keep it.
[[nodiscard]] MenuRow ExtraNumberRow(qint64 number);
[[nodiscard]] MenuRow ExtraColumnRow(const QString& column);

// An option control and the controls it enables while it is on, and those while it is off.
struct OptionRule
{
    QString control;
    QStringList enabledWhenOn;
    QStringList enabledWhenOff;
};
[[nodiscard]] const QList<OptionRule>& OptionRules();

// Whether a name is the default template's word, in any letter case.
[[nodiscard]] bool IsDefault(const QString& name);

// Why the name dialog refuses a name, or nothing when it takes it as typed.
[[nodiscard]] std::optional<QString> RefusNomModele(const QString& name);

// The row to report when two links share a name (letter case ignored, empty names too): the
// last row whose name also stands in another row; -1 when the names are all different.
[[nodiscard]] int LienEnDouble(const QStringList& names);

// The sub-folders of the data folder's "Cinovaxel_themes", in the file system's order; none when
// that folder is missing. Nothing when there is no data folder.
[[nodiscard]] std::optional<QStringList> ListeThemes(const QString& dataFolder);

// The folder of a template inside the themes folder; empty when the name would not make one
// direct sub-folder of it.
[[nodiscard]] QString DossierModele(const QString& themesFolder, const QString& name);

// Reads a template into the model. A file that can't be read leaves the other values as they
// were; the links are emptied, the header picture and the name are taken in every case.
void LireModele(SiteWebClass& site, const QString& themesFolder, const QString& name);

} // namespace cvxSiteEditorRules
