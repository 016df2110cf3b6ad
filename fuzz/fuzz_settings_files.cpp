// Any bytes as the settings file and as the list-settings file of the data folder: no crash, no
// hang; whatever was read, every value converts to a number, a flag and a text without undefined
// behaviour, and the list settings read are those the store lists.
#include "MPref2.h"
#include "MPrefsListe.h"
#include "cvxSettingsTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// A value through every conversion.
void convert(const QVariant& value)
{
    (void)MPref2::AsInteger(value);
    (void)MPref2::AsDouble(value);
    (void)MPref2::AsBoolean(value);
    (void)MPref2::AsText(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_settings_files";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // A portable data folder of its own, beside a program folder that holds the marker.
    static const QString program = [] {
        const QString p = QDir::temp().filePath(QStringLiteral("cvx-fuzz-settings-%1").arg(getpid()));
        QDir().mkpath(p);
        write(QDir(p).filePath(QLatin1String(MPref2::kMarqueurModeLocal)), "1");
        return p;
    }();
    static const bool ready = MPref2::PreferencesInit(QImage(), program).isEmpty();
    if (!ready)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QDir folder(MPref2::PreferencesGetPreferencesFolder());

    if (!write(folder.filePath(QLatin1String(MPref2::kNomFichierPreferences)), bytes))
        return 0;
    (void)MPref2::PreferencesRead();
    for (const QString& profil : MPref2::PreferencesGetProfilList()) {
        if (const auto table = MPref2::PreferencesGetProfilTable(profil))
            for (const QString& key : table->keys())
                convert(table->value(key));
        (void)MPref2::PreferencesGetDBEncoding(profil);
    }
    for (const char* key : {"proxy/port", "sauvegarde_frequence", "profil_defaut"})
        convert(MPref2::PreferencesGetGlobalValue(QLatin1String(key)));

    if (!write(folder.filePath(MPrefsListe::kNomFichier), bytes))
        return 0;
    MPrefsListe::PrefsListeInit();
    if (MPrefsListe::PrefsListeRead()) {
        for (const QString& setting : MPrefsListe::PrefsListeGetSettingList()) {
            if (!MPrefsListe::PrefsListeSettingExists(setting))
                std::abort();
            for (const QString& key : {MPrefsListe::Cle::kTaille, MPrefsListe::Cle::kNoteGraphique,
                                       MPrefsListe::Cle::kLargeursColonnes, MPrefsListe::Cle::kColonnes})
                convert(MPrefsListe::PrefsListeGetSettingValue(key, setting));
        }
    }
    return 0;
}
