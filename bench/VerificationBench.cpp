// Measures the detail verification of one month of 10,000 invoices (generation and cancel)
// against the same set statements prepared once and run bare.
//
//   verification_bench [sqlite|postgres|both] [RUNS]
//
// SQLite keeps its file in a temporary directory; PostgreSQL uses the server named by
// TARNXT_TEST_PG and the database tarnxt_bench_verification. Beside the month verified, the
// taxpayer has eleven other months and other taxpayers share the tables, 120,000 invoices with
// two items each in all. The program's runs and the bare runs alternate in one process on one
// connection, the order swapped every run; each run generates the month and cancels it again,
// so every run starts from the same state. Medians are printed with their ratio.

#include "bench/BenchSupport.h"
#include "invoices/DetailVerification.h"
#include "platform/db/DbSession.h"
#include "platform/db/PostgresKeywords.h"
#include "platform/db/StatementCache.h"
#include "schema/Schema.h"
#include "shell/OfficeList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kOffice = QStringLiteral("14401000001");
const QString kOperator = QStringLiteral("NQ00007");
const QString kTaxpayer = QStringLiteral("144010000000001");
const QString kKind = QStringLiteral("261");
const int kYear = 2024;
const int kMonth = 6;
const int kMonthInvoices = 10000;
const int kTaxpayers = 10;
const int kMonths = 12;

const int kInvoices = kMonths * (kMonthInvoices + (kTaxpayers - 1) * kMonthInvoices / 10);

QString taxpayerId(int t)
{
    return QStringLiteral("1440100000000%1").arg(t + 1, 2, 10, QLatin1Char('0'));
}

// The i-th invoice of the filled tables, made from its number alone: holding all of them in
// the bench while they are written would count in its peak memory as the console's.
struct Invoice
{
    QString key, id, code, number;
    QDateTime issued;
    bool voided = false, red = false;
};

Invoice invoiceAt(int i)
{
    const int firstTaxpayer = kMonths * kMonthInvoices;
    const int t = i < firstTaxpayer ? 0 : 1 + (i - firstTaxpayer) / (kMonths * kMonthInvoices / 10);
    const int perMonth = t == 0 ? kMonthInvoices : kMonthInvoices / 10;
    const int rest = t == 0 ? i : (i - firstTaxpayer) % (kMonths * perMonth);
    const int m = rest / perMonth + 1;
    const int n = rest % perMonth;
    Invoice v;
    v.key = QStringLiteral("FP%1").arg(i);
    v.id = taxpayerId(t);
    v.code = QStringLiteral("14401%1%2").arg(t, 3, 10, QLatin1Char('0')).arg(m, 4, 10, QLatin1Char('0'));
    v.number = QStringLiteral("%1").arg(n + 1, 8, 10, QLatin1Char('0'));
    v.issued = QDateTime(QDate(kYear, m, 1 + n % 28), QTime(8, 0).addSecs(n % 36000));
    v.voided = n % 100 == 99;
    v.red = n % 250 == 249;
    return v;
}

// The taxpayers, their approvals, and 10,000 invoices a month for twelve months for the first
// taxpayer and a tenth of that for each other one; every invoice has two items, every
// hundredth is voided and every 250th is red-letter.
void fill(platform::DbSession &db)
{
    schema::createSchema(db);
    db.exec(QStringLiteral("insert into dy_swjg(swjgbm,swjgmc,qybj) values(:o,'一分局','01')"),
            {{QStringLiteral("o"), kOffice}});
    db.exec(QStringLiteral("insert into dy_sm(smbm,smmc) values('0201','建筑业')"));
    for (int t = 0; t < kTaxpayers; ++t) {
        const QString id = taxpayerId(t);
        db.exec(QStringLiteral("insert into dy_kpdw(qy_id,dwmc,swjgbm) values(:q,'建筑公司',:o)"),
                {{QStringLiteral("q"), id}, {QStringLiteral("o"), kOffice}});
        db.exec(QStringLiteral("insert into dy_yphd(wdh_yphd,qy_id,zgfpbm,fplxbm,szbm,smbm) "
                               "values(:w,:q,'000261','261','02','0201')"),
                {{QStringLiteral("w"), QStringLiteral("HD") + id}, {QStringLiteral("q"), id}});
    }
    bench::insertMany(db, QStringLiteral("fp_fptkzb"),
                      {QStringLiteral("kpwdh"), QStringLiteral("qy_id"), QStringLiteral("kprq"),
                       QStringLiteral("fplxbm"), QStringLiteral("fpdm"), QStringLiteral("fphm"),
                       QStringLiteral("kpje"), QStringLiteral("fpztbj"), QStringLiteral("chbj"),
                       QStringLiteral("cjbj"), QStringLiteral("bz1")},
                      kInvoices, [&](int i) {
                          const Invoice v = invoiceAt(i);
                          return QVariantList{v.key,
                                              v.id,
                                              platform::DbSession::dateTimeValue(v.issued),
                                              kKind,
                                              v.code,
                                              v.number,
                                              v.red ? -1000.5 : 1000.5 + i % 7,
                                              v.voided ? QStringLiteral("02") : QStringLiteral("01"),
                                              v.red ? QStringLiteral("1") : QString(),
                                              QStringLiteral("01"),
                                              QStringLiteral("备注")};
                      });
    bench::insertMany(
        db, QStringLiteral("fp_fptkmx"),
        {QStringLiteral("kpwdh"), QStringLiteral("wdxh"), QStringLiteral("kpxm")}, kInvoices * 2, [&](int i) {
            return QVariantList{QStringLiteral("FP%1").arg(i / 2), i % 2 + 1,
                                i % 2 ? QStringLiteral("水电安装") : QStringLiteral("土方工程")};
        });
    std::vector<int> red;
    for (int i = 0; i < kInvoices; ++i) {
        if (invoiceAt(i).red)
            red.push_back(i);
    }
    bench::insertMany(db, QStringLiteral("fp_hzfptk"),
                      {QStringLiteral("fpdm"), QStringLiteral("fphm"), QStringLiteral("yfpdm"),
                       QStringLiteral("yfphm"), QStringLiteral("qy_id")},
                      int(red.size()), [&](int i) {
                          const Invoice v = invoiceAt(red[std::size_t(i)]);
                          return QVariantList{v.code, v.number, v.code, QStringLiteral("00000001"), v.id};
                      });
    db.exec(QStringLiteral("analyze"));
}

struct Recorded
{
    QString sql;
    QVariantMap binds;
};

// The recorded statements prepared once on the connection, run bare in one transaction.
class Bare
{
public:
    Bare(QSqlDatabase connection, bool sqlite, const std::vector<Recorded> &recorded)
        : m_control(connection),
          m_begin(sqlite ? QStringLiteral("begin immediate") : QStringLiteral("begin")), m_recorded(recorded)
    {
        for (const Recorded &r : recorded) {
            auto query = std::make_unique<QSqlQuery>(connection);
            query->setForwardOnly(true);
            if (!query->prepare(r.sql))
                throw platform::DbError(QStringLiteral("prepare failed: ") + r.sql);
            m_queries.push_back(std::move(query));
            // The names are found once, as the program's statement cache finds them.
            QList<std::pair<QString, QVariant>> values;
            for (const QString &name : platform::StatementCache::placeholderNames(r.sql))
                values.append({QLatin1Char(':') + name, r.binds.value(name)});
            m_values.push_back(values);
        }
    }
    // Runs the statements with `key` in place of the recorded batch key: the program writes every
    // batch under a new key, and a key written and deleted before would cost the shared server a
    // look at the deleted rows when it checks the key is unique.
    void run(const QString &recordedKey, const QString &key)
    {
        bool ok = m_control.exec(m_begin);
        for (std::size_t i = 0; i < m_queries.size() && ok; ++i) {
            QSqlQuery &q = *m_queries[i];
            for (const auto &[name, value] : m_values[i])
                q.bindValue(name, value == QVariant(recordedKey) ? QVariant(key) : value);
            ok = q.exec();
            if (!ok)
                std::fprintf(stderr, "%s: %s\n", qPrintable(m_recorded[i].sql),
                             qPrintable(q.lastError().text()));
            while (ok && q.isSelect() && q.next())
                q.value(0);
            q.finish();
        }
        if (!ok || !m_control.exec(QStringLiteral("commit")))
            throw platform::DbError(QStringLiteral("bare statements failed"));
    }
    std::size_t size() const { return m_queries.size(); }

private:
    QSqlQuery m_control;
    QString m_begin;
    const std::vector<Recorded> &m_recorded;
    std::vector<std::unique_ptr<QSqlQuery>> m_queries;
    std::vector<QList<std::pair<QString, QVariant>>> m_values;
};

QString generate(platform::DbSession &db, const shell::OfficeList &offices)
{
    platform::ScopedTransaction t(db);
    const QString key =
        invoices::generateDetailBatch(db, kTaxpayer, kKind, kYear, kMonth, kOperator, offices);
    t.commit();
    return key;
}

void cancel(platform::DbSession &db, const shell::OfficeList &offices, const QString &key)
{
    platform::ScopedTransaction t(db);
    invoices::cancelDetailBatch(db, kTaxpayer, kKind, key, offices);
    t.commit();
}

int measure(const QString &backend, int runs)
{
    QTemporaryDir dir;
    const std::optional<platform::ConnectionParams> fresh =
        bench::freshDatabase(backend, dir.path(), QStringLiteral("tarnxt_bench_verification"));
    if (!fresh)
        return 1;
    const platform::ConnectionParams params = *fresh;
    platform::DbSession db(QStringLiteral("bench"));
    if (!bench::openSession(db, params))
        return 1;
    fill(db);
    const long filledPeak = bench::peakMegabytes();
    const shell::OfficeList offices({kOffice});

    // One generation and its cancel recorded: the statements the bare runs prepare once.
    std::vector<Recorded> generation;
    std::vector<Recorded> cancellation;
    std::vector<Recorded> *recording = &generation;
    db.setStatementObserver([&](const QString &sql, const QVariantMap &binds) {
        recording->push_back({sql, binds});
    });
    const QString recordedKey = generate(db, offices);
    const int lines = db.scalar(QStringLiteral("select count(*) from fp_fpbymx where wdh_byzb=:k"),
                                {{QStringLiteral("k"), recordedKey}})
                          .toInt();
    recording = &cancellation;
    cancel(db, offices, recordedKey);
    db.setStatementObserver(nullptr);

    const bool sqlite = backend == QLatin1String("sqlite");
    Bare bareGeneration(db.database(), sqlite, generation);
    Bare bareCancel(db.database(), sqlite, cancellation);

    QList<double> programGenerate, programCancel, bareGenerate, bareCancelTimes;
    for (int run = 0; run < runs; ++run) {
        const auto program = [&] {
            QElapsedTimer timer;
            timer.start();
            const QString key = generate(db, offices);
            programGenerate.append(timer.nsecsElapsed() / 1e6);
            timer.restart();
            cancel(db, offices, key);
            programCancel.append(timer.nsecsElapsed() / 1e6);
        };
        const auto bare = [&] {
            const QString key = QStringLiteral("%1-%2").arg(recordedKey).arg(run);
            QElapsedTimer timer;
            timer.start();
            bareGeneration.run(recordedKey, key);
            bareGenerate.append(timer.nsecsElapsed() / 1e6);
            timer.restart();
            bareCancel.run(recordedKey, key);
            bareCancelTimes.append(timer.nsecsElapsed() / 1e6);
        };
        if (run % 2 == 0) {
            program();
            bare();
        } else {
            bare();
            program();
        }
    }
    const double pg = bench::median(programGenerate);
    const double bg = bench::median(bareGenerate);
    const double pc = bench::median(programCancel);
    const double bc = bench::median(bareCancelTimes);
    std::printf("%-8s detail verification of %d lines, %d runs (medians):\n", qPrintable(backend), lines,
                runs);
    std::printf("%-8s   generate: program %.1f ms (%zu statements), bare %.1f ms, ratio %.2fx\n",
                qPrintable(backend), pg, generation.size(), bg, pg / bg);
    std::printf("%-8s   cancel:   program %.1f ms (%zu statements), bare %.1f ms, ratio %.2fx\n",
                qPrintable(backend), pc, cancellation.size(), bc, pc / bc);
    std::printf("%-8s   peak memory %ld MB (%ld MB when filled)\n", qPrintable(backend),
                bench::peakMegabytes(), filledPeak);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::measureOnBackends(app.arguments(), 9, measure);
}
