/*
 * Gives each picture its own function, which passes a fixed name to one shared helper. The helper
 * registers the resources before its first lookup, then leaves the finding of the picture to
 * cvxPictures. The names are plain strings, so a misspelt one still compiles.
 */
#include "cvxMainPictures.h"

#include "cvxPictures.h"

// The resources of static libraries are registered by hand.
static void initMainPictures()
{
    // Kept outside any namespace: the macro declares a function that Qt's resource file defines
    // globally, and inside a namespace it would not link.
    Q_INIT_RESOURCE(mainpictures);
}

namespace cvxMainPictures {
namespace {

QPixmap named(const char* name)
{
    // A local static is initialised once, on the first call, so the registration precedes every
    // lookup made through this function. The comma gives the void call a value to store.
    static const bool registered = (initMainPictures(), true);
    Q_UNUSED(registered)
    return cvxPictures::picture(QString::fromLatin1(name));
}

} // namespace

QPixmap TB_Donation()
{
    return named("TB_Donation");
}

QPixmap TB_Donation_White()
{
    return named("TB_Donation_White");
}

QPixmap TB_Settings()
{
    return named("TB_Settings");
}

QPixmap TB_Settings_White()
{
    return named("TB_Settings_White");
}

QPixmap M_HorizontalSplitter()
{
    return named("M_HorizontalSplitter");
}

QPixmap M_VerticalSplitter()
{
    return named("M_VerticalSplitter");
}

QPixmap search_button()
{
    return named("search_button");
}

QPixmap search_selector()
{
    return named("search_selector");
}

QPixmap search_selectorDM()
{
    return named("search_selectorDM");
}

QPixmap M_Ajouter()
{
    return named("M_Ajouter");
}

// Not the function of the same name in cvxPictures, which the list's context menu uses.
QPixmap M_Supprimer()
{
    return named("M_Supprimer");
}

QPixmap M_Jaquette()
{
    return named("M_Jaquette");
}

QPixmap M_Editer()
{
    return named("M_Editer");
}

// The choice between a plain picture and its _DM variant is left to the caller.
QPixmap M_Editer_DM()
{
    return named("M_Editer_DM");
}

QPixmap M_Internet()
{
    return named("M_Internet");
}

QPixmap M_Internet_DM()
{
    return named("M_Internet_DM");
}

QPixmap M_Imprimer()
{
    return named("M_Imprimer");
}

QPixmap M_Imprimer_DM()
{
    return named("M_Imprimer_DM");
}

QPixmap M_Stats()
{
    return named("M_Stats");
}

QPixmap M_Stats_DM()
{
    return named("M_Stats_DM");
}

QPixmap M_Emprunts()
{
    return named("M_Emprunts");
}

QPixmap M_Emprunts_DM()
{
    return named("M_Emprunts_DM");
}

QPixmap M_Importer()
{
    return named("M_Importer");
}

QPixmap M_Importer_DM()
{
    return named("M_Importer_DM");
}

QPixmap M_Exporter()
{
    return named("M_Exporter");
}

QPixmap M_Exporter_DM()
{
    return named("M_Exporter_DM");
}

QPixmap M_Mobile()
{
    return named("M_Mobile");
}

QPixmap M_Mobile_DM()
{
    return named("M_Mobile_DM");
}

QPixmap M_Publier()
{
    return named("M_Publier");
}

QPixmap M_Publier_DM()
{
    return named("M_Publier_DM");
}

} // namespace cvxMainPictures
