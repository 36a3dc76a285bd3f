#pragma once

#include "platform/grid/GridColumn.h"

#include <QString>

namespace shell {

// A result-grid column as the query windows describe theirs: a title and width, a kind, and what
// the footer shows under it (`sum` is the summed expression of a Sum footer).
inline platform::GridColumn
gridColumn(const char *title, int width, platform::GridColumn::Kind kind = platform::GridColumn::Kind::Text,
           platform::GridColumn::Footer footer = platform::GridColumn::Footer::None, const char *sum = "")
{
    platform::GridColumn c;
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.kind = kind;
    c.footer = footer;
    c.sumExpression = QString::fromUtf8(sum);
    if (kind == platform::GridColumn::Kind::Number)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// A number column of whole figures (pieces, counts, limits): no decimals, right-aligned.
inline platform::GridColumn
wholeNumberColumn(const char *title, int width,
                  platform::GridColumn::Footer footer = platform::GridColumn::Footer::None,
                  const char *sum = "")
{
    platform::GridColumn c = gridColumn(title, width, platform::GridColumn::Kind::Number, footer, sum);
    c.decimals = 0;
    return c;
}

// The same column with a footer.
inline platform::GridColumn footed(platform::GridColumn c, platform::GridColumn::Footer footer,
                                   const char *sum = "")
{
    c.footer = footer;
    c.sumExpression = QString::fromUtf8(sum);
    return c;
}

} // namespace shell
