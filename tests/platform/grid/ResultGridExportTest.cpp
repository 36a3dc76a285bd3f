#include "platform/db/DbSession.h"
#include "platform/db/QueryBuilder.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridReport.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/GridTotals.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using platform::GridColumn;
using Clock = std::chrono::steady_clock;
using platform::ReportExportFormat;

namespace {

const QString kTaxpayerId = QStringLiteral("410101000012345");
const QString kHidden = QStringLiteral("HIDDEN4711");

// How long the window may stay busy at once while an export runs, and after its cancel or close;
// the sanitizers' checks make every step several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kBusyAtMostMs = 1000;
#else
constexpr qint64 kBusyAtMostMs = 200;
#endif

qint64 msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A grid over three taxpayers with their amounts summed in the footer and a column hidden from the
// operator (as for want of the query right), exported from its context menu.
class ResultGridExportTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral(
            "create table exported (n integer, qy_id varchar(20), mc varchar(60), je numeric(14,2), "
            "mm varchar(20))"));
        for (int n = 0; n < 3; ++n)
            row(n);
        columns.resize(4);
        const char *titles[] = {"纳税人识别号", "纳税人名称", "金额", "密码"};
        for (int i = 0; i < 4; ++i)
            columns[i].title = QString::fromUtf8(titles[i]);
        columns[0].footer = GridColumn::Footer::Label;
        columns[2].kind = GridColumn::Kind::Number;
        columns[2].decimals = 2;
        columns[2].footer = GridColumn::Footer::Sum;
        columns[2].sumExpression = QStringLiteral("je");
        columns[3].hidden = true;
        grid.setColumns(columns);
        grid.setPrompter(&prompter);
        grid.setExportPathChooser([this](ReportExportFormat format) {
            ++asked;
            return format == ReportExportFormat::Pdf ? pdfPath : xlsxPath;
        });
        grid.resize(600, 300);
        grid.show();
    }
    void row(int n)
    {
        db().exec(QStringLiteral("insert into exported values (:n,:id,:mc,:je,:mm)"),
                  {{QStringLiteral("n"), n},
                   {QStringLiteral("id"), n == 0 ? kTaxpayerId : QStringLiteral("41010100009%1").arg(n)},
                   {QStringLiteral("mc"), QStringLiteral("某某商贸有限公司%1").arg(n)},
                   {QStringLiteral("je"), 100.25 * (n % 3 + 1)},
                   {QStringLiteral("mm"), kHidden}});
    }
    void open()
    {
        grid.open(db(),
                  platform::QueryBuilder(QStringLiteral("qy_id,mc,je,mm"), QStringLiteral("from exported")),
                  QStringLiteral("n"));
        ASSERT_TRUE(testing_support::waitForTotals(grid));
    }
    QAction *action(ReportExportFormat format) const
    {
        return grid.view()->findChild<QAction *>(format == ReportExportFormat::Pdf
                                                     ? QStringLiteral("act_exportPdf")
                                                     : QStringLiteral("act_exportXlsx"));
    }
    // The Excel export is written on a worker thread while the window goes on: waits for its end.
    bool waitForExport(int msecs = 60000)
    {
        return QTest::qWaitFor(
            [this] {
                const auto *task = grid.findChild<platform::ReportExportTask *>();
                return !task || !task->isRunning();
            },
            msecs);
    }
    static bool previewShown()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<platform::ReportPreview *>(w))
                return true;
        return false;
    }

    enum class End
    {
        Written,
        Cancelled,
        WindowClosed
    };
    // The longest time a timer of the window waited for its turn while it lives.
    struct Pace
    {
        Pace()
        {
            timer.setInterval(20);
            QObject::connect(&timer, &QTimer::timeout, [this] {
                longestGap = std::max(longestGap, msSince(last));
                last = Clock::now();
            });
            timer.start();
        }
        QTimer timer;
        qint64 longestGap = 0;
        Clock::time_point last = Clock::now();
    };

    void fillLong()
    {
        db().exec(
            QStringLiteral("with recursive s(n) as (select 3 union all select n + 1 from s where n < 100002) "
                           "insert into exported select n, '41010100009' || cast(n as varchar(10)), "
                           "'某某商贸有限公司' || cast(n as varchar(10)), 100.25, 'x' from s"));
    }
    // Stops `task` of `window` once it has begun, long before its end, by its progress dialog's
    // 取消 or by `close`; the window is free at once and no failure is told.
    void stopMidway(const platform::ReportExportTask *task, End end, QWidget *window,
                    const std::function<void()> &close)
    {
        bool begun = false;
        QPointer<const platform::ReportExportTask> alive(task);
        // Tied to this call: progress already on its way when the task is stopped still arrives.
        QObject context;
        QObject::connect(task, &platform::ReportExportTask::progressed, &context, [&begun] { begun = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return begun; }, 60000));
        ASSERT_TRUE(alive && alive->isRunning()) << "the work ended before it could be stopped";
        const Clock::time_point stopped = Clock::now();
        if (end == End::Cancelled) {
            // By its own dialog's button, the dialog shown as it is after its delay.
            auto *dialog = window->findChild<QProgressDialog *>(QStringLiteral("ProgressDialog"));
            ASSERT_NE(dialog, nullptr);
            dialog->show();
            auto *cancel = dialog->findChild<QPushButton *>();
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || !alive->isRunning(); }, 5000));
        } else {
            close();
        }
        EXPECT_LT(msSince(stopped), kBusyAtMostMs);
        EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
    }
    // The worker, gone on by itself, leaves the older file and, once it ends, nothing of its own.
    void expectOlderFileOnly(const QString &path, const QByteArray &older)
    {
        const auto strays = [this] {
            QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            names.removeAll(QFileInfo(pdfPath).fileName());
            names.removeAll(QFileInfo(xlsxPath).fileName());
            return names;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return strays().isEmpty(); }, 30000))
            << strays().join(u' ').toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), older);
    }

    QTemporaryDir dir;
    QString pdfPath = dir.filePath(QStringLiteral("清单.pdf"));
    QString xlsxPath = dir.filePath(QStringLiteral("清单.xlsx"));
    int asked = 0;
    QList<GridColumn> columns;
    testing_support::RecordingPrompter prompter;
    platform::ResultGrid grid;
};

// The context menu writes the result straight to the file, as the window's printout shows it: the
// template's heading, the shown columns, every row and the footer's sum, never the hidden column;
// no preview is laid out on the way. Without rows there is nothing to export.
TEST_F(ResultGridExportTest, TheContextMenuExportsTheShownColumnsWithoutAPreview)
{
    ASSERT_EQ(grid.view()->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(action(ReportExportFormat::Xlsx)->text(), QStringLiteral("导出Excel..."));
    EXPECT_EQ(action(ReportExportFormat::Pdf)->text(), QStringLiteral("导出PDF..."));
    for (ReportExportFormat format : {ReportExportFormat::Pdf, ReportExportFormat::Xlsx})
        EXPECT_FALSE(action(format)->isEnabled());

    grid.setReportTemplate(platform::ReportTemplate::parse(
        "<report version=\"1\"><page size=\"A4\" orientation=\"portrait\"/><header height=\"10\">"
        "<text x=\"0\" y=\"0\" width=\"190\" height=\"8\" size=\"14\">纳税人发票清单</text></header>"
        "<table/></report>",
        QStringLiteral("fpqd.rmf")));
    open();
    const struct
    {
        ReportExportFormat format;
        QString path;
        std::function<QString(const QString &)> text;
        QStringList expected;
    } exports[] = {
        {ReportExportFormat::Pdf,
         pdfPath,
         [](const QString &p) { return report_test::pdfText(p); },
         {QStringLiteral("纳税人发票清单"), QStringLiteral("合计"), QStringLiteral("601.50")}},
        {ReportExportFormat::Xlsx,
         xlsxPath,
         [](const QString &p) {
             // The cells as a reader that is not ours reads them, a line to a line.
             QString text;
             const QJsonArray rows = report_test::readSheet(p).value(QStringLiteral("rows")).toArray();
             for (const QJsonValue &row : rows) {
                 for (const QJsonValue &cell : row.toArray())
                     text += cell.toObject().value(QStringLiteral("value")).toVariant().toString() + u' ';
                 text += u'\n';
             }
             return text;
         },
         {QStringLiteral("合计"), QStringLiteral("601.5")}},
    };
    for (const auto &e : exports) {
        SCOPED_TRACE(e.path.toStdString());
        ASSERT_TRUE(action(e.format)->isEnabled());
        action(e.format)->trigger();
        ASSERT_TRUE(waitForExport());
        EXPECT_FALSE(previewShown());
        EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
        const QString text = e.text(e.path);
        ASSERT_FALSE(text.isEmpty());
        for (const QString &t :
             e.expected + QStringList{kTaxpayerId, QStringLiteral("纳税人名称"),
                                      QStringLiteral("某某商贸有限公司2"), QStringLiteral("200.5")})
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        for (const QString &t : {kHidden, QStringLiteral("密码")})
            EXPECT_FALSE(text.contains(t)) << t.toStdString();
    }
    EXPECT_EQ(asked, 2);

    grid.clear();
    for (ReportExportFormat format : {ReportExportFormat::Pdf, ReportExportFormat::Xlsx})
        EXPECT_FALSE(action(format)->isEnabled());
}

// A file that cannot be written is told in Chinese with its reason.
TEST_F(ResultGridExportTest, AFailedExportIsToldWithItsReason)
{
    open();
    for (ReportExportFormat format : {ReportExportFormat::Pdf, ReportExportFormat::Xlsx}) {
        pdfPath = xlsxPath = dir.filePath(QStringLiteral("没有的目录/清单"));
        prompter.clear();
        action(format)->trigger();
        ASSERT_TRUE(waitForExport());
        EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("导出或打印失败！\n")));
        EXPECT_GT(prompter.last().size(), QStringLiteral("导出或打印失败！\n").size());
        EXPECT_FALSE(QFile::exists(pdfPath));
    }
}

// The operator's cancel stops a long export and leaves no file behind, nor touches an older file
// of the name.
TEST_F(ResultGridExportTest, ACancelledExportLeavesNoFileAndAnOlderFileAsItWas)
{
    {
        platform::ScopedTransaction t(db());
        for (int n = 3; n < 1203; ++n)
            row(n);
        t.commit();
    }
    open();
    const QByteArray older = "an older file of that name";
    for (const bool olderFile : {false, true}) {
        for (const auto &[format, path] :
             {std::pair{ReportExportFormat::Pdf, pdfPath}, std::pair{ReportExportFormat::Xlsx, xlsxPath}}) {
            SCOPED_TRACE(path.toStdString() + (olderFile ? " over an older file" : ""));
            if (olderFile) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(older);
            }
            QString error;
            int heard = 0;
            EXPECT_FALSE(
                grid.exportReport(format, path, &error, [&](qint64, qint64) { return ++heard < 1; }));
            EXPECT_GT(heard, 0);
            EXPECT_EQ(error, QStringLiteral("已取消"));
            QFile f(path);
            EXPECT_EQ(f.exists(), olderFile);
            if (olderFile && f.open(QIODevice::ReadOnly))
                EXPECT_EQ(f.readAll(), older);
            // Nor anything of its own, begun beside it.
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                EXPECT_TRUE(name == QFileInfo(pdfPath).fileName() || name == QFileInfo(xlsxPath).fileName())
                    << name.toStdString();
        }
    }
}

// An export of a long result is written while the window goes on answering: the click returns at
// once, a timer of the window keeps its pace, and a second export cannot be started until the
// file is there. Its 取消, or closing the window, frees the window at once and leaves an older file
// of the name as it was.
TEST_F(ResultGridExportTest, ALongExportLeavesTheWindowAnsweringAndStopsAtOnce)
{
    fillLong();
    const QByteArray older = "an older file of that name";
    for (const ReportExportFormat format : {ReportExportFormat::Xlsx, ReportExportFormat::Pdf}) {
        const QString path = format == ReportExportFormat::Pdf ? pdfPath : xlsxPath;
        // A long PDF written whole takes its time: it is stopped only.
        for (const End end : {End::Written, End::Cancelled, End::WindowClosed}) {
            if (format == ReportExportFormat::Pdf && end == End::Written)
                continue;
            SCOPED_TRACE(path.toStdString() + " " + std::to_string(int(end)));
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(older);
            }
            // The window closed is one of its own, with the same grid.
            auto window = std::make_unique<QWidget>();
            platform::ResultGrid *g = &grid;
            if (end == End::WindowClosed) {
                g = new platform::ResultGrid(window.get());
                g->setColumns(columns);
                g->setPrompter(&prompter);
                g->setExportPathChooser([path](ReportExportFormat) { return path; });
                window->show();
            }
            g->open(db(),
                    platform::QueryBuilder(QStringLiteral("qy_id,mc,je,mm"), QStringLiteral("from exported")),
                    QStringLiteral("n"));
            ASSERT_TRUE(testing_support::waitForTotals(*g));
            auto *xlsx = g->view()->findChild<QAction *>(QStringLiteral("act_exportXlsx"));
            auto *pdf = g->view()->findChild<QAction *>(QStringLiteral("act_exportPdf"));
            prompter.clear();

            const Clock::time_point clicked = Clock::now();
            (format == ReportExportFormat::Pdf ? pdf : xlsx)->trigger();
            EXPECT_LT(msSince(clicked), kBusyAtMostMs);
            EXPECT_FALSE(xlsx->isEnabled());
            EXPECT_FALSE(pdf->isEnabled());
            Pace pace;
            const auto running = [g] {
                const auto *task = g->findChild<platform::ReportExportTask *>();
                return task && task->isRunning();
            };
            if (end == End::Written) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !running(); }, 120000));
                EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
                EXPECT_LT(pace.longestGap, kBusyAtMostMs);
                EXPECT_TRUE(xlsx->isEnabled());
                EXPECT_TRUE(pdf->isEnabled());
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_TRUE(f.read(2) == "PK");
                continue;
            }
            const auto *task = g->findChild<platform::ReportExportTask *>();
            ASSERT_NE(task, nullptr);
            stopMidway(task, end, g, [&] { window.reset(); });
            EXPECT_LT(pace.longestGap, kBusyAtMostMs);
            if (end == End::Cancelled) {
                EXPECT_TRUE(xlsx->isEnabled());
                EXPECT_TRUE(pdf->isEnabled());
            }
            expectOlderFileOnly(path, older);
        }
    }
}

// A print of a long result on a printer that writes a file goes on while the preview answers; its
// 取消, or closing the preview, frees the window at once and leaves an older file of the name as
// it was.
TEST_F(ResultGridExportTest, ALongPrintStopsAtOnceAndKeepsTheOlderFile)
{
    fillLong();
    open();
    const QByteArray older = "an older file of that name";
    for (const End end : {End::Cancelled, End::WindowClosed}) {
        SCOPED_TRACE(int(end));
        {
            QFile f(pdfPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(older);
        }
        auto *preview = new platform::ReportPreview(
            platform::ReportDocument(platform::ReportTemplate(), platform::reportGridOf(grid)), &prompter);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<platform::ReportPreview> alive(preview);
        preview->show();
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfPath);
        prompter.clear();
        Pace pace;
        const Clock::time_point clicked = Clock::now();
        const auto *task = platform::startPrint(preview, &prompter, preview->document(), printer);
        EXPECT_LT(msSince(clicked), kBusyAtMostMs);
        stopMidway(task, end, preview, [preview] {
            preview->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        EXPECT_LT(pace.longestGap, kBusyAtMostMs);
        if (end == End::WindowClosed)
            EXPECT_TRUE(alive.isNull());
        delete alive.data();
        expectOlderFileOnly(pdfPath, older);
    }
}

} // namespace
