// Measures the operation-log viewer against the bare statements it runs.
//
//   log_viewer_bench fill    sqlite|postgres DIR   fills DIR's database with 1,000,000 log rows
//   log_viewer_bench measure sqlite|postgres DIR [month|all]
//
// SQLite keeps its file in DIR; PostgreSQL uses the server named by TARNXT_TEST_PG and the
// database tarnxt_bench. "measure" runs in its own process so that its peak memory is the
// viewer's alone. Bare statements, the window and a plain Qt program's view of the same statements
// (bench::PlainView) alternate within each run; medians are printed with the load average.
// The window's figures: from the click to the first rows painted, and to the footer painted
// (against the bare count, and against count and first page together), and from the jump to the
// last row to that row painted.

#include "bench/BenchSupport.h"
#include "platform/db/DbSession.h"
#include "platform/db/PostgresKeywords.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "schema/Schema.h"
#include "shell/AppContext.h"
#include "shell/OperationLog.h"
#include "shell/TForm_strz.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using bench::connection;
using bench::insertMany;
using bench::median;
using bench::officeCode;
using bench::peakMegabytes;
using bench::taxpayerId;

constexpr int kLogRows = 1000000;
constexpr int kOffices = 20;
constexpr int kOperators = 200;
constexpr int kTaxpayers = 20000;
constexpr int kDays = 730; // the rows spread over two years up to today
constexpr int kRuns = 9;

QString operatorCode(int i)
{
    return QStringLiteral("NQ%1").arg(i, 5, 10, QLatin1Char('0'));
}

int fill(const QString &backend, const QString &dir)
{
    platform::DbSession db(QStringLiteral("fill"));
    QElapsedTimer timer;
    timer.start();
    if (!bench::fillFirstTables(db, backend, dir, QStringLiteral("tarnxt_bench"), kOffices, kTaxpayers,
                                QStringLiteral("开票单位%1有限公司")))
        return 1;
    insertMany(db, QStringLiteral("dy_czy"),
               {QStringLiteral("czybm"), QStringLiteral("czydlm"), QStringLiteral("czymc")}, kOperators,
               [](int i) {
                   return QVariantList{operatorCode(i), QStringLiteral("op%1").arg(i),
                                       QStringLiteral("操作员%1").arg(i)};
               });
    const QDateTime end = QDateTime::currentDateTime();
    QRandomGenerator random(20140305);
    insertMany(db, QStringLiteral("dy_czrz"),
               {QStringLiteral("wdh"), QStringLiteral("qy_id"), QStringLiteral("dwmc"),
                QStringLiteral("czrq"), QStringLiteral("czrz"), QStringLiteral("czybm"),
                QStringLiteral("xmbm"), QStringLiteral("xmmc"), QStringLiteral("xmlx"),
                QStringLiteral("czcd")},
               kLogRows, [&](int i) {
                   const int unit = int(random.bounded(kTaxpayers));
                   const QDateTime when = end.addSecs(-qint64(random.bounded(kDays * 86400)));
                   return QVariantList{QStringLiteral("RZ%1").arg(i, 12, 10, QLatin1Char('0')),
                                       taxpayerId(unit),
                                       QStringLiteral("开票单位%1有限公司").arg(unit),
                                       platform::DbSession::dateTimeValue(when),
                                       QStringLiteral("预算总额由%1元改为%2元").arg(i % 9973).arg(i % 7919),
                                       operatorCode(int(random.bounded(kOperators))),
                                       QStringLiteral("XM%1").arg(i % 50000, 8, 10, QLatin1Char('0')),
                                       QStringLiteral("建筑安装项目%1").arg(i % 50000),
                                       QStringLiteral("261"),
                                       i % 2 ? QStringLiteral("修改建筑安装预算数据")
                                             : QStringLiteral("修改售房合同数据")};
               });
    db.exec(QStringLiteral("analyze"));
    std::printf("filled %d log rows in %.1f s\n", kLogRows, timer.elapsed() / 1000.0);
    return 0;
}

// One bare statement through the same driver, its rows walked as a screen would take them.
qint64 runBare(QSqlDatabase db, const QString &sql, const QVariantMap &binds, int rows)
{
    QSqlQuery statement(db);
    statement.setForwardOnly(true);
    statement.prepare(sql);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        statement.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!statement.exec())
        throw platform::DbError(statement.lastError().text());
    qint64 first = 0;
    for (int i = 0; i < rows && statement.next(); ++i) {
        if (i == 0)
            first = statement.value(0).toLongLong();
        for (int c = 0; c < statement.record().count(); ++c)
            statement.value(c);
    }
    return first;
}

struct Figure
{
    const char *what;
    QList<double> program;
    QList<double> bare;
    QList<double> plain; // empty where the plain view has no such figure
};

int measure(const QString &backend, const QString &dir, const QString &range)
{
    bench::BenchConsole console(backend, dir, kOffices);
    if (!console.connected())
        return 1;
    shell::AppContext &context = console.context();

    const QDate today = QDate::currentDate();
    shell::OperationLogFilter filter;
    filter.from =
        range == QLatin1String("all") ? today.addDays(-kDays - 1) : QDate(today.year(), today.month(), 1);
    filter.to = today;
    const platform::QueryBuilder query = shell::operationLogQuery(filter, context.login().queryOffices);

    shell::TForm_strz form(context);
    form.findChild<QDateEdit *>(QStringLiteral("dtp_rq1"))->setDate(filter.from);
    form.findChild<QDateEdit *>(QStringLiteral("dtp_rq2"))->setDate(filter.to);
    form.show();
    QApplication::processEvents();
    auto *grid = form.findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_rz"));
    auto *find = form.findChild<QPushButton *>(QStringLiteral("sb_find"));
    const int page = grid->model()->pageRows();

    // The cheapest bare statements that give the same screen: the count, the first page with a
    // limit, and the last page as the first of the reverse order with a limit.
    const QString order = shell::operationLogOrder();
    QString reverse = order;
    reverse.replace(QLatin1Char(','), QStringLiteral(" desc,")).append(QStringLiteral(" desc"));
    const QString limit = QStringLiteral(" limit %1").arg(page);
    const QString countSql = query.aggregateStatement({QStringLiteral("count(*)")});
    const QString firstSql = query.statement(order) + limit;
    const QString lastSql = query.statement(reverse) + limit;
    // What the log table alone holds for the range, without the joins the viewer needs.
    const QString tableCountSql =
        QStringLiteral("select count(*) from dy_czrz a where a.czrq>=:rq1 and a.czrq<=:rq2");
    QVariantMap rangeBinds{{QStringLiteral("rq1"), query.binds().value(QStringLiteral("rq1"))},
                           {QStringLiteral("rq2"), query.binds().value(QStringLiteral("rq2"))}};
    QSqlDatabase db = context.db().database();
    // The grid's own first-page statement: its order ends with every shown column, so that rows
    // the window's order leaves tied come in the same order on every page.
    QString gridOrder = order;
    for (int i = 1; i <= query.columnCount(); ++i)
        gridOrder += QLatin1Char(',') + QString::number(i);
    const QString gridFirstSql = query.seekStatement({QStringLiteral("a.czrq")}, QString(), gridOrder) +
                                 QStringLiteral(" limit :grid_limit offset :grid_offset");
    QVariantMap gridBinds = query.binds();
    gridBinds.insert(QStringLiteral("grid_limit"), page);
    gridBinds.insert(QStringLiteral("grid_offset"), 0);

    Figure firstPage{"first page read", {}, {}, {}};
    // The window's first page against its own statement run bare: what the grid adds around it.
    Figure gridStatement{"first page vs its own SQL", {}, {}, {}};
    Figure firstRows{"first rows painted", {}, {}, {}};
    Figure footer{"whole screen (count+page)", {}, {}, {}};
    Figure aggregate{"footer filled vs count", {}, {}, {}};
    Figure lastPage{"last page", {}, {}, {}};
    Figure tableCount{"count vs bare dy_czrz count", {}, {}, {}};
    std::unique_ptr<bench::PlainView> plain;
    bench::RecordedStatement windowPage;
    qint64 rows = 0;
    qint64 shownRows = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        // Bare statements.
        timer.start();
        rows = runBare(db, countSql, query.binds(), 1);
        const double bareCount = timer.nsecsElapsed() / 1e6;
        timer.restart();
        runBare(db, firstSql, query.binds(), page);
        const double bareFirst = timer.nsecsElapsed() / 1e6;
        timer.restart();
        runBare(db, lastSql, query.binds(), page);
        lastPage.bare.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        runBare(db, tableCountSql, rangeBinds, 1);
        tableCount.bare.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        runBare(db, gridFirstSql, gridBinds, page);
        gridStatement.bare.append(timer.nsecsElapsed() / 1e6);
        firstRows.bare.append(bareFirst);
        firstPage.bare.append(bareFirst);
        footer.bare.append(bareCount + bareFirst);
        aggregate.bare.append(bareCount);

        // The window: the click, the first rows painted, the footer painted when counted, then
        // the operator jumps to the last row.
        timer.restart();
        if (run == 0)
            windowPage = bench::recordFirstPage(context.db(), [find] { find->click(); });
        else
            find->click();
        firstPage.program.append(timer.nsecsElapsed() / 1e6);
        gridStatement.program.append(firstPage.program.last());
        grid->repaint(); // the rows, their numbers, headers and scroll bars
        firstRows.program.append(timer.nsecsElapsed() / 1e6);
        bench::waitForTotals(*grid);
        grid->footer()->repaint();
        const double filled = timer.nsecsElapsed() / 1e6;
        footer.program.append(filled);
        // From the click: the count follows the first page.
        aggregate.program.append(filled);
        tableCount.program.append(filled);
        timer.restart();
        grid->view()->scrollToBottom();
        grid->view()->viewport()->repaint();
        lastPage.program.append(timer.nsecsElapsed() / 1e6);
        shownRows = grid->rowCount();
        if (grid->footerText(1) != QString::number(rows) || shownRows != rows)
            std::fprintf(stderr, "row counts differ: footer %s, grid %lld, bare %lld\n",
                         qPrintable(grid->footerText(1)), shownRows, rows);
        const QVariant last = grid->model()->rawValue(int(shownRows - 1), 0);
        if (!last.isValid())
            std::fprintf(stderr, "the last row was not read\n");

        // The plain program copies the grid's columns once the window has shown them.
        if (!plain) {
            plain = std::make_unique<bench::PlainView>(context.db().params(), grid->view());
            if (!plain->connected())
                return 1;
        }
        const bench::PlainView::Times times = plain->search(windowPage.sql, countSql, windowPage.binds);
        firstRows.plain.append(times.rows);
        footer.plain.append(times.footer);
        if (times.count != rows)
            std::fprintf(stderr, "plain view counts %lld vs %lld\n", times.count, rows);
    }
    std::printf("%s, range %s, %lld rows of %d, page %d, medians of %d, load %s, peak %ld MB\n",
                qPrintable(backend), qPrintable(range), rows, kLogRows, page, kRuns,
                qPrintable(bench::loadAverage()), peakMegabytes());
    std::printf("  %-30s %12s %12s %12s %7s %7s\n", "figure", "window ms", "plain ms", "bare ms", "/plain",
                "/bare");
    for (const Figure *f :
         {&firstPage, &gridStatement, &firstRows, &aggregate, &footer, &lastPage, &tableCount}) {
        const double p = median(f->program);
        const double b = median(f->bare);
        if (f->plain.isEmpty()) {
            std::printf("  %-30s %12.1f %12s %12.1f %7s %6.2fx\n", f->what, p, "-", b, "-", p / b);
            continue;
        }
        const double v = median(f->plain);
        std::printf("  %-30s %12.1f %12.1f %12.1f %6.2fx %6.2fx\n", f->what, p, v, b, p / v, p / b);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s fill|measure sqlite|postgres DIR [month|all]\n", argv[0]);
        return 2;
    }
    QDir().mkpath(args.at(3));
    try {
        if (args.at(1) == QLatin1String("fill"))
            return fill(args.at(2), args.at(3));
        return measure(args.at(2), args.at(3), args.size() > 4 ? args.at(4) : QStringLiteral("month"));
    } catch (const platform::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
