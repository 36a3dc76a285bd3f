#include "platform/grid/ResultGrid.h"
#include "platform/BackgroundTask.h"
#include "platform/db/DbSession.h"
#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/ResultGridModel.h"
#include "platform/grid/ResultGridReport.h"
#include "platform/grid/ResultGridTotals.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportTemplate.h"
#include "tests/platform/grid/ResultGridFixture.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/GridTotals.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <limits>

using platform::GridColumn;

namespace {

// One fixture for the cases of both files: gtest requires a suite to have one fixture class.
using ResultGridTest = testing_support::ResultGridFixture;
using testing_support::kRows;

TEST_F(ResultGridTest, RowsAreReadAPageAtATimeWhileTheFooterCountsAndSumsThemAll)
{
    platform::ResultGridModel *model = grid.model();
    // The first page shows at once; the rest of the rows wait for the count, unless the count
    // was done as soon as the first page was (then they come with it).
    const qint64 shown = grid.open(db(), rowsFrom(1), QStringLiteral("n"));
    EXPECT_EQ(model->heldPages(), 1);
    if (grid.isCounting()) {
        EXPECT_EQ(shown, model->pageRows());
        EXPECT_EQ(model->rowCount(), model->pageRows());
        EXPECT_FALSE(grid.isFooterShown());
    } else {
        EXPECT_EQ(shown, kRows);
    }

    ASSERT_TRUE(testing_support::waitForTotals(grid));
    EXPECT_EQ(grid.rowCount(), kRows);
    EXPECT_EQ(model->rowCount(), kRows);
    EXPECT_EQ(model->heldPages(), 1);
    EXPECT_TRUE(grid.isFooterShown());
    EXPECT_EQ(grid.footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(grid.footerText(1), QString::number(kRows));
    EXPECT_EQ(grid.footerText(2), QStringLiteral("5005.00"));
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("0.01"));
    EXPECT_EQ(model->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(model->index(kRows - 1, 1).data().toString(), QStringLiteral("行%1").arg(kRows));
}

// Pages are read with their own statements, so rows that the window's order leaves tied must
// still come out once each, and only a bounded number of pages stays in memory.
TEST_F(ResultGridTest, PagesFitTogetherWhenTheOrderLeavesRowsTied)
{
    db().exec(QStringLiteral("update grid_rows set name=:name where n>10"),
              {{QStringLiteral("name"), QStringLiteral("同")}});
    const platform::QueryBuilder query(QStringLiteral("name,n,amount"), QStringLiteral("from grid_rows"));
    platform::ResultGridModel *model = grid.model();
    model->setPaging(64, 4);
    grid.open(db(), query, QStringLiteral("name"));
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    ASSERT_EQ(model->rowCount(), kRows);
    QList<int> seen;
    for (int row = kRows - 1; row >= 0; --row) // backwards: every page read anew, out of order
        seen.append(model->rawValue(row, 1).toInt());
    EXPECT_EQ(model->heldPages(), 4);
    std::sort(seen.begin(), seen.end());
    QList<int> expected;
    for (int n = 1; n <= kRows; ++n)
        expected.append(n);
    EXPECT_EQ(seen, expected);
}

TEST_F(ResultGridTest, FooterFollowsTheConditionsAndDisappearsWithoutRows)
{
    grid.open(db(), rowsFrom(901), QStringLiteral("n"));
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    EXPECT_EQ(grid.footerText(1), QStringLiteral("100"));
    EXPECT_EQ(grid.footerText(2), QStringLiteral("950.50"));

    grid.open(db(), rowsFrom(kRows + 1), QStringLiteral("n"));
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.view()->model()->rowCount(), 0);
    EXPECT_FALSE(grid.isFooterShown());
    EXPECT_TRUE(grid.footerText(0).isEmpty());
}

// A grid opened again and again with other values gets pages and a footer planned for those values:
// the shared server never runs them with a generic plan made for no value in particular.
TEST_F(ResultGridTest, PagesAndFootersArePlannedForTheirValuesEveryTime)
{
    for (int first : {1, 990, 2, 999, 500, 3, 998, 1000}) {
        grid.open(db(), rowsFrom(first), QStringLiteral("n"));
        ASSERT_TRUE(testing_support::waitForTotals(grid));
        EXPECT_EQ(grid.footerText(1), QString::number(kRows - first + 1)) << first;
        EXPECT_EQ(grid.model()->rawValue(0, 0).toInt(), first);
    }
    if (db().backend() == platform::DbBackend::Postgres)
        EXPECT_EQ(
            db().scalar(QStringLiteral("select count(*) from pg_prepared_statements where generic_plans>0"
                                       " and statement like :grid"),
                        {{QStringLiteral("grid"), QStringLiteral("%from grid_rows where n>=%")}})
                .toInt(),
            0);
}

TEST_F(ResultGridTest, FailingQueryLeavesTheGridEmpty)
{
    grid.open(db(), rowsFrom(1), QStringLiteral("n"));
    const platform::QueryBuilder broken(QStringLiteral("n"), QStringLiteral("from no_such_table"));
    EXPECT_THROW(grid.open(db(), broken, QString()), platform::DbError);
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_FALSE(grid.isFooterShown());
}

TEST_F(ResultGridTest, FooterAndGroupHeaderStayAlignedWithTheColumns)
{
    grid.open(db(), rowsFrom(1), QStringLiteral("n"));
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    QCoreApplication::processEvents();
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(footerX(column), headerX(column)) << column;

    grid.view()->setColumnWidth(0, 250);
    grid.view()->horizontalScrollBar()->setValue(grid.view()->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(footerX(column), headerX(column)) << "after resize and scroll, column " << column;
    EXPECT_EQ(grid.footer()->cellRect(2).width(), grid.view()->columnWidth(2));

    // The group header, the rows and the footer stack without gap or overlap.
    EXPECT_EQ(grid.groupHeader()->geometry().bottom() + 1, grid.view()->geometry().top());
    EXPECT_EQ(grid.view()->geometry().bottom() + 1, grid.footer()->geometry().top());
    EXPECT_EQ(grid.footer()->geometry().bottom() + 1, grid.height());

    // One group over the last two columns, spanning both.
    EXPECT_TRUE(grid.groupHeader()->isVisible());
    EXPECT_EQ(grid.groupHeader()->text(1), QStringLiteral("明细"));
    EXPECT_TRUE(grid.groupHeader()->text(0).isEmpty());
    EXPECT_EQ(grid.groupHeader()->cellRect(1), grid.groupHeader()->cellRect(2));
    EXPECT_EQ(grid.groupHeader()->cellRect(1).width(),
              grid.view()->columnWidth(1) + grid.view()->columnWidth(2));
}

// Only the rows on screen are measured before the first paint; the rest of the first page right
// after. A long id further down still widens its column, and a name further down returns a column
// that looked like ids to the width its window gives it.
TEST_F(ResultGridTest, ValuesBelowTheScreenWidenTheirColumnsRightAfter)
{
    const QString longId = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    const QString name = QStringLiteral("某某房地产开发公司");
    const struct
    {
        QString onScreen; // the value of the fifth row
        QString below;    // of the two hundredth
        bool widened;
    } cases[] = {
        {QStringLiteral("12"), longId, true},
        {longId, name, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.below.toStdString());
        const auto set = [&](const char *where, const QString &value) {
            db().exec(QStringLiteral("update grid_rows set name=:name") + QString::fromLatin1(where),
                      {{QStringLiteral("name"), value}});
        };
        set("", QStringLiteral("12"));
        set(" where n=5", c.onScreen);
        set(" where n=200", c.below);
        grid.open(db(), rowsFrom(1), QStringLiteral("n"));
        ASSERT_LT(grid.view()->rowAt(grid.view()->viewport()->height() - 1), 150);
        ASSERT_TRUE(testing_support::waitForTotals(grid));
        // The rest is measured a few milliseconds at a time, between the window's other events.
        const int longIdWidth = grid.view()->fontMetrics().horizontalAdvance(longId);
        const auto measured = [&] {
            const int width = grid.view()->columnWidth(1);
            return c.widened ? width > longIdWidth : width == grid.columns().at(1).width;
        };
        const QDeadlineTimer deadline(5000);
        while (!measured() && !deadline.hasExpired())
            QCoreApplication::processEvents();
        const int width = grid.view()->columnWidth(1);
        if (c.widened)
            EXPECT_GT(width, longIdWidth);
        else
            EXPECT_EQ(width, grid.columns().at(1).width);
    }
}

TEST_F(ResultGridTest, HiddenColumnsAreNeitherShownNorPrinted)
{
    grid.open(db(), rowsFrom(1), QStringLiteral("n"));
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    grid.setColumnHidden(1, true);
    EXPECT_TRUE(grid.view()->isColumnHidden(1));
    EXPECT_TRUE(grid.footer()->cellRect(1).isEmpty());
    EXPECT_EQ(grid.visibleColumns(), (QList<int>{0, 2}));
    const platform::ReportGrid report = platform::reportGridOf(grid);
    ASSERT_EQ(report.columns.size(), 2);
    EXPECT_EQ(report.columns.at(1).title, QStringLiteral("金额"));
    EXPECT_TRUE(report.columns.at(1).summed);
    EXPECT_EQ(report.footer, (QStringList{QStringLiteral("合计"), QStringLiteral("5005.00")}));
}

TEST_F(ResultGridTest, ColourRulesColourRowsAndCells)
{
    grid.setBackgroundRule([](const QAbstractItemModel &model, int row, int) {
        return model.index(row, 0).data().toInt() % 2 == 0 ? QColor(Qt::yellow) : QColor();
    });
    grid.setForegroundRule(
        [](const QAbstractItemModel &, int, int column) { return column == 2 ? QColor(Qt::red) : QColor(); });
    grid.open(db(), rowsFrom(1), QStringLiteral("n"));
    QAbstractItemModel *model = grid.view()->model();
    EXPECT_FALSE(model->index(0, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(model->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    EXPECT_EQ(model->index(0, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(model->index(0, 1).data(Qt::ForegroundRole).isValid());
}

// Every way a page can be read (on from the page before, back from the page after, the end read
// backwards, by position) must give exactly the rows of the whole ordered statement, also where
// the first order column ties across page edges, runs backwards or is empty.
TEST_F(ResultGridTest, PagesReadInAnyOrderMatchTheWholeOrderedStatement)
{
    db().exec(QStringLiteral("alter table grid_rows add grp integer"));
    db().exec(QStringLiteral("update grid_rows set grp=n/7"));
    db().exec(QStringLiteral("update grid_rows set grp=null where n>990 or n<4"));
    const platform::QueryBuilder query(QStringLiteral("n,name"),
                                       QStringLiteral("from grid_rows where n>:low"),
                                       {{QStringLiteral("low"), 0}});
    platform::ResultGridModel *model = grid.model();
    model->setPaging(50, 3);
    for (const char *order : {"n", "n desc", "grp", "grp desc", "grp,name desc"}) {
        const QString orderBy = QString::fromLatin1(order);
        QList<int> expected;
        for (QSqlQuery all = db().exec(query.statement(orderBy + QStringLiteral(",1,2")), query.binds());
             all.next();)
            expected.append(all.value(0).toInt());
        ASSERT_EQ(expected.size(), kRows);

        grid.open(db(), query, orderBy);
        ASSERT_TRUE(testing_support::waitForTotals(grid));
        ASSERT_EQ(model->rowCount(), kRows);
        const auto readRow = [&](int row) {
            return model->rawValue(row, 0).toInt();
        };
        const auto reopen = [&] {
            grid.open(db(), query, orderBy);
            ASSERT_TRUE(testing_support::waitForTotals(grid));
        };
        QList<int> forwards;
        for (int row = 0; row < kRows; ++row)
            forwards.append(readRow(row));
        EXPECT_EQ(forwards, expected) << order << ", forwards";
        reopen();
        QList<int> backwards(kRows);
        for (int row = kRows - 1; row >= 0; --row)
            backwards[row] = readRow(row);
        EXPECT_EQ(backwards, expected) << order << ", from the end backwards";
        reopen();
        for (int row : {kRows - 1, 500, 499, 120, 551, 0, 999, 949, 950})
            EXPECT_EQ(readRow(row), expected.at(row)) << order << ", jumping to row " << row;
    }
}

// A spreadsheet sorts and filters by date only when the cell is a date: date-time and date columns
// are written as date cells with a date format, amounts as numbers, texts of digits as texts. The
// file opens in a reader that is not ours with the process under a German locale, with texts
// that XML and the sheet spell specially; an amount that is no finite number leaves its cell empty.
TEST_F(ResultGridTest, ExcelExportKeepsDatesAsDatesAndAmountsAsNumbers)
{
    db().exec(QStringLiteral("create table grid_dated (id varchar(20), d timestamp(3), amount numeric(12,2), "
                             "mc varchar(40), rate double precision)"));
    const QString name = QStringLiteral("𠀀鎔\r_x0041_");
    db().exec(QStringLiteral("insert into grid_dated values (:id, :d, :amount, :mc, :rate)"),
              {{QStringLiteral("id"), QStringLiteral("370100000001")},
               {QStringLiteral("d"),
                platform::DbSession::dateTimeValue(QDateTime(QDate(2014, 3, 5), QTime(18, 0)))},
               {QStringLiteral("amount"), 1234.5},
               {QStringLiteral("mc"), name},
               {QStringLiteral("rate"), std::numeric_limits<double>::infinity()}});
    QList<GridColumn> columns(6);
    columns[0].title = QStringLiteral("微机编码");
    columns[1].title = QStringLiteral("操作日期");
    columns[1].kind = GridColumn::Kind::DateTime;
    columns[2].title = QStringLiteral("领入日期");
    columns[2].kind = GridColumn::Kind::Date;
    columns[3].title = QStringLiteral("金额");
    columns[3].kind = GridColumn::Kind::Number;
    columns[3].decimals = 2;
    columns[4].title = QStringLiteral("名称");
    columns[5].title = QStringLiteral("比率");
    columns[5].kind = GridColumn::Kind::Number;
    grid.setColumns(columns);
    grid.open(
        db(),
        platform::QueryBuilder(QStringLiteral("id,d,d,amount,mc,rate"), QStringLiteral("from grid_dated")),
        QStringLiteral("id"));
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    const platform::ReportDocument doc(platform::ReportTemplate(), platform::reportGridOf(grid));
    EXPECT_EQ(doc.cellText(0, 1), QStringLiteral("2014-03-05 18:00:00"));
    EXPECT_EQ(doc.cellText(0, 2), QStringLiteral("2014-03-05"));
    EXPECT_EQ(doc.cellText(0, 3), QStringLiteral("1234.50"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.xlsx"));
    QString error;
    QJsonObject sheet;
    {
        const report_test::GermanLocale german;
        ASSERT_TRUE(german.active());
        ASSERT_TRUE(doc.exportXlsx(path, &error)) << error.toStdString();
        sheet = report_test::readSheet(path);
    }
    ASSERT_FALSE(sheet.contains(QStringLiteral("error")))
        << sheet.value(QStringLiteral("error")).toString().toStdString();
    const struct
    {
        int column;
        const char *kind;
        QJsonValue value;
        const char *format;
    } cases[] = {
        {0, "text", QStringLiteral("370100000001"), "General"},
        {1, "date", QStringLiteral("2014-03-05T18:00:00"), "yyyy-mm-dd hh:mm:ss"},
        {2, "date", QStringLiteral("2014-03-05T00:00:00"), "yyyy-mm-dd"},
        {3, "number", 1234.5, "0.00"},
        {4, "text", name, "General"},
        {5, "empty", QJsonValue(QJsonValue::Undefined), "General"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        const QJsonObject cell = report_test::sheetCell(sheet, 1, c.column);
        EXPECT_EQ(cell.value(QStringLiteral("kind")).toString(), QLatin1String(c.kind));
        EXPECT_EQ(cell.value(QStringLiteral("value")), c.value);
        EXPECT_EQ(cell.value(QStringLiteral("format")).toString(), QLatin1String(c.format));
    }
}

// A date-time stored in the hour the clock skips when daylight saving begins (02:30 on such a
// night) reads as stored in the grid, on paper and in the Excel file alike: the grid and the
// printouts read the stored form in one way.
TEST_F(ResultGridTest, ADateTimeInTheSkippedHourReadsAsStoredEverywhere)
{
    const report_test::LocalZone berlin("Europe/Berlin");
    db().exec(QStringLiteral("create table grid_dst (id varchar(20), d timestamp(3))"));
    db().exec(QStringLiteral("insert into grid_dst values ('1', :d)"),
              {{QStringLiteral("d"), QStringLiteral("2024-03-31 02:30:00.000")}});
    QList<GridColumn> columns(3);
    columns[0].title = QStringLiteral("编号");
    columns[1].title = QStringLiteral("操作日期");
    columns[1].kind = GridColumn::Kind::DateTime;
    columns[2].title = QStringLiteral("日期");
    columns[2].kind = GridColumn::Kind::Date;
    grid.setColumns(columns);
    grid.open(db(), platform::QueryBuilder(QStringLiteral("id,d,d"), QStringLiteral("from grid_dst")),
              QStringLiteral("id"));
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    QAbstractItemModel *model = grid.view()->model();
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("2024-03-31 02:30:00"));
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("2024-03-31"));

    const platform::ReportDocument doc(platform::ReportTemplate(), platform::reportGridOf(grid));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("dst.pdf"));
    const QString xlsx = dir.filePath(QStringLiteral("dst.xlsx"));
    QString error;
    ASSERT_TRUE(doc.exportPdf(pdf, &error)) << error.toStdString();
    EXPECT_TRUE(report_test::pdfText(pdf).contains(QStringLiteral("2024-03-31 02:30:00")));
    ASSERT_TRUE(doc.exportXlsx(xlsx, &error)) << error.toStdString();
    const QJsonObject sheet = report_test::readSheet(xlsx);
    EXPECT_EQ(report_test::sheetCell(sheet, 1, 1).value(QStringLiteral("value")).toString(),
              QStringLiteral("2024-03-31T02:30:00"));
}

TEST(QueryBuilder, ConditionsComeFromTheTableByIndexWithTheirOwnPlaceholders)
{
    static const platform::QueryCondition conditions[] = {
        {"名称", " and name like :name", "name"},
        {"编号", " and code=:code", "code"},
    };
    platform::QueryBuilder query(QStringLiteral("a"), QStringLiteral("from t where x=:x"),
                                 {{QStringLiteral("x"), 1}});
    query.addLike(conditions, 2, 2, QStringLiteral("ignored")); // no such choice
    query.addLike(conditions, 2, 0, QString());                 // chosen, but nothing typed
    query.addEquals(conditions, 2, -1, QStringLiteral("ignored"));
    EXPECT_EQ(query.statement(QStringLiteral("a")), QStringLiteral("select a from t where x=:x order by a"));
    query.addLike(conditions, 2, 0, QStringLiteral("甲"));
    query.addEquals(conditions, 2, 1, QStringLiteral("7  "));
    EXPECT_EQ(query.aggregateStatement({QStringLiteral("count(*)")}),
              QStringLiteral("select count(*) from t where x=:x and name like :name and code=:code"));
    EXPECT_EQ(query.binds().value(QStringLiteral("name")), QStringLiteral("%甲%"));
    EXPECT_EQ(query.binds().value(QStringLiteral("code")), QStringLiteral("7"));
}

} // namespace
