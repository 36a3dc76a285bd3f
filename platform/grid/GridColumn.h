#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QAbstractItemModel;

namespace platform {

// One column of a result grid, in the order of the query's select list.
struct GridColumn
{
    enum class Kind
    {
        Text,
        DateTime, // shown as yyyy-MM-dd hh:mm:ss whatever the backend returns
        Date,     // shown as yyyy-MM-dd
        Number,   // shown with `decimals` decimals
    };
    // What the column shows in the sum footer.
    enum class Footer
    {
        None,
        Label, // "合计"
        Count, // the number of rows
        Sum,   // the database's sum of `sumExpression` over the same conditions
    };

    QString title;
    int width = 100;
    Kind kind = Kind::Text;
    int decimals = 2;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Footer footer = Footer::None;
    QString sumExpression;
    QString group; // consecutive columns of one group share a header above their own
    bool hidden = false;
};

// A colour for a cell of the grid's model, or an invalid QColor for the default.
using GridColourRule = std::function<QColor(const QAbstractItemModel &model, int row, int column)>;

} // namespace platform
