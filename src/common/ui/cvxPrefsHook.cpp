#include "cvxPrefsHook.h"

#include <utility>

namespace cvxPrefsHook {

namespace {
Opener& opener()
{
    static Opener o;
    return o;
}

Applier& applier()
{
    static Applier a;
    return a;
}
} // namespace

void setOpener(Opener o)
{
    opener() = std::move(o);
}

void setApplier(Applier a)
{
    applier() = std::move(a);
}

bool Ouvrir(QWidget* parent, int page)
{
    // A copy: the window it opens may be the one that sets a new opener.
    const Opener o = opener();
    if (!o)
        return false;
    o(parent, page);
    return true;
}

bool AffectePreferences()
{
    const Applier a = applier();
    if (!a)
        return false;
    a();
    return true;
}

} // namespace cvxPrefsHook
