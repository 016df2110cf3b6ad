/*
 * Paints the small widgets of the statistics window by hand: legend swatches, pie chart, progress
 * wheel and list rows. Swatches and pie slices both ask cvxStatsChart::CouleurTranche for their
 * colour by index, so swatch i matches slice i as long as legend and percentages keep the same
 * order. The pie reads the result fields afresh at each paint, while the list delegate picks a
 * row's style from the tag stored under kTagRole.
 */
#include "cvxStatsControls.h"

#include "cvxStatsChart.h"
#include "lsStats.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <numbers>

CTranche::CTranche(int index, QWidget* parent)
    : QWidget(parent)
    , Index(index)
{
    setFocusPolicy(Qt::NoFocus);
}

void CTranche::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), cvxStatsChart::CouleurTranche(Index));
    g.setPen(QPen(Qt::black, 1));
    // A one-pixel pen draws a rectangle one pixel larger than its size, so without the -1 the
    // right and bottom edges would fall outside the widget.
    g.drawRect(0, 0, width() - 1, height() - 1);
}

STLegende::STLegende(int index, QWidget* parent)
    : QLabel(QStringLiteral("Untitled"), parent)
    , Index(index)
{
    setFocusPolicy(Qt::NoFocus);
}

// Both results are kept by reference: they must outlive this widget, and a temporary must not be
// passed. Changing them does not repaint the chart; the caller has to ask for an update.
cvxStatsPie::cvxStatsPie(const qint64& nombre, const QList<double>& pourcentages, QWidget* parent)
    : QWidget(parent)
    , mNombre(nombre)
    , mPourcentages(pourcentages)
{
    setFocusPolicy(Qt::NoFocus);
}

void cvxStatsPie::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    if (mNombre == 0) {
        const QFontMetrics fm = g.fontMetrics();
        const QString text = fm.elidedText(lsStats::kPasDeDonnees(), Qt::ElideRight, width());
        g.drawText((width() - fm.horizontalAdvance(text)) / 2, height() / 2, text);
        return;
    }
    g.setRenderHint(QPainter::Antialiasing);
    // The smallest of the count, 11 and the list size wins: a count of 40 with 11 percentages
    // gives 11 slices, a count of 3 gives 3. This keeps colour indexes below 11.
    const qsizetype shown = qMin<qsizetype>(qMin<qint64>(mNombre, 11), mPourcentages.size());
    const QList<cvxStatsChart::Slice> slices = cvxStatsChart::Parts(mPourcentages.mid(0, shown));
    const QRectF pie(cvxStatsChart::kMargin / 2.0, cvxStatsChart::kMargin / 2.0, width() - cvxStatsChart::kMargin,
                     height() - cvxStatsChart::kMargin);
    // Qt counts sixteenths of a degree, counter-clockwise; the chart's angles turn clockwise.
    const auto sixteenths = [](double radians) {
        // A clockwise quarter turn, pi/2, becomes -90 degrees, hence -1440.
        return int(std::lround(-radians * 180.0 / std::numbers::pi * 16));
    };
    g.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < slices.size(); ++i) {
        g.setBrush(cvxStatsChart::CouleurTranche(int(i)));
        g.drawPie(pie, sixteenths(slices[i].start), sixteenths(slices[i].span));
    }
    g.setBrush(Qt::NoBrush);
    // The outline is inscribed in the canvas: a pen centred on its edge would lose half its width.
    constexpr double kPlume = 4;
    g.setPen(QPen(palette().color(QPalette::WindowText), kPlume));
    g.drawEllipse(QRectF(rect()).adjusted(kPlume / 2, kPlume / 2, -kPlume / 2, -kPlume / 2));
}

cvxProgressWheel::cvxProgressWheel(QWidget* parent)
    : QWidget(parent)
    , mTimer(new QTimer(this))
{
    mTimer->setInterval(80);
    connect(mTimer, &QTimer::timeout, this, [this] {
        mStep = (mStep + 1) % 12;
        update();
    });
}

void cvxProgressWheel::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    g.translate(width() / 2.0, height() / 2.0);
    const double r = qMin(width(), height()) / 2.0;
    for (int i = 0; i < 12; ++i) {
        QColor c = palette().color(QPalette::WindowText);
        // The spoke at mStep is the faintest and the one before it the brightest: with mStep 3,
        // spoke 3 gets 0.15 and spoke 2 gets 1.0. Adding 12 keeps the remainder from going
        // negative.
        c.setAlphaF(0.15 + 0.85 * ((i + 12 - mStep) % 12) / 11.0);
        g.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.95));
        g.rotate(30);
    }
}

void cvxProgressWheel::showEvent(QShowEvent*)
{
    // The timer ticks only while the wheel is shown; mStep is kept, so the wheel resumes where it
    // stopped.
    mTimer->start();
}

void cvxProgressWheel::hideEvent(QHideEvent*)
{
    mTimer->stop();
}

namespace {

// Matches the row's tag, not its displayed text, ignoring case.
bool separeAuDessus(const QString& tag)
{
    for (const char16_t* t :
         {u"Films visionnés", u"Année", u"Type de l'entrée", u"Type de la sortie", u"Emprunteur", u"Achats/Ventes"})
        if (tag.compare(QString::fromUtf16(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void cvxStatsListDelegate::paint(QPainter* g, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view's painter goes on to other rows, so the font and pen set here must be undone.
    g->save();
    const QRect cell = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    g->fillRect(cell, selected ? QColor(51, 110, 189) : QColor(51, 51, 51));
    const QString tag = index.data(kTagRole).toString();
    const QString text = index.data(Qt::DisplayRole).toString();
    QFont font = option.font;
    if (tag == QLatin1String("PROFILS")) {
        font.setPixelSize(14);
        font.setBold(true);
        g->setFont(font);
        g->setPen(QColor(170, 170, 170));
        g->drawText(cell.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
        font.setPixelSize(12);
        g->setFont(font);
        g->setPen(QColor(255, 255, 255));
        const int listWidth = option.widget ? option.widget->width() : cell.width();
        // Text starts 25 pixels in and stops 5 short of the list's edge: a 200-pixel list leaves
        // 170.
        const int limit = listWidth - 30;
        const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, limit);
        g->drawText(QRect(cell.left() + 25, cell.top(), limit, cell.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    if (separeAuDessus(tag)) {
        g->setPen(QColor(136, 136, 136));
        g->drawLine(cell.left(), cell.top(), option.widget ? option.widget->width() : cell.right(), cell.top());
    }
    g->restore();
}

QSize cvxStatsListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}
