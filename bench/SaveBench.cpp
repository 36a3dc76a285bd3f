// Measures one window invoice save against the same statements prepared once and run bare.
//
//   save_bench [sqlite|postgres|both] [RUNS]
//
// SQLite keeps its file in a temporary directory; PostgreSQL uses the server named by
// TARNXT_TEST_PG and the database tarnxt_bench_save. The program's save and the bare statements
// alternate in one process on one connection; before every run the rows a save writes are put
// back, so every run starts from the same state and binds the same values.

#include "invoices/WindowIssuing.h"
#include "platform/DbSession.h"
#include "platform/PostgresKeywords.h"
#include "schema/Schema.h"
#include "shell/LoginState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kUnit = QStringLiteral("14401000000");
const QString kOffice = QStringLiteral("14401000001");
const QString kOperator = QStringLiteral("NQ00007");
const QString kTaxpayer = QStringLiteral("144010000000001");
const QString kProjectKey = QStringLiteral("JANQ000012014030100001");
const QString kInvoiceCode = QStringLiteral("144011420001");
const QString kCounterKey = QStringLiteral("1440100");
const QString kKind = QStringLiteral("261");
const QDate kToday(2014, 3, 5);

void insert(platform::DbSession &db, const QString &table, const QVariantMap &values)
{
    QStringList columns;
    QStringList marks;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns.append(it.key());
        marks.append(QLatin1Char(':') + it.key());
    }
    db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
}

// A window unit with an open roll, a permission, a taxpayer with a project and the print counter.
void fill(platform::DbSession &db)
{
    schema::createSchema(db);
    insert(db, QStringLiteral("dy_swjg"),
           {{QStringLiteral("swjgbm"), kOffice},
            {QStringLiteral("swjgmc"), QStringLiteral("一分局")},
            {QStringLiteral("qybj"), QStringLiteral("01")}});
    insert(db, QStringLiteral("dy_kpdw"),
           {{QStringLiteral("qy_id"), kTaxpayer},
            {QStringLiteral("dwmc"), QStringLiteral("甲建筑公司")},
            {QStringLiteral("swdjzh"), QStringLiteral("440100123456789")},
            {QStringLiteral("swjgbm"), kOffice}});
    insert(db, QStringLiteral("dy_jzazgc"),
           {{QStringLiteral("wdh"), kProjectKey},
            {QStringLiteral("gcxmbm"), QStringLiteral("GC001")},
            {QStringLiteral("qy_id"), kTaxpayer},
            {QStringLiteral("gcxmmc"), QStringLiteral("滨江花园一期")},
            {QStringLiteral("gcys"), 100000000.0},
            {QStringLiteral("kpje"), 0.0},
            {QStringLiteral("jzmj"), 1250.5},
            {QStringLiteral("gclb"), QStringLiteral("土建")}});
    insert(db, QStringLiteral("fp_fpkc"),
           {{QStringLiteral("kcwdh"), QStringLiteral("LR1")},
            {QStringLiteral("pzhm"), QStringLiteral("00000001")},
            {QStringLiteral("fplxbm"), kKind},
            {QStringLiteral("qy_id"), kUnit},
            {QStringLiteral("fpdm"), kInvoiceCode},
            {QStringLiteral("fpqh"), QStringLiteral("00000001")},
            {QStringLiteral("fpzh"), QStringLiteral("99999999")},
            {QStringLiteral("kcfs"), 99999999},
            {QStringLiteral("fpzt"), QStringLiteral("01")},
            {QStringLiteral("fpdqhm"), QStringLiteral("00000001")}});
    insert(db, QStringLiteral("dy_kpxe"),
           {{QStringLiteral("xebm"), QStringLiteral("XE1")}, {QStringLiteral("xkje"), 100000}});
    insert(db, QStringLiteral("dy_kpzg"),
           {{QStringLiteral("rdwdh"), QStringLiteral("RD1")},
            {QStringLiteral("qy_id"), kUnit},
            {QStringLiteral("fplxbm"), kKind},
            {QStringLiteral("kpxebm"), QStringLiteral("XE1")},
            {QStringLiteral("skzzh"), QStringLiteral("SK-01")},
            {QStringLiteral("skfwh"), QStringLiteral("FW-01")},
            {QStringLiteral("yxrqq"), platform::DbSession::dateValue(kToday.addDays(-30))},
            {QStringLiteral("yxrqz"), platform::DbSession::dateValue(kToday.addDays(30))},
            {QStringLiteral("syzt"), QStringLiteral("01")}});
    insert(db, QStringLiteral("dy_jddm"),
           {{QStringLiteral("jdbm"), kCounterKey}, {QStringLiteral("jdh"), 1}});
}

// Puts back what a save wrote, so the next run binds the same values (not timed).
void restore(platform::DbSession &db)
{
    for (const char *sql :
         {"delete from fp_fptkzb", "delete from fp_fptkmx", "delete from fp_jzazfp", "delete from dy_wdh",
          "delete from dy_czrz", "update dy_jzazgc set kpje=0", "update dy_jddm set jdh=1",
          "update fp_fpkc set fpdqhm='00000001',kcfs=99999999,fpzt='01'"})
        db.exec(QString::fromLatin1(sql));
}

invoices::IssueRequest request(platform::DbSession &db)
{
    invoices::IssueRequest r;
    r.windowUnit = kUnit;
    r.operatorCode = kOperator;
    r.counterKey = kCounterKey;
    r.today = kToday;
    r.payee = {kTaxpayer, QStringLiteral("甲建筑公司"), QStringLiteral("440100123456789")};
    r.projectKey = kProjectKey;
    r.projectCode = QStringLiteral("GC001");
    r.projectName = QStringLiteral("滨江花园一期");
    r.floorArea = QStringLiteral("1250.5");
    r.completion = QStringLiteral("2014.12.31");
    r.category = QStringLiteral("土建");
    r.contractor = QStringLiteral("乙施工队");
    r.payer = QStringLiteral("丙置业公司");
    r.settlement = QStringLiteral("转账");
    r.bank = QStringLiteral("工商银行");
    r.account = QStringLiteral("6222000011112222");
    r.items[0] = {QStringLiteral("土方工程"), QStringLiteral("立方米"), QStringLiteral("100"),
                  QStringLiteral("12.5"), QStringLiteral("1250")};
    r.items[2] = {QStringLiteral("水电安装"), QStringLiteral("项"), QString(), QString(),
                  QStringLiteral("0.5")};
    r.fee = QStringLiteral("99.5");
    r.invoiceCode = kInvoiceCode;
    r.invoiceNumber = QStringLiteral("00000001");
    r.permission = invoices::loadIssuePermission(db, kUnit, kKind, kToday);
    return r;
}

struct Recorded
{
    QString sql;
    QVariantMap binds;
    QStringList names;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

int measure(const QString &backend, int runs)
{
    platform::ConnectionParams params;
    QTemporaryDir dir;
    if (backend == QLatin1String("sqlite")) {
        params.driver = QStringLiteral("QSQLITE");
        params.database = QDir(dir.path()).filePath(QStringLiteral("kelo_sever.db"));
    } else {
        params = platform::postgresParamsFromKeywords(qEnvironmentVariable("TARNXT_TEST_PG"));
        platform::DbSession server(QStringLiteral("server"));
        server.configure(params);
        if (!server.open())
            return std::fprintf(stderr, "%s\n", qPrintable(server.lastError())), 1;
        server.exec(QStringLiteral("drop database if exists tarnxt_bench_save"));
        server.exec(QStringLiteral("create database tarnxt_bench_save encoding 'UTF8'"));
        params.database = QStringLiteral("tarnxt_bench_save");
    }
    platform::DbSession db(QStringLiteral("bench"));
    db.configure(params);
    if (!db.open())
        return std::fprintf(stderr, "%s\n", qPrintable(db.lastError())), 1;
    fill(db);
    const invoices::IssueRequest issue = request(db);
    shell::LoginState login;

    // One save recorded: the statements the bare runs prepare once and execute.
    std::vector<Recorded> recorded;
    db.setStatementObserver([&](const QString &sql, const QVariantMap &binds) {
        recorded.push_back({sql, binds, {}});
    });
    const invoices::IssueResult first = invoices::issueInvoice(db, issue, login);
    db.setStatementObserver(nullptr);
    if (first.status != invoices::IssueStatus::Saved)
        return std::fprintf(stderr, "save failed: %s\n", qPrintable(first.error)), 1;

    const bool sqlite = backend == QLatin1String("sqlite");
    QSqlDatabase connection = db.database();
    // Transaction control is not prepared (the server refuses to); it runs as plain text.
    const QString beginText = sqlite ? QStringLiteral("begin immediate") : QStringLiteral("begin");
    QSqlQuery control(connection);
    std::vector<std::unique_ptr<QSqlQuery>> bare;
    for (const Recorded &r : recorded) {
        auto query = std::make_unique<QSqlQuery>(connection);
        query->setForwardOnly(true);
        if (!query->prepare(r.sql))
            return std::fprintf(stderr, "prepare failed: %s\n", qPrintable(r.sql)), 1;
        bare.push_back(std::move(query));
    }

    std::vector<double> program;
    std::vector<double> baseline;
    for (int run = 0; run < runs; ++run) {
        restore(db);
        QElapsedTimer timer;
        timer.start();
        const invoices::IssueResult result = invoices::issueInvoice(db, issue, login);
        program.push_back(timer.nsecsElapsed() / 1e6);
        if (result.status != invoices::IssueStatus::Saved)
            return std::fprintf(stderr, "save failed: %s\n", qPrintable(result.error)), 1;

        restore(db);
        timer.restart();
        bool ok = control.exec(beginText);
        for (std::size_t i = 0; i < bare.size() && ok; ++i) {
            QSqlQuery &q = *bare[i];
            for (auto it = recorded[i].binds.cbegin(); it != recorded[i].binds.cend(); ++it) {
                if (recorded[i].sql.contains(QLatin1Char(':') + it.key()))
                    q.bindValue(QLatin1Char(':') + it.key(), it.value());
            }
            ok = q.exec();
            if (!ok)
                std::fprintf(stderr, "%s: %s\n", qPrintable(recorded[i].sql),
                             qPrintable(q.lastError().text()));
            while (ok && q.isSelect() && q.next())
                q.value(0);
            q.finish();
        }
        ok = ok && control.exec(QStringLiteral("commit"));
        baseline.push_back(timer.nsecsElapsed() / 1e6);
        if (!ok)
            return std::fprintf(stderr, "bare statements failed\n"), 1;
    }
    const double p = median(program);
    const double b = median(baseline);
    std::printf(
        "%-8s window invoice save, %zu statements, %d runs: program %.3f ms, bare %.3f ms, ratio %.2fx\n",
        qPrintable(backend), recorded.size(), runs, p, b, p / b);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString which = args.size() > 1 ? args.at(1) : QStringLiteral("both");
    const int runs = args.size() > 2 ? args.at(2).toInt() : 301;
    int status = 0;
    try {
        if (which != QLatin1String("postgres"))
            status |= measure(QStringLiteral("sqlite"), runs);
        if (which != QLatin1String("sqlite")) {
            if (qEnvironmentVariable("TARNXT_TEST_PG").isEmpty())
                std::fprintf(stderr, "postgres: TARNXT_TEST_PG names no server\n");
            else
                status |= measure(QStringLiteral("postgres"), runs);
        }
    } catch (const platform::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return status;
}
