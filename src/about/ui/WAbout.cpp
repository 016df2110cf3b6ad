#include "WAbout.h"

#include "cvxCanvas.h"
#include "cvxPictures.h"
#include "cvxUpdateServer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

namespace {

QPointer<WAbout>& current()
{
    static QPointer<WAbout> window;
    return window;
}

} // namespace

WAbout* WAbout::instance()
{
    if (!current())
        current() = new WAbout;
    return current();
}

void WAbout::closeInstance()
{
    if (WAbout* window = current()) {
        window->close();
        window->deleteLater();
        current() = nullptr;
    }
}

WAbout::WAbout()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WAbout"));
    setFixedSize(490, 200);
    CLogo = new cvxCanvas(this);
    CLogo->setObjectName(QStringLiteral("CLogo"));
    CLogo->setGeometry(10, 10, 470, 130);
    CLogo->setBackdrop(cvxPictures::logo_cinovaxel_2013());
    STVersion = new QLabel(QStringLiteral("v") + cvxUpdateServer::ProgramVersionText(), this);
    STVersion->setObjectName(QStringLiteral("STVersion"));
    STVersion->setGeometry(10, 145, 470, 18);
    STVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    STProgression = new QLabel(this);
    STProgression->setObjectName(QStringLiteral("STProgression"));
    STProgression->setGeometry(10, 165, 470, 16);
    PBProgression = new QProgressBar(this);
    PBProgression->setObjectName(QStringLiteral("PBProgression"));
    PBProgression->setGeometry(10, 184, 470, 10);
    PBProgression->setTextVisible(false);
    PBProgression->setVisible(false);
    CLogo_Open();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void WAbout::CLogo_Open()
{
    if (cvxUpdateServer::IsDevelopmentBuild())
        CLogo->setBackdrop(cvxPictures::logo_cinovaxel_beta());
}

void WAbout::setStep(const QString& text, bool busy)
{
    STProgression->setText(text);
    STProgression->repaint();
    PBProgression->setMaximum(busy ? 0 : 100);
    PBProgression->setValue(0);
    PBProgression->setVisible(busy);
    PBProgression->repaint();
}
