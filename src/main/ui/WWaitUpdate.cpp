/*
 * Shows one shared wait window during long operations. A run calls Init, then Display as it
 * advances, then Release.
 */
#include "WWaitUpdate.h"

#include "Window1.h"
#include "lsPrincipal.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <limits>

WWaitUpdate* WWaitUpdate::instance()
{
    // The pointer clears itself if the window is destroyed with its parent, and the next call
    // makes a new one.
    static QPointer<WWaitUpdate> window;
    if (!window)
        window = new WWaitUpdate(Window1::instance());
    return window;
}

WWaitUpdate::WWaitUpdate(QWidget* parent)
    : QDialog(parent, Qt::Sheet | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WWaitUpdate"));
    setFixedSize(360, 80);
    StaticText = new QLabel(this);
    StaticText->setObjectName(QStringLiteral("StaticText"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StaticText);
    layout->addWidget(ProgressBar);
}

void WWaitUpdate::Init(qint64 maximum, const QString& message, qint64 minimum)
{
    // Stored before the early return, so that Display also does nothing for an empty run.
    mMinimum = minimum;
    mMaximum = maximum;
    if (minimum >= maximum)
        return;
    StaticText->setText(message.isEmpty() ? lsPrincipal::kMiseAJourListe() : message);
    // The bar counts in int: a maximum of 3,000,000,000 is cut to 2,147,483,647.
    ProgressBar->setRange(0, int(qMin<qint64>(maximum, std::numeric_limits<int>::max())));
    ProgressBar->setValue(0);
    show();
    // Paints at once, without waiting for the event loop, which a busy run may not reach.
    repaint();
}

void WWaitUpdate::Display(qint64 step, qint64 period)
{
    // The period is tested for 0 before the division. With a period of 10, steps 10 and 20 move
    // the bar and 15 does not.
    if (mMaximum <= mMinimum || (period != 0 && step % period != 0))
        return;
    // The last step of a run may pass the maximum by one.
    ProgressBar->setValue(int(qMin<qint64>(step, ProgressBar->maximum())));
    ProgressBar->repaint();
}

void WWaitUpdate::Release()
{
    // Kept hidden for the next run rather than deleted: a run may still hold it.
    hide();
}
