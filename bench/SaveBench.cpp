// Measures what the operator of the construction invoice window waits for when pressing "保存" (the
// checks, the save, the window starting over on the next number and painting what changed)
// against its baseline: the fewest bare statements that store the same invoice, prepared once,
// and a plain Qt form of as many fields (bench::PlainForm) started over and painted.
//
//   save_bench [sqlite|postgres|both] [RUNS]
//
// SQLite keeps its file in a temporary directory; PostgreSQL uses the server named by
// TARNXT_TEST_PG and the database tarnxt_bench_save. The click and the bare statements alternate in
// one process on one connection; before every run the rows a save writes are put back and the
// window is filled in anew and painted (not timed), so every run starts from the same state and
// both sides leave the same rows behind. The success message box is not shown: the operator's
// wait for it is his own.
//
// The bare statements: the roll moved on from the number issued, the document and print counters
// raised (each giving its value), the invoice's rows (one insert per table, of the rows the click
// stored) and the project's invoiced total raised while its budget allows it.

#include "bench/BenchSupport.h"
#include "invoices/TForm_fptk_jzaz.h"
#include "invoices/WindowIssuing.h"
#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "schema/Schema.h"
#include "shell/AppContext.h"
#include "shell/LoginState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QWindow>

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
const QDate kToday = QDate::currentDate();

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

// Says nothing and answers yes: the bench times the window, not a message box.
struct SilentPrompter : platform::Prompter
{
    void message(QWidget *, const QString &, Icon) override {}
    Answer question(QWidget *, const QString &, Icon) override { return Answer::Yes; }
};

// The window as the operator fills it in: the taxpayer and project looked up, two items and a fee.
void fillIn(invoices::TForm_fptk_jzaz &form)
{
    const auto type = [&form](const char *name, const QString &value) {
        form.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(value);
    };
    const auto click = [&form](const char *name) {
        form.findChild<QPushButton *>(QString::fromLatin1(name))->click();
    };
    type("ed_qyid", kTaxpayer);
    click("sb_findqyid");
    type("ed_xmbm", QStringLiteral("GC001"));
    click("sb_find");
    type("ed_fkdw", QStringLiteral("丙置业公司"));
    type("ed_xm1", QStringLiteral("土方工程"));
    type("ed_dw1", QStringLiteral("立方米"));
    type("ed_je1", QStringLiteral("1250"));
    type("ed_glfy", QStringLiteral("0.5"));
    type("ed_jsfs", QStringLiteral("转账"));
    type("ed_khyh", QStringLiteral("工商银行"));
    type("ed_yhzh", QStringLiteral("6222000011112222"));
}

// Shows the window and lets it be exposed and painted, as the operator's screen has it.
void settle(QWidget &form)
{
    form.show();
    for (int i = 0; i < 100 && !(form.windowHandle() && form.windowHandle()->isExposed()); ++i)
        QApplication::processEvents();
    QApplication::processEvents();
}

// The rows an invoice leaves behind, to compare the click's with the bare statements'.
QString stored(platform::DbSession &db)
{
    QStringList parts;
    for (const char *sql :
         {"select count(*) from fp_fptkzb", "select count(*) from fp_fptkmx",
          "select count(*) from fp_jzazfp", "select fpdqhm from fp_fpkc", "select kcfs from fp_fpkc",
          "select kpje from dy_jzazgc", "select jdh from dy_jddm", "select wdh from dy_wdh"})
        parts << db.scalar(QString::fromLatin1(sql)).toString();
    return parts.join(QLatin1Char('|'));
}

struct Statement
{
    QString sql;
    QVariantMap binds;
};

// One insert per table of the rows an invoice has there, with the values the click stored: the
// shared server writes them inside its save procedure, where no statement of the session sees them.
std::vector<Statement> storedInserts(platform::DbSession &db)
{
    std::vector<Statement> inserts;
    for (const char *table : {"fp_fptkzb", "fp_fptkmx", "fp_jzazfp"}) {
        QSqlQuery q =
            db.exec(QStringLiteral("select * from %1 order by 1,2").arg(QString::fromLatin1(table)));
        QStringList columns;
        QStringList rows;
        QVariantMap binds;
        while (q.next()) {
            const QSqlRecord record = q.record();
            QStringList marks;
            for (int c = 0; c < record.count(); ++c) {
                if (rows.isEmpty())
                    columns << record.fieldName(c);
                const QString mark = QStringLiteral("%1_%2").arg(record.fieldName(c)).arg(rows.size());
                marks << QLatin1Char(':') + mark;
                binds.insert(mark, q.value(c));
            }
            rows << QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        inserts.push_back({QStringLiteral("insert into %1 (%2) values %3")
                               .arg(QString::fromLatin1(table), columns.join(QLatin1Char(',')),
                                    rows.join(QLatin1Char(','))),
                           binds});
    }
    return inserts;
}

// The fewest statements that store the invoice the click stored, with its rows' inserts.
std::vector<Statement> bareStatements(const std::vector<Statement> &inserts, double total)
{
    std::vector<Statement> bare{
        {QStringLiteral("update fp_fpkc set fpdqhm=:next,kcfs=:left,fpzt=:state where qy_id=:qyid"
                        " and fplxbm=:fplxbm and fpdm=:fpdm and fpdqhm=:fphm and fpzt<>'02'"),
         {{QStringLiteral("next"), QStringLiteral("00000002")},
          {QStringLiteral("left"), 99999998},
          {QStringLiteral("state"), QStringLiteral("01")},
          {QStringLiteral("qyid"), kUnit},
          {QStringLiteral("fplxbm"), kKind},
          {QStringLiteral("fpdm"), kInvoiceCode},
          {QStringLiteral("fphm"), QStringLiteral("00000001")}}},
        {QStringLiteral("insert into dy_wdh (czybm, wdh) values (:czybm, 1)"
                        " on conflict (czybm) do update set wdh = dy_wdh.wdh + 1 returning wdh"),
         {{QStringLiteral("czybm"), kOperator}}},
        {QStringLiteral("update dy_jddm set jdh=jdh+1 where jdbm=:jdbm returning jdh"),
         {{QStringLiteral("jdbm"), kCounterKey}}},
    };
    bare.insert(bare.end(), inserts.begin(), inserts.end());
    bare.push_back({QStringLiteral("update dy_jzazgc set kpje=kpje+:je where wdh=:wdh and qy_id=:qyid"
                                   " and gcys-kpje>=:je"),
                    {{QStringLiteral("je"), total},
                     {QStringLiteral("wdh"), kProjectKey},
                     {QStringLiteral("qyid"), kTaxpayer}}});
    return bare;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

int measure(const QString &backend, int runs)
{
    QTemporaryDir dir;
    const std::optional<platform::ConnectionParams> fresh =
        bench::freshDatabase(backend, dir.path(), QStringLiteral("tarnxt_bench_save"));
    if (!fresh)
        return 1;
    const platform::ConnectionParams params = *fresh;
    {
        platform::DbSession setup(QStringLiteral("setup"));
        if (!bench::openSession(setup, params))
            return 1;
        fill(setup);
        insert(setup, QStringLiteral("dy_czy"),
               {{QStringLiteral("czybm"), kOperator},
                {QStringLiteral("czydlm"), QStringLiteral("wc")},
                {QStringLiteral("czymc"), QStringLiteral("窗口甲")},
                {QStringLiteral("qy_id"), kUnit}});
    }
    bench::writeInstallation(
        dir.path(), params, QStringLiteral("[invoices]\nPrintCounterKey=") + kCounterKey + QLatin1Char('\n'));
    SilentPrompter prompter;
    shell::AppContext context(dir.path(), prompter);
    if (!context.connectMainDatabase())
        return std::fprintf(stderr, "%s\n", qPrintable(context.db().lastError())), 1;
    context.login().currentOperatorUnit = kUnit;
    context.login().currentOperatorCode = kOperator;
    platform::DbSession &db = context.db();

    // One click recorded: the invoice's rows it stored go into the bare statements.
    int clickStatements = 0;
    QString clickStored;
    {
        restore(db);
        invoices::TForm_fptk_jzaz form(context);
        fillIn(form);
        settle(form);
        db.setStatementObserver([&](const QString &, const QVariantMap &) { ++clickStatements; });
        form.findChild<QPushButton *>(QStringLiteral("sb_save"))->click();
        db.setStatementObserver(nullptr);
        clickStored = stored(db);
    }
    if (db.scalar(QStringLiteral("select count(*) from fp_fptkzb")).toInt() != 1)
        return std::fprintf(stderr, "the click saved no invoice\n"), 1;
    const std::vector<Statement> statements =
        bareStatements(storedInserts(db), db.scalar(QStringLiteral("select kpje from fp_fptkzb")).toDouble());

    const bool sqlite = backend == QLatin1String("sqlite");
    QSqlDatabase connection = db.database();
    // Transaction control is not prepared (the server refuses to); it runs as plain text.
    const QString beginText = sqlite ? QStringLiteral("begin immediate") : QStringLiteral("begin");
    QSqlQuery control(connection);
    std::vector<std::unique_ptr<QSqlQuery>> bare;
    for (const Statement &statement : statements) {
        auto query = std::make_unique<QSqlQuery>(connection);
        query->setForwardOnly(true);
        if (!query->prepare(statement.sql))
            return std::fprintf(stderr, "prepare failed: %s\n", qPrintable(statement.sql)), 1;
        bare.push_back(std::move(query));
    }

    std::vector<double> program;
    std::vector<double> writes;
    std::vector<double> startOver;
    std::vector<double> paint;
    std::vector<double> baseline;
    std::vector<double> plainForm;
    std::unique_ptr<bench::PlainForm> plain;
    for (int run = 0; run < runs; ++run) {
        restore(db);
        {
            invoices::TForm_fptk_jzaz form(context);
            fillIn(form);
            settle(form);
            auto *save = form.findChild<QPushButton *>(QStringLiteral("sb_save"));
            // Both sides start on a connection that has just answered, not one the server let
            // go idle while the window was being filled in.
            db.scalar(QStringLiteral("select 1"));
            QElapsedTimer timer;
            qint64 committing = 0;
            db.setCommitHook([&] { committing = timer.nsecsElapsed(); });
            timer.start();
            save->click();
            const qint64 returned = timer.nsecsElapsed();
            // What the click changed is laid out and painted before the operator sees it.
            QApplication::processEvents();
            const qint64 painted = timer.nsecsElapsed();
            db.setCommitHook(nullptr);
            if (!plain)
                plain = std::make_unique<bench::PlainForm>(form);
            program.push_back(painted / 1e6);
            writes.push_back(committing / 1e6);
            startOver.push_back((returned - committing) / 1e6);
            paint.push_back((painted - returned) / 1e6);
        }
        if (stored(db) != clickStored)
            return std::fprintf(stderr, "the click stored %s\n", qPrintable(stored(db))), 1;

        restore(db);
        plain->fillIn();
        control.exec(QStringLiteral("select 1"));
        control.finish();
        QElapsedTimer timer;
        timer.start();
        bool ok = control.exec(beginText);
        for (std::size_t i = 0; i < bare.size() && ok; ++i) {
            QSqlQuery &q = *bare[i];
            bench::bindNamed(q, statements[i].sql, statements[i].binds);
            ok = q.exec();
            if (!ok)
                std::fprintf(stderr, "%s: %s\n", qPrintable(statements[i].sql),
                             qPrintable(q.lastError().text()));
            // The counters give their values, as the save reads them.
            while (ok && q.next()) {
            }
            q.finish();
        }
        ok = ok && control.exec(QStringLiteral("commit"));
        const qint64 written = timer.nsecsElapsed();
        plain->startOver(QStringLiteral("00000002"));
        baseline.push_back(timer.nsecsElapsed() / 1e6);
        plainForm.push_back((timer.nsecsElapsed() - written) / 1e6);
        if (!ok)
            return std::fprintf(stderr, "bare statements failed\n"), 1;
        if (stored(db) != clickStored)
            return std::fprintf(stderr, "the bare statements stored %s, the click %s\n",
                                qPrintable(stored(db)), qPrintable(clickStored)),
                   1;
    }
    // The operator waits for the painted window; what the click itself costs is shown beside it.
    const double p = median(program);
    const double b = median(baseline);
    const double f = median(plainForm);
    const double unpainted = median(writes) + median(startOver);
    std::printf(
        "%-8s construction invoice save click (%d statements) against %zu bare statements and a plain form "
        "started over, medians of %d, load %s: click %.3f ms (checks and writes %.3f, commit and starting "
        "over %.3f, layout and paint %.3f), baseline %.3f ms (plain form %.3f), ratio %.2fx (%.2fx of the "
        "bare statements before painting)\n",
        qPrintable(backend), clickStatements, statements.size(), runs, qPrintable(bench::loadAverage()), p,
        median(writes), median(startOver), median(paint), b, f, p / b, unpainted / (b - f));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::measureOnBackends(app.arguments(), 301, measure);
}
