// A detail view module of another build: the entry points of the real one, and a build stamp that
// is not this build's (or none, as a module from before the stamp). The program must create
// nothing from it.
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

class QWidget;

#ifdef CVX_OTHER_STAMP
extern "C" Q_DECL_EXPORT const char* cvxDetailWebBuildStamp()
{
    return CVX_OTHER_STAMP;
}
#endif

extern "C" Q_DECL_EXPORT void* cvxDetailWebCreate(QWidget*)
{
    std::fputs("a module of another build was used\n", stderr);
    std::abort();
}
