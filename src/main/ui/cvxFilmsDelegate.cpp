/*
 * Draws one cell of the film list at a time, straight from the model's roles and without calling
 * the base delegate. The fill and the separator come first, then the cell takes one of three ways:
 * the centred picture of column 0, the rating picture, or elided text. The rating goes from the
 * cell's text through RatingOf to a number, then to a pixmap, and a number outside 0 to 10 ends as
 * a cell without a picture.
 */
#include "cvxFilmsDelegate.h"

#include "MPrefsListe.h"
#include "cvxAppearance.h"
#include "cvxFilmListRow.h"
#include "cvxFilmsModel.h"
#include "cvxPictures.h"
#include "lsDB.h"

#include <QPainter>

namespace {

// The table holds functions, so a picture is asked for only when its rating is drawn. The range
// test keeps RatingOf's -1 out of the index.
QPixmap ratingPicture(int rating)
{
    using Picture = QPixmap (*)();
    static constexpr Picture pictures[] = {
        cvxPictures::note_0, cvxPictures::note_1, cvxPictures::note_2,  cvxPictures::note_3,
        cvxPictures::note_4, cvxPictures::note_5, cvxPictures::note_6,  cvxPictures::note_7,
        cvxPictures::note_8, cvxPictures::note_9, cvxPictures::note_10,
    };
    return rating >= 0 && rating <= 10 ? pictures[rating]() : QPixmap();
}

} // namespace

int cvxFilmsDelegate::RatingOf(const QString& cell)
{
    const QString text = cell.trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+'))
        ++end;
    // Reading stops at the first other character: "8/10" gives 8, while "7.5" is read whole and
    // ends as -1 because it is no whole number.
    while (end < text.size() && (text[end].isDigit() || text[end] == u'.'))
        ++end;
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    // Nothing numeric at the start, as in "abc", gives 0; a numeric start that can't be converted,
    // as "-" or "1.2.3", gives -1.
    if (!ok)
        return end == 0 ? 0 : -1;
    const int whole = int(value);
    return double(whole) == value && whole >= 0 && whole <= 10 ? whole : -1;
}

void cvxFilmsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QRect cell = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected)
        painter->fillRect(cell, QColor(kSelection));
    painter->setPen(QColor(cvxAppearance::isDarkMode() ? kSeparatorDark : kSeparatorLight));
    painter->drawLine(cell.left(), cell.bottom(), cell.right() + 1, cell.bottom());

    if (index.column() == 0) {
        const QPixmap dot = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!dot.isNull()) {
            const QSizeF size = dot.deviceIndependentSize();
            painter->drawPixmap(QPointF(cell.left() + (cell.width() - size.width()) / 2,
                                        cell.top() + (cell.height() - size.height()) / 2),
                                dot);
        }
        painter->restore();
        return;
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    const QString heading = index.model()->headerData(index.column(), Qt::Horizontal).toString();
    // The column is known by its heading, not its position. In picture mode the text is never
    // drawn, even when there is no picture for it.
    if (heading.compare(lsDB::kDBNote(), Qt::CaseInsensitive) == 0 &&
        MPrefsListe::PrefsListeGetSettingValue(MPrefsListe::Cle::kNoteGraphique).toBool()) {
        const QPixmap picture = ratingPicture(RatingOf(text));
        if (!picture.isNull()) {
            const int height = int(picture.deviceIndependentSize().height());
            painter->drawPixmap(QPointF(cell.left(), cell.top() + (cell.height() - height) / 2.0), picture);
        }
        painter->restore();
        return;
    }

    QColor colour = option.palette.color(QPalette::Text);
    // Selection is tested first, so a selected film that is out still gets the selected colour.
    if (selected)
        colour = QColor(kSelectedText);
    else if (index.data(cvxFilmsModel::StateRole).toInt() == int(cvxFilmListRow::State::Out))
        colour = QColor(kOutText);
    painter->setPen(colour);
    painter->setFont(option.font);
    // The bottom pixel row is left to the separator.
    const QRect area = cell.adjusted(3, 0, -3, -1);
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    painter->drawText(area, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
    painter->restore();
}
