// A library under the detail view module's name that is no Qt plugin, as a module from before the
// build stamp was: the old entry points, no metadata. The program must not even load it.
#include "cvxForeignRan.h"

#include <QtGlobal>

class QWidget;

extern "C" Q_DECL_EXPORT const char* cvxDetailWebBuildStamp()
{
    return "a build from before the plugin";
}

extern "C" Q_DECL_EXPORT void* cvxDetailWebCreate(QWidget*)
{
    std::fputs("a module of another build was used\n", stderr);
    std::abort();
}
