#pragma once

#include <QByteArray>
#include <QString>

// The addresses of the list and detail requests of the film data services. Each base address is
// a setting; the service's path goes into its path, one "/" between, and its parameters after its
// own query. Keys and keywords are percent-encoded, so a key holding "&" or "#" still names one
// film.
namespace cvxLookupUrls {

// Percent-encoding of the text's UTF-8 bytes, the unreserved characters kept.
[[nodiscard]] QString EncodeURL(const QString& text);

// Exactly 13 characters that read as a number.
[[nodiscard]] bool isEAN(const QString& text);

// The year parameter of a TMDb search: the number the text begins with, when it lies strictly
// between 1850 and 2100, as a whole number; empty otherwise.
[[nodiscard]] QString AnneeTMDb(const QString& text);

[[nodiscard]] QString DVDfrListe(const QString& base, const QString& motsCles, bool ean);
[[nodiscard]] QString MovieCoversDonnees(const QString& base);
[[nodiscard]] QString TMDbListe(const QString& base, const QString& langue, const QString& cleApi,
                                const QString& motsCles, const QString& annee);

[[nodiscard]] QString DVDfrDetail(const QString& base, const QString& cle);
[[nodiscard]] QString TMDbDetail(const QString& base, const QString& cle, const QString& cleApi, const QString& langue);
[[nodiscard]] QString MovieCoversDetail(const QString& base);
[[nodiscard]] QByteArray MovieCoversFormulaire(const QString& cle);

// The language of a TMDb site id: its last two characters in small letters.
[[nodiscard]] QString LangueTMDb(const QString& site);

} // namespace cvxLookupUrls
