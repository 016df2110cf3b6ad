/*
 * Turns dates, times, decimals and byte counts from stored text into shown text and back, keeping
 * no state between calls. A typed date is split by lireChamps according to its format's table row,
 * checked by dateValide, then rebuilt in storage order; a stored date is only cut by position.
 * Typed date fields and stored decimals share nombreEnTete, which tries a fast ASCII reader first
 * and falls back on Qt.
 */
#include "CommunConversions.h"

#include "lsCommuns.h"

#include <QDate>

#include <charconv>
#include <cmath>
#include <optional>

namespace Commun {
namespace {

bool sameText(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool versAffichage(const QString& direction)
{
    return sameText(direction, kSQL2LOC);
}

bool sansDate(const QString& date)
{
    // Only the first ten characters count, so "0000-00-00 00:00:00" is no date either.
    const QStringView debut = QStringView(date).left(10);
    return date.isEmpty() || debut == u"00/00/0000" || debut == u"0000-00-00";
}

// A number made of ASCII digits, sign, point and exponent only, read without Qt's locale-aware
// parser (a list fill reads thousands). Nothing when the text is long or the value extreme, so that
// overflow and underflow stay Qt's to judge.
std::optional<double> nombreAscii(QStringView nombre)
{
    char tampon[64];
    // std::from_chars refuses a leading plus, so it is skipped: "+12.5" is read as "12.5".
    const qsizetype debut = nombre.startsWith(u'+') ? 1 : 0;
    const qsizetype taille = nombre.size() - debut;
    if (taille <= 0 || taille > qsizetype(sizeof tampon))
        return std::nullopt;
    // The narrowing to char loses nothing because nombreEnTete passes only ASCII characters.
    for (qsizetype i = 0; i < taille; ++i)
        tampon[i] = char(nombre[debut + i].unicode());
    double valeur = 0;
    const auto [fin, erreur] = std::from_chars(tampon, tampon + taille, valeur);
    // The whole text must have been consumed. Zero is let through by name since std::isnormal is
    // false for it; infinities and subnormal values go back to the caller's slower path.
    if (erreur != std::errc() || fin != tampon + taille || !(valeur == 0 || std::isnormal(valeur)))
        return std::nullopt;
    return valeur;
}

// The number at the start of a text, as typed numbers are read: blanks, a sign, digits, a
// fraction and an exponent; whatever follows is ignored and a text without a number reads 0.
double nombreEnTete(QStringView texte)
{
    qsizetype i = 0;
    const qsizetype n = texte.size();
    while (i < n && (texte[i] == u' ' || texte[i] == u'\t'))
        ++i;
    const qsizetype debut = i;
    if (i < n && (texte[i] == u'+' || texte[i] == u'-'))
        ++i;
    qsizetype chiffres = 0;
    // isDigit also accepts the digits of other scripts; the test against 128 keeps to ASCII, which
    // nombreAscii relies on.
    for (; i < n && texte[i].isDigit() && texte[i].unicode() < 128; ++i)
        ++chiffres;
    if (i < n && texte[i] == u'.') {
        ++i;
        for (; i < n && texte[i].isDigit() && texte[i].unicode() < 128; ++i)
            ++chiffres;
    }
    // A lone sign or point, as in "-" or ".", has no digit and reads 0, while "5." and ".5" are
    // numbers.
    if (chiffres == 0)
        return 0.0;
    // The exponent counts only once a digit follows it: "12e+" reads 12 and "1.5e2kg" reads 150.
    qsizetype fin = i;
    if (i < n && (texte[i] == u'e' || texte[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (texte[j] == u'+' || texte[j] == u'-'))
            ++j;
        const qsizetype exposant = j;
        while (j < n && texte[j].isDigit() && texte[j].unicode() < 128)
            ++j;
        if (j > exposant)
            fin = j;
    }
    const QStringView nombre = texte.mid(debut, fin - debut);
    if (const std::optional<double> rapide = nombreAscii(nombre))
        return *rapide;
    bool ok = false;
    const double valeur = nombre.toDouble(&ok);
    // A value too large for a double, such as "1e999", reads 0 rather than infinity.
    return ok && std::isfinite(valeur) ? valeur : 0.0;
}

// The fields stay doubles until dateValide has bounded them, as a typed number may be far beyond
// what an int holds.
struct Champs
{
    double jour = 0;
    double mois = 0;
    double annee = 0;
};

struct FormatDate
{
    const char* code;
    char16_t separateur;
    int jour; // field positions, from 0
    int mois;
    int annee;
};

// Each row gives the separator, then where day, month and year stand. With "MM/JJ/AAAA",
// "03/04/2020" takes its day from field 1 (4) and its month from field 0 (3).
constexpr FormatDate kFormats[] = {
    {kFormatJJMMAAAA, u'/', 0, 1, 2},
    {kFormatMMJJAAAA, u'/', 1, 0, 2},
    {kFormatAAAAMMJJ, u'-', 2, 1, 0},
};

// Day, month and year of a display date, each the whole part of its field's leading number.
std::optional<Champs> lireChamps(const QString& date, const QString& format)
{
    for (const FormatDate& f : kFormats) {
        if (!sameText(format, f.code))
            continue;
        // Empty fields are kept, so "5//2020" has month 0; a missing field reads 0 too, and
        // dateValide refuses both. Fields past the third are ignored.
        const QList<QStringView> champs = QStringView(date).split(QChar(f.separateur));
        const auto valeur = [&champs](int index) {
            return index < champs.size() ? std::trunc(nombreEnTete(champs[index])) : 0.0;
        };
        return Champs{valeur(f.jour), valeur(f.mois), valeur(f.annee)};
    }
    return std::nullopt;
}

bool dateValide(const Champs& c)
{
    // This range test must come before the casts below: converting a double that doesn't fit an
    // int is undefined. It lets 30 February through, which QDate then refuses.
    if (c.jour < 1 || c.jour > 31 || c.mois < 1 || c.mois > 12 || c.annee < 1950 || c.annee > 2100)
        return false;
    // Gregorian calendar: 2100 is not a leap year.
    return QDate::isValid(static_cast<int>(c.annee), static_cast<int>(c.mois), static_cast<int>(c.jour));
}

// Pads to at least two digits and never cuts, which is why it also serves for the year: 5 gives
// "05", 2024 gives "2024".
QString deuxChiffres(double valeur)
{
    return QStringLiteral("%1").arg(static_cast<qint64>(valeur), 2, 10, QLatin1Char('0'));
}

} // namespace

bool ControleDate(const QString& date, const QString& format)
{
    if (sansDate(date))
        return true;
    // An unknown format gives no fields, so a real date fails under it.
    const auto champs = lireChamps(date, format);
    return champs && dateValide(*champs);
}

QString ConversionDate(const QString& date, const QString& direction, const QString& format)
{
    if (versAffichage(direction)) {
        if (date.isEmpty() || date == u"0000-00-00" || date == u"0-00-00")
            return {};
        // Cut by position, with no check of the date: "2024-03-05 00:00:00" gives "05", "03" and
        // "2024", shown as "05/03/2024" in the first format.
        const QStringView d(date);
        if (sameText(format, kFormatJJMMAAAA))
            return d.mid(8, 2) % u'/' % d.mid(5, 2) % u'/' % d.left(4);
        if (sameText(format, kFormatMMJJAAAA))
            return d.mid(5, 2) % u'/' % d.mid(8, 2) % u'/' % d.left(4);
        if (sameText(format, kFormatAAAAMMJJ))
            return date.left(10);
        return {};
    }

    const QString aucuneDate = QStringLiteral("0000-00-00");
    if (sansDate(date) || !ControleDate(date, format))
        return aucuneDate;
    const auto champs = lireChamps(date, format);
    if (!champs)
        return aucuneDate;
    // "5/3/2024" typed as day, month, year becomes "2024-03-05 00:00:00".
    return deuxChiffres(champs->annee) % u'-' % deuxChiffres(champs->mois) % u'-' % deuxChiffres(champs->jour) %
           u" 00:00:00";
}

QString ConversionDateHeure(const QString& dateHeure, const QString& direction, const QString& format)
{
    // Cutting to ten characters first lets ConversionDate recognise "0000-00-00" even when a time
    // follows it.
    const QString date = ConversionDate(dateHeure.left(10), direction, format);
    if (date.isEmpty())
        return {};
    const QString heure = dateHeure.mid(10).trimmed();
    if (versAffichage(direction))
        return heure.isEmpty() ? date : date % u' ' % heure;
    // To storage the converted date carries its own " 00:00:00": the typed time takes its place.
    if (date == u"0000-00-00" || heure.isEmpty())
        return date;
    // The time is kept as typed, unchecked: "05/03/2024 10:30" becomes "2024-03-05 10:30".
    return date.left(10) % u' ' % heure;
}

QString DecimaleAffichee(double valeur, const QString& separateur)
{
    // QString::number writes a point whatever the locale, so the two replacements below can count
    // on it. A value such as -0.004 rounds to "-0.00" and loses its sign.
    QString texte = QString::number(std::isfinite(valeur) ? valeur : 0.0, 'f', 2);
    if (texte == u"-0.00")
        texte.remove(0, 1);
    return separateur.isEmpty() ? texte : texte.replace(u'.', separateur);
}

QString ConversionDecimale(const QString& nombre, const QString& direction, const QString& separateur)
{
    if (versAffichage(direction))
        return DecimaleAffichee(nombreEnTete(nombre), separateur);
    // An empty separator must stop here: QString::replace with an empty search text would insert a
    // point between all the characters.
    if (separateur.isEmpty() || separateur == u".")
        return nombre;
    QString texte = nombre;
    return texte.replace(separateur, QStringLiteral("."));
}

QString ConvertiTailleOctets(quint64 octets)
{
    if (octets < 1024)
        return QString::number(octets) % u' ' % lsCommuns::kOctets();
    // One decimal, cut rather than rounded, so that a unit never reads 1024.
    if ((octets >> 10) <= 1023)
        return QString::number(octets >> 10) % u',' % QString::number(((octets & 0x3FF) * 10) >> 10) % u' ' %
               lsCommuns::kKiloOctet();
    // The mask comes before the multiplication, so the product can't overflow. 1048575 bytes still
    // read "1023,9" in the smaller unit and 1048576 read "1,0" here; larger sizes stay in this
    // unit.
    return QString::number(octets >> 20) % u',' % QString::number(((octets & 0xFFFFF) * 10) >> 20) % u' ' %
           lsCommuns::kMegaOctet();
}

QString HorodateFichier(const QString& nom, const QString& extension, const QDateTime& maintenant)
{
    const QString horodate = nom % u'_' % maintenant.toString(QStringLiteral("yyyyMMddHHmmss"));
    // The extension is given without its point; an empty one leaves no trailing point.
    return extension.isEmpty() ? horodate : horodate % u'.' % extension;
}

} // namespace Commun
