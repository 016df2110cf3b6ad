/*
 * Turns the ticked fields of a multiple-film edit into column values and writes them to one film
 * at a time. Controler checks the input first, VersColonnes then converts it once, and
 * AppliquerFilm is called with that result for each film. The field number from Champ indexes the
 * values and the column names alike, so their orders must agree.
 */
#include "cvxEditionMultiple.h"

#include "CommunConversions.h"
#include "CommunTextes.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxFicheFilm.h"
#include "lsCommuns.h"
#include "lsEditionMultiple.h"
#include "lsPrincipal.h"

#include <QRegularExpression>

namespace cvxEditionMultiple {

QString Colonne(Champ champ)
{
    // Same order as Champ, which is used as the index: Annee is 10 and finds "Annee" here. A field
    // added to the enum needs its name at the same position.
    static const std::array<const char*, kNombreChamps> colonnes = {
        "Reference",  "Support", "Edition",    "NombreSupport", "Zone",      "Langues",
        "SousTitres", "Audio",   "Genre",      "Pays",          "Annee",     "Commentaires",
        "Note",       "FilmVu",  "EntreeType", "EntreeSource",  "EntreeDate"};
    return QLatin1String(colonnes[champ]);
}

bool Saisie::AucunCoche() const
{
    // Tests whether a value is present, not its text: a field ticked with empty text counts as
    // ticked.
    for (const auto& valeur : valeurs)
        if (valeur)
            return false;
    return true;
}

QString ValeurFilmVu(bool cochee, bool mixte)
{
    // A half-ticked box is stored as not seen.
    return cochee && !mixte ? QStringLiteral("OUI") : QStringLiteral("NON");
}

namespace {

bool entierEntre(const QString& texte, int min, int max)
{
    // Digits only, so a sign, a space or a decimal separator is refused before the conversion.
    static const QRegularExpression chiffres(QStringLiteral("^[0-9]+$"));
    if (!chiffres.match(texte).hasMatch())
        return false;
    const int n = texte.toInt();
    return n >= min && n <= max;
}

QString ligne(const QString& message, const QString& valeur)
{
    return message + QStringLiteral(" (") + valeur + QLatin1Char(')');
}

} // namespace

// Stops at the first refusal, in the order date, year, number of media; unticked fields are not
// looked at.
std::optional<Refus> Controler(const Saisie& saisie, const QString& formatDates)
{
    if (const auto& date = saisie.valeurs[EntreeDate]) {
        // An empty date is refused here whatever ControleDate would answer for it.
        if (date->isEmpty() || !Commun::ControleDate(*date, formatDates)) {
            const QString detail = lsPrincipal::kDateEntreeErronee() + QLatin1Char('.') + QLatin1Char('\r') +
                                   Commun::LibelleDynamique(Commun::kDateSaisieRAZ(), *date);
            return Refus{EntreeDate, {0, lsCommuns::kDateIncorrecte(), detail, {}}};
        }
    }
    // As the film edit window: a year is empty or a number from 1800 to 2100.
    if (const auto& annee = saisie.valeurs[Annee]; annee && !annee->isEmpty() && !entierEntre(*annee, 1800, 2100))
        return Refus{Annee,
                     {0, lsEditionMultiple::kValeurIncorrecte(), ligne(lsPrincipal::kAnneeErronee(), *annee), {}}};
    if (const auto& nombre = saisie.valeurs[NombreSupport];
        nombre && !nombre->isEmpty() && !entierEntre(*nombre, 0, 99))
        return Refus{
            NombreSupport,
            {0, lsEditionMultiple::kValeurIncorrecte(), ligne(lsEditionMultiple::kNombreSupportErrone(), *nombre), {}}};
    return std::nullopt;
}

Colonnes VersColonnes(const Saisie& saisie, const QString& formatDates)
{
    Colonnes colonnes;
    colonnes.valeurs = saisie.valeurs;
    // Only the date changes form; left(10) keeps the length of a "0000-00-00" date. The date is
    // expected to have passed Controler.
    if (const auto& date = saisie.valeurs[EntreeDate])
        colonnes.valeurs[EntreeDate] =
            Commun::ConversionDate(*date, QLatin1String(Commun::kLOC2SQL), formatDates).left(10);
    return colonnes;
}

bool AppliquerFilm(cvxDatabase& base, qint64 id, const Colonnes& colonnes, cvxError& erreur)
{
    // A reference to the record that ReadID filled, not a copy: the values set below go into it
    // and UpdateRecord writes it back.
    cvxDBRecord& film = base.ReadID(id, false);
    if (base.errorCode() != 0) {
        erreur = base.LastError();
        return false;
    }
    // Unticked columns keep what was just read, while a ticked empty value replaces the stored
    // one.
    for (int champ = 0; champ < kNombreChamps; ++champ)
        if (const auto& valeur = colonnes.valeurs[champ])
            film.SetValue(Colonne(Champ(champ)), *valeur);
    base.UpdateRecord(film);
    if (base.errorCode() != 0) {
        erreur = base.LastError();
        return false;
    }
    return true;
}

QString LigneEtat(qint64 indice, qint64 total)
{
    return QString::number(indice) + QLatin1Char('/') + QString::number(total);
}

} // namespace cvxEditionMultiple
