// Measures the issued-invoices tab of the invoice data query against the bare statements that
// give the same screen (the first page of rows and the footer's count and sum).
//
//   invoice_query_bench fill    sqlite|postgres DIR   fills DIR's database with 1,000,000 invoices
//                                                     and 1,000,000 monthly comparison lines
//   invoice_query_bench measure sqlite|postgres DIR [month|all|number|idchange|jump]
//
// SQLite keeps its file in DIR; PostgreSQL uses the server named by TARNXT_TEST_PG and the
// database tarnxt_bench_invoices. "measure" runs in its own process so that its peak memory is the
// window's alone. The window's times are from the click to the first rows painted and to the
// footer painted; they are compared with the bare first page and the bare aggregate, each prepared
// once (on the server, on a connection of its own, planned generically or for its values, whichever
// is faster) and with a plain Qt program's view of the same statements (bench::PlainView), run
// alternating with the window. "number" searches one invoice number over two years;
// "idchange" renumbers one taxpayer against the same statements run bare. "jump" drags the scroll
// bar of the two years' rows, once the footer is shown, to random rows, against scrolling on by a
// page there (a page read by seek) and against the same jump read by position; it also times the
// footer's count statement alone and the ladder statement read after it.

#include "bench/BenchSupport.h"
#include "invoices/InvoiceDataQueries.h"
#include "invoices/TForm_fpcx_kpsj.h"
#include "platform/db/DbSession.h"
#include "platform/db/PostgresKeywords.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridLadder.h"
#include "platform/grid/ResultGridModel.h"
#include "schema/Schema.h"
#include "shell/AppContext.h"
#include "shell/OfficeList.h"
#include "taxpayers/TaxpayerIdChange.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::connection;
using bench::insertMany;
using bench::median;
using bench::officeCode;
using bench::peakMegabytes;
using bench::taxpayerId;

constexpr int kInvoices = 1000000;
constexpr int kComparisonLines = 1000000;
const QString kCatalogue = QStringLiteral("tarnxt_bench_invoices");
constexpr int kOffices = 20;
constexpr int kTaxpayers = 20000;
constexpr int kDays = 730; // the rows spread over two years up to today
constexpr int kRuns = 9;
// A search's two times swing by a third from run to run on a shared machine: more runs steady
// the medians the window and the plain program are compared by.
constexpr int kSearchRuns = 15;
constexpr int kJumpRuns = 15; // a jump costs a page: more runs steady its median on a loaded machine

int fill(const QString &backend, const QString &dir)
{
    platform::DbSession db(QStringLiteral("fill"));
    QElapsedTimer timer;
    timer.start();
    if (!bench::fillFirstTables(db, backend, dir, kCatalogue, kOffices, kTaxpayers,
                                QStringLiteral("开票单位%1有限公司")))
        return 1;
    const QDateTime end = QDateTime::currentDateTime();
    QRandomGenerator random(20140305);
    // Kinds as issued in a bureau: mostly service trade, then real-estate sales and window
    // invoices; one in fifty voided.
    const char *const kinds[] = {"400", "400", "400", "361", "261"};
    insertMany(db, QStringLiteral("fp_fptkzb"),
               {QStringLiteral("kpwdh"), QStringLiteral("qy_id"), QStringLiteral("skdwmc"),
                QStringLiteral("skdwswdjzh"), QStringLiteral("fkdw"), QStringLiteral("kprq"),
                QStringLiteral("fplxbm"), QStringLiteral("fpdm"), QStringLiteral("fphm"),
                QStringLiteral("jdph"), QStringLiteral("skzzh"), QStringLiteral("skfwh"),
                QStringLiteral("kpje"), QStringLiteral("fpztbj")},
               kInvoices, [&](int i) {
                   const int unit = int(random.bounded(kTaxpayers));
                   const QDateTime when = end.addSecs(-qint64(random.bounded(kDays * 86400)));
                   return QVariantList{QStringLiteral("KP%1").arg(i, 12, 10, QLatin1Char('0')),
                                       taxpayerId(unit),
                                       QStringLiteral("开票单位%1有限公司").arg(unit),
                                       QStringLiteral("4401016900%1").arg(unit, 5, 10, QLatin1Char('0')),
                                       QStringLiteral("付款人%1").arg(i % 99991),
                                       platform::DbSession::dateTimeValue(when),
                                       QString::fromLatin1(kinds[i % 5]),
                                       QStringLiteral("344011400001"),
                                       QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')),
                                       i % 1000,
                                       QStringLiteral("JQ%1").arg(unit),
                                       QStringLiteral("FW%1").arg(i),
                                       double(random.bounded(1000000)) / 100.0,
                                       i % 50 ? QStringLiteral("01") : QStringLiteral("02")};
               });
    // The monthly comparison lines: one a taxpayer and month, as the comparison books them.
    insertMany(db, QStringLiteral("fp_kpsjbdmx"),
               {QStringLiteral("wdh"), QStringLiteral("wdxh"), QStringLiteral("qy_id"), QStringLiteral("nd"),
                QStringLiteral("yf"), QStringLiteral("kpje")},
               kComparisonLines, [](int i) {
                   return QVariantList{
                       QStringLiteral("BD%1").arg(i / 1000, 8, 10, QLatin1Char('0')),
                       i % 1000,
                       taxpayerId(i % kTaxpayers),
                       QString::number(2000 + i / (kTaxpayers * 12)),
                       QStringLiteral("%1").arg(1 + (i / kTaxpayers) % 12, 2, 10, QLatin1Char('0')),
                       double(i % 100000) / 100.0};
               });
    db.exec(QStringLiteral("analyze"));
    std::printf("filled %d invoices and %d comparison lines in %.1f s\n", kInvoices, kComparisonLines,
                timer.elapsed() / 1000.0);
    return 0;
}

// The resident memory now, split into the process's own (anonymous) pages and the file pages it
// maps (SQLite maps the database file, so the pages a query touches count as resident).
QString residentSplit()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    QStringList parts;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:") || line.startsWith("RssFile:"))
            parts.append(QString::fromLatin1(line.simplified()));
    }
    return parts.join(QStringLiteral(", "));
}

// A bare statement prepared once, as a program written straight against the driver would keep it.
class BareStatement
{
public:
    BareStatement(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds) : m_query(db)
    {
        m_query.setForwardOnly(true);
        m_query.prepare(sql);
        bench::bindNamed(m_query, sql, binds);
    }
    // Runs the statement and reads every row; returns the first column of the first row.
    QVariant run()
    {
        if (!m_query.exec())
            throw platform::DbError(m_query.lastError().text());
        // Every value is read, as the window reads the rows it holds; the record is asked for once
        // (asked for each value, it cost the bare side more than the reading).
        QVariant first;
        bool any = false;
        const int width = m_query.record().count();
        while (m_query.next()) {
            for (int c = 0; c < width; ++c) {
                const QVariant value = m_query.value(c);
                if (!any && c == 0)
                    first = value;
            }
            any = true;
        }
        m_query.finish();
        return first;
    }

private:
    QSqlQuery m_query;
};

// The connections the bare statements run on. On the shared server there are two of their own:
// one where the server may come to a generic plan for a statement run again, and one where it
// plans every run for its values; whichever is faster for a statement runs it (the cheapest bare
// statement for the same result). The embedded database plans every run for its values, and its
// connections hold their page cache in this process: there the bare statements run on the
// window's own connection, so that the window's peak memory is not a second cache's.
class BareConnections
{
public:
    explicit BareConnections(platform::DbSession &window)
    {
        if (window.backend() != platform::DbBackend::Postgres) {
            m_databases.append(window.database());
            return;
        }
        for (int i = 0; i < 2; ++i) {
            auto session = std::make_unique<platform::DbSession>(QStringLiteral("bare-%1").arg(i));
            platform::ConnectionParams own = window.params();
            own.plannedForValues = i == 1;
            session->configure(own);
            if (!session->open())
                throw platform::DbError(session->lastError());
            m_databases.append(session->database());
            m_sessions.push_back(std::move(session));
        }
    }

    // `sql` prepared on each connection and run there until the server has settled on its plan
    // (a generic one comes from the sixth run on); the one whose settled runs are fastest.
    std::unique_ptr<BareStatement> fastest(const QString &sql, const QVariantMap &binds)
    {
        std::unique_ptr<BareStatement> best;
        double bestTime = 0;
        for (int i = 0; i < m_databases.size(); ++i) {
            auto statement = std::make_unique<BareStatement>(m_databases.at(i), sql, binds);
            if (m_databases.size() == 1) {
                statement->run();
                return statement;
            }
            for (int run = 0; run < 5; ++run)
                statement->run();
            QList<double> times;
            for (int run = 0; run < 3; ++run) {
                QElapsedTimer timer;
                timer.start();
                statement->run();
                times.append(timer.nsecsElapsed() / 1e6);
            }
            const double time = median(times);
            if (!best || time < bestTime) {
                best = std::move(statement);
                bestTime = time;
                m_chosen = i == 0 ? QStringLiteral("generic plan") : QStringLiteral("planned for its values");
            }
        }
        return best;
    }
    // How the server planned the last statement fastest() chose; empty on the embedded database.
    QString chosen() const { return m_chosen; }

private:
    std::vector<std::unique_ptr<platform::DbSession>> m_sessions;
    QList<QSqlDatabase> m_databases;
    QString m_chosen;
};

// The issued-invoice tab of one run: what the operator asks for.
struct Search
{
    QString name;
    QDate from;
    int exactIndex = -1; // the exact condition chosen, -1: none
    QString exactText;
};

int measure(const QString &backend, const QString &dir, const QString &range)
{
    bench::BenchConsole console(backend, dir, kOffices, kCatalogue);
    if (!console.connected())
        return 1;
    shell::AppContext &context = console.context();
    context.login().canQuery = true;

    const QDate today = QDate::currentDate();
    Search search{range, QDate(today.year(), today.month(), 1), -1, QString()};
    if (range == QLatin1String("all")) {
        search.from = today.addDays(-kDays - 1);
    } else if (range == QLatin1String("number")) {
        // "发票号码" alone over the whole two years: one invoice of the million.
        search.from = today.addDays(-kDays - 1);
        search.exactIndex = 1;
        search.exactText = QStringLiteral("%1").arg(kInvoices / 2 + 17, 8, 10, QLatin1Char('0'));
    }

    invoices::IssuedFilter filter;
    filter.from = search.from;
    filter.to = today;
    filter.canQuery = true;
    filter.exact = {search.exactIndex, search.exactText};
    const platform::QueryBuilder query = invoices::issuedQuery(filter, context.login().queryOffices);

    invoices::TForm_fpcx_kpsj form(context);
    form.findChild<QTabWidget *>(QStringLiteral("pc_kpsj"))->setCurrentIndex(2);
    form.findChild<QDateEdit *>(QStringLiteral("dtp_kp_rq1"))->setDate(filter.from);
    form.findChild<QDateEdit *>(QStringLiteral("dtp_kp_rq2"))->setDate(filter.to);
    if (search.exactIndex >= 0) {
        form.findChild<QComboBox *>(QStringLiteral("cbb_kp_jqcx"))->setCurrentIndex(search.exactIndex);
        form.findChild<QLineEdit *>(QStringLiteral("ed_kp_jqcx"))->setText(search.exactText);
    }
    form.show();
    QApplication::processEvents();
    auto *grid = form.findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_kpcx"));
    auto *find = form.findChild<QPushButton *>(QStringLiteral("sb_kp_find"));

    // The cheapest statements for the same screen, prepared once: the rows of the grid's first
    // page in the window's order, and the footer's count and sums.
    QStringList aggregates{QStringLiteral("count(*)")};
    for (const platform::GridColumn &column : invoices::issuedColumns(false)) {
        if (column.footer == platform::GridColumn::Footer::Sum && !column.sumExpression.isEmpty())
            aggregates.append(QStringLiteral("sum(") + column.sumExpression + QLatin1Char(')'));
    }
    BareConnections bare(context.db());
    const std::unique_ptr<BareStatement> page = bare.fastest(
        query.statement(invoices::issuedOrder()) + QStringLiteral(" limit %1").arg(grid->model()->pageRows()),
        query.binds());
    const QString pagePlan = bare.chosen();
    const std::unique_ptr<BareStatement> aggregate =
        bare.fastest(query.aggregateStatement(aggregates), query.binds());
    const QString aggregatePlan = bare.chosen();

    QList<double> barePage, bareFooter, windowPage, windowFooter, plainPage, plainFooter;
    std::unique_ptr<bench::PlainView> plain;
    bench::RecordedStatement windowPageSql;
    qint64 rows = 0;
    // The first round only warms up (statements planned, pages read in, the plain program made)
    // and is not counted; each side starts from a window with no events left over from the other.
    const auto add = [](QList<double> &figures, int run, double ms) {
        if (run >= 0)
            figures.append(ms);
    };
    for (int run = -1; run < kSearchRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        page->run();
        add(barePage, run, timer.nsecsElapsed() / 1e6);
        timer.restart();
        rows = aggregate->run().toLongLong();
        add(bareFooter, run, timer.nsecsElapsed() / 1e6);
        bench::settle();

        // From the click to the first rows painted, and on to the footer painted: the count runs
        // off the window thread, so it is waited for with the window's events going.
        timer.restart();
        if (run < 0)
            windowPageSql = bench::recordFirstPage(context.db(), [find] { find->click(); });
        else
            find->click();
        grid->repaint(); // the rows, their numbers, headers and scroll bars
        add(windowPage, run, timer.nsecsElapsed() / 1e6);
        bench::waitForTotals(*grid);
        grid->footer()->repaint();
        add(windowFooter, run, timer.nsecsElapsed() / 1e6);
        // The ladder of the grid's order follows the footer on the counting connection (for
        // results over eight pages): it is let finish, untimed, so that it does not run beside the
        // baselines measured next, as an operator's next search comes seconds later.
        if (grid->rowCount() > 8 * grid->model()->pageRows())
            bench::waitForLadder(*grid);
        bench::settle();
        if (grid->rowCount() != rows)
            std::fprintf(stderr, "row counts differ: %lld vs %lld\n", grid->rowCount(), rows);

        // The plain program copies the grid's columns once the window has shown them.
        if (!plain) {
            plain = std::make_unique<bench::PlainView>(context.db().params(), grid->view());
            if (!plain->connected())
                return 1;
        }
        const bench::PlainView::Times times =
            plain->search(windowPageSql.sql, query.aggregateStatement(aggregates), windowPageSql.binds);
        add(plainPage, run, times.rows);
        add(plainFooter, run, times.footer);
        if (times.count != rows)
            std::fprintf(stderr, "plain view counts %lld vs %lld\n", times.count, rows);
    }
    const double bp = median(barePage), bf = median(bareFooter);
    const double wp = median(windowPage), wf = median(windowFooter);
    const double pp = median(plainPage), pf = median(plainFooter);
    const auto plan = [](const QString &chosen) {
        return chosen.isEmpty() ? QString() : QStringLiteral(", ") + chosen;
    };
    std::printf(
        "%s, %s: %lld rows of %d, medians of %d, load %s; first rows %.1f ms vs plain view %.1f ms "
        "(%.2fx) vs bare page %.1f ms%s (%.2fx); footer %.1f ms vs plain view %.1f ms (%.2fx) vs bare "
        "aggregate %.1f ms%s (%.2fx); peak %ld MB (now %s)\n",
        qPrintable(backend), qPrintable(range), rows, kInvoices, kSearchRuns,
        qPrintable(bench::loadAverage()), wp, pp, wp / pp, bp, qPrintable(plan(pagePlan)), wp / bp, wf, pf,
        wf / pf, bf, qPrintable(plan(aggregatePlan)), wf / bf, peakMegabytes(), qPrintable(residentSplit()));
    return 0;
}

// Jumps anywhere in the two years' million rows once the footer is shown, each against the page
// after it (read by seeking from the page the jump shows), alternating, and then jumps read by
// position (the ladder set aside); every time is to the rows painted.
int measureJump(const QString &backend, const QString &dir)
{
    bench::BenchConsole console(backend, dir, kOffices, kCatalogue);
    if (!console.connected())
        return 1;
    shell::AppContext &context = console.context();
    context.login().canQuery = true;
    const QDate today = QDate::currentDate();
    invoices::IssuedFilter filter;
    filter.from = today.addDays(-kDays - 1);
    filter.to = today;
    filter.canQuery = true;
    const platform::QueryBuilder query = invoices::issuedQuery(filter, context.login().queryOffices);

    invoices::TForm_fpcx_kpsj form(context);
    form.findChild<QTabWidget *>(QStringLiteral("pc_kpsj"))->setCurrentIndex(2);
    form.findChild<QDateEdit *>(QStringLiteral("dtp_kp_rq1"))->setDate(filter.from);
    form.findChild<QDateEdit *>(QStringLiteral("dtp_kp_rq2"))->setDate(filter.to);
    form.show();
    QApplication::processEvents();
    auto *grid = form.findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_kpcx"));
    form.findChild<QPushButton *>(QStringLiteral("sb_kp_find"))->click();
    grid->view()->viewport()->repaint();
    if (!bench::waitForTotals(*grid))
        return 1;
    grid->footer()->repaint();
    platform::ResultGridModel *model = grid->model();
    // The ladder follows the footer on the counting connection; the jumps are timed once it is in.
    QElapsedTimer afterFooter;
    afterFooter.start();
    bench::waitForLadder(*grid);
    const double ladderAfterFooter = afterFooter.nsecsElapsed() / 1e6;
    const platform::ResultGridLadder ladder = model->ladder();
    const int rows = int(grid->rowCount());
    const int pageRows = model->pageRows();
    QTableView *view = grid->view();

    // A row at the start of a random page between the first and the last tenth: the page after
    // it is then one the jump did not read.
    QRandomGenerator random(19790321);
    const auto target = [&] {
        const int pages = rows / pageRows;
        return pageRows * (pages / 10 + int(random.bounded(pages * 8 / 10)));
    };
    const auto show = [&](int row) {
        QElapsedTimer timer;
        timer.start();
        view->scrollTo(model->index(row, 0), QAbstractItemView::PositionAtTop);
        view->viewport()->repaint();
        return timer.nsecsElapsed() / 1e6;
    };
    QList<double> jump, seek, byPosition;
    // A few untimed rounds first: the first statements of a kind on a connection are planned and
    // their tables' pages read in, for the jumps and the pages after them alike.
    for (int run = 0; run < 3; ++run) {
        const int row = target();
        show(row);
        show(row + pageRows);
    }
    for (int run = 0; run < kJumpRuns; ++run) {
        const int row = target();
        jump.append(show(row));
        seek.append(show(row + pageRows));
    }
    // Jumps read by position walk half a million rows and leave the caches cold for whatever
    // comes next: they are timed apart, after.
    model->setLadder(platform::ResultGridLadder());
    for (int run = 0; run < kRuns; ++run)
        byPosition.append(show(target()));
    model->setLadder(ladder);

    // The footer's count alone and the ladder statement after it, as the counting connection
    // runs them (planned for their values), alternating.
    QStringList aggregates{QStringLiteral("count(*)")};
    for (const platform::GridColumn &column : invoices::issuedColumns(false)) {
        if (column.footer == platform::GridColumn::Footer::Sum && !column.sumExpression.isEmpty())
            aggregates.append(QStringLiteral("sum(") + column.sumExpression + QLatin1Char(')'));
    }
    platform::DbSession counting(QStringLiteral("counting"));
    platform::ConnectionParams params = context.db().params();
    params.plannedForValues = true;
    if (!bench::openSession(counting, params))
        return 1;
    const QString ladderSql = platform::ResultGridLadder::statement(query, invoices::issuedOrder());
    const QVariantMap ladderBinds = platform::ResultGridLadder::binds(query, model->ladderSpacing());
    QList<double> count, rungs;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        counting.execPlanned(query.aggregateStatement(aggregates), query.binds()).next();
        count.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        platform::ResultGridLadder::read(counting, ladderSql, ladderBinds);
        rungs.append(timer.nsecsElapsed() / 1e6);
    }
    const double j = median(jump), s = median(seek), p = median(byPosition);
    std::printf(
        "%s, jump: %d rows, %d rungs every %d rows, medians of %d, load %s; jump %.1f ms vs page read "
        "by seek %.1f ms (%.2fx); jump by position %.1f ms (%.2fx, median of %d); count statement %.1f ms, "
        "ladder statement %.1f ms (medians of %d; ladder in %.0f ms after the footer)\n",
        qPrintable(backend), rows, ladder.size(), model->ladderSpacing(), kJumpRuns,
        qPrintable(bench::loadAverage()), j, s, j / s, p, p / s, kRuns, median(count), median(rungs), kRuns,
        ladderAfterFooter);
    return 0;
}

// Renumbers one taxpayer (about 50 invoices and 50 comparison lines of the millions) as the id
// change saves it, against the same statements prepared once and run bare; both roll back, so
// every run starts from the same rows.
int measureIdChange(const QString &backend, const QString &dir)
{
    bench::BenchConsole console(backend, dir, kOffices, kCatalogue);
    if (!console.connected())
        return 1;
    platform::DbSession &db = console.context().db();
    QStringList codes;
    for (int i = 0; i < kOffices; ++i)
        codes.append(officeCode(i));
    const shell::OfficeList offices(codes);
    const QString oldId = taxpayerId(4711);
    const QString newId = QStringLiteral("24019999") + QStringLiteral("0004711");

    struct Recorded
    {
        QString sql;
        QVariantMap binds;
    };
    QList<Recorded> recorded;
    db.setStatementObserver([&](const QString &sql, const QVariantMap &binds) {
        recorded.append({sql, binds});
    });
    {
        platform::ScopedTransaction t(db);
        taxpayers::renumberTaxpayer(db, offices, oldId, newId);
    }
    db.setStatementObserver(nullptr);
    QList<std::shared_ptr<BareStatement>> bare;
    for (const Recorded &r : recorded)
        bare.append(std::make_shared<BareStatement>(db.database(), r.sql, r.binds));

    QList<double> program, baseline;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        {
            platform::ScopedTransaction t(db);
            taxpayers::renumberTaxpayer(db, offices, oldId, newId);
        }
        program.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        {
            platform::ScopedTransaction t(db);
            for (const auto &statement : bare)
                statement->run();
        }
        baseline.append(timer.nsecsElapsed() / 1e6);
    }
    const double p = median(program), b = median(baseline);
    std::printf("%s, taxpayer-id change, %lld statements, medians of %d: %.1f ms vs bare %.1f ms (%.2fx); "
                "peak %ld MB\n",
                qPrintable(backend), qlonglong(recorded.size()), kRuns, p, b, p / b, peakMegabytes());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s fill|measure sqlite|postgres DIR [month|all|number|idchange|jump]\n",
                     argv[0]);
        return 2;
    }
    QDir().mkpath(args.at(3));
    try {
        if (args.at(1) == QLatin1String("fill"))
            return fill(args.at(2), args.at(3));
        if (args.size() > 4 && args.at(4) == QLatin1String("idchange"))
            return measureIdChange(args.at(2), args.at(3));
        if (args.size() > 4 && args.at(4) == QLatin1String("jump"))
            return measureJump(args.at(2), args.at(3));
        return measure(args.at(2), args.at(3), args.size() > 4 ? args.at(4) : QStringLiteral("month"));
    } catch (const platform::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
