#pragma once

#include <QDateTime>
#include <QString>

// Conversions between the stored forms of dates, date-times and decimals and the forms shown to
// the user. They read no settings: the caller passes the current profile's
// "preferences_generales/format_dates" and "preferences_generales/separateur_decimal".
namespace Commun {

// Direction codes: storage to display; any other text means display to storage.
inline constexpr char kSQL2LOC[] = "SQL2LOC";
inline constexpr char kLOC2SQL[] = "LOC2SQL";

// The display date formats.
inline constexpr char kFormatJJMMAAAA[] = "JJ/MM/AAAA";
inline constexpr char kFormatMMJJAAAA[] = "MM/JJ/AAAA";
inline constexpr char kFormatAAAAMMJJ[] = "AAAA-MM-JJ";

// True for a valid date in the display format (years 1950 to 2100), and for no date: the empty
// text, "00/00/0000" or "0000-00-00".
[[nodiscard]] bool ControleDate(const QString& date, const QString& format);

// Storage to display gives the empty text for no date; display to storage gives
// "YYYY-MM-DD 00:00:00", or "0000-00-00" for no date and for a date that fails ControleDate.
[[nodiscard]] QString ConversionDate(const QString& date, const QString& direction, const QString& format);
[[nodiscard]] QString ConversionDateHeure(const QString& dateHeure, const QString& direction, const QString& format);

// Storage to display: rounded to two decimals with the given separator; display to storage:
// the separator becomes ".", nothing else is checked.
[[nodiscard]] QString ConversionDecimale(const QString& nombre, const QString& direction, const QString& separateur);
// Storage to display of a number already read, as ConversionDecimale shows it; a value that is
// not finite shows as 0.
[[nodiscard]] QString DecimaleAffichee(double valeur, const QString& separateur);

// "n byte(s)", "k,d Kb" or "m,d MB", with one decimal dropped past the first (1536 bytes: "1,5 Kb").
[[nodiscard]] QString ConvertiTailleOctets(quint64 octets);

// name_YYYYMMDDhhmmss[.extension] for the given moment, local time by default.
[[nodiscard]] QString HorodateFichier(const QString& nom, const QString& extension,
                                      const QDateTime& maintenant = QDateTime::currentDateTime());

} // namespace Commun
