#pragma once

#include <QList>
#include <QWidget>

class QTableView;

namespace platform {

// A one-line band above or below a table view whose cells line up with the view's columns and
// follow their resizing, moving and horizontal scrolling: the sum footer and the group headers.
class GridBand : public QWidget
{
    Q_OBJECT

public:
    struct Cell
    {
        int firstColumn = 0; // logical columns, spanned in their visual order
        int lastColumn = 0;
        QString text;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    GridBand(QTableView *view, QWidget *parent = nullptr);

    void setCells(const QList<Cell> &cells);
    const QList<Cell> &cells() const { return m_cells; }
    // The text of the cell that covers `column`, empty when none does.
    QString text(int column) const;
    // Where the cell covering `column` is drawn, in this band's coordinates (empty when the
    // column is hidden or no cell covers it).
    QRect cellRect(int column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const Cell *cellFor(int column) const;
    QRect spanRect(const Cell &cell) const;
    int columnsLeft() const;

    QTableView *m_view;
    QList<Cell> m_cells;
};

} // namespace platform
