/*
 * Serves the program's pictures as pixmaps drawn from SVG resources. Each function made by
 * CVX_PICTURE calls picture() with its own name; picture() registers the resources once, looks in
 * a cache owned by the application and calls render() only when the name is not there. Names()
 * lists the same names in the same order but plays no part in the lookup. Without an application
 * object, picture() returns a null pixmap.
 */
#include "cvxPictures.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

#include <cmath>

// The resources of static libraries are registered by hand.
static void initControlsPictures()
{
    // Q_INIT_RESOURCE declares a function of its own, so Qt does not allow it inside a namespace;
    // that is why this stands at global scope. The argument is the base name of the .qrc file.
    Q_INIT_RESOURCE(controlspictures);
}

namespace cvxPictures {
namespace {

// Messages from info upwards pass by default, so the warning in render() shows without any logging
// rule.
Q_LOGGING_CATEGORY(lcPictures, "cvx.controls.pictures", QtInfoMsg)

QPixmap render(const QString& name)
{
    // The name becomes the file name: "note0" is read from :/pictures/note0.svg, so the resources
    // must be registered before this runs.
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
    if (!renderer.isValid()) {
        qCWarning(lcPictures) << "no picture" << name;
        // A null pixmap keeps picture() from caching the name, so a wrong name is tried and logged
        // again at each call.
        return {};
    }
    // The application's ratio is the highest among its screens, so the picture is made sharp for
    // the densest one.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QSize size = renderer.defaultSize();
    // Rounded up so that a fraction does not cost a row or column: 33 wide at ratio 1.25 is 41.25,
    // giving 42 pixels.
    QImage image(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this they would show wherever the drawing is
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // With no bounds given, the drawing is scaled to the painter's whole viewport, here the full
    // image in device pixels.
    renderer.render(&painter);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    // Set after drawing, so the painter worked in raw pixels. A 64 x 64 picture at ratio 2 holds
    // 128 x 128 pixels but still takes 64 x 64 in a layout.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// Owned by the application, so that no picture outlives it.
class Cache : public QObject
{
public:
    using QObject::QObject;
    // Keyed by name alone: a pixmap keeps the ratio it was first made at for as long as the cache
    // lives.
    QHash<QString, QPixmap> pictures;
};

} // namespace

// Gets a picture from the cache, or makes and stores it on first use. Call it on the GUI thread:
// pixmaps belong there and the hash has no lock. The result shares its data with the cached pixmap
// until one of them is changed, so a caller may alter its copy without touching the cache.
QPixmap picture(const QString& name)
{
    // The comma expression gives the static a value, so the registration runs once, on the first
    // call, and before any render().
    static const bool registered = (initControlsPictures(), true);
    Q_UNUSED(registered)
    if (!qGuiApp)
        return {};
    // The application deletes the cache as its child, and the QPointer then reads null; if another
    // application object is made later, the next call builds a new cache under it.
    static QPointer<Cache> cache;
    if (!cache)
        cache = new Cache(qGuiApp);
    auto it = cache->pictures.constFind(name);
    if (it != cache->pictures.constEnd())
        return *it;
    // A picture that could not be made is not remembered: the next call tries again.
    const QPixmap made = render(name);
    if (!made.isNull())
        cache->pictures.insert(name, made);
    return made;
}

// Built on the first call and kept until the program ends, so the reference stays valid. Nothing
// here checks that a resource exists for a name; that comes out when picture() draws it.
const QStringList& Names()
{
    static const QStringList names = {
        QStringLiteral("DownArrow"),
        QStringLiteral("DownArrow_DM"),
        QStringLiteral("logo_dvd_black"),
        QStringLiteral("logo_dvd_white"),
        QStringLiteral("logo_divx_black"),
        QStringLiteral("logo_divx_white"),
        QStringLiteral("logo_nero_black"),
        QStringLiteral("logo_nero_white"),
        QStringLiteral("logo_bluray_black"),
        QStringLiteral("logo_bluray_white"),
        QStringLiteral("icon_64x64"),
        QStringLiteral("impression_affiche_vide"),
        QStringLiteral("picto_deplacer"),
        QStringLiteral("note0"),
        QStringLiteral("note1"),
        QStringLiteral("note2"),
        QStringLiteral("note3"),
        QStringLiteral("note4"),
        QStringLiteral("note5"),
        QStringLiteral("note6"),
        QStringLiteral("note7"),
        QStringLiteral("note8"),
        QStringLiteral("note9"),
        QStringLiteral("note10"),
        QStringLiteral("note_0"),
        QStringLiteral("note_1"),
        QStringLiteral("note_2"),
        QStringLiteral("note_3"),
        QStringLiteral("note_4"),
        QStringLiteral("note_5"),
        QStringLiteral("note_6"),
        QStringLiteral("note_7"),
        QStringLiteral("note_8"),
        QStringLiteral("note_9"),
        QStringLiteral("note_10"),
        QStringLiteral("dot_blue"),
        QStringLiteral("dot_green"),
        QStringLiteral("dot_green_orange"),
        QStringLiteral("dot_orange"),
        QStringLiteral("service_started"),
        QStringLiteral("service_stopped"),
        QStringLiteral("BB_Visualiser"),
        QStringLiteral("BB_Editer"),
        QStringLiteral("BB_Annuler"),
        QStringLiteral("BB_Visualiser_DM"),
        QStringLiteral("BB_Editer_DM"),
        QStringLiteral("BB_Annuler_DM"),
        QStringLiteral("M_Colonnes"),
        QStringLiteral("Librairie_TousMesFilms"),
        QStringLiteral("Librairie_FilmsNonVus"),
        QStringLiteral("Librairie_PretEnCours"),
        QStringLiteral("Librairie_DerniersAjouts"),
        QStringLiteral("Librairie_Recherche"),
        QStringLiteral("TB_Profil"),
        QStringLiteral("TB_PrefsGenerales"),
        QStringLiteral("TB_Colonnes"),
        QStringLiteral("TB_Scripts"),
        QStringLiteral("TB_Jaquette"),
        QStringLiteral("TB_Site"),
        QStringLiteral("ProcessAlert"),
        QStringLiteral("ProcessInfo"),
        QStringLiteral("ProcessError"),
        QStringLiteral("ProcessOK"),
        QStringLiteral("cvxLBProcess_icon_ok"),
        QStringLiteral("cvxLBProcess_icon_ko"),
        QStringLiteral("cvxLBProcess_icon_info"),
        QStringLiteral("cvxLBProcess_icon_alert"),
        QStringLiteral("Jaquette_DVD_standard"),
        QStringLiteral("Jaquette_DVD_slim"),
        QStringLiteral("Jaquette_CD_standard"),
        QStringLiteral("Jaquette_CD_2_faces"),
        QStringLiteral("Jaquette_CD_1_face"),
        QStringLiteral("Jaquette_CD_1_face_classeur"),
        QStringLiteral("Jaquette_VHS"),
        QStringLiteral("Edition_Internet"),
        QStringLiteral("Edition_InternetDM"),
        QStringLiteral("download64"),
        QStringLiteral("download48"),
        QStringLiteral("Help"),
        QStringLiteral("logo_cinovaxel_2013"),
        QStringLiteral("logo_cinovaxel_2013_export"),
        QStringLiteral("logo_cinovaxel_beta"),
        QStringLiteral("Version_Beta"),
        QStringLiteral("TB_Donation"),
        QStringLiteral("TB_Donation_White"),
        QStringLiteral("TB_Settings"),
        QStringLiteral("TB_Settings_White"),
        QStringLiteral("M_HorizontalSplitter"),
        QStringLiteral("M_VerticalSplitter"),
        QStringLiteral("search_button"),
        QStringLiteral("search_selector"),
        QStringLiteral("search_selectorDM"),
        QStringLiteral("M_Ajouter"),
        QStringLiteral("M_Supprimer"),
        QStringLiteral("M_Jaquette"),
        QStringLiteral("M_Editer"),
        QStringLiteral("M_Editer_DM"),
        QStringLiteral("M_Internet"),
        QStringLiteral("M_Internet_DM"),
        QStringLiteral("M_Imprimer"),
        QStringLiteral("M_Imprimer_DM"),
        QStringLiteral("M_Stats"),
        QStringLiteral("M_Stats_DM"),
        QStringLiteral("M_Emprunts"),
        QStringLiteral("M_Emprunts_DM"),
        QStringLiteral("M_Importer"),
        QStringLiteral("M_Importer_DM"),
        QStringLiteral("M_Exporter"),
        QStringLiteral("M_Exporter_DM"),
        QStringLiteral("M_Mobile"),
        QStringLiteral("M_Mobile_DM"),
        QStringLiteral("M_Publier"),
        QStringLiteral("M_Publier_DM"),
    };
    return names;
}

// The macro turns its argument into the string as well, so a function and its resource cannot
// differ in spelling: CVX_PICTURE(note0) defines note0(), which returns picture("note0"). A new
// picture needs its SVG in the resources, a line below and, to be listed, an entry in Names().
#define CVX_PICTURE(name)                                                                                              \
    QPixmap name()                                                                                                     \
    {                                                                                                                  \
        return picture(QStringLiteral(#name));                                                                         \
    }

// The names note0 and note_0 stand for separate resources with separate functions, so the
// underscore matters.
CVX_PICTURE(DownArrow)
CVX_PICTURE(DownArrow_DM)
CVX_PICTURE(logo_dvd_black)
CVX_PICTURE(logo_dvd_white)
CVX_PICTURE(logo_divx_black)
CVX_PICTURE(logo_divx_white)
CVX_PICTURE(logo_nero_black)
CVX_PICTURE(logo_nero_white)
CVX_PICTURE(logo_bluray_black)
CVX_PICTURE(logo_bluray_white)
CVX_PICTURE(icon_64x64)
CVX_PICTURE(impression_affiche_vide)
CVX_PICTURE(picto_deplacer)
CVX_PICTURE(note0)
CVX_PICTURE(note1)
CVX_PICTURE(note2)
CVX_PICTURE(note3)
CVX_PICTURE(note4)
CVX_PICTURE(note5)
CVX_PICTURE(note6)
CVX_PICTURE(note7)
CVX_PICTURE(note8)
CVX_PICTURE(note9)
CVX_PICTURE(note10)
CVX_PICTURE(note_0)
CVX_PICTURE(note_1)
CVX_PICTURE(note_2)
CVX_PICTURE(note_3)
CVX_PICTURE(note_4)
CVX_PICTURE(note_5)
CVX_PICTURE(note_6)
CVX_PICTURE(note_7)
CVX_PICTURE(note_8)
CVX_PICTURE(note_9)
CVX_PICTURE(note_10)
CVX_PICTURE(dot_blue)
CVX_PICTURE(dot_green)
CVX_PICTURE(dot_green_orange)
CVX_PICTURE(dot_orange)
CVX_PICTURE(service_started)
CVX_PICTURE(service_stopped)
CVX_PICTURE(BB_Visualiser)
CVX_PICTURE(BB_Editer)
CVX_PICTURE(BB_Annuler)
CVX_PICTURE(BB_Visualiser_DM)
CVX_PICTURE(BB_Editer_DM)
CVX_PICTURE(BB_Annuler_DM)
CVX_PICTURE(M_Colonnes)
CVX_PICTURE(Librairie_TousMesFilms)
CVX_PICTURE(Librairie_FilmsNonVus)
CVX_PICTURE(Librairie_PretEnCours)
CVX_PICTURE(Librairie_DerniersAjouts)
CVX_PICTURE(Librairie_Recherche)
CVX_PICTURE(TB_Profil)
CVX_PICTURE(TB_PrefsGenerales)
CVX_PICTURE(TB_Colonnes)
CVX_PICTURE(TB_Scripts)
CVX_PICTURE(TB_Jaquette)
CVX_PICTURE(TB_Site)
CVX_PICTURE(ProcessAlert)
CVX_PICTURE(ProcessInfo)
CVX_PICTURE(ProcessError)
CVX_PICTURE(ProcessOK)
CVX_PICTURE(cvxLBProcess_icon_ok)
CVX_PICTURE(cvxLBProcess_icon_ko)
CVX_PICTURE(cvxLBProcess_icon_info)
CVX_PICTURE(cvxLBProcess_icon_alert)
CVX_PICTURE(Jaquette_DVD_standard)
CVX_PICTURE(Jaquette_DVD_slim)
CVX_PICTURE(Jaquette_CD_standard)
CVX_PICTURE(Jaquette_CD_2_faces)
CVX_PICTURE(Jaquette_CD_1_face)
CVX_PICTURE(Jaquette_CD_1_face_classeur)
CVX_PICTURE(Jaquette_VHS)
CVX_PICTURE(Edition_Internet)
CVX_PICTURE(Edition_InternetDM)
CVX_PICTURE(download64)
CVX_PICTURE(download48)
CVX_PICTURE(Help)
CVX_PICTURE(logo_cinovaxel_2013)
CVX_PICTURE(logo_cinovaxel_2013_export)
CVX_PICTURE(logo_cinovaxel_beta)
CVX_PICTURE(Version_Beta)
CVX_PICTURE(TB_Donation)
CVX_PICTURE(TB_Donation_White)
CVX_PICTURE(TB_Settings)
CVX_PICTURE(TB_Settings_White)
CVX_PICTURE(M_HorizontalSplitter)
CVX_PICTURE(M_VerticalSplitter)
CVX_PICTURE(search_button)
CVX_PICTURE(search_selector)
CVX_PICTURE(search_selectorDM)
CVX_PICTURE(M_Ajouter)
CVX_PICTURE(M_Supprimer)
CVX_PICTURE(M_Jaquette)
CVX_PICTURE(M_Editer)
CVX_PICTURE(M_Editer_DM)
CVX_PICTURE(M_Internet)
CVX_PICTURE(M_Internet_DM)
CVX_PICTURE(M_Imprimer)
CVX_PICTURE(M_Imprimer_DM)
CVX_PICTURE(M_Stats)
CVX_PICTURE(M_Stats_DM)
CVX_PICTURE(M_Emprunts)
CVX_PICTURE(M_Emprunts_DM)
CVX_PICTURE(M_Importer)
CVX_PICTURE(M_Importer_DM)
CVX_PICTURE(M_Exporter)
CVX_PICTURE(M_Exporter_DM)
CVX_PICTURE(M_Mobile)
CVX_PICTURE(M_Mobile_DM)
CVX_PICTURE(M_Publier)
CVX_PICTURE(M_Publier_DM)

} // namespace cvxPictures
