#include "cvxAssistant.h"

#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MPref2Profils.h"
#include "cvxPrefsRules.h"
#include "lsCommuns.h"

namespace cvxAssistant {
namespace {

void global(const char* key, const QVariant& value)
{
    MPref2::PreferencesSetGlobalValue(QLatin1String(key), value);
}

// Profile values go to the default profile.
void profil(const char* key, const QVariant& value)
{
    MPref2::PreferencesSetProfilValue(QLatin1String(key), value);
}

} // namespace

PremierProfil CreerPremierProfil()
{
    PremierProfil resultat;
    const QString nom = lsCommuns::kDefaut();
    cvxError erreur;
    if (!MPref2::PreferencesCreateProfil(nom, QLatin1String(MPref2::kTypeRealSQL), {}, &erreur) &&
        !MPref2::PreferencesProfilExists(nom))
        resultat.erreurCreation = erreur;
    global(MPref2::kProfilDefaut, nom);
    if (!MPref2::PreferencesWrite(&erreur))
        resultat.erreurEcriture = erreur;
    resultat.cheminBase = MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(MPref2::kDatabaseFilename)));
    return resultat;
}

qint64 ValeurPort(const QString& port)
{
    return cvxPrefsRules::NombreEnTete(port);
}

ControleProxy ControlerProxy(bool utiliserProxy, const QString& url, const QString& port)
{
    if (!utiliserProxy)
        return ControleProxy::OK;
    if (url.isEmpty())
        return ControleProxy::NomObligatoire;
    const qint64 valeur = ValeurPort(port);
    if (valeur < 1 || valeur > 65535)
        return ControleProxy::PortHorsLimites;
    return ControleProxy::OK;
}

bool EnregistrerChoix(const Choix& c, cvxError* error)
{
    global(MPref2::kProfilDefaut, lsCommuns::kDefaut());
    global("verifier_version", c.verifierVersion);
    global("proxy/utiliser_proxy", c.utiliserProxy);
    global("proxy/URL", c.proxyURL);
    global("proxy/port", ValeurPort(c.proxyPort));
    global("sauvegarde_auto", c.sauvegardeAuto);
    global("sauvegarde_frequence", c.frequenceSauvegarde);
    global("migration_interne_ok", true);
    profil(MPref2::kDatabaseType, QString::fromLatin1(MPref2::kTypeRealSQL));
    profil(MPref2::kDatabaseFilename, c.cheminBase);
    profil("preferences_generales/zone", c.zone);
    profil("preferences_generales/monnaie", c.monnaie);
    profil("preferences_generales/format_dates", c.formatDates);
    profil("preferences_generales/separateur_decimal", c.separateurDecimal);
    profil("preferences_generales/support", c.support);
    return MPref2::PreferencesWrite(error);
}

QString AdresseLien(const QString& langueInterface)
{
    const char* cle = langueInterface == QStringLiteral("Français") ? kUrlForum : kUrlSupport;
    return MPref2::AsText(MPref2::PreferencesGetGlobalValue(QLatin1String(cle)));
}

} // namespace cvxAssistant
