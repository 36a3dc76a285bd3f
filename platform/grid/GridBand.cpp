/*
 * Paints a strip of text cells whose edges are computed from the table's horizontal header at each
 * paint, so no position is stored that could go stale. Header and scroll bar signals therefore
 * only request a repaint. Cells name logical columns but span visual ones, so lookups convert
 * through the header first. Painting and cellRect() share spanRect(), which keeps them in
 * agreement. The view is not owned and must exist whenever the band is used.
 */
#include "platform/grid/GridBand.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace platform {

GridBand::GridBand(QTableView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    QHeaderView *header = view->horizontalHeader();
    const auto repaint = [this] {
        update();
    };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    // The fixed vertical policy makes the height from sizeHint() binding, while its width is only
    // a preference.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GridBand::setCells(const QList<Cell> &cells)
{
    m_cells = cells;
    update();
}

const GridBand::Cell *GridBand::cellFor(int column) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    const int visual = header->visualIndex(column);
    for (const Cell &cell : m_cells) {
        // Moving columns can put the last one left of the first: visual positions 4 and 2 cover 2
        // to 4. Where cells overlap, the first in the list wins.
        const int first = header->visualIndex(cell.firstColumn);
        const int last = header->visualIndex(cell.lastColumn);
        if (visual >= std::min(first, last) && visual <= std::max(first, last))
            return &cell;
    }
    return nullptr;
}

QString GridBand::text(int column) const
{
    const Cell *cell = cellFor(column);
    return cell ? cell->text : QString();
}

int GridBand::columnsLeft() const
{
    // The band sits at the view's left edge; the columns begin after its frame and row header.
    int left = m_view->geometry().left() - geometry().left() + m_view->frameWidth();
    if (m_view->verticalHeader()->isVisible())
        left += m_view->verticalHeader()->width();
    return left;
}

QRect GridBand::spanRect(const Cell &cell) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    // These start values stay crossed when every spanned column is hidden, which yields the empty
    // rectangle below.
    int left = INT_MAX;
    int right = INT_MIN;
    const int first = std::min(header->visualIndex(cell.firstColumn), header->visualIndex(cell.lastColumn));
    const int last = std::max(header->visualIndex(cell.firstColumn), header->visualIndex(cell.lastColumn));
    for (int visual = first; visual <= last; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || header->isSectionHidden(logical))
            continue;
        // The position already includes scrolling and may be negative: sections at -30 (width 100)
        // and 70 (width 50) give -30 to 120, a width of 150.
        const int x = header->sectionViewportPosition(logical);
        left = std::min(left, x);
        right = std::max(right, x + header->sectionSize(logical));
    }
    if (left > right)
        return {};
    return QRect(columnsLeft() + left, 0, right - left, height());
}

QRect GridBand::cellRect(int column) const
{
    // A hidden column has no rectangle even when its cell is still drawn over visible neighbours.
    if (m_view->horizontalHeader()->isSectionHidden(column))
        return {};
    const Cell *cell = cellFor(column);
    return cell ? spanRect(*cell) : QRect();
}

QSize GridBand::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void GridBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int left = columnsLeft();
    // Keeps a cell scrolled partly out on the left from painting over the space beside the row
    // header.
    painter.setClipRect(QRect(left, 0, m_view->viewport()->width(), height()));
    painter.setPen(palette().mid().color());
    for (const Cell &cell : std::as_const(m_cells)) {
        const QRect r = spanRect(cell);
        if (r.isEmpty())
            continue;
        // A one-pixel outline reaches one pixel past the rectangle's size, so it is shrunk to stay
        // inside.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(palette().windowText().color());
        painter.drawText(r.adjusted(4, 0, -4, 0), static_cast<int>(cell.alignment), cell.text);
        // The next cell's border needs the line colour again after the text colour.
        painter.setPen(palette().mid().color());
    }
}

} // namespace platform
