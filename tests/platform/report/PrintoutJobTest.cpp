// A grid's printout as one job: closing, cancelling and another console saving in the middle of
// it, with the shared server paused where the window must not wait for it.
#include "platform/report/PrintoutJob.h"
#include "platform/db/DbSession.h"
#include "platform/db/QueryBuilder.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridReport.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/GridTotals.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <sys/types.h>

using platform::GridColumn;

namespace {

// How long the window may stay busy after a close or a cancel; the sanitizers' checks make every
// step several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kFreeWithinMs = 1000;
#else
constexpr qint64 kFreeWithinMs = 200;
#endif

// The shared server stops answering (its postmaster and the test database's backends other than
// the test's own session are stopped), as a server under a backup or a network that stalls
// does, until resume() or, so that a console that waits for it cannot hold the test for ever,
// `for` milliseconds pass. The embedded file cannot be paused: there it does nothing.
class ServerPause
{
public:
    ServerPause(platform::DbSession &db, int forMs = 4000)
    {
        if (db.backend() != platform::DbBackend::Postgres)
            return;
        QSqlQuery others = db.exec(QStringLiteral("select pid from pg_stat_activity where datname = "
                                                  "current_database() and pid <> pg_backend_pid()"));
        while (others.next())
            m_pids.append(others.value(0).toInt());
        m_pids.append(parentOf(db.scalar(QStringLiteral("select pg_backend_pid()")).toInt()));
        for (int pid : std::as_const(m_pids))
            ::kill(pid, SIGSTOP);
        m_resumer = std::thread([this, forMs] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(forMs), [this] { return m_resumed; });
            resumeLocked();
        });
    }
    ~ServerPause() { resume(); }
    void resume()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            resumeLocked();
        }
        m_changed.notify_all();
        if (m_resumer.joinable())
            m_resumer.join();
    }
    bool pausing() const { return !m_pids.isEmpty(); }

private:
    static int parentOf(int pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string state;
        int parent = 0;
        fields >> state >> parent;
        return parent;
    }
    void resumeLocked()
    {
        if (m_resumed)
            return;
        m_resumed = true;
        for (int pid : std::as_const(m_pids))
            ::kill(pid, SIGCONT);
    }

    QList<int> m_pids;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_resumed = false;
    std::thread m_resumer;
};

// A listing of `rows` taxpayers: a number, a name ("R<number>" and, for a long listing, a long
// company name that wraps on paper) and an amount summed in the footer.
class PrintoutJobTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(
            QStringLiteral("create table listed (n integer primary key, mc varchar(200), je numeric(14,2))"));
        QList<GridColumn> columns(3);
        columns[0].title = QStringLiteral("编号");
        columns[0].footer = GridColumn::Footer::Label;
        columns[1].title = QStringLiteral("单位名称");
        columns[1].width = 120;
        columns[2].title = QStringLiteral("金额");
        columns[2].kind = GridColumn::Kind::Number;
        columns[2].decimals = 2;
        columns[2].footer = GridColumn::Footer::Sum;
        columns[2].sumExpression = QStringLiteral("je");
        m_columns = columns;
        grid.setColumns(columns);
        grid.resize(600, 300);
        grid.show();
    }

    bool postgres() { return db().backend() == platform::DbBackend::Postgres; }

    // Rows numbered from 0; `wrapping` names are long enough to wrap on paper.
    void fill(int rows, bool wrapping)
    {
        fill(rows, wrapping ? QStringLiteral(
                                  "'R' || n || "
                                  "' 某某市某某区某某街道某某房地产开发有限责任公司某某项目部某某工程指挥部'")
                            : QStringLiteral("'R' || n"));
    }

    // Rows numbered from 0 (n), each named by the expression `name` of n.
    void fill(int rows, const QString &name)
    {
        if (postgres())
            db().exec(QStringLiteral("insert into listed select n, %1, n * 1.5 from generate_series(0, %2) n")
                          .arg(name)
                          .arg(rows - 1));
        else
            db().exec(
                QStringLiteral("insert into listed with recursive s(n) as (select 0 union all select n + 1 "
                               "from s where n < %2) select n, %1, n * 1.5 from s")
                    .arg(name)
                    .arg(rows - 1));
    }

    void open(const QString &fromWhere = QStringLiteral("from listed"))
    {
        grid.open(db(), platform::QueryBuilder(QStringLiteral("n,mc,je"), fromWhere), QStringLiteral("n"));
    }

    // A footer whose sum takes many seconds: every row looks through every other.
    void openSlowlyCounted()
    {
        QList<GridColumn> columns = m_columns;
        columns[2].sumExpression =
            QStringLiteral("(select count(*) from listed x, listed y where x.mc = listed.mc || y.mc)");
        grid.setColumns(columns);
        open();
    }

    // Paper on which the long names wrap, so that the rows take heights of their own and are laid
    // out as they are read.
    static platform::ReportTemplate portrait()
    {
        return platform::ReportTemplate::parse(
            "<report version=\"1\"><page size=\"A5\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>"
            "<table header-height=\"8\" row-height=\"7\" size=\"9\" footer=\"true\"/></report>",
            QStringLiteral("listing.rmf"));
    }

    QList<GridColumn> m_columns;
    platform::ResultGrid grid;
};

TEST_F(PrintoutJobTest, ClosingThePreviewWhileItLaysOutWaitsForNothing)
{
    fill(30000, true);
    open();
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    auto document = std::make_shared<platform::ReportDocument>(portrait(), platform::reportGridOf(grid));
    ASSERT_FALSE(document->isLaidOut());
    ServerPause pause(db()); // the rest of the rows stop coming
    auto *preview = new platform::ReportPreview(*document, nullptr);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
    QPointer<platform::ReportPreview> shown(preview);

    // The preview lays out between the window's events: they keep coming.
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(100);
    EXPECT_LT(clock.elapsed(), 100 + kFreeWithinMs);

    QTimer::singleShot(0, preview, &QWidget::close);
    clock.restart();
    EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown.isNull(); }, 3000));
    EXPECT_LT(clock.elapsed(), kFreeWithinMs);
    clock.restart();
    document.reset();
    EXPECT_LT(clock.elapsed(), kFreeWithinMs);
}

TEST_F(PrintoutJobTest, APreviewIsBuiltOnceItsFirstRowsAreReadWithTheWindowAnswering)
{
    fill(30000, true);
    open();
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    const platform::ReportGrid report = platform::reportGridOf(grid);
    // The widest values are read before the server stops answering; the rows are not.
    report.job->measure();
    ASSERT_TRUE(report.job->waitForFirstRows(10000)); // nothing read ahead yet: the widest values
    ServerPause pause(db());
    std::shared_ptr<platform::ReportDocument> document;
    QObject window;
    QElapsedTimer clock;
    clock.start();
    platform::whenFirstPageReady(report, &window, [&document, &report] {
        document = std::make_shared<platform::ReportDocument>(portrait(), report);
    });
    EXPECT_LT(clock.elapsed(), kFreeWithinMs);
    if (pause.pausing()) {
        QTest::qWait(100);
        EXPECT_FALSE(document) << "built while its first rows were still on their way";
        pause.resume();
    }
    ASSERT_TRUE(QTest::qWaitFor([&document] { return document != nullptr; }, 10000));
    // Its first page is laid out from the rows read ahead.
    EXPECT_GT(document->rowsLaidOut(), 0);
}

TEST_F(PrintoutJobTest, AFooterBeingCountedHoldsNoGetterAndPrintsOnItsSignal)
{
    fill(3000, false);
    openSlowlyCounted();
    ASSERT_TRUE(grid.isCounting());

    // Reading the footer while it is counted returns at once, blank.
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(grid.footerText(2).isEmpty());
    EXPECT_EQ(grid.columnSum(2), 0);
    EXPECT_LT(clock.elapsed(), kFreeWithinMs);

    // A print asked for twice waits for the count and runs once.
    int printed = 0;
    QList<bool> pending;
    QObject listening; // goes before `pending` does
    QObject::connect(&grid, &platform::ResultGrid::printPending, &listening,
                     [&pending](bool p) { pending.append(p); });
    grid.whenTotalsReady(&grid, [&printed] { ++printed; });
    grid.whenTotalsReady(&grid, [&printed] { ++printed; });
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(pending, QList<bool>{true});

    // Querying again drops the print asked for the rows before.
    grid.setColumns(m_columns);
    open();
    EXPECT_EQ(pending, (QList<bool>{true, false}));
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    EXPECT_EQ(printed, 0);

    // Asked while the (quick) count runs, the print comes with the footer's figures.
    QString footer;
    open();
    grid.whenTotalsReady(&grid, [&] {
        ++printed;
        footer = grid.footerText(2);
    });
    ASSERT_TRUE(QTest::qWaitFor([&printed] { return printed > 0; }, 20000));
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(footer, QStringLiteral("6747750.00"));
}

TEST_F(PrintoutJobTest, CancellingTheCountNeverWaitsForTheServer)
{
    fill(3000, false);
    // The second search reads a table of its own: the count's backend, stopped at an arbitrary
    // instant, may hold a buffer of `listed` locked for the moment it takes to mark it, and the
    // window's new statement on that buffer would then wait for the server to go on, which is not
    // the cancel being tested.
    db().exec(QStringLiteral("create table listed_again (n integer primary key, mc varchar(200), "
                             "je numeric(14,2))"));
    db().exec(QStringLiteral("insert into listed_again values (0, 'R0', 0), (1, 'R1', 1.5)"));
    auto *window = new QWidget;
    auto *counted = new platform::ResultGrid(window);
    counted->setColumns(m_columns);
    QList<GridColumn> columns = m_columns;
    columns[2].sumExpression =
        QStringLiteral("(select count(*) from listed x, listed y where x.mc = listed.mc || y.mc)");
    counted->setColumns(columns);
    counted->open(db(), platform::QueryBuilder(QStringLiteral("n,mc,je"), QStringLiteral("from listed")),
                  QStringLiteral("n"));
    ASSERT_TRUE(counted->isCounting());
    QTest::qWait(200); // the count is under way on the server
    bool printed = false;
    counted->whenTotalsReady(window, [&printed] { printed = true; });
    ServerPause pause(db());

    // Querying again and closing the window each cancel the count: the window is free at once.
    QElapsedTimer clock;
    clock.start();
    counted->setColumns(m_columns);
    counted->open(db(),
                  platform::QueryBuilder(QStringLiteral("n,mc,je"), QStringLiteral("from listed_again")),
                  QStringLiteral("n"));
    EXPECT_LT(clock.elapsed(), kFreeWithinMs);
    clock.restart();
    delete window;
    EXPECT_LT(clock.elapsed(), kFreeWithinMs);
    pause.resume();
    QTest::qWait(100);
    EXPECT_FALSE(printed);
}

TEST_F(PrintoutJobTest, CancellingAnExportEndsItsReadingAtOnce)
{
    fill(60000, false);
    open();
    ASSERT_TRUE(testing_support::waitForTotals(grid));

    // A printout given up before it is made reads nothing.
    {
        const platform::ReportGrid abandoned = platform::reportGridOf(grid);
        QTest::qWait(100);
        ASSERT_TRUE(abandoned.job);
        EXPECT_EQ(abandoned.job->fetchCount(), 0);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cancelled.pdf"));
    std::unique_ptr<ServerPause> pause;
    QElapsedTimer sinceCancel;
    int calls = 0;
    QString error;
    const bool written =
        grid.exportReport(platform::ReportExportFormat::Pdf, path, &error, [&](qint64, qint64) {
            // Midway the server stops answering, and the clerk cancels.
            if (++calls == 20)
                pause = std::make_unique<ServerPause>(db());
            if (calls < 40)
                return true;
            sinceCancel.start();
            return false;
        });
    EXPECT_LT(sinceCancel.elapsed(), kFreeWithinMs);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, QStringLiteral("已取消"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PrintoutJobTest, RowsReadIntoSpentBatchesAreTheRowsOfTheResult)
{
    // Names of every length in turn, empty and missing ones among them, so that a text read into
    // a spent row's text is longer, shorter or no text at all; many batches go round.
    constexpr int kRows = 12000;
    fill(kRows, QStringLiteral("case n % 5 when 0 then '' when 1 then null when 2 then 'R' || n "
                               "when 3 then '某某市某某区某某街道有限责任公司' || n else 'é' || n end"));
    open();
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    const auto expectedName = [](int n) {
        switch (n % 5) {
        case 0:
        case 1:
            return QString();
        case 2:
            return QStringLiteral("R%1").arg(n);
        case 3:
            return QStringLiteral("某某市某某区某某街道有限责任公司%1").arg(n);
        default:
            return QStringLiteral("é%1").arg(n);
        }
    };

    const platform::ReportGrid report = platform::reportGridOf(grid);
    std::unique_ptr<platform::ReportRowCursor> cursor = report.openRows(0);
    QList<QVariantList> kept; // a printout may hold on to rows it was handed
    QVariantList values;
    int n = 0;
    while (cursor->next(values)) {
        ASSERT_EQ(values.value(0).toInt(), n);
        EXPECT_EQ(values.value(1).toString(), expectedName(n)) << n;
        EXPECT_EQ(values.value(1).isNull(), n % 5 == 1) << n;
        EXPECT_DOUBLE_EQ(values.value(2).toDouble(), n * 1.5) << n;
        if (n % 7 == 0)
            kept.append(values);
        ++n;
    }
    EXPECT_EQ(n, kRows);
    for (const QVariantList &row : std::as_const(kept)) {
        const int k = row.value(0).toInt();
        EXPECT_EQ(k % 7, 0);
        EXPECT_EQ(row.value(1).toString(), expectedName(k)) << k;
    }
}

TEST_F(PrintoutJobTest, EveryPartOfALongPdfPrintsTheRowsOfOneMoment)
{
    // Another console keeps saving while the printout is written: it retires the lowest number and
    // adds one past the highest in each save, so that any one moment holds as many rows, numbered
    // without a gap.
    constexpr int kRows = 30000;
    fill(kRows, false);
    open();
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread other([this, &stop, &saves] {
        auto console = openSecondSession(QStringLiteral("other_console"));
        while (!stop) {
            platform::ScopedTransaction save(*console);
            const int lowest = console->scalar(QStringLiteral("select min(n) from listed")).toInt();
            const int highest = console->scalar(QStringLiteral("select max(n) from listed")).toInt();
            console->exec(QStringLiteral("delete from listed where n = :n"), {{QStringLiteral("n"), lowest}});
            console->exec(QStringLiteral("insert into listed values (:n, :mc, 1)"),
                          {{QStringLiteral("n"), highest + 1},
                           {QStringLiteral("mc"), QStringLiteral("R%1").arg(highest + 1)}});
            save.commit();
            ++saves;
        }
    });
    const platform::ReportGrid report = platform::reportGridOf(grid);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listing.pdf"));
    QString error;
    bool written = false;
    {
        const platform::ReportDocument document(platform::ReportTemplate(), report);
        written = document.exportPdf(path, &error);
    }
    stop = true;
    other.join();
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_GT(saves.load(), 0);

    QSet<int> printed;
    int repeated = 0;
    static const QRegularExpression number(QStringLiteral("\\bR(\\d+)\\b"));
    for (auto it = number.globalMatch(report_test::pdfText(path)); it.hasNext();) {
        if (const int n = it.next().captured(1).toInt(); printed.contains(n))
            ++repeated;
        else
            printed.insert(n);
    }
    EXPECT_EQ(repeated, 0);
    ASSERT_EQ(printed.size(), kRows);
    const QList<int> numbers = printed.values();
    EXPECT_EQ(*std::max_element(numbers.cbegin(), numbers.cend()) -
                  *std::min_element(numbers.cbegin(), numbers.cend()),
              kRows - 1);

    // The parts joined are one valid file.
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    ASSERT_TRUE(check.waitForFinished(120000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();

    // The rows came in bounded batches, never the whole result at once.
    EXPECT_LE(report.job->mostRowsHeld(), kRows / 2);
    if (postgres())
        EXPECT_GT(report.job->fetchCount(), kRows / 1000);
}

} // namespace
