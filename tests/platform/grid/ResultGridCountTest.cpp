#include "platform/BackgroundTask.h"
#include "platform/grid/ResultGridModel.h"
#include "platform/grid/ResultGridTotals.h"
#include "tests/platform/grid/ResultGridFixture.h"
#include "tests/support/GridTotals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>

using platform::GridColumn;
using testing_support::kRows;

// The footer's count beside the rows on screen: it never holds the window, never outlives it,
// never moves or repaints what is shown, and reports once.

namespace {

// One fixture for the cases of both files: gtest requires a suite to have one fixture class.
using ResultGridTest = testing_support::ResultGridFixture;

// The count of an earlier query must never fill the footer of a later one, and a grid closed while
// its count runs must neither wait for it nor leave it running.
TEST_F(ResultGridTest, ALongCountNeitherHoldsTheWindowNorOutlivesIt)
{
    // A sum that takes minutes: for every row, a count over a cross join.
    QList<GridColumn> columns = grid.columns();
    columns[2].sumExpression =
        QStringLiteral("(select count(*) from grid_rows x, grid_rows y, grid_rows z where x.n<=grid_rows.n)");
    QList<QStringList> footers;
    QElapsedTimer closing;
    {
        platform::ResultGrid slow;
        QObject::connect(&slow, &platform::ResultGrid::totalsReady, [&] {
            footers.append({slow.footerText(1), slow.footerText(2)});
        });
        slow.setColumns(columns);
        QElapsedTimer timer;
        timer.start();
        slow.open(db(), rowsFrom(1), QStringLiteral("n"));
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(slow.isCounting());
        EXPECT_EQ(slow.model()->rawValue(0, 0).toInt(), 1);

        // Asked again meanwhile: only the new count reaches the footer.
        slow.setColumns(grid.columns());
        slow.open(db(), rowsFrom(901), QStringLiteral("n"));
        ASSERT_TRUE(testing_support::waitForTotals(slow, 20000));
        EXPECT_EQ(slow.footerText(1), QStringLiteral("100"));
        EXPECT_EQ(slow.footerText(2), QStringLiteral("950.50"));

        slow.setColumns(columns);
        slow.open(db(), rowsFrom(1), QStringLiteral("n"));
        EXPECT_TRUE(slow.isCounting());
        closing.start();
    }
    // Closing interrupts the count on the server; a grid that waited for it would take minutes,
    // and one that left it running would give up waiting after three seconds.
    EXPECT_LT(closing.elapsed(), 2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(footers, (QList<QStringList>{{QStringLiteral("100"), QStringLiteral("950.50")}}));
}

// The count appends the rows after the first page below the rows on screen. While it runs the
// row numbers have room for the count's digits, so that its arrival does not push the rows shown
// aside (1000 rows: four digits where the first page needed three), and the scroll bar then
// reaches the last counted row; a result of one page keeps narrow row numbers.
TEST_F(ResultGridTest, TheCountLeavesTheRowsOnScreenInPlace)
{
    QTableView *view = grid.view();
    QHeaderView *numbers = view->verticalHeader();
    grid.open(db(), rowsFrom(1), QStringLiteral("n"));
    ASSERT_EQ(grid.model()->rowCount(), grid.model()->pageRows()); // the count waits for the paint
    view->viewport()->repaint();
    const int width = numbers->width();
    const int left = view->viewport()->mapTo(&grid, QPoint()).x();
    EXPECT_GE(width, numbers->fontMetrics().horizontalAdvance(QString::number(kRows)));
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    QTest::qWait(50);
    EXPECT_EQ(grid.footerText(1), QString::number(kRows));
    EXPECT_EQ(numbers->width(), width);
    EXPECT_EQ(view->viewport()->mapTo(&grid, QPoint()).x(), left);
    view->scrollToBottom();
    EXPECT_EQ(view->rowAt(view->viewport()->height() - 1), kRows - 1);

    grid.open(db(), rowsFrom(kRows - 9), QStringLiteral("n"));
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    QTest::qWait(50);
    EXPECT_EQ(grid.rowCount(), 10);
    EXPECT_LT(numbers->width(), width);
}

// The first rows of a search again are laid out before their first paint, also one asked for at
// once: a grid painted before its layout painted every row a second time while the count ran, and
// the count's answer waited for that paint. The footer's figure widening its column repaints that
// column only.
TEST_F(ResultGridTest, TheFirstRowsArePaintedOnce)
{
    struct PaintCounter : QObject
    {
        QWidget *viewport = nullptr;
        int left = 0; // the rows painted from here leftwards count
        int paints = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == viewport && event->type() == QEvent::Paint &&
                static_cast<QPaintEvent *>(event)->rect().left() <= left)
                ++paints;
            return false;
        }
    } counter;
    QTableView *view = grid.view();
    counter.viewport = view->viewport();
    // Searched again over rows shown; three digits in every row of the first page: the row
    // numbers' column is not widened.
    grid.open(db(), rowsFrom(1), QStringLiteral("n"));
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    QTest::qWait(50);
    grid.open(db(), rowsFrom(100), QStringLiteral("n"));
    counter.left = view->columnViewportPosition(1) + view->columnWidth(1) - 1;
    view->viewport()->installEventFilter(&counter);
    grid.repaint();
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    QTest::qWait(50);
    EXPECT_EQ(grid.footerText(1), QString::number(kRows - 99));
    EXPECT_EQ(counter.paints, 1);
}

// The first page's rows below the screen are read from the driver's result only after the first
// paint. A connection closed before shows them empty at worst, and the next look reads them again
// once the connection is back, instead of leaving them empty or reading a result gone with it.
TEST_F(ResultGridTest, RowsNotReadBeforeTheConnectionClosedAreReadAgain)
{
    grid.open(db(), rowsFrom(1), QStringLiteral("n"));
    QAbstractItemModel *model = grid.view()->model();
    const int below = grid.model()->pageRows() - 1;
    ASSERT_GT(below, grid.view()->rowAt(grid.view()->viewport()->height() - 1));
    db().database().close();
    model->index(below, 0).data(); // empty on the shared server, read before on the embedded file
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from grid_rows")).toInt(), kRows); // reopens
    EXPECT_EQ(model->index(below, 0).data().toString(), QString::number(below + 1));
    EXPECT_EQ(model->index(below, 2).data().toString(), QString::number((below + 1) / 100.0, 'f', 2));
}

// A count already done when the window asks is reported then, and its queued answer is not
// reported a second time.
TEST_F(ResultGridTest, ACountTakenAsSoonAsItIsDoneIsReportedOnce)
{
    platform::ResultGridTotals totals;
    QList<qint64> reported;
    QObject::connect(&totals, &platform::ResultGridTotals::finished,
                     [&](const platform::ResultGridTotals::Result &result) { reported.append(result.rows); });
    totals.start(db().params(), QStringLiteral("select count(*),sum(amount) from grid_rows where n>=:first"),
                 {{QStringLiteral("first"), 901}});
    QElapsedTimer waited;
    waited.start();
    while (!totals.deliverIfReady() && waited.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_EQ(reported, QList<qint64>{100});
    EXPECT_FALSE(totals.isRunning());
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, QList<qint64>{100});
    EXPECT_FALSE(totals.deliverIfReady());
}

// A count held for the window's first paint reaches the server only when released, then reports
// the right figures; one dropped while held never reports, and leaves no work behind (leaving the
// program waits for the background pool).
TEST_F(ResultGridTest, AHeldCountRunsOnlyOnceReleased)
{
    platform::ResultGridTotals totals;
    QList<qint64> reported;
    QObject::connect(&totals, &platform::ResultGridTotals::finished,
                     [&](const platform::ResultGridTotals::Result &result) { reported.append(result.rows); });
    const QString sql = QStringLiteral("select count(*),sum(amount) from grid_rows where n>=:first");
    const auto waitForReport = [&] {
        QElapsedTimer waited;
        waited.start();
        while (!totals.deliverIfReady() && waited.elapsed() < 10000)
            QThread::msleep(5);
    };

    totals.start(db().params(), sql, {{QStringLiteral("first"), 901}}, true);
    totals.start(db().params(), sql, {{QStringLiteral("first"), 801}}, true);
    QThread::msleep(300);
    EXPECT_TRUE(totals.isRunning());
    EXPECT_FALSE(totals.deliverIfReady()); // not counted while held
    totals.release();
    waitForReport();
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, QList<qint64>{200});

    totals.start(db().params(), sql, {{QStringLiteral("first"), 901}}, true);
    totals.cancel();
    totals.release();
    EXPECT_FALSE(totals.isRunning());
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, QList<qint64>{200});
    EXPECT_TRUE(platform::backgroundPool()->waitForDone(5000));
}

} // namespace
