#include "cvxGpuWindow.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>

namespace cvxGpuWindow {

namespace {

// Whether widgets that draw through the GPU do so here: the display gives an OpenGL context, and
// Qt Quick, which draws the web view, was not told to draw in software (the program's own default,
// which needs no window made for it). A window reserved where they don't would be made for a
// context the display can't give, and never paint.
bool widgetsDrawThroughTheGpu()
{
    const QByteArray backend =
        qgetenv("QT_QUICK_BACKEND").isEmpty() ? qgetenv("QMLSCENE_DEVICE") : qgetenv("QT_QUICK_BACKEND");
    if (backend == "software" || backend == "softwarecontext")
        return false;
    QOpenGLContext probe;
    if (probe.create())
        return true;
    // No OpenGL on this display (an X integration without it, as a user may choose): Qt Quick, left
    // to choose, would still draw the page through it, and the window made again for that crashed
    // at its first paint. Read when the web view's module loads, after this.
    if (backend.isEmpty())
        qputenv("QT_QUICK_BACKEND", "software");
    return false;
}

} // namespace

QWidget* Reserve(QWidget* host)
{
    // Other platforms decide as Qt does (offscreen draws none of them through the GPU).
    if (qGuiApp == nullptr || qGuiApp->nativeInterface<QNativeInterface::QX11Application>() == nullptr ||
        !widgetsDrawThroughTheGpu())
        return nullptr;
    // Never shown, it makes no context of its own; being a child is what marks its window.
    auto* standIn = new QOpenGLWidget(host);
    standIn->setObjectName(QStringLiteral("_cvx_gpu_stand_in"));
    standIn->hide();
    return standIn;
}

} // namespace cvxGpuWindow
