// A detail view module of another build: the real one's interface, and a build stamp in its
// metadata that is not this build's. The program must not load it.
#include "cvxDetailWeb.h"
#include "cvxForeignRan.h"

#include <QObject>

class cvxOtherBuildPlugin : public QObject, public cvxDetailWebFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID cvxDetailWebFactory_iid FILE "cvxOtherBuildStamp.json")
    Q_INTERFACES(cvxDetailWebFactory)

public:
    cvxDetailWeb* create(QWidget*) override
    {
        std::fputs("a module of another build was used\n", stderr);
        std::abort();
    }
};

#include "cvxOtherBuildPlugin.moc"
