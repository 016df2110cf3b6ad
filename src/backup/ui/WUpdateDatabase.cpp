/*
 * Lays out a fixed-size dialog and fits it into ProcessWindow's run of a background job. The
 * constructor builds the widgets; Open sets the labels and closing rules and hands over the
 * message list; ProcessWillStart then supplies the job itself. The job touches no widget: it works
 * on its own copy of the profile and answers through the reporter alone.
 */
#include "WUpdateDatabase.h"

#include "LBProcess.h"
#include "MPref2Texts.h"
#include "cvxFlagRepair.h"
#include "cvxProfileDatabase.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lscvxDB.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace {

// The platform's caution icon, 30 x 30.
class CautionIcon : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Asks the style again at each paint, so the icon follows a change of style. The pixmap can
    // come back smaller than the widget; it then sits in the top left corner, not centred.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this);
        painter.drawPixmap(0, 0, icon.pixmap(size()));
    }
};

} // namespace

WUpdateDatabase::WUpdateDatabase(QWidget* parent)
    : ProcessWindow(parent)
{
    setObjectName(QStringLiteral("WUpdateDatabase"));
    setWindowTitle(MPref2::kBaseDeDonnees());
    // CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back the
    // title alone, so the bar offers no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(850, 356);

    CTopTitle = new cvxTopTitle(this);
    CTopTitle->setObjectName(QStringLiteral("CTopTitle"));
    CTopTitle->setCaption(MPref2::kBaseDeDonnees());
    CTopTitle->setTextColor(Qt::white);
    CTopTitle->setGeometry(0, 0, 850, 45);

    CCautionIcon = new CautionIcon(this);
    CCautionIcon->setObjectName(QStringLiteral("CCautionIcon"));
    CCautionIcon->setGeometry(20, 62, 30, 30);
    Label1 = new QLabel(lscvxDB::kAncienFormat(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(66, 62, 764, 20);
    Label2 = new QLabel(lscvxDB::kLaBaseDoitEtreMiseAJour(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(66, 98, 764, 20);

    STMessages = new QLabel(lsCommuns::kMessages(), this);
    STMessages->setObjectName(QStringLiteral("STMessages"));
    STMessages->setGeometry(20, 148, 300, 20);
    LBMessages = new LBProcess(this);
    LBMessages->setObjectName(QStringLiteral("LBMessages"));
    LBMessages->setGeometry(20, 170, 810, 136);
    LBMessages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void WUpdateDatabase::Afficher(QWidget* parent)
{
    WUpdateDatabase window(parent);
    // The result of exec is dropped, and the cancel and close hooks both accept: a caller can't
    // tell from here whether a repair took place.
    window.exec();
}

void WUpdateDatabase::Open()
{
    SetProcessButtonDefaultLabel(lscvxDB::kMettreAJour());
    ProcessButtonCloseLabel = lsCommuns::kFermer();
    ProcessButtonCancelLabel = lsCommuns::kAnnuler();
    SetProcessStartButtonEnabled(true);
    ProcessCloseButtonOnFinish = true;
    ProcessCloseButtonOnCancel = true;
    // A repair is one statement, all or nothing: a Stop that cut its wait would leave it unknown.
    ProcessStopEndsWaits = false;
    SetProcessListBox(LBMessages);
}

ProcessWindow::ProcessThreadAction WUpdateDatabase::ProcessWillStart()
{
    // The worker gets the profile's settings, read here, and connects on its own thread. It never
    // looks at the stop request: a repair is all or nothing.
    return [profile = cvxProfileDatabase::FromPreferences()](const cvxProcessReporter& reporter) {
        const cvxFlagRepair::Outcome outcome = cvxFlagRepair::Run(profile);
        // A failed outcome gives its one error line and nothing from its list; a successful one
        // with an empty list adds no message.
        if (!outcome.ok()) {
            reporter.ProcessAddMessage(outcome.errorLine(), Process::Error);
            return;
        }
        for (const QString& line : outcome.lines)
            reporter.ProcessAddMessage(line, Process::OK);
    };
}

void WUpdateDatabase::ProcessCancelPushed()
{
    accept();
}

void WUpdateDatabase::ProcessClosePushed()
{
    accept();
}
