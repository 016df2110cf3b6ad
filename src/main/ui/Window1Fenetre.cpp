#include "Window1.h"

#include "CommunGlobals.h"

#include <QNetworkReply>

void Window1::SwitcherModeListe(bool edition)
{
    Commun::gModeAffichage = QLatin1String(edition ? Commun::kModeEdition : Commun::kModeListe);
}

void Window1::SwitcherOrientation(const QString&) {}

bool Window1::CPaypal_MouseDown(int, int)
{
    return false;
}

bool Window1::CPreferences_MouseDown(int, int)
{
    return false;
}

void Window1::StatusBar_Open() {}

void Window1::Timer1_Action() {}

void Window1::VerificationVersion_DownloadComplete(QNetworkReply*) {}

void Window1::VerificationVersion_Error(qint64) {}

void Window1::SCOrientation_Action(int) {}

void Window1::imSplitterV_MouseUp(int, int) {}

void Window1::imSplitterH_MouseUp(int, int) {}
