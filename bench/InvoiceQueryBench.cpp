// Measures the issued-invoices tab of the invoice data query against the bare statements that
// give the same screen (the first page of rows and the footer's count and sum).
//
//   invoice_query_bench fill    sqlite|postgres DIR   fills DIR's database with 1,000,000 invoices
//   invoice_query_bench measure sqlite|postgres DIR [month|all]
//
// SQLite keeps its file in DIR; PostgreSQL uses the server named by TARNXT_TEST_PG and the
// database tarnxt_bench. "measure" runs in its own process so that its peak memory is the
// window's alone. Times are from the click to the first rows and the footer painted.

#include "bench/BenchSupport.h"
#include "invoices/InvoiceDataQueries.h"
#include "invoices/TForm_fpcx_kpsj.h"
#include "platform/DbSession.h"
#include "platform/GridBand.h"
#include "platform/PostgresKeywords.h"
#include "platform/ResultGrid.h"
#include "schema/Schema.h"
#include "shell/AppContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using bench::connection;
using bench::insertMany;
using bench::median;
using bench::officeCode;
using bench::peakMegabytes;

constexpr int kInvoices = 1000000;
constexpr int kOffices = 20;
constexpr int kTaxpayers = 20000;
constexpr int kDays = 730; // the rows spread over two years up to today
constexpr int kRuns = 5;

QString taxpayerId(int i)
{
    return QStringLiteral("24010000%1").arg(i, 7, 10, QLatin1Char('0'));
}

int fill(const QString &backend, const QString &dir)
{
    platform::ConnectionParams params = connection(backend, dir);
    if (backend == QLatin1String("postgres")) {
        platform::DbSession server(QStringLiteral("server"));
        server.configure(params);
        if (!server.open())
            return std::fprintf(stderr, "%s\n", qPrintable(server.lastError())), 1;
        server.exec(QStringLiteral("drop database if exists tarnxt_bench"));
        server.exec(QStringLiteral("create database tarnxt_bench encoding 'UTF8'"));
        params.database = QStringLiteral("tarnxt_bench");
    } else {
        QFile::remove(params.database);
    }
    platform::DbSession db(QStringLiteral("fill"));
    db.configure(params);
    if (!db.open())
        return std::fprintf(stderr, "%s\n", qPrintable(db.lastError())), 1;
    schema::createSchema(db);

    QElapsedTimer timer;
    timer.start();
    insertMany(db, QStringLiteral("dy_swjg"), {QStringLiteral("swjgbm"), QStringLiteral("swjgmc")}, kOffices,
               [](int i) {
                   return QVariantList{officeCode(i), QStringLiteral("第%1税务分局").arg(i)};
               });
    insertMany(db, QStringLiteral("dy_kpdw"),
               {QStringLiteral("qy_id"), QStringLiteral("dwmc"), QStringLiteral("swjgbm")}, kTaxpayers,
               [](int i) {
                   return QVariantList{taxpayerId(i), QStringLiteral("开票单位%1有限公司").arg(i),
                                       officeCode(i % kOffices)};
               });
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
    db.exec(QStringLiteral("analyze"));
    std::printf("filled %d invoices in %.1f s\n", kInvoices, timer.elapsed() / 1000.0);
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

int measure(const QString &backend, const QString &dir, const QString &range)
{
    bench::BenchConsole console(backend, dir, kOffices);
    if (!console.connected())
        return 1;
    shell::AppContext &context = console.context();

    const QDate today = QDate::currentDate();
    invoices::IssuedFilter filter;
    filter.from =
        range == QLatin1String("all") ? today.addDays(-kDays - 1) : QDate(today.year(), today.month(), 1);
    filter.to = today;
    filter.canQuery = true;
    const platform::QueryBuilder query = invoices::issuedQuery(filter, context.login().queryOffices);
    // The cheapest statement for the first screen: only the rows of one page, in the window's order.
    const QString rowsSql = query.statement(invoices::issuedOrder()) + QStringLiteral(" limit 256");
    const QString countSql =
        query.aggregateStatement({QStringLiteral("count(*)"), QStringLiteral("sum(a.kpje)")});

    context.login().canQuery = true;
    invoices::TForm_fpcx_kpsj form(context);
    form.findChild<QTabWidget *>(QStringLiteral("pc_kpsj"))->setCurrentIndex(2);
    form.findChild<QDateEdit *>(QStringLiteral("dtp_kp_rq1"))->setDate(filter.from);
    form.findChild<QDateEdit *>(QStringLiteral("dtp_kp_rq2"))->setDate(filter.to);
    form.show();
    QApplication::processEvents();
    auto *grid = form.findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_kpcx"));
    auto *find = form.findChild<QPushButton *>(QStringLiteral("sb_kp_find"));

    QList<double> bare;
    QList<double> window;
    qint64 rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        {
            // The bare statements through the same driver: the rows a screen shows, and the count
            // and sum of the footer.
            QSqlQuery statement(context.db().database());
            statement.setForwardOnly(true);
            statement.prepare(rowsSql);
            for (auto it = query.binds().cbegin(); it != query.binds().cend(); ++it)
                statement.bindValue(QLatin1Char(':') + it.key(), it.value());
            statement.exec();
            while (statement.next())
                statement.value(0);
            QSqlQuery count(context.db().database());
            count.prepare(countSql);
            for (auto it = query.binds().cbegin(); it != query.binds().cend(); ++it)
                count.bindValue(QLatin1Char(':') + it.key(), it.value());
            count.exec();
            count.next();
            rows = count.value(0).toLongLong();
        }
        bare.append(timer.nsecsElapsed() / 1e6);

        timer.restart();
        find->click();
        grid->view()->viewport()->repaint();
        grid->footer()->repaint();
        window.append(timer.nsecsElapsed() / 1e6);
        if (grid->rowCount() != rows)
            std::fprintf(stderr, "row counts differ: %lld vs %lld\n", grid->rowCount(), rows);
    }
    const double b = median(bare);
    const double w = median(window);
    std::printf("%s, range %s: %lld rows of %d; bare statements %.1f ms, window %.1f ms (%.2fx); peak %ld MB "
                "(now %s)\n",
                qPrintable(backend), qPrintable(range), rows, kInvoices, b, w, w / b, peakMegabytes(),
                qPrintable(residentSplit()));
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
