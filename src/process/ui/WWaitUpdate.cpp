#include "WWaitUpdate.h"

#include "cvxAppServices.h"
#include "cvxBusyWait.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <limits>

namespace {

QPointer<WWaitUpdate>& current()
{
    static QPointer<WWaitUpdate> window;
    return window;
}

int clampToInt(qint64 value)
{
    return int(qBound(qint64(std::numeric_limits<int>::min()), value, qint64(std::numeric_limits<int>::max())));
}

} // namespace

WWaitUpdate* WWaitUpdate::instance(QWidget* over)
{
    if (!current())
        current() = new WWaitUpdate(over ? over : Services().MainWindow());
    return current();
}

WWaitUpdate::WWaitUpdate(QWidget* parent)
    : QDialog(parent, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WWaitUpdate"));
    setWindowTitle(lsPrincipal::kMiseAJourListe());
    setWindowModality(Qt::WindowModal);
    setFixedSize(527, 117);

    STMessage = new QLabel(lsPrincipal::kMiseAJourListe(), this);
    STMessage->setObjectName(QStringLiteral("STMessage"));
    STMessage->setGeometry(20, 23, 487, 20);
    STMessage->setAlignment(Qt::AlignCenter);
    QFont bold = STMessage->font();
    bold.setBold(true);
    STMessage->setFont(bold);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(20, 63, 487, 20);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    PBArreter = new QPushButton(lsCommuns::kArreter(), this);
    PBArreter->setObjectName(QStringLiteral("PBArreter"));
    PBArreter->setGeometry(417, 58, 90, 30);
    PBArreter->hide();
    connect(PBArreter, &QPushButton::clicked, this, [this] {
        mArrete = true;
        PBArreter->setEnabled(false);
    });
}

WWaitUpdate::~WWaitUpdate() = default;

void WWaitUpdate::ProposerArret()
{
    ProgressBar1->setGeometry(20, 63, 387, 20);
    PBArreter->show();
}

void WWaitUpdate::Init(qint64 maximum, const QString& message, qint64 minimum, const QString& title)
{
    if (!(minimum < maximum)) {
        progressWindowMinCount = minimum;
        return;
    }
    STMessage->setText(message.isEmpty() ? lsPrincipal::kMiseAJourListe() : message);
    setWindowTitle(title.isEmpty() ? STMessage->text() : title);
    ProgressBar1->setRange(0, clampToInt(maximum));
    ProgressBar1->setValue(0);
    max_cpt = maximum;
    show();
    repaint();
    progressWindowMinCount = minimum;
    if (!mTurn)
        mTurn = std::make_unique<cvxBusyWait::TurnScope>([window = QPointer<WWaitUpdate>(this)] {
            QCoreApplication::processEvents();
            return window && !window->mArrete;
        });
}

void WWaitUpdate::Display(qint64 step, qint64 period)
{
    if (!(progressWindowMinCount < max_cpt))
        return;
    if (period != 0 && step % period != 0)
        return;
    // A step past the maximum (the move's last film) fills the bar.
    ProgressBar1->setValue(clampToInt(qMin<qint64>(step, ProgressBar1->maximum())));
    ProgressBar1->repaint();
}

void WWaitUpdate::Release()
{
    mTurn.reset();
    close();
    // The caller may still hold the pointer until its function ends: deleted by the event loop.
    if (current() == this)
        current() = nullptr;
    deleteLater();
}
