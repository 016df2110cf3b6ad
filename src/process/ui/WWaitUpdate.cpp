#include "WWaitUpdate.h"

#include "CommunUI.h"
#include "cvxAppServices.h"
#include "cvxBusyWait.h"
#include "cvxKeyboardFocus.h"
#include "cvxRunGuard.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"
#include "lscvxDB.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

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
    setWindowModality(Qt::ApplicationModal);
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
    connect(PBArreter, &QPushButton::clicked, this, &WWaitUpdate::arreter);
}

WWaitUpdate::~WWaitUpdate() = default;

void WWaitUpdate::arreter()
{
    mArrete = true;
    PBArreter->setEnabled(false);
}

void WWaitUpdate::done(int result)
{
    // Only Release closes it.
    if (!mGuard) {
        QDialog::done(result);
        return;
    }
    if (PBArreter->isVisible())
        arreter();
}

void WWaitUpdate::ProposerArret()
{
    ProgressBar1->setGeometry(20, 63, 387, 20);
    PBArreter->show();
    // A run shows its window whatever its count: a short run on a held file waits as long as a
    // long one, and the user's clicks meanwhile must not land in the main window.
    if (!isVisible()) {
        progressWindowMinCount = qMin<qint64>(progressWindowMinCount, mAttente.maximum - 1);
        appliquer();
        return;
    }
    // Shown first as a wait that does not take the keyboard: the run's window takes it now.
    if (QWindow* handle = windowHandle(); handle && handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        activateWindow();
    }
}

void WWaitUpdate::montrer()
{
    // Only a run's window, which offers Stop, takes the keyboard. A wait that only brings the list
    // up to date (after a run's end box) leaves it with the window under it, which reads the keys
    // typed meanwhile once the wait is over: sent to this window, they would go with it.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, !PBArreter->isVisibleTo(this));
    show();
    repaint();
    if (!mGuard)
        mGuard = std::make_unique<cvxRunGuard>(
            this, [this] { reject(); }, [window = QPointer<WWaitUpdate>(this)] { return !window || window->mArrete; });
}

void WWaitUpdate::Init(qint64 maximum, const QString& message, qint64 minimum, const QString& title)
{
    progressWindowMinCount = minimum;
    // Kept for a run's Stop, which shows the window whatever the count.
    mAttente = {maximum, message, title};
    if (minimum < maximum)
        appliquer();
}

void WWaitUpdate::appliquer()
{
    // A run named by its title says what it does, not that the list is updated.
    const QString nom = mAttente.title.isEmpty() ? lsPrincipal::kMiseAJourListe() : mAttente.title;
    STMessage->setText(mAttente.message.isEmpty() ? nom : mAttente.message);
    setWindowTitle(mAttente.title.isEmpty() ? STMessage->text() : mAttente.title);
    ProgressBar1->setRange(0, clampToInt(qMax<qint64>(mAttente.maximum, 1)));
    ProgressBar1->setValue(0);
    max_cpt = mAttente.maximum;
    montrer();
}

void WWaitUpdate::ShowLongWaits(QWidget* over)
{
    cvxBusyWait::OwnWaitWindow([over = QPointer<QWidget>(over)](cvxBusyWait::For what) -> std::function<void()> {
        const QString waiting = what == cvxBusyWait::For::Server    ? lscvxDB::kAttenteServeur()
                                : what == cvxBusyWait::For::HeldRow ? lscvxDB::kAttenteFilmTenu()
                                                                    : lscvxDB::kAttenteFichierTenu();
        // Not the instance: a caller may hold that one, hidden, for a run of its own.
        QPointer<WWaitUpdate> wait = new WWaitUpdate(over);
        wait->Init(0, waiting, 0);
        wait->ProposerArret();
        // No steps to count: the bar only shows that the program waits.
        wait->ProgressBar1->setRange(0, 0);
        // Not a run: a quit asked meanwhile ends the wait and quits, and what the user types goes
        // where it was typed once the wait is over.
        if (wait->mGuard)
            wait->mGuard->QuitEndsTheWait();
        cvxKeyboardFocus::HoldKeysWhile(wait);
        return [wait] {
            if (wait)
                wait->Release();
        };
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
    mGuard.reset();
    close();
    // The caller may still hold the pointer until its function ends: deleted by the event loop.
    if (current() == this)
        current() = nullptr;
    deleteLater();
}
