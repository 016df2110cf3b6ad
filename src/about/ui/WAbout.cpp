/*
 * Shows start-up progress in a fixed-size window, the shared one being kept in current(). The
 * constructor builds the children with default contents, then StaticText1_Open() and CLogo_Open()
 * fit the version text and the logo to m_version. setStep() begins a step with a busy bar or none;
 * setProgressStep() begins one with a range, which setProgressValue() then moves through. They
 * paint with repaint(), so a step shows even while the caller keeps the event loop from running.
 */
#include "WAbout.h"

#include "CommunUI.h"
#include "WAPropos.h"
#include "cvxCanvas.h"
#include "cvxPictures.h"
#include "lsAbout.h"
#include "lsCommuns.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// A QPointer turns null when the window is destroyed elsewhere, so instance() then builds a new
// one instead of returning a dangling pointer.
QPointer<WAbout>& current()
{
    static QPointer<WAbout> window;
    return window;
}

QLabel* label(QWidget* parent, const char* name, const QRect& place, Qt::Alignment alignment)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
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
        // deleteLater() destroys the window only once an event loop gets to it; clearing the
        // pointer now keeps instance() from handing out a window about to go.
        current() = nullptr;
    }
}

WAbout::WAbout(const cvxBuildInfo& build)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_version(build)
{
    setObjectName(QStringLiteral("WAbout"));
    setWindowTitle(QStringLiteral("Cinovaxel"));
    setFixedSize(470, 285);

    StaticText3 = label(this, "StaticText3", QRect(6, 165, 458, 19), Qt::AlignHCenter);
    StaticText3->setText(WAPropos::RightsNotice());
    PBProgression = new QProgressBar(this);
    PBProgression->setObjectName(QStringLiteral("PBProgression"));
    PBProgression->setGeometry(95, 250, 280, 20);
    PBProgression->setTextVisible(false);
    PBProgression->setRange(0, 100);
    PBProgression->setValue(0);
    PBProgression->setVisible(false);
    STProgression = label(this, "STProgression", QRect(101, 222, 267, 20), Qt::AlignHCenter);
    QFont bold = STProgression->font();
    bold.setBold(true);
    STProgression->setFont(bold);
    STProgression->setText(lsAbout::kInitialisation());
    StaticText4 = label(this, "StaticText4", QRect(20, 138, 286, 20), Qt::AlignLeft);
    StaticText4->setText(lsCommuns::kLogicielDeGestionDeFilms());
    StaticText1 = label(this, "StaticText1", QRect(339, 138, 111, 20), Qt::AlignRight);
    StaticText1->setText(QStringLiteral("v 0.0.0"));
    CLogo = new cvxCanvas(this);
    CLogo->setObjectName(QStringLiteral("CLogo"));
    CLogo->setGeometry(0, 0, 470, 130);
    CLogo->setFocusPolicy(Qt::NoFocus);
    CLogo->setBackdrop(cvxPictures::logo_cinovaxel_2013());

    StaticText1_Open();
    CLogo_Open();
}

void WAbout::showPainted()
{
    Commun::MontrerPeinte(this);
}

void WAbout::StaticText1_Open()
{
    StaticText1->setText(WAPropos::AfficheVersionCinovaxel(m_version) + QStringLiteral(" (64-bit)"));
    // A beta build's longer text grows to the left rather than losing its first letters.
    const int needed = StaticText1->fontMetrics().horizontalAdvance(StaticText1->text()) + 2;
    if (needed > StaticText1->width()) {
        QRect place = StaticText1->geometry();
        // right() is left + width - 1, here 339 + 111 - 1 = 449. With needed at 140, left becomes
        // 449 + 1 - 140 = 310: the width is 140 and the right edge stays at 449.
        place.setLeft(place.right() + 1 - needed);
        StaticText1->setGeometry(place);
    }
}

void WAbout::CLogo_Open()
{
    if (m_version.Developpement())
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

void WAbout::setProgressStep(const QString& text, qint64 maximum)
{
    STProgression->setText(text);
    STProgression->repaint();
    // QProgressBar counts in int: 3,000,000,000 is held at 2,147,483,647 instead of wrapping. A
    // maximum of 0 or less gives 0, which Qt draws as a busy bar.
    PBProgression->setMaximum(int(std::clamp<qint64>(maximum, 0, std::numeric_limits<int>::max())));
    PBProgression->setValue(0);
    PBProgression->setVisible(true);
    PBProgression->repaint();
    m_barPainted.start();
    m_barMoved = false;
}

void WAbout::setProgressValue(qint64 value)
{
    // QProgressBar ignores a value outside its range, so one past the end is brought back to the
    // maximum and shows a full bar.
    PBProgression->setValue(int(std::clamp<qint64>(value, 0, PBProgression->maximum())));
    // Once a frame at most: the films can come faster than the screen shows them, and each paint
    // goes to the display server and back. The first move and the last step always show, so
    // that a short read is seen moving too.
    const bool first = !std::exchange(m_barMoved, true);
    // The timer restarts only on a paint: with values 5 ms apart, those at 5, 10 and 15 ms skip
    // this repaint and the one at 20 ms gets it.
    if (first || !m_barPainted.isValid() || m_barPainted.elapsed() >= kFrameMilliseconds ||
        PBProgression->value() == PBProgression->maximum()) {
        PBProgression->repaint();
        m_barPainted.start();
    }
}
