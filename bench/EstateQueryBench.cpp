// Measures two real-estate screens against the bare statements that give the same screen:
// the sales agreement query (first page of agreements and the footer's count and sums) and the
// project sales overview (a project of 20,000 house units opened down to a building's figures).
//
//   estate_query_bench fill    sqlite|postgres DIR [AGREEMENTS]   default 1,000,000 agreements
//   estate_query_bench measure sqlite|postgres DIR
//
// SQLite keeps its file in DIR; PostgreSQL uses the server named by TARNXT_TEST_PG and the
// database tarnxt_bench. "measure" runs in its own process so that its peak memory is the
// windows' alone. Bare statements, the window and, for the agreement query, a plain Qt program's
// view of the same statements (bench::PlainView) alternate within each run; medians are printed
// with the load average.

#include "bench/BenchSupport.h"
#include "platform/db/DbSession.h"
#include "platform/db/PostgresKeywords.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "realestate/AgreementQueries.h"
#include "realestate/TForm_fpcx_xxbdcht.h"
#include "realestate/TForm_fpcx_xxbdcxm.h"
#include "schema/Schema.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTreeWidget>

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

constexpr int kAgreements = 1000000;
constexpr int kOffices = 20;
constexpr int kDevelopers = 500;
constexpr int kUnits = 20000;  // house units of the one large project
constexpr int kBuildings = 20; // its buildings, a thousand units each
constexpr int kDays = 730;     // the agreements spread over two years up to today
// A search's two times swing by a third from run to run on a shared machine: more runs steady
// the medians the window and the plain program are compared by.
constexpr int kRuns = 15;

// The developers are the first taxpayers of the filled data.
QString developerId(int i)
{
    return bench::taxpayerId(i);
}

QString unitKey(int i)
{
    return QStringLiteral("FC%1").arg(i, 10, 10, QLatin1Char('0'));
}

QString buildingNo(int i)
{
    return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// The large project belongs to the first developer.
const QString kProjectKey = QStringLiteral("XM0000000000");

int fill(const QString &backend, const QString &dir, int agreements)
{
    platform::DbSession db(QStringLiteral("fill"));
    QElapsedTimer timer;
    timer.start();
    if (!bench::fillFirstTables(db, backend, dir, QStringLiteral("tarnxt_bench"), kOffices, kDevelopers,
                                QStringLiteral("房地产开发%1有限公司")))
        return 1;
    insertMany(db, QStringLiteral("dy_kpzg"),
               {QStringLiteral("rdwdh"), QStringLiteral("qy_id"), QStringLiteral("fplxbm")}, kDevelopers,
               [](int i) {
                   return QVariantList{QStringLiteral("ZG%1").arg(i, 8, 10, QLatin1Char('0')), developerId(i),
                                       QStringLiteral("361")};
               });
    const char *const kinds[] = {"住房", "营业房", "车库", "储藏间", "其它"};
    insertMany(db, QStringLiteral("dy_fwyt"), {QStringLiteral("lxbm"), QStringLiteral("ytmc")}, 5,
               [&](int i) {
                   return QVariantList{QString::number(i + 1), QString::fromUtf8(kinds[i])};
               });
    const QDateTime end = QDateTime::currentDateTime();
    // One project per developer, entered this month so that the overview lists them all.
    insertMany(db, QStringLiteral("dy_xxbdc_tdsy"),
               {QStringLiteral("wdh"), QStringLiteral("qy_id"), QStringLiteral("kfxqmc"),
                QStringLiteral("qs"), QStringLiteral("lrrq")},
               kDevelopers, [&](int i) {
                   return QVariantList{QStringLiteral("XM%1").arg(i, 10, 10, QLatin1Char('0')),
                                       developerId(i), QStringLiteral("锦绣花园%1").arg(i),
                                       QStringLiteral("一期"), platform::DbSession::dateTimeValue(end)};
               });
    // The large project's units: mostly homes, four in five sold.
    const int unitKinds[] = {1, 1, 1, 1, 1, 1, 2, 3, 4, 5};
    insertMany(db, QStringLiteral("dy_xxbdc_fckfmx"),
               {QStringLiteral("wdh"), QStringLiteral("fwdh"), QStringLiteral("qy_id"),
                QStringLiteral("kfxqmc"), QStringLiteral("qh"), QStringLiteral("lh"), QStringLiteral("fh"),
                QStringLiteral("fclx"), QStringLiteral("jzmj"), QStringLiteral("dj"), QStringLiteral("je"),
                QStringLiteral("sybz"), QStringLiteral("lrrq")},
               kUnits, [&](int i) {
                   return QVariantList{unitKey(i),
                                       kProjectKey,
                                       developerId(0),
                                       QStringLiteral("锦绣花园0"),
                                       QStringLiteral("一期"),
                                       buildingNo(i % kBuildings),
                                       QString::number(i / kBuildings + 101),
                                       QString::number(unitKinds[i % 10]),
                                       90.5 + i % 60,
                                       6800.0,
                                       (90.5 + i % 60) * 6800.0,
                                       (i / kBuildings) % 5 ? QStringLiteral("1") : QStringLiteral("0"),
                                       platform::DbSession::dateTimeValue(end)};
               });
    QRandomGenerator random(20140305);
    // The agreements: the first ones are the large project's sold units, the rest spread over
    // all developers; one in thirty returned.
    insertMany(
        db, QStringLiteral("dy_xxbdc"),
        {QStringLiteral("wdh"),   QStringLiteral("fwdh"),  QStringLiteral("qy_id"), QStringLiteral("sfdh"),
         QStringLiteral("qdrq"),  QStringLiteral("gfrmc"), QStringLiteral("zjhm"),  QStringLiteral("lxdh"),
         QStringLiteral("gfrdz"), QStringLiteral("fwdz"),  QStringLiteral("xqmc"),  QStringLiteral("qh"),
         QStringLiteral("lh"),    QStringLiteral("sh"),    QStringLiteral("jzzmj"), QStringLiteral("dj"),
         QStringLiteral("yhzk"),  QStringLiteral("ysje"),  QStringLiteral("fwzj"),  QStringLiteral("zt"),
         QStringLiteral("xgrq"),  QStringLiteral("lrrq")},
        agreements, [&](int i) {
            const bool ours = i < kUnits && (i / kBuildings) % 5 != 0;
            const int developer = ours ? 0 : int(random.bounded(kDevelopers));
            const QDateTime when = end.addSecs(-qint64(random.bounded(kDays * 86400)));
            const double area = 60.0 + i % 120;
            const double total = area * 6800.0;
            return QVariantList{QStringLiteral("HT%1").arg(i, 12, 10, QLatin1Char('0')),
                                ours ? unitKey(i) : QString(),
                                developerId(developer),
                                QStringLiteral("XY%1").arg(i, 9, 10, QLatin1Char('0')),
                                platform::DbSession::dateTimeValue(when),
                                QStringLiteral("购房人%1").arg(i % 99991),
                                QStringLiteral("440101198001%1").arg(i % 1000000, 6, 10, QLatin1Char('0')),
                                QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                                QStringLiteral("幸福路%1号").arg(i % 997),
                                QStringLiteral("锦绣花园%1号楼").arg(i % 40),
                                QStringLiteral("锦绣花园%1").arg(developer),
                                QStringLiteral("一期"),
                                buildingNo(i % kBuildings),
                                QString::number(i % 3000),
                                area,
                                6800.0,
                                0.0,
                                double(random.bounded(int(total))),
                                total,
                                i % 30 ? QStringLiteral("01") : QStringLiteral("02"),
                                platform::DbSession::dateTimeValue(when),
                                platform::DbSession::dateTimeValue(when)};
        });
    db.exec(QStringLiteral("analyze"));
    std::printf("filled %d agreements and %d house units in %.1f s\n", agreements, kUnits,
                timer.elapsed() / 1000.0);
    return 0;
}

// One bare statement through the same driver, its rows walked as a screen would take them; the
// first column of the first row is returned.
QVariant runBare(QSqlDatabase db, const QString &sql, const QVariantMap &binds, int rows)
{
    QSqlQuery statement(db);
    statement.setForwardOnly(true);
    statement.prepare(sql);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        statement.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!statement.exec())
        throw platform::DbError(statement.lastError().text());
    QVariant first;
    for (int i = 0; i < rows && statement.next(); ++i) {
        if (i == 0)
            first = statement.value(0);
        for (int c = 0; c < statement.record().count(); ++c)
            statement.value(c);
    }
    return first;
}

struct Figure
{
    QString what;
    QList<double> program;
    QList<double> bare;
    QList<double> plain; // empty where no plain view gives the same screen
};

void print(const Figure &f)
{
    const double p = median(f.program);
    const double b = median(f.bare);
    if (f.plain.isEmpty()) {
        std::printf("  %-50s %12.1f %12s %12.1f %7s %6.2fx\n", qPrintable(f.what), p, "-", b, "-", p / b);
        return;
    }
    const double v = median(f.plain);
    std::printf("  %-50s %12.1f %12.1f %12.1f %6.2fx %6.2fx\n", qPrintable(f.what), p, v, b, p / v, p / b);
}

// The agreement query over `from`..today: from the click to the first rows painted and to the
// footer painted, the bare first page and the bare page and aggregate beside them.
QList<Figure> measureAgreements(shell::AppContext &context, const QDate &from, const QString &what)
{
    const QDate today = QDate::currentDate();
    realestate::AgreementFilter filter;
    filter.from = from;
    filter.to = today;
    const platform::QueryBuilder query =
        realestate::agreementQuery(filter, context.login().queryOffices, false);

    realestate::TForm_fpcx_xxbdcht form(context);
    form.findChild<QDateEdit *>(QStringLiteral("dtp_rq1"))->setDate(filter.from);
    form.findChild<QDateEdit *>(QStringLiteral("dtp_rq2"))->setDate(filter.to);
    form.show();
    QApplication::processEvents();
    auto *grid = form.findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_xxbdc"));
    auto *find = form.findChild<QPushButton *>(QStringLiteral("sb_find"));
    const int page = grid->model()->pageRows();

    // The cheapest statements for the same screen: the first page with a limit, in the window's
    // order, and the footer's count and sums.
    const QString firstSql =
        query.statement(realestate::agreementOrder()) + QStringLiteral(" limit %1").arg(page);
    const QString footerSql =
        query.aggregateStatement({QStringLiteral("count(*)"), QStringLiteral("sum(b.jzzmj)"),
                                  QStringLiteral("sum(b.ysje)"), QStringLiteral("sum(b.fwzj)")});
    QSqlDatabase db = context.db().database();

    Figure first{what + QStringLiteral(", first rows"), {}, {}, {}};
    Figure footer{what + QStringLiteral(", footer"), {}, {}, {}};
    std::unique_ptr<bench::PlainView> plain;
    bench::RecordedStatement windowPage;
    qint64 rows = 0;
    // The first round only warms up (statements planned, pages read in, the plain program made)
    // and is not counted; each side starts from a window with no events left over from the other.
    const auto add = [](QList<double> &figures, int run, double ms) {
        if (run >= 0)
            figures.append(ms);
    };
    for (int run = -1; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        runBare(db, firstSql, query.binds(), page);
        add(first.bare, run, timer.nsecsElapsed() / 1e6);
        rows = runBare(db, footerSql, query.binds(), 1).toLongLong();
        add(footer.bare, run, timer.nsecsElapsed() / 1e6);
        bench::settle();

        timer.restart();
        if (run < 0)
            windowPage = bench::recordFirstPage(context.db(), [find] { find->click(); });
        else
            find->click();
        grid->repaint(); // the rows, their numbers, headers and scroll bars
        add(first.program, run, timer.nsecsElapsed() / 1e6);
        bench::waitForTotals(*grid);
        grid->footer()->repaint();
        add(footer.program, run, timer.nsecsElapsed() / 1e6);
        // The ladder of the grid's order follows the footer on the counting connection (for
        // results over eight pages): it is let finish, untimed, so that it does not run beside the
        // plain program measured next, as an operator's next search comes seconds later.
        if (grid->rowCount() > 8 * page)
            bench::waitForLadder(*grid);
        bench::settle();
        if (grid->rowCount() != rows || grid->footerText(1) != QString::number(rows))
            std::fprintf(stderr, "row counts differ: footer %s, grid %lld, bare %lld\n",
                         qPrintable(grid->footerText(1)), grid->rowCount(), rows);

        // The plain program copies the grid's columns once the window has shown them.
        if (!plain) {
            plain = std::make_unique<bench::PlainView>(context.db().params(), grid->view());
            if (!plain->connected())
                throw platform::DbError(QStringLiteral("the plain view has no connection"));
        }
        const bench::PlainView::Times times = plain->search(windowPage.sql, footerSql, windowPage.binds);
        add(first.plain, run, times.rows);
        add(footer.plain, run, times.footer);
        if (times.count != rows)
            std::fprintf(stderr, "plain view counts %lld vs %lld\n", times.count, rows);
    }
    first.what += QStringLiteral(" (%1 rows)").arg(rows);
    footer.what += QStringLiteral(" (%1 rows)").arg(rows);
    return {first, footer};
}

// The project sales overview: the developer found, its project's phase chosen and a building
// chosen, to the building's figures shown. Shown means painted as Qt paints after the clicks,
// only what they changed (the tree, the building list, the figures), like the agreement figures
// paint only their grid; with `wholeWindow` every control of the window is painted again as well.
Figure measureOverview(shell::AppContext &context, bool wholeWindow)
{
    realestate::TForm_fpcx_xxbdcxm form(context);
    form.findChild<QComboBox *>(QStringLiteral("cbb_tj"))->setCurrentIndex(0);
    form.findChild<QLineEdit *>(QStringLiteral("ed_lr"))->setText(developerId(0));
    form.show();
    QApplication::processEvents();
    auto *find = form.findChild<QPushButton *>(QStringLiteral("sb_find"));
    auto *tree = form.findChild<QTreeWidget *>(QStringLiteral("tr_qyid"));
    auto *buildings = form.findChild<QListWidget *>(QStringLiteral("lv_ld"));
    auto *sold = form.findChild<QLabel *>(QStringLiteral("lb_sl2"));

    const QDate today = QDate::currentDate();
    const QVariantMap developerBinds{{QStringLiteral("qyid"), developerId(0)},
                                     {QStringLiteral("kind"), QStringLiteral("361")}};
    QVariantMap projectBinds{{QStringLiteral("qy"), developerId(0)}};
    projectBinds.insert(QStringLiteral("rq1"), platform::DbSession::dateTimeValue(
                                                   shell::StartOfDay(QDate(today.year(), today.month(), 1))));
    projectBinds.insert(QStringLiteral("rq2"), platform::DbSession::dateTimeValue(shell::EndOfDay(today)));
    const QVariantMap projectKey{{QStringLiteral("1"), kProjectKey}};
    const QVariantMap buildingKeys{{QStringLiteral("1"), kProjectKey}, {QStringLiteral("3"), buildingNo(0)}};
    QSqlDatabase db = context.db().database();

    Figure figure{wholeWindow ? QStringLiteral("overview, whole window painted")
                              : QStringLiteral("overview to building figures"),
                  {},
                  {},
                  {}};
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The bare statements of the same screen: the developer and its projects, the buildings
        // of the project, and the building's units per kind, sold and for sale, and sums.
        runBare(db,
                QStringLiteral("select a.dwmc,a.qy_id from dy_kpdw a,dy_kpzg c where a.qy_id=c.qy_id and "
                               "c.fplxbm=:kind and a.qy_id=:qyid"),
                developerBinds, 10);
        runBare(db,
                QStringLiteral("select wdh,kfxqmc,qs from dy_xxbdc_tdsy where lrrq>=:rq1 and lrrq<=:rq2 and "
                               "qy_id=:qy order by wdh"),
                projectBinds, 100);
        runBare(db, QStringLiteral("select distinct lh from dy_xxbdc_fckfmx where fwdh=:1 order by lh"),
                projectKey, 1000);
        runBare(db,
                QStringLiteral("select fclx,count(fh),sum(jzmj),sum(case when sybz='1' then 1 else 0 end),"
                               "sum(case when sybz='0' then 1 else 0 end) from dy_xxbdc_fckfmx where fwdh=:1 "
                               "and lh=:3 group by fclx"),
                buildingKeys, 10);
        runBare(db,
                QStringLiteral("select sum(b.ysje),sum(b.fwzj) from dy_xxbdc_fckfmx a,dy_xxbdc b where "
                               "a.wdh=b.fwdh and a.fwdh=:1 and a.lh=:3"),
                buildingKeys, 1);
        figure.bare.append(timer.nsecsElapsed() / 1e6);

        sold->clear();
        QApplication::processEvents(); // the cleared label is painted before the clock starts
        timer.restart();
        find->click();
        QTreeWidgetItem *phase = tree->topLevelItem(0)->child(0)->child(0);
        tree->setCurrentItem(phase);
        emit tree->itemClicked(phase, 0);
        buildings->setCurrentRow(0);
        emit buildings->itemClicked(buildings->item(0));
        if (wholeWindow)
            form.repaint();
        else
            QApplication::processEvents();
        figure.program.append(timer.nsecsElapsed() / 1e6);
        if (buildings->count() != kBuildings || sold->text().isEmpty())
            std::fprintf(stderr, "overview: %d buildings, sold \"%s\"\n", buildings->count(),
                         qPrintable(sold->text()));
    }
    figure.what += QStringLiteral(" (%1 sold in the building)").arg(sold->text());
    return figure;
}

int measure(const QString &backend, const QString &dir)
{
    bench::BenchConsole console(backend, dir, kOffices);
    if (!console.connected())
        return 1;
    shell::AppContext &context = console.context();
    context.login().canQuery = true;

    const qint64 agreements =
        runBare(context.db().database(), QStringLiteral("select count(*) from dy_xxbdc"), {}, 1).toLongLong();
    const QDate today = QDate::currentDate();
    QList<Figure> figures;
    figures.append(measureAgreements(context, QDate(today.year(), today.month(), 1),
                                     QStringLiteral("agreements, this month")));
    figures.append(measureAgreements(context, today.addDays(-kDays - 1), QStringLiteral("agreements, all")));
    figures.append(measureOverview(context, false));
    figures.append(measureOverview(context, true));

    std::printf("%s, %lld agreements, %d house units, medians of %d, load %s, peak %ld MB\n",
                qPrintable(backend), agreements, kUnits, kRuns, qPrintable(bench::loadAverage()),
                peakMegabytes());
    std::printf("  %-50s %12s %12s %12s %7s %7s\n", "figure", "window ms", "plain ms", "bare ms", "/plain",
                "/bare");
    for (const Figure &f : figures)
        print(f);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s fill|measure sqlite|postgres DIR [AGREEMENTS]\n", argv[0]);
        return 2;
    }
    QDir().mkpath(args.at(3));
    try {
        if (args.at(1) == QLatin1String("fill"))
            return fill(args.at(2), args.at(3), args.size() > 4 ? args.at(4).toInt() : kAgreements);
        return measure(args.at(2), args.at(3));
    } catch (const platform::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
