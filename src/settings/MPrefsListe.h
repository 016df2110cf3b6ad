#pragma once

#include "cvxError.h"
#include "cvxTexts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The named list display settings: which film fields the main list shows as columns, their
// widths, the font and size, how the rating is drawn and the window's layout. One name is the
// default setting, the one the main list shows. The store lives for the whole run; it changes
// in memory only, and callers write the file after each change of theirs.
namespace MPrefsListe {

CVX_TEXT(MPrefsListe, kNomDefaut, "Default")
CVX_TEXT(MPrefsListe, kErreurLorsActivationReglage, "Error activating the setting.")
CVX_TEXT(MPrefsListe, kFichierConserveSous, "The file has been kept as '%1'.")

// The keys of a setting.
namespace Cle {
inline const QString kNomReglage = QStringLiteral("nom_reglage");
inline const QString kPolice = QStringLiteral("police");
inline const QString kTaille = QStringLiteral("taille");
inline const QString kNoteGraphique = QStringLiteral("note_graphique");
inline const QString kColonnes = QStringLiteral("colonnes");
inline const QString kLargeursColonnes = QStringLiteral("largeurs_colonnes");
inline const QString kOrientation = QStringLiteral("orientation");
} // namespace Cle

// Values of a setting with a meaning of their own.
inline const QString kPoliceSysteme = QStringLiteral("System"); // the platform's interface font
inline const QString kHorizontal = QStringLiteral("Horizontal");
inline const QString kVertical = QStringLiteral("Vertical");

inline const QString kNomFichier = QStringLiteral("Cinovaxel_ModeListe.xml");

// Empties the store and sets the default name to kNomDefaut.
void PrefsListeInit();

// Adds a setting with the seven keys and their initial values; an existing name is left as it is.
void PrefsListeCreateSetting(const QString& name);
void PrefsListeDeleteSetting(const QString& name);
// False, and nothing changes, unless the old name exists and the new one doesn't.
[[nodiscard]] bool PrefsListeRenameSetting(const QString& oldName, const QString& newName);
[[nodiscard]] bool PrefsListeSettingExists(const QString& name);
// The names of all settings in ascending order (NameLess).
[[nodiscard]] QStringList PrefsListeGetSettingList();

[[nodiscard]] QString PrefsListeGetDefautSettingName();
// The name need not name a setting: start-up mends a default that names none.
void PrefsListeSetDefautSettingName(const QString& name);

// The empty name means the default setting. A missing setting or key gives an invalid QVariant.
[[nodiscard]] QVariant PrefsListeGetSettingValue(const QString& key, const QString& name = {});
// Adds the key when the setting lacks it; a missing setting is left missing.
void PrefsListeSetSettingValue(const QString& key, const QVariant& value, const QString& name = {});

// A list of its own for a setting.
[[nodiscard]] QStringList CreationTableau(const QStringList& liste = {});

// The order of setting names and of field labels: by the interface language's collation,
// ignoring letter case, numbers by value; texts that still compare equal fall back to their code
// points so that distinct names never tie.
[[nodiscard]] bool NameLess(const QString& a, const QString& b);

// The file "Cinovaxel_ModeListe.xml" of the data folder -------------------------------------------

// Replaces the store's settings and default name by the file's. False when the data folder or
// the file is missing, or when the file can't be read: such a file is moved aside to
// "Cinovaxel_ModeListe.xml.bak", or left in place when that fails, and error tells the user.
[[nodiscard]] bool PrefsListeRead(cvxError* error = nullptr);

// Rewrites the whole file from the store, replacing it only once the new one is complete. On
// failure the old file stays, the system log gets a line and error tells the user.
[[nodiscard]] bool PrefsListeWrite(cvxError* error = nullptr);

// The start-up of the store: reads the file and, when that failed or the default name names no
// setting, makes the setting kNomDefaut (created when missing) the default and writes the file.
// Each failure worth showing is appended to errors; false when the file could not be written, or
// was left unwritten because an unreadable file could not be moved aside.
[[nodiscard]] bool PrefsListeLoadAtStartup(QList<cvxError>* errors = nullptr);

} // namespace MPrefsListe
