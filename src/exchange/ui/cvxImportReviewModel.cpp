/*
 * Serves the film records straight from the shared import data and writes ticks back into them, so
 * no second copy can drift apart. One setData swaps the whole source; the other takes a single
 * tick and reports it through CellAction, while ticks written elsewhere need TicksChanged() to be
 * redrawn. Poster thumbnails are made on demand in data(). The delegate draws the row's fill and
 * line first, then lets the style draw the cell's content over them.
 */
#include "cvxImportReviewModel.h"

#include "cvxAppearance.h"
#include "cvxPlainText.h"
#include "lsMenus.h"

#include <QDir>
#include <QPainter>
#include <QStyle>
#include <QWidget>

cvxImportReviewModel::cvxImportReviewModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void cvxImportReviewModel::setData(std::shared_ptr<cvxImport::Data> data, bool showPictures)
{
    beginResetModel();
    m_data = std::move(data);
    m_showPictures = showPictures;
    m_posters.reset();
    if (m_data && showPictures) {
        // With either of these two values no PosterFolder is made, and data() then shows whatever
        // image the film already holds.
        const QString folder = m_data->parameter(cvxImport::kPosterPath).toString();
        if (folder != cvxImport::kPosterPathAMC && folder != cvxImport::kPosterPathScanDisk)
            m_posters = std::make_unique<cvxImport::PosterFolder>(QDir::fromNativeSeparators(folder));
    }
    endResetModel();
}

void cvxImportReviewModel::TicksChanged()
{
    // With no films the last row would be -1, which gives an invalid index, hence the test. With 3
    // films the range is rows 0 to 2 of the tick column.
    if (rowCount() > 0)
        emit dataChanged(index(0, 1), index(rowCount() - 1, 1), {Qt::CheckStateRole});
}

int cvxImportReviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_data ? 0 : static_cast<int>(m_data->FilmsImport.size());
}

int cvxImportReviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cvxImport::kFilmKeyCount + 2;
}

QVariant cvxImportReviewModel::data(const QModelIndex& index, int role) const
{
    if (!m_data || !index.isValid() || index.row() >= m_data->FilmsImport.size())
        return {};
    const cvxImport::Film& film = m_data->FilmsImport.at(index.row());
    const int column = index.column();
    if (column == 0) {
        if (role != Qt::DecorationRole || !m_showPictures || film.Affiche.isNull())
            return {};
        if (film.Affiche.isPending() && m_posters) {
            // The thumbnail is stored in the film's record, reached through the shared pointer
            // although this method is const. A null result is not stored, so the next request for
            // this cell tries again.
            cvxImport::Thumb made = m_posters->ReadThumbnail(film.value(QStringLiteral("ID")).toLongLong());
            if (!made.isNull()) {
                m_data->FilmsImport[index.row()].Affiche = std::move(made);
                return m_data->FilmsImport.at(index.row()).Affiche.image();
            }
        }
        const QImage picture = film.Affiche.image();
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    if (column == 1) {
        if (role == Qt::CheckStateRole)
            return film.Importer ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        // The picture and the tick take the first two columns, so column 2 is key 0 and column 38
        // is key 36. A film without that column shows an empty text.
        const int key = column - 2;
        const QString text = film.hasColumn(key) ? film.column(key) : QString();
        return role == Qt::ToolTipRole ? cvxPlainText::toolTip(text) : text;
    }
    return {};
}

QVariant cvxImportReviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return QStringLiteral(" ");
    if (section == 1)
        return lsMenus::kMenuImporter();
    if (section - 2 < cvxImport::kFilmKeyCount)
        return cvxImport::FilmKeys()[static_cast<size_t>(section - 2)];
    return {};
}

Qt::ItemFlags cvxImportReviewModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 1)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool cvxImportReviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_data || index.column() != 1 || role != Qt::CheckStateRole || index.row() >= m_data->FilmsImport.size())
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    cvxImport::Film& film = m_data->FilmsImport[index.row()];
    // Setting the tick a film already has emits nothing, so each CellAction from here stands for
    // one real change and a listener may count by one. The record is written before the signals,
    // so their handlers read the new state.
    if (film.Importer == ticked)
        return false;
    film.Importer = ticked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit CellAction(index.row(), index.column());
    return true;
}

void cvxImportListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    painter->save();
    if (selected)
        painter->fillRect(opt.rect, QColor(0x33, 0x6E, 0xBD));
    painter->setPen(cvxAppearance::isDarkMode() ? QColor(0x33, 0x33, 0x33) : QColor(0xEE, 0xEE, 0xEE));
    painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    painter->restore();
    // The framework draws the text (white on the selection) but never its own background.
    opt.state &= ~QStyle::State_Selected;
    // Any background brush from the model is dropped too, or it would cover the fill and the line
    // drawn above.
    opt.backgroundBrush = Qt::NoBrush;
    if (selected)
        opt.palette.setColor(QPalette::Text, Qt::white);
    const QStyle* style = opt.widget ? opt.widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}
