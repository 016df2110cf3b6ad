// What the GUI thread starts of its own accord, with no command of the user's behind it: its waits
// for a held file or row end at once. Marked where it is started, never guessed from the event
// that carries it: a window a command opens reads in its show, a command's timer reads in a timer.

#include "cvxBusyWait.h"
#include "cvxBusyWaitDetail.h"

namespace cvxBusyWait {

using detail::onGuiThread;
using detail::ownWaitNow;

namespace {

// The scopes alive on the GUI thread.
int& ownScopes()
{
    static int scopes = 0;
    return scopes;
}

} // namespace

OwnAccordScope::OwnAccordScope()
    : mCounted(onGuiThread())
{
    if (mCounted)
        ++ownScopes();
}

OwnAccordScope::~OwnAccordScope()
{
    if (mCounted)
        --ownScopes();
}

bool OwnAccord()
{
    return ownScopes() > 0 && ownWaitNow();
}

} // namespace cvxBusyWait
