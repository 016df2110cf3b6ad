/*
 * Builds the detail view's pages as one growing string that small helpers append to. FilmPage runs
 * them in a fixed order, since some leave elements open for a later one to close: it opens the
 * columns, appendMainColumn closes its own and appendSideBar closes the rest. Buttons and person
 * links lead to addresses with made-up hosts, which cvxDetailAction::FromUrl reads back, so hosts,
 * button names and the value "oui" must stay the same on both sides. Record texts pass through
 * Escape on their way in, while interface labels go in as they are. Pictures and styles are
 * embedded, which lets WritePage store a page as a single file.
 */
#include "cvxDetailPage.h"

#include "CommunConversions.h"
#include "CommunFichiers.h"
#include "CommunImages.h"
#include "MPref2.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxPictures.h"
#include "cvxTexts.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsMenus.h"
#include "lsPrincipal.h"

#include <QBuffer>
#include <QFile>
#include <QPixmap>
#include <QUrl>

// Resources of a static library are registered by name, outside any namespace.
static void initDetailPageResources()
{
    // Must run before the first read of a path under ":/cvx/detail/"; StyleSheet sees to that.
    Q_INIT_RESOURCE(detailpage);
}

// Replaces each member's default. The flags and the font size have no fallback, so the defaults of
// true in the struct hold only for settings built without a profile.
cvxDetailPageSettings cvxDetailPageSettings::fromProfile()
{
    auto flag = [](const char* key) {
        return MPref2::PreferencesGetProfilValue(QLatin1String(key)).toBool();
    };
    // Only a value the profile lacks takes the fallback, which is the member's own default. One
    // that is stored but empty is kept, so an empty currency stays empty.
    auto text = [](const char* key, const QString& fallback) {
        const QVariant v = MPref2::PreferencesGetProfilValue(QLatin1String(key));
        return v.isValid() ? v.toString() : fallback;
    };
    cvxDetailPageSettings s;
    // A missing value converts to 0, the normal size.
    s.policeTailleDetail =
        MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/police_taille_detail")).toLongLong();
    s.afficherInfosSupport = flag("preferences_generales/afficher_infos_support");
    s.afficherLangues = flag("preferences_generales/afficher_langues");
    s.afficherSousTitres = flag("preferences_generales/afficher_sous_titres");
    s.afficherAudio = flag("preferences_generales/afficher_audio");
    s.afficherEntree = flag("preferences_generales/afficher_entree");
    s.afficherSortie = flag("preferences_generales/afficher_sortie");
    s.formatDates = text("preferences_generales/format_dates", s.formatDates);
    s.separateurDecimal = text("preferences_generales/separateur_decimal", s.separateurDecimal);
    s.monnaie = text("preferences_generales/monnaie", s.monnaie);
    return s;
}

// The first five flags each give a side bar to any film; the exit box counts only for a film that
// is out. With just afficherSortie set, "OUI" gives true and "NON" or an empty text false.
// FilmPage and appendSideBar both ask this with the same flag, and must get the same answer for
// the column widths and closing tags to fit.
bool cvxDetailPageSettings::sideBar(const QString& sortie) const
{
    if (afficherInfosSupport || afficherLangues || afficherSousTitres || afficherAudio || afficherEntree)
        return true;
    return afficherSortie && sortie == QLatin1String("OUI");
}

namespace cvxDetailPage {

namespace {

// Appends the page's own markup, which is plain ASCII.
void add(QString& page, const char* markup)
{
    page += QLatin1String(markup);
}

// The text is raw: a caller putting it into the page must pass it through Escape or
// SautDeLigneHTML first.
QString value(const cvxDBRecord& record, const char* field)
{
    return record.GetValue(QLatin1String(field)).toString();
}

// Encodes the picture in memory, so that it can stand in a data URL. Empty when the picture can't
// be saved in that format.
QString base64Of(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {};
    return QString::fromLatin1(bytes.toBase64());
}

// A null picture for a note outside 0 to 10, such as -1 or 11; appendHeader then leaves the image
// out.
QPixmap ratingPicture(qint64 note)
{
    switch (note) {
    case 0:
        return cvxPictures::note0();
    case 1:
        return cvxPictures::note1();
    case 2:
        return cvxPictures::note2();
    case 3:
        return cvxPictures::note3();
    case 4:
        return cvxPictures::note4();
    case 5:
        return cvxPictures::note5();
    case 6:
        return cvxPictures::note6();
    case 7:
        return cvxPictures::note7();
    case 8:
        return cvxPictures::note8();
    case 9:
        return cvxPictures::note9();
    case 10:
        return cvxPictures::note10();
    default:
        return {};
    }
}

// A loan still running has no return date, stored either as an empty text or as one of two
// spellings of the zero date.
bool isRunningReturn(const QString& dateRetour)
{
    return dateRetour.isEmpty() || dateRetour == QLatin1String("0000-00-00") || dateRetour == QLatin1String("0-00-00");
}

// Writes everything up to the closing head tag. The order of the style blocks matters: between
// rules of equal weight the later one wins, so the adjustments must follow the style sheet.
void appendHead(QString& page, const cvxDetailPageSettings& settings, bool dark)
{
    add(page, R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" )"
              R"("http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">)");
    add(page, "<html><head>");
    add(page, R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8" />)");
    add(page, R"(<style type="text/css">)");
    // The width rule further down, by example: in a row 400px wide with a 14px font, 31.62% is
    // about 126px and 12em is 168px, so the side column takes 168px and the main one 388 - 168 =
    // 220px. In a row of 1000px the percentage wins, and the main column gets 970 - 316 = 654px.
    page += StyleSheet();
    add(page, "</style>");
    // A word wider than its block is cut where the block ends, as in print, rather than running
    // under the side box and out of the pane; a word that fits its line is never cut. The side
    // column keeps room for a label's longest word in bold, about a dozen letters, and the main
    // column takes what is left; in a pane too narrow for both, the side column goes under it.
    // The header's table would take a word's whole width as its narrowest, wider than the pane:
    // there a word may break anywhere, as long as it does not fit its line.
    add(page, R"(<style type="text/css">body { overflow-wrap: break-word; } )"
              R"(.page-header td { overflow-wrap: anywhere; } )"
              R"(.row-fluid .span4 { min-width: 12em; } )"
              R"(.row-fluid .span8 { width: calc(97% - max(31.62%, 12em)); min-width: 8em; }</style>)");
    add(page, R"(<style type="text/css">@media print { .visible-print  { display: inherit !important; } )"
              R"(.hidden-print   { display: none !important; } }</style>)");
    add(page, R"(<style type="text/css">@media print { a[href]:after { content: none } }</style>)");
    add(page, R"(<style type = "text/css" >)");
    // The dark colours replace those of the style sheet for the elements this page uses. The
    // page's own background is set on the body tag by appendBodyTag, so both must be given the
    // same value of dark.
    if (dark) {
        add(page, "h3 { color: white; }");
        add(page, ".text-desc { color: white; }");
        add(page, ".alert-warning { background-color : #545227; color: white; border-color: #222222 }");
        add(page, ".alert-success { background-color : #2F4D19; color: white; border-color: #222222 }");
        add(page, ".alert-info { background-color : #173C5D; color: white; border-color: #222222 }");
        add(page, ".alert-error { background-color : #671F0E; color: white; border-color: #222222 }");
        add(page, ".img-polaroid { background-color : #222222; border-color: #555555 }");
    } else {
        add(page, ".text-desc { color: black; }");
    }
    // Any value other than -1 and 1 gives the normal size, so an unexpected number in the profile
    // does no more than that.
    if (settings.policeTailleDetail == -1)
        add(page, "body { font-size: 80% }");
    else if (settings.policeTailleDetail == 1)
        add(page, "body { font-size: 100% }");
    else
        add(page, "body { font-size: 90% }");
    add(page, "</style>");
    add(page, "</head>");
}

void appendBodyTag(QString& page, bool dark)
{
    add(page, dark ? R"(<body style="background-color: #222222">)" : "<body>");
}

// The opening markup must leave its button element open, as it is closed here. The caption goes in
// unescaped: pass interface texts, or escape first.
void appendButton(QString& page, const char* opening, const QString& caption)
{
    add(page, opening);
    page += caption;
    add(page, "</button>");
}

void appendHeader(QString& page, const cvxDBRecord& record, QImage* scaledPoster)
{
    add(page, R"(<div class="page-header">)");
    add(page, R"(<form method="get" action="http://actionbutton">)");
    add(page, R"(<table align="center"><tr>)");

    // A field that holds no picture gives a null image, and the film is then treated as one
    // without a poster.
    QImage poster = record.GetValue(QStringLiteral("Affiche")).value<QImage>();
    QString posterData;
    if (!poster.isNull()) {
        // Scaled before encoding, so that the page carries the small picture and not the full-size
        // one. The caller gets this same scaled picture.
        const QImage scaled = Commun::ModifierEchelleImage(poster, 150, 0);
        if (!scaled.isNull()) {
            posterData = base64Of(scaled, "JPG");
            if (scaledPoster)
                *scaledPoster = scaled;
        }
    }
    // Both branches leave a table cell open, which the markup after them closes. The poster is
    // itself a submit button, named "affiche".
    if (!posterData.isEmpty()) {
        add(page, R"(<td class="span3 text-center"><button type="submit" class="btn btn-link" name="affiche" )"
                  R"(value="oui"><img class="img-polaroid" src="data:image/jpeg;base64,)");
        page += posterData;
        add(page, R"("></button>)");
    } else {
        add(page, "<td>");
    }

    add(page, R"(</td><td class="text-center span7"  valign="top">)");
    add(page, "<h3>");
    page += Escape(value(record, "TitreVF"));
    add(page, R"(</h3><p><span class="text-desc">)");
    page += Escape(value(record, "TitreVO"));
    add(page, "</span></p>");
    add(page, R"(<p><span class="text-warning">)");
    page += Escape(value(record, "Genre"));
    add(page, "</span></p>");
    add(page, R"(<p><span class="text-success">)");
    page += Escape(value(record, "Annee"));
    add(page, " - ");
    // Written from a number, so it needs no escaping; a duration that can't be read as one shows
    // as 0.
    page += QString::number(record.GetValue(QStringLiteral("Duree")).toLongLong());
    add(page, " ");
    page += lsCommuns::kmn();
    add(page, " - ");
    page += Escape(value(record, "Pays"));
    add(page, "</span></p>");

    const QPixmap rating = ratingPicture(record.GetValue(QStringLiteral("Note")).toLongLong());
    if (!rating.isNull()) {
        add(page, R"(<img src="data:image/png;base64,)");
        page += base64Of(rating.toImage(), "PNG");
        add(page, R"(">)");
    }

    add(page, "<p></p><p>");
    // A film is either lent or not, so just one of the two buttons appears. Anything but "OUI", an
    // empty field included, counts as not lent.
    if (value(record, "PretEnCours") == QLatin1String("OUI"))
        appendButton(page,
                     R"(<button type="submit" class="btn btn-mini btn btn-warning hidden-print" name="restituer" )"
                     R"(value="oui"><i class="icon-user icon-white"></i> )",
                     lsPrincipal::kRestituer());
    else
        appendButton(page,
                     R"(<button type="submit" class="btn btn-mini btn btn-info hidden-print" name="preter" )"
                     R"(value="oui"><i class="icon-user icon-white"></i> )",
                     lsPrincipal::kPreter());
    add(page, "&nbsp;&nbsp;");
    // The caption tells the film's present state while the button's name tells the change it asks
    // for: a film already seen shows the "seen" caption and sends "marquernonvu".
    if (value(record, "FilmVu") == QLatin1String("OUI"))
        appendButton(page,
                     R"(<button type="submit" class="btn btn-mini btn hidden-print" name="marquernonvu" )"
                     R"(value="oui"><i class="icon-eye-open"></i> )",
                     lsDB::kDBFilmVu());
    else
        appendButton(page,
                     R"(<button type="submit" class="btn btn-mini btn btn-success hidden-print" name="marquervu" )"
                     R"(value="oui"><i class="icon-eye-open icon-white"></i> )",
                     cvxTexts::lookup("lsSiteWeb.kFilmNonVisionne", "Movie not seen"));
    // The trailer and media buttons depend only on a path being stored. Whether that path may be
    // opened is decided by cvxDetailAction::LienOuvrable, so a button can appear for a file that
    // no longer exists.
    if (!value(record, "BAChemin").isEmpty()) {
        add(page, "&nbsp;&nbsp;");
        appendButton(page,
                     R"(<button type="submit" class="btn btn-mini hidden-print" name="voir_ba" value="oui">)"
                     R"(<i class="icon-film"></i> )",
                     lsMenus::kMenuVoirLaBA());
    }
    if (!value(record, "MediaChemin").isEmpty()) {
        add(page, "&nbsp;&nbsp;");
        appendButton(page,
                     R"(<button type="submit" class="btn btn-mini hidden-print" name="voir_media" value="oui">)"
                     R"(<i class="icon-file"></i> )",
                     lsMenus::kMenuVoirLeFilm());
    }
    add(page, "&nbsp;&nbsp;");
    appendButton(page,
                 R"(<button type="submit" class="btn btn-mini btn hidden-print" name="imprimer" value="oui">)"
                 R"(<i class="icon-print"></i> )",
                 lsCommuns::kImprimer());
    add(page, "</p>");
    add(page, "</td></tr></table></form></div>");
}

// Label and text stand in separate paragraphs, for long texts. The html argument goes in as it is
// and must already be escaped; the same holds for appendPeopleBlock and appendRow.
void appendTextBlock(QString& page, const QString& label, const QString& html)
{
    add(page, R"(<p><span class="text-info"><strong>)");
    page += label;
    add(page, R"( : </strong></span></p><p><span class="text-desc">)");
    page += html;
    add(page, "</span></p>");
}

// Unlike appendTextBlock, keeps the label and the names in one paragraph, so that they run on the
// same line.
void appendPeopleBlock(QString& page, const QString& label, const QString& html)
{
    add(page, R"(<p><span class="text-info"><strong>)");
    page += label;
    add(page, R"( : </strong></span><span class="text-desc">)");
    page += html;
    add(page, "</span></p>");
}

// Escapes the text itself, so callers hand over plain text; escaping it beforehand would show the
// entities to the reader.
void appendLoanCell(QString& page, const char* cssClass, const QString& text)
{
    add(page, R"(<td class="text-center )");
    add(page, cssClass);
    add(page, R"("><small>)");
    page += Escape(text);
    add(page, "</small></td>");
}

// Fills the column that FilmPage has opened and closes it at the end, whether or not there are
// loans.
void appendMainColumn(QString& page, const cvxDBRecord& record, const cvxDBBorrowerList& loans,
                      const cvxDetailPageSettings& settings)
{
    // The people fields need a separator that isn't empty, since SautDeLigneHTML splits on it to
    // make one link per person. The long texts take a line break element instead, and no field
    // name, so they get no links.
    const QString sep = QStringLiteral(", ");
    const QString br = QStringLiteral("<br />");
    appendPeopleBlock(page, cvxTexts::lookup("lsImpression.kDe", "From"),
                      SautDeLigneHTML(value(record, "Realisateurs"), sep, QStringLiteral("Realisateurs")));
    appendPeopleBlock(page, cvxTexts::lookup("lsImpression.kAvec", "With"),
                      SautDeLigneHTML(value(record, "Acteurs"), sep, QStringLiteral("Acteurs")));
    appendTextBlock(page, lsDB::kDBSynopsis(), SautDeLigneHTML(value(record, "Synopsis"), br, {}));
    appendTextBlock(page, lsDB::kDBBonus(), SautDeLigneHTML(value(record, "Bonus"), br, {}));
    appendTextBlock(page, lsDB::kDBCommentaires(),
                    SautDeLigneHTML(CommentairesAffiches(value(record, "Commentaires")), br, {}));

    // A film never lent gets neither the heading nor an empty table.
    if (!loans.isEmpty()) {
        add(page, R"(<p class="text-info"><strong>)");
        page += lsPrincipal::kListeDesDerniersEmprunts();
        add(page, "</strong></p>");
        add(page, R"(<table class="row-fluid"><tr>)");
        for (const QString& label : {lsDB::kDBEmprunteur(), lsDB::kDBDateEmprunt(), lsDB::kDBDateRetour()}) {
            add(page, R"(<td class="text-info text-center"><small>)");
            page += label;
            add(page, "</small></td>");
        }
        add(page, "</tr>");
        // Not escaped here, because appendLoanCell does it.
        auto shown = [&](const QString& date) {
            return Commun::ConversionDate(date, QLatin1String(Commun::kSQL2LOC), settings.formatDates);
        };
        for (qsizetype i = 0; i < loans.count(); ++i) {
            const cvxDBBorrower& loan = loans.at(i);
            add(page, "<tr>");
            // A running loan is shown in the error colour. Its return cell is written empty rather
            // than left out, which keeps three cells in each row, and the zero date is never
            // shown.
            if (isRunningReturn(loan.DateRetour())) {
                appendLoanCell(page, "text-error", loan.Emprunteur());
                appendLoanCell(page, "text-error", shown(loan.DateEmprunt()));
                add(page, "<td></td></tr>");
            } else {
                appendLoanCell(page, "text-desc", loan.Emprunteur());
                appendLoanCell(page, "text-desc", shown(loan.DateEmprunt()));
                appendLoanCell(page, "text-desc", shown(loan.DateRetour()));
                add(page, "</tr>");
            }
        }
        add(page, "</table>");
    }
    add(page, "</div>");
}

void appendRow(QString& page, const QString& label, const QString& html)
{
    add(page, "<strong>");
    page += label;
    add(page, " : </strong> ");
    page += html;
    add(page, "<br />");
}

// The items are separated by carriage returns in the record: "A\rB" shows as "A, B". The
// replacement works in place, hence the copy. The items are plain text and are escaped here.
void appendListBox(QString& page, const QString& label, const QString& items)
{
    add(page, R"(<div class="alert alert-info alert-block"><strong>)");
    page += label;
    add(page, " : </strong> ");
    page += Escape(QString(items).replace(QLatin1Char('\r'), QLatin1String(", ")));
    add(page, "</div>");
}

// Also ends the layout, so it must be called even for a page without a side bar. In that case two
// closing tags end the row and its container; otherwise three are needed, the first for the side
// column.
void appendSideBar(QString& page, const cvxDBRecord& record, const cvxDetailPageSettings& settings)
{
    const QString sortie = value(record, "Sortie");
    if (!settings.sideBar(sortie)) {
        add(page, "</div></div>");
        return;
    }
    // Only the first ten characters are converted, which drops a time of day: "2024-03-05
    // 10:30:00" is read as "2024-03-05".
    auto date = [&](const char* field) {
        return Escape(Commun::ConversionDate(value(record, field).left(10), QLatin1String(Commun::kSQL2LOC),
                                             settings.formatDates));
    };
    // The separator and the currency are free texts from the settings, so the whole price is
    // escaped once put together.
    auto price = [&](const char* field) {
        return Escape(
            Commun::DecimaleAffichee(record.GetValue(QLatin1String(field)).toDouble(), settings.separateurDecimal) +
            QLatin1Char(' ') + settings.monnaie);
    };
    add(page, R"(<div class="span4"><!--Sidebar content-->)");
    if (settings.afficherInfosSupport) {
        add(page, R"(<div class="alert alert-warning alert-block">)");
        appendRow(page, lsDB::kDBReference(), Escape(value(record, "Reference")));
        appendRow(page, lsDB::kDBSupport(), Escape(value(record, "Support")));
        appendRow(page, lsDB::kDBNombreSupport(),
                  QString::number(record.GetValue(QStringLiteral("NombreSupport")).toLongLong()));
        appendRow(page, lsDB::kDBEdition(), Escape(value(record, "Edition")));
        appendRow(page, lsDB::kDBZone(), Escape(value(record, "Zone")));
        add(page, "</div>");
    }
    if (settings.afficherLangues)
        appendListBox(page, lsDB::kDBLangues(), value(record, "Langues"));
    if (settings.afficherSousTitres)
        appendListBox(page, lsDB::kDBSousTitres(), value(record, "SousTitres"));
    if (settings.afficherAudio)
        appendListBox(page, lsDB::kDBAudio(), value(record, "Audio"));
    if (settings.afficherEntree) {
        add(page, R"(<div class="alert alert-success alert-block"><strong>)");
        page += lsPrincipal::kEntree();
        add(page, " : </strong><br />");
        appendRow(page, lsCommuns::kType(), Escape(value(record, "EntreeType")));
        appendRow(page, lsPrincipal::kSource(), Escape(value(record, "EntreeSource")));
        appendRow(page, lsCommuns::kDate(), date("EntreeDate"));
        appendRow(page, lsCommuns::kPrix(), price("EntreePrix"));
        add(page, "</div>");
    }
    // The same condition as the last one in sideBar. When another box has brought the side bar up,
    // a film that isn't out must still get no exit box.
    if (settings.afficherSortie && sortie == QLatin1String("OUI")) {
        add(page, R"(<div class="alert alert-error alert-block"><strong>)");
        page += lsPrincipal::kSortie();
        add(page, " : </strong><br />");
        appendRow(page, lsCommuns::kType(), Escape(value(record, "SortieType")));
        appendRow(page, lsCommuns::kDestinataire(), Escape(value(record, "SortieDestinataire")));
        appendRow(page, lsCommuns::kDate(), date("SortieDate"));
        appendRow(page, lsCommuns::kPrix(), price("SortiePrix"));
        add(page, "</div>");
    }
    add(page, "</div></div>");
    add(page, "</div>");
}

// The name is encoded twice over, for two readers. In the address, percent-encoding keeps
// characters such as "&" and "+" from ending or changing the parameter; in the visible text,
// Escape guards the markup. "A & B" becomes "A%20%26%20B" in the link and "A &amp; B" on the page.
// The prefix goes in as it is.
QString personLink(const QString& prefix, const QString& name)
{
    return QLatin1String(R"(<a href=")") + prefix + QString::fromLatin1(QUrl::toPercentEncoding(name)) +
           QLatin1String(R"(">)") + Escape(name) + QLatin1String("</a>");
}

// Changes the text in place, and leaves it whole when either marker is missing: an opening marker
// without its end must not swallow the rest of the text. The end is looked for from the start
// marker on, so a stray end marker before it doesn't count.
void removeFirstBlock(QString& text, QLatin1String start, QLatin1String end)
{
    const qsizetype p = text.indexOf(start);
    if (p < 0)
        return;
    const qsizetype q = text.indexOf(end, p);
    if (q < 0)
        return;
    // The block, its end marker and the one character after it go.
    text = text.left(p) + text.mid(q + end.size() + 1);
}

} // namespace

// Works in one pass, so the ampersands it writes are not escaped again. Calling it twice on a text
// does that: "<" becomes "&lt;" and then "&amp;lt;". The single quote is left alone, so an
// attribute holding escaped text must use double quotes.
QString Escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Built on the first call and kept for the life of the program, as encoding the pictures again for
// each page would be wasted work. The returned reference stays valid, and the language guarantees
// a single initialisation even with several threads.
const QString& StyleSheet()
{
    static const QString sheet = [] {
        initDetailPageResources();
        auto read = [](const char* name) {
            QFile f(QLatin1String(":/cvx/detail/") + QLatin1String(name));
            // A resource that can't be opened reads as empty, and the page is then built without
            // that style or picture instead of failing.
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QString css = QString::fromUtf8(read("bootstrap.min.css"));
        // Swaps the sheet's relative address for the picture's own data. The search text must
        // match the sheet to the letter, quotes included; if a new sheet writes its addresses
        // another way, nothing is replaced and the icons stay pointing at files.
        auto inlinePicture = [&](const char* file) {
            css.replace(QLatin1String("url(\"../img/") + QLatin1String(file) + QLatin1String("\")"),
                        QLatin1String("url(\"data:image/png;base64,") + QString::fromLatin1(read(file).toBase64()) +
                            QLatin1String("\")"));
        };
        inlinePicture("glyphicons-halflings.png");
        inlinePicture("glyphicons-halflings-white.png");
        return css;
    }();
    return sheet;
}

QString MessagePage(qint64 message, bool dark)
{
    QString page;
    add(page, "<html><head>");
    add(page, R"(<style type="text/css">)");
    page += StyleSheet();
    add(page, "</style>");
    add(page, "</head>");
    appendBodyTag(page, dark);
    add(page, R"(<br /><br /><div align="center"><div class="page-header"><h2><span class="text-info">)");
    // The heading and the hint below must test the message alike, so that they speak of the same
    // case.
    page += message == 0 ? lsPrincipal::kAucuneSelection() : lsPrincipal::kSelectionMultiple();
    add(page, "</span><br /><br /><small>");
    page += message == 0 ? lsPrincipal::kSelectionnezUnFilmDansLaListe() : lsPrincipal::kAucunDetailAAfficher();
    add(page, "</small></h2></div></div>");
    add(page, "</body></html>");
    return page;
}

QString EmptyPage()
{
    return QStringLiteral("<html><head></head><body></body></html>");
}

QString FilmPage(const cvxDBRecord& record, const cvxDBBorrowerList& loans, const cvxDetailPageSettings& settings,
                 bool dark, QImage* scaledPoster)
{
    QString page;
    appendHead(page, settings, dark);
    appendBodyTag(page, dark);
    appendHeader(page, record, scaledPoster);
    // The main column takes 8 of the grid's 12 parts beside a side bar, and all 12 without one.
    // The two wrappers opened here are closed by appendSideBar.
    if (settings.sideBar(value(record, "Sortie")))
        add(page, R"(<div class="container-fluid"><div class="row-fluid"><div class="span8"><!--Body content-->)");
    else
        add(page, R"(<div class="container-fluid"><div class="row-fluid"><div class="span12"><!--Body content-->)");
    appendMainColumn(page, record, loans, settings);
    appendSideBar(page, record, settings);
    add(page, "</body></html>");
    return page;
}

// Works in two ways. For an ordinary field it escapes the text and puts the separator, which may
// be markup, at each line break. For the two people fields it splits the text into entries, links
// the name in each and joins them with a comma, whatever the separator was.
QString SautDeLigneHTML(const QString& text, const QString& separator, const QString& field)
{
    QString prefix;
    if (field == QLatin1String("Acteurs"))
        prefix = QStringLiteral("http://voir_acteur?nom=");
    else if (field == QLatin1String("Realisateurs"))
        prefix = QStringLiteral("http://voir_realisateur?nom=");

    // Takes its text by value, because the replacements are made in place.
    auto breaks = [&](QString t) {
        return t.replace(QLatin1Char('\r'), separator).replace(QLatin1Char('\n'), separator);
    };
    // Escaping comes first, so that the separator's own markup survives: "a<b\rc" with "<br />"
    // gives "a&lt;b<br />c".
    if (prefix.isEmpty())
        return breaks(Escape(text));
    // Splitting an empty text would still yield one empty entry, and so a link without a name.
    if (text.isEmpty())
        return {};

    // Splitting on an empty separator would cut the text into single characters, so the whole text
    // is then one entry. A comma and blank already inside a line also separates entries when that
    // is the separator.
    const QStringList items = separator.isEmpty() ? QStringList{breaks(text)} : breaks(text).split(separator);
    QStringList entries;
    for (const QString& item : items) {
        const qsizetype paren = item.indexOf(QLatin1Char('('));
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        // Whichever of "(" and ":" comes first ends the name; the rest is a role or a remark and
        // stays outside the link. "Ann (Eve: twin)" has them at 4 and 8, so "Ann" is linked and "
        // (Eve: twin)" follows. "Ann: Eve (twin)" is cut at the colon instead. Trimming takes off
        // the blank before the mark, which would otherwise be part of the name searched for.
        if (paren < 0 && colon < 0)
            entries << personLink(prefix, item);
        else if (paren >= 0 && (colon < 0 || paren < colon))
            entries << personLink(prefix, item.left(paren).trimmed()) + QLatin1String(" (") +
                           Escape(item.mid(paren + 1));
        else
            entries << personLink(prefix, item.left(colon).trimmed()) + QLatin1String(" : ") +
                           Escape(item.mid(colon + 1));
    }
    return entries.join(QLatin1String(", "));
}

// Works on a copy, so the record keeps its blocks. "[XBMC-POSTERS]x[/XBMC-POSTERS]\nGood" shows as
// "Good", the line feed going with the block. The two blocks are cut independently, and either may
// be absent.
QString CommentairesAffiches(const QString& comments)
{
    QString text = comments;
    removeFirstBlock(text, QLatin1String("[XBMC-POSTERS]"), QLatin1String("[/XBMC-POSTERS]"));
    removeFirstBlock(text, QLatin1String("[XBMC-FANARTS]"), QLatin1String("[/XBMC-FANARTS]"));
    return text;
}

// The encoding must stay UTF-8, the one appendHead declares in a film's page.
cvxError WritePage(const QString& path, const QString& html)
{
    return Commun::EcrireFichier(path, html.toUtf8());
}

} // namespace cvxDetailPage
