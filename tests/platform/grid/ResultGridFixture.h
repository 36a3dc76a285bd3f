/*
 * Fills a table with known rows and shows a grid with three columns set up over it, but opens no
 * query: a test passes rowsFrom() to the grid itself. headerX() and footerX() give a column's left
 * edge in the grid's own coordinates, so the two can be compared directly.
 */
#pragma once

#include "platform/db/DbSession.h"
#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/ResultGrid.h"
#include "tests/support/TestDatabase.h"

#include <QHeaderView>
#include <QTableView>

namespace testing_support {

inline constexpr int kRows = 1000;

// A grid over a table of kRows rows: n = 1..kRows, a name, and an amount of n / 100.
class ResultGridFixture : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp(), so it is
        // checked again here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(
            QStringLiteral("create table grid_rows (n integer, name varchar(20), amount numeric(12,2))"));
        platform::ScopedTransaction t(db());
        for (int n = 1; n <= kRows; ++n)
            db().exec(QStringLiteral("insert into grid_rows values (:n, :name, :amount)"),
                      {{QStringLiteral("n"), n},
                       {QStringLiteral("name"), QStringLiteral("行%1").arg(n)},
                       {QStringLiteral("amount"), n / 100.0}});
        t.commit();

        // Same order as the select list in rowsFrom(): n, name, amount.
        QList<platform::GridColumn> columns(3);
        columns[0].title = QStringLiteral("序号");
        columns[0].footer = platform::GridColumn::Footer::Label;
        columns[1].title = QStringLiteral("名称");
        columns[1].footer = platform::GridColumn::Footer::Count;
        columns[1].group = QStringLiteral("明细");
        columns[2].title = QStringLiteral("金额");
        columns[2].kind = platform::GridColumn::Kind::Number;
        columns[2].footer = platform::GridColumn::Footer::Sum;
        // Over all the rows the sum is 500500 / 100 = 5005.00.
        columns[2].sumExpression = QStringLiteral("amount");
        columns[2].alignment = Qt::AlignRight | Qt::AlignVCenter;
        columns[2].group = QStringLiteral("明细");
        grid.setColumns(columns);
        grid.resize(400, 300);
        grid.show();
    }
    // Leaves kRows - first + 1 rows for first in 1..kRows: 991 gives ten, adding up to 99.55;
    // anything above kRows gives none. The order is left to the caller.
    platform::QueryBuilder rowsFrom(int first)
    {
        platform::QueryBuilder query(QStringLiteral("n,name,amount"),
                                     QStringLiteral("from grid_rows where n>=:first"));
        query.bind(QStringLiteral("first"), first);
        return query;
    }
    int headerX(int column)
    {
        // The section position is relative to the header's viewport, so it moves as the view
        // scrolls sideways.
        QHeaderView *header = grid.view()->horizontalHeader();
        return header->mapTo(&grid, QPoint(header->sectionViewportPosition(column), 0)).x();
    }
    int footerX(int column)
    {
        return grid.footer()->mapTo(&grid, grid.footer()->cellRect(column).topLeft()).x();
    }

    platform::ResultGrid grid;
};

} // namespace testing_support
