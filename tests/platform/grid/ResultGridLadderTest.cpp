#include "platform/grid/ResultGridLadder.h"
#include "platform/db/DbSession.h"
#include "platform/db/QueryBuilder.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "tests/support/GridTotals.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <cstdlib>

using platform::GridColumn;

namespace {

constexpr int kRows = 400;
constexpr int kPageRows = 20;
constexpr int kSpacing = 30; // not a page's rows: some pages begin at a rung, most between two
constexpr int kLongRun = 71; // rows n=130..200 share one order value, longer than rungs lie apart

// A grid over kRows rows whose order column `grp` ties in runs of seven, once over kLongRun rows,
// and is empty for the first three and the last forty rows; `d` ties in runs of three. Jumps read
// a page from the nearest rung of the ladder the footer's count brought, and must show exactly the
// rows an offset read of the same order shows there.
class ResultGridLadderTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral(
            "create table ladder_rows (n integer, grp integer, name varchar(20), d timestamp(3))"));
        fillRows();

        QList<GridColumn> columns(3);
        columns[0].title = QStringLiteral("序号");
        columns[1].title = QStringLiteral("名称");
        columns[1].footer = GridColumn::Footer::Count;
        columns[2].title = QStringLiteral("组");
        grid.setColumns(columns);
        grid.model()->setPaging(kPageRows, 3);
        grid.model()->setLadderSpacing(kSpacing);
        grid.resize(400, 300);
        grid.show();
        db().setStatementObserver([this](const QString &sql, const QVariantMap &binds) {
            if (sql.contains(QLatin1String("grid_offset")))
                offsets.append(binds.value(QStringLiteral("grid_offset")).toLongLong());
        });
    }
    void TearDown() override
    {
        if (!IsSkipped())
            db().setStatementObserver(nullptr);
        DatabaseTest::TearDown();
    }

    void fillRows()
    {
        db().exec(QStringLiteral("delete from ladder_rows"));
        platform::ScopedTransaction t(db());
        for (int n = 1; n <= kRows; ++n) {
            QVariant grp = n / 7;
            if (n >= 130 && n <= 200)
                grp = 20;
            if (n <= 3 || n > 360)
                grp = QVariant();
            db().exec(QStringLiteral("insert into ladder_rows values (:n, :grp, :name, :d)"),
                      {{QStringLiteral("n"), n},
                       {QStringLiteral("grp"), grp},
                       {QStringLiteral("name"), QStringLiteral("行%1").arg(n % 50)},
                       {QStringLiteral("d"),
                        platform::DbSession::dateTimeValue(
                            QDateTime(QDate(2014, 3, 5), QTime(8, 0)).addSecs(60 * (n / 3)))}});
        }
        t.commit();
    }

    static platform::QueryBuilder query()
    {
        return platform::QueryBuilder(QStringLiteral("n,name,grp"),
                                      QStringLiteral("from ladder_rows where n>:low"),
                                      {{QStringLiteral("low"), 0}});
    }
    // The n of every row in the grid's whole order, read at once.
    QList<int> ordered(const QString &orderBy)
    {
        QList<int> rows;
        for (QSqlQuery all =
                 db().exec(query().statement(orderBy + QStringLiteral(",1,2,3")), query().binds());
             all.next();)
            rows.append(all.value(0).toInt());
        return rows;
    }
    // Opens the grid and lets its footer and then its ladder come.
    void openCounted(const QString &orderBy)
    {
        grid.open(db(), query(), orderBy);
        ASSERT_TRUE(testing_support::waitForTotals(grid));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !grid.model()->ladder().isEmpty(); }, 20000));
    }
    // Drags the view to `row` at its top, paints, and gives the n of the rows it shows.
    QList<int> jumpTo(int row)
    {
        QTableView *view = grid.view();
        offsets.clear();
        view->scrollTo(view->model()->index(row, 0), QAbstractItemView::PositionAtTop);
        view->viewport()->repaint();
        QList<int> shown;
        const int last = view->rowAt(view->viewport()->height() - 1);
        for (int r = view->rowAt(0); r <= (last < 0 ? view->model()->rowCount() - 1 : last); ++r)
            shown.append(view->model()->index(r, 0).data().toInt());
        return shown;
    }

    platform::ResultGrid grid;
    QList<qint64> offsets; // of the page statements since the last jump
};

TEST_F(ResultGridLadderTest, AJumpReadsFromTheNearestRungTheRowsAnOffsetReadGives)
{
    const struct
    {
        const char *order;
        int longestRun; // rows of the longest run of one first order value
    } orders[] = {
        {"n desc", 1}, {"grp", kLongRun}, {"grp desc", kLongRun}, {"grp desc,name", kLongRun}, {"d desc", 3}};
    for (const auto &o : orders) {
        const QString orderBy = QString::fromLatin1(o.order);
        SCOPED_TRACE(o.order);
        const QList<int> expected = ordered(orderBy);
        ASSERT_EQ(expected.size(), kRows);
        openCounted(orderBy);
        ASSERT_EQ(grid.model()->rowCount(), kRows);
        // The middle, inside the long run, a page that begins at a rung and the one before it,
        // one at a rung in the rows without a value, and the last page.
        for (int row :
             {kRows / 2, 150, 2 * kSpacing, 2 * kSpacing - kPageRows, 360, 9 * kSpacing, kRows - 1}) {
            const QList<int> shown = jumpTo(row);
            const int top = grid.view()->rowAt(0);
            ASSERT_FALSE(shown.isEmpty()) << row;
            EXPECT_EQ(shown, expected.mid(top, shown.size())) << "jumping to row " << row;
            // Each page is read from its rung, stepping over no more than the rows between two
            // rungs and a run of one value; by position it would step over a hundred and more.
            for (qint64 offset : std::as_const(offsets))
                EXPECT_LT(offset, kSpacing + o.longestRun) << "jumping to row " << row;
        }
    }
}

// Other consoles write after the count: pages read from rungs are off by at most the rows written,
// even from a rung whose value is gone, and each still shows a run of the order as it is now.
TEST_F(ResultGridLadderTest, AJumpAfterOthersWroteShowsARunOfTheOrderAsItIsNow)
{
    for (const char *order : {"grp", "n desc"}) {
        const QString orderBy = QString::fromLatin1(order);
        SCOPED_TRACE(order);
        fillRows();
        openCounted(orderBy);
        const platform::ResultGridLadder::Rung *rung = grid.model()->ladder().below(kRows / 2);
        ASSERT_NE(rung, nullptr);
        ASSERT_FALSE(rung->key.isNull());

        const std::unique_ptr<platform::DbSession> other = openSecondSession(QStringLiteral("other"));
        const QString column = orderBy.section(QLatin1Char(' '), 0, 0);
        const int gone =
            other
                ->exec(QStringLiteral("delete from ladder_rows where ") + column + QStringLiteral("=:key"),
                       {{QStringLiteral("key"), rung->key}})
                .numRowsAffected();
        for (int i = 0; i < 5; ++i)
            other->exec(QStringLiteral("insert into ladder_rows (n, grp, name) values (:n, 2, 'new')"),
                        {{QStringLiteral("n"), 1000 + i}});
        const int written = gone + 5;
        const QList<int> now = ordered(orderBy);

        const int page = kRows / 2 / kPageRows;
        jumpTo(kRows / 2);
        QList<int> rows;
        for (int r = page * kPageRows; r < (page + 1) * kPageRows; ++r)
            rows.append(grid.model()->rawValue(r, 0).toInt());
        const qsizetype at = now.indexOf(rows.first());
        ASSERT_GE(at, 0);
        EXPECT_EQ(rows, now.mid(at, kPageRows)) << "a run of the order, none twice, none left out";
        EXPECT_LE(std::abs(int(at) - page * kPageRows), written);
    }
}

// A new query drops the ladder of the one before: its rungs would lead a jump into other rows.
TEST_F(ResultGridLadderTest, ANewQueryDropsTheLadder)
{
    openCounted(QStringLiteral("n"));
    ASSERT_GT(grid.model()->ladder().size(), 1);

    platform::QueryBuilder later = query();
    later.bind(QStringLiteral("low"), kRows / 2);
    grid.open(db(), later, QStringLiteral("n"));
    EXPECT_TRUE(grid.model()->ladder().isEmpty()) << "dropped as the query starts";
    ASSERT_TRUE(testing_support::waitForTotals(grid));

    // Counted on the window's own session inside a transaction: no ladder comes at all, and the
    // jump reads by position.
    openCounted(QStringLiteral("n"));
    {
        platform::ScopedTransaction t(db());
        grid.open(db(), later, QStringLiteral("n"));
        QTest::qWait(100); // the earlier count's ladder, were it still on its way, would come now
        EXPECT_TRUE(grid.model()->ladder().isEmpty());
        ASSERT_EQ(grid.model()->rowCount(), kRows / 2);
        const QList<int> shown = jumpTo(kRows / 4);
        const int top = grid.view()->rowAt(0);
        ASSERT_GT(top, kPageRows);
        EXPECT_EQ(shown.value(0), kRows / 2 + 1 + top);
    }
}

} // namespace
