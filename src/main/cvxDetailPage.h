#pragma once

#include "cvxError.h"

#include <QImage>
#include <QString>

class cvxDBBorrowerList;
class cvxDBRecord;

// The active profile's settings that shape a film's detail page, read once per page.
struct cvxDetailPageSettings
{
    qint64 policeTailleDetail = 0; // -1 smaller, 0 normal, 1 bigger
    bool afficherInfosSupport = true;
    bool afficherLangues = true;
    bool afficherSousTitres = true;
    bool afficherAudio = true;
    bool afficherEntree = true;
    bool afficherSortie = true;
    QString formatDates = QStringLiteral("JJ/MM/AAAA");
    QString separateurDecimal = QStringLiteral(",");
    QString monnaie = QStringLiteral("€");

    // The values of the active profile; a display setting the profile lacks counts as false.
    [[nodiscard]] static cvxDetailPageSettings fromProfile();

    // Whether the page has a side bar for a film whose Sortie is the given flag.
    [[nodiscard]] bool sideBar(const QString& sortie) const;
};

// The HTML of the detail view: a film's page and the two message pages. Every text taken from a
// record, a loan or the settings is escaped; the page refers to no other file.
namespace cvxDetailPage {

inline constexpr char kPageFile[] = "temp.html";
inline constexpr char kActionHost[] = "actionbutton";
inline constexpr char kActeurHost[] = "voir_acteur";
inline constexpr char kRealisateurHost[] = "voir_realisateur";

// The message page: 0 for no selection, any other value for a multiple selection.
[[nodiscard]] QString MessagePage(qint64 message, bool dark);
// What the view shows when the selected film can't be read.
[[nodiscard]] QString EmptyPage();

// The page of one film with its loans (ascending loan ID). When the film has a poster, the
// picture embedded in the page (at most 150 pixels wide) goes to scaledPoster.
[[nodiscard]] QString FilmPage(const cvxDBRecord& record, const cvxDBBorrowerList& loans,
                               const cvxDetailPageSettings& settings, bool dark, QImage* scaledPoster = nullptr);

// A field's text as HTML: line breaks (each carriage return and each line feed) become the
// separator; with the field "Acteurs" or "Realisateurs" every name becomes a link to the
// person's films.
[[nodiscard]] QString SautDeLigneHTML(const QString& text, const QString& separator, const QString& field);

// The comments as shown: the first poster block and the first fan-art block that lookups store
// there are cut out.
[[nodiscard]] QString CommentairesAffiches(const QString& comments);

// The ampersand, angle brackets and double quote as entity references.
[[nodiscard]] QString Escape(const QString& text);

// The Bootstrap 2.3.2 style sheet with its two icon sprites inline as data URLs.
[[nodiscard]] const QString& StyleSheet();

// Writes the page in UTF-8, replacing the file only once it is complete; the answer says why it
// could not be written.
[[nodiscard]] cvxError WritePage(const QString& path, const QString& html);

} // namespace cvxDetailPage
