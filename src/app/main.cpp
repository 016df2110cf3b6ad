#include "App.h"

#include <QApplication>

int main(int argc, char** argv)
{
    App::prepare();
    QApplication application(argc, argv);
    App app;
    if (!app.start())
        return 0;
    return QApplication::exec();
}
