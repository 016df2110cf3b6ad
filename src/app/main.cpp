/*
 * Enters the event loop only if start() returns true.
 */
#include "cvxApplication.h"

int main(int argc, char** argv)
{
    cvxApplication::prepare();
    cvxApplication app(argc, argv);
    // A refused start still exits with 0.
    if (!app.start())
        return 0;
    return cvxApplication::exec();
}
