// Measures the printout of a long result: the issued-invoices tab of the invoice data query over
// 200,000 invoices printed to the preview, to PDF and to Excel, and whether the windows keep
// repainting meanwhile.
//
//   printout_bench fill    sqlite|postgres DIR   fills DIR's database with 200,000 invoices
//   printout_bench measure sqlite|postgres DIR
//
// SQLite keeps its file in DIR; PostgreSQL uses the server named by TARNXT_TEST_PG and the
// database tarnxt_bench (the query benchmark's, filled anew). The figures to meet: the
// preview's first page within 2 s, the whole PDF within 30 s, the Excel file within 1.2 times
// what libxlsxwriter alone takes for the same rows held in memory (medians of three), no pause
// of the window's events longer than 100 ms, the console's memory less than 150 MB above its
// idle size at its peak and within 20 MB of it once the preview is closed and the result was
// exported three times from the window. The export from the window is also set against the
// cheapest program that makes the same sheet: the statement read bare, each row written by the
// library as it comes. The times compared are taken in rounds, each export beside the library's
// own run, since this machine's speed drifts from minute to minute.

#include "bench/BenchSupport.h"
#include "invoices/InvoiceDataQueries.h"
#include "invoices/TForm_fpcx_kpsj.h"
#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridReport.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewWidget.h"
#include "platform/report/ReportTableFit.h"
#include "platform/report/ReportXlsxExport.h"
#include "shell/AppContext.h"

#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

#include <unistd.h>

namespace {

using bench::connection;
using bench::insertMany;
using bench::taxpayerId;

constexpr int kInvoices = 200000;
constexpr int kOffices = 20;
constexpr int kTaxpayers = 20000;
constexpr int kDays = 365;
constexpr int kRounds = 5;

int fill(const QString &backend, const QString &dir)
{
    platform::DbSession db(QStringLiteral("fill"));
    if (!bench::fillFirstTables(db, backend, dir, QStringLiteral("tarnxt_bench"), kOffices, kTaxpayers,
                                QStringLiteral("开票单位%1有限公司")))
        return 1;
    const QDateTime end = QDateTime::currentDateTime();
    QRandomGenerator random(20140305);
    insertMany(db, QStringLiteral("fp_fptkzb"),
               {QStringLiteral("kpwdh"), QStringLiteral("qy_id"), QStringLiteral("skdwmc"),
                QStringLiteral("skdwswdjzh"), QStringLiteral("fkdw"), QStringLiteral("kprq"),
                QStringLiteral("fplxbm"), QStringLiteral("fpdm"), QStringLiteral("fphm"),
                QStringLiteral("jdph"), QStringLiteral("skzzh"), QStringLiteral("skfwh"),
                QStringLiteral("kpje"), QStringLiteral("fpztbj")},
               kInvoices, [&](int i) {
                   const int unit = int(random.bounded(kTaxpayers));
                   const QDateTime when = end.addSecs(-qint64(random.bounded(kDays * 86400)));
                   // Payers' names as long as a bureau's longest, so that rows wrap.
                   const QString payer =
                       i % 7 ? QStringLiteral("付款人%1").arg(i % 99991)
                             : QStringLiteral("某某市某某区某某街道某某房地产开发有限责任公司%1").arg(i);
                   return QVariantList{QStringLiteral("KP%1").arg(i, 12, 10, QLatin1Char('0')),
                                       taxpayerId(unit),
                                       QStringLiteral("开票单位%1有限公司").arg(unit),
                                       QStringLiteral("4401016900%1").arg(unit, 5, 10, QLatin1Char('0')),
                                       payer,
                                       platform::DbSession::dateTimeValue(when),
                                       QStringLiteral("400"),
                                       QStringLiteral("344011400001"),
                                       QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')),
                                       i % 1000,
                                       QStringLiteral("JQ%1").arg(unit),
                                       QStringLiteral("FW%1").arg(i),
                                       double(random.bounded(1000000)) / 100.0 + 10000.0,
                                       QStringLiteral("01")};
               });
    db.exec(QStringLiteral("analyze"));
    std::printf("filled %d invoices\n", kInvoices);
    return 0;
}

// Lets the window's events in until `task` ends; whether it was done, else why in `error`.
bool waitForTask(platform::ReportExportTask *task, QString *error)
{
    bool ended = false;
    bool done = false;
    QObject::connect(task, &platform::BackgroundTask::finished, task,
                     [&](platform::TaskEnd end, const QString &reason) {
                         ended = true;
                         done = end == platform::TaskEnd::Done;
                         *error = reason;
                     });
    // The window thread sleeps in its event loop meanwhile, as a console's does: a loop that kept
    // asking for events took a core from the export's threads.
    QEventLoop loop;
    QObject::connect(task, &platform::BackgroundTask::finished, &loop, &QEventLoop::quit);
    if (!ended)
        loop.exec();
    return done;
}

// Writes `preview`'s document to `path` as the window's export does, on a worker with the window
// answering, and waits for its end.
bool exportAsTheWindowDoes(platform::ReportPreview *preview, platform::ReportExportFormat format,
                           const QString &path, QString *error)
{
    return waitForTask(platform::startExport(preview, nullptr, format, preview->document(), path), error);
}

// The longest pause of the window thread's events while `work` runs: a timer asks every 10 ms.
// longestPause() lets the events in once more, so that a pause at the very end of the work (a
// file being finished) counts too.
struct PauseWatch
{
    QTimer timer;
    QElapsedTimer since;
    qint64 longest = 0;
    PauseWatch()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { longest = std::max(longest, since.restart()); });
        since.start();
        timer.start();
    }
    qint64 longestPause()
    {
        QCoreApplication::processEvents();
        return std::max(longest, since.elapsed());
    }
};

// The process's resident memory now, from the kernel's page count.
long residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) / 1024 : 0;
}

// Rows held in memory, handed out in order.
class HeldRows : public platform::ReportRowCursor
{
public:
    explicit HeldRows(const QList<QVariantList> &rows) : m_rows(rows) {}
    bool next(QVariantList &values) override
    {
        if (m_next >= m_rows.size())
            return false;
        values = m_rows[m_next++];
        return true;
    }

private:
    const QList<QVariantList> &m_rows;
    qsizetype m_next = 0;
};

// A constant-memory workbook at `path` with `report`'s titles in its first row and a date format,
// as the baselines below begin theirs; closed by its user.
struct Book
{
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_format *date = nullptr;

    Book(const platform::ReportSheet &report, const QString &path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        sheet = workbook_add_worksheet(book, nullptr);
        date = workbook_add_format(book);
        format_set_num_format(date, "yyyy-mm-dd");
        for (int c = 0; c < report.columns.size(); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), report.columns[c].title.toUtf8().constData(),
                                   nullptr);
    }
};

// The same rows written by libxlsxwriter alone in constant-memory mode, cell by cell as the
// export writes them but without its formats and checks: the time a sheet of these rows costs
// at least. Seconds.
double libraryAlone(const platform::ReportSheet &sheet, const QList<QVariantList> &rows, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const Book b(sheet, path);
    lxw_worksheet *ws = b.sheet;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < sheet.columns.size(); ++c) {
            const QVariant v = rows[r].value(sheet.columns[c].valueIndex);
            if (platform::isNumericValue(v)) {
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
            } else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
                const QDateTime when = v.toDateTime();
                lxw_datetime d{when.date().year(), when.date().month(),  when.date().day(),
                               when.time().hour(), when.time().minute(), double(when.time().second())};
                worksheet_write_datetime(ws, lxw_row_t(r + 1), lxw_col_t(c), &d, b.date);
            } else if (!v.isNull()) {
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toString().toUtf8().constData(),
                                       nullptr);
            }
        }
    }
    workbook_close(b.book);
    return timer.nsecsElapsed() / 1e9;
}

// How the cheapest program writes a cell of each printed column: the kinds the printout's own
// values have.
enum class CellKind
{
    Text,
    Number,
    Date
};

// The same statement run bare on a connection of its own and each row written by libxlsxwriter as
// it is read, on one thread: the cheapest program that makes the same sheet from the database. A
// stored date-time's text is read by position. Seconds.
double bareExport(const platform::ConnectionParams &params, const QString &sql, const QVariantMap &binds,
                  const platform::ReportSheet &sheet, const QList<CellKind> &kinds, const QString &path)
{
    platform::DbSession session(QStringLiteral("bare-export"));
    if (!bench::openSession(session, params))
        throw platform::DbError(session.lastError());
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(session.database());
    query.setForwardOnly(true);
    query.prepare(sql);
    bench::bindNamed(query, sql, binds);
    if (!query.exec())
        throw platform::DbError(query.lastError().text());
    const Book b(sheet, path);
    lxw_worksheet *ws = b.sheet;
    lxw_row_t row = 0;
    while (query.next()) {
        ++row;
        for (int c = 0; c < sheet.columns.size(); ++c) {
            const QVariant v = query.value(sheet.columns[c].valueIndex);
            if (v.isNull())
                continue;
            switch (kinds.value(c)) {
            case CellKind::Number:
                worksheet_write_number(ws, row, lxw_col_t(c), v.toDouble(), nullptr);
                break;
            case CellKind::Date: {
                lxw_datetime d{};
                if (v.typeId() == QMetaType::QDateTime) {
                    const QDateTime when = v.toDateTime();
                    d = {when.date().year(), when.date().month(),  when.date().day(),
                         when.time().hour(), when.time().minute(), double(when.time().second())};
                } else {
                    const QString t = v.toString();
                    const auto n = [&t](int from, int count) {
                        return QStringView(t).mid(from, count).toInt();
                    };
                    d = {n(0, 4), n(5, 2), n(8, 2), n(11, 2), n(14, 2), double(n(17, 2))};
                }
                worksheet_write_datetime(ws, row, lxw_col_t(c), &d, b.date);
                break;
            }
            case CellKind::Text:
                worksheet_write_string(ws, row, lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
                break;
            }
        }
    }
    workbook_close(b.book);
    return timer.nsecsElapsed() / 1e9;
}

int measure(const QString &backend, const QString &dir)
{
    bench::BenchConsole console(backend, dir, kOffices);
    if (!console.connected())
        return 1;
    shell::AppContext &context = console.context();
    // The templates the console installs beside itself.
    QDir().mkpath(QDir(dir).filePath(QStringLiteral("report")));
    QFile::copy(QStringLiteral(CONSOLE_BIN_DIR "/report/report_fptk.rmf"),
                QDir(dir).filePath(QStringLiteral("report/report_fptk.rmf")));
    context.login().canQuery = true;

    invoices::TForm_fpcx_kpsj form(context);
    form.findChild<QTabWidget *>(QStringLiteral("pc_kpsj"))->setCurrentIndex(2);
    const QDate today = QDate::currentDate();
    form.findChild<QDateEdit *>(QStringLiteral("dtp_kp_rq1"))->setDate(today.addDays(-kDays - 1));
    form.findChild<QDateEdit *>(QStringLiteral("dtp_kp_rq2"))->setDate(today);
    form.show();
    QApplication::processEvents();
    auto *grid = form.findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_kpcx"));
    form.findChild<QPushButton *>(QStringLiteral("sb_kp_find"))->click();
    bench::waitForTotals(*grid);
    std::printf("%s: %lld rows shown\n", qPrintable(backend), grid->rowCount());

    QElapsedTimer timer;
    if (qEnvironmentVariableIsSet("PRINTOUT_BENCH_ROWS")) {
        // The rows alone, read once in order as the printouts read them.
        timer.start();
        const platform::ReportGrid rows = platform::reportGridOf(*grid);
        const double prepared = timer.nsecsElapsed() / 1e9;
        std::unique_ptr<platform::ReportRowCursor> cursor = rows.openRows(0);
        const double opened = timer.nsecsElapsed() / 1e9;
        QVariantList values;
        int n = 0;
        while (cursor->next(values))
            ++n;
        std::printf("rows %d: grid report %.2f s, statement %.2f s, read %.2f s\n", n, prepared,
                    opened - prepared, timer.nsecsElapsed() / 1e9 - opened);
    }
    const long idle = residentMegabytes();
    platform::ReportPreview *preview = nullptr;
    double firstPage = 0;
    qint64 firstPagePause = 0;
    // 打印: the preview opens once its first rows are read.
    const auto openPreview = [&form]() -> platform::ReportPreview * {
        form.findChild<QPushButton *>(QStringLiteral("sb_kp_print"))->click();
        platform::ReportPreview *opened = nullptr;
        QDeadlineTimer opening(60000);
        while (!(opened = form.findChild<platform::ReportPreview *>()) && !opening.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return opened;
    };
    {
        PauseWatch watch;
        timer.start();
        preview = openPreview();
        if (!preview)
            return std::fprintf(stderr, "no preview\n"), 1;
        preview->previewWidget()->grab(); // the first page painted
        firstPage = timer.nsecsElapsed() / 1e9;
        firstPagePause = watch.longestPause();
    }

    double laidOut = 0;
    qint64 layoutPause = 0;
    {
        PauseWatch watch;
        timer.restart();
        while (!preview->isLaidOut())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        laidOut = timer.nsecsElapsed() / 1e9;
        layoutPause = watch.longestPause();
    }
    const platform::ReportDocument &document = preview->document();

    const QString pdf = QDir(dir).filePath(QStringLiteral("printout.pdf"));
    const QString xlsx = QDir(dir).filePath(QStringLiteral("printout.xlsx"));
    QString error;
    double pdfSeconds = 0;
    qint64 pdfPause = 0;
    {
        PauseWatch watch;
        timer.restart();
        if (!exportAsTheWindowDoes(preview, platform::ReportExportFormat::Pdf, pdf, &error))
            return std::fprintf(stderr, "PDF: %s\n", qPrintable(error)), 1;
        pdfSeconds = timer.nsecsElapsed() / 1e9;
        pdfPause = watch.longestPause();
    }
    double xlsxSeconds = 0;
    qint64 xlsxPause = 0;
    {
        PauseWatch watch;
        timer.restart();
        if (!exportAsTheWindowDoes(preview, platform::ReportExportFormat::Xlsx, xlsx, &error))
            return std::fprintf(stderr, "Excel: %s\n", qPrintable(error)), 1;
        xlsxSeconds = timer.nsecsElapsed() / 1e9;
        xlsxPause = watch.longestPause();
    }
    // 取消 in the middle of an export: how long the window waits after it.
    double cancelledMs = 0;
    {
        const QString cancelled = QDir(dir).filePath(QStringLiteral("cancelled.pdf"));
        platform::ReportExportTask *task =
            platform::startExport(preview, nullptr, platform::ReportExportFormat::Pdf, document, cancelled);
        bool quarter = false;
        QObject::connect(task, &platform::BackgroundTask::progressed, task,
                         [&quarter](qint64 done, qint64 total) { quarter = quarter || done >= total / 4; });
        while (!quarter)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QElapsedTimer sinceCancel;
        sinceCancel.start();
        task->cancel();
        QCoreApplication::processEvents();
        cancelledMs = sinceCancel.nsecsElapsed() / 1e6;
    }

    // The footer's sum is whole in its column.
    const int sumColumn = int(document.columnTitles().indexOf(QStringLiteral("开票金额")));
    const QString sum = document.footerTexts().value(sumColumn);
    const platform::ReportTextMeasure bold(document.reportTemplate().table().fontSize, true);
    const double sumWidth = document.columnWidth(sumColumn);
    const bool sumFits = bold.width(sum) + 1.6 <= sumWidth + 1e-6;
    const platform::ReportSheet sheet = document.sheet();
    const int pages = document.pageCount();
    const qint64 shownRows = grid->rowCount();

    // The operator closes the preview and exports the result three times from the window's own
    // menu: the memory the console holds afterwards is measured with no printout open.
    preview->findChild<QAction *>(QStringLiteral("act_close"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    grid->setExportPathChooser([xlsx](platform::ReportExportFormat) { return xlsx; });
    // Excel from the window's own menu, waited for: its seconds, or negative when it failed.
    const auto exportFromWindow = [&grid, &timer, &error]() -> double {
        timer.restart();
        grid->findChild<QAction *>(QStringLiteral("act_exportXlsx"))->trigger();
        auto *task = grid->findChild<platform::ReportExportTask *>();
        if (!task) {
            error = QStringLiteral("not started");
            return -1;
        }
        const bool done = waitForTask(task, &error);
        const double seconds = timer.nsecsElapsed() / 1e9;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done ? seconds : -1;
    };
    QList<double> windowExports;
    qint64 windowPause = 0;
    for (int i = 0; i < 3; ++i) {
        PauseWatch watch;
        const double seconds = exportFromWindow();
        windowPause = std::max(windowPause, watch.longestPause());
        if (seconds < 0)
            return std::fprintf(stderr, "Excel from the window: %s\n", qPrintable(error)), 1;
        windowExports.append(seconds);
    }
    QCoreApplication::processEvents();
    const long atEnd = residentMegabytes();
    // What the console keeps: measured once the window has answered its events for a second, as
    // an operator reads the finished file's name (the printout's threads and its connection end
    // just after it says it is done).
    {
        QDeadlineTimer settling(1000);
        while (!settling.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const long afterExports = residentMegabytes();
    const long peak = bench::peakMegabytes();

    // The same rows, read beforehand, written by the export's writer and by libxlsxwriter alone,
    // each three times.
    QList<QVariantList> held;
    {
        // The printout's job reads while its grid report is kept.
        const platform::ReportGrid rows = platform::reportGridOf(*grid);
        std::unique_ptr<platform::ReportRowCursor> cursor = rows.openRows(0);
        QVariantList values;
        while (cursor->next(values))
            held.append(values);
    }
    QList<CellKind> kinds;
    for (const platform::ReportSheetColumn &column : sheet.columns) {
        const QVariant v = held.isEmpty() ? QVariant() : held.first().value(column.valueIndex);
        kinds.append(platform::isNumericValue(v)                                            ? CellKind::Number
                     : v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime ? CellKind::Date
                                                                                            : CellKind::Text);
    }
    invoices::IssuedFilter filter;
    filter.from = today.addDays(-kDays - 1);
    filter.to = today;
    filter.canQuery = true;
    const platform::QueryBuilder query = invoices::issuedQuery(filter, context.login().queryOffices);
    // Rounds, each export beside the runs it is compared with: from the window, from a preview
    // opened anew, the export's writer and the library alone on the rows in memory, and the bare
    // program.
    QList<double> writerRuns;
    QList<double> libraryRuns;
    QList<double> bareRuns;
    QList<double> windowRuns;
    QList<double> previewRuns;
    for (int i = 0; i < kRounds; ++i) {
        const double fromWindow = exportFromWindow();
        if (fromWindow < 0)
            return std::fprintf(stderr, "Excel from the window: %s\n", qPrintable(error)), 1;
        windowRuns.append(fromWindow);

        platform::ReportPreview *again = openPreview();
        if (!again)
            return std::fprintf(stderr, "no preview\n"), 1;
        while (!again->isLaidOut())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        timer.restart();
        if (!exportAsTheWindowDoes(again, platform::ReportExportFormat::Xlsx, xlsx, &error))
            return std::fprintf(stderr, "Excel: %s\n", qPrintable(error)), 1;
        previewRuns.append(timer.nsecsElapsed() / 1e9);
        again->findChild<QAction *>(QStringLiteral("act_close"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        bareRuns.append(bareExport(context.db().params(), query.statement(invoices::issuedOrder()),
                                   query.binds(), sheet, kinds,
                                   QDir(dir).filePath(QStringLiteral("bare.xlsx"))));
        timer.restart();
        HeldRows heldRows(held);
        if (!platform::writeReportXlsx(sheet, &heldRows, QDir(dir).filePath(QStringLiteral("held.xlsx")),
                                       &error))
            return std::fprintf(stderr, "Excel: %s\n", qPrintable(error)), 1;
        writerRuns.append(timer.nsecsElapsed() / 1e9);
        libraryRuns.append(libraryAlone(sheet, held, QDir(dir).filePath(QStringLiteral("alone.xlsx"))));
    }
    held.clear();
    const double writerSeconds = bench::median(writerRuns);
    const double librarySeconds = bench::median(libraryRuns);
    const double windowSeconds = bench::median(windowRuns);
    const double previewSeconds = bench::median(previewRuns);
    const double bareSeconds = bench::median(bareRuns);

    std::printf("load average %s\n", qPrintable(bench::loadAverage()));
    std::printf("%lld rows, pages %d\n", shownRows, pages);
    std::printf("preview, first page  %6.2f s   (within 2 s), longest pause %lld ms (within 100)\n",
                firstPage, firstPagePause);
    std::printf("preview, all laid out %6.2f s, longest pause %lld ms\n", laidOut, layoutPause);
    std::printf("PDF                  %6.2f s   (within 30 s), longest pause %lld ms, %lld kB\n", pdfSeconds,
                pdfPause, QFileInfo(pdf).size() / 1024);
    std::printf("Excel from the preview %5.2f s, longest pause %lld ms, %lld kB\n", xlsxSeconds, xlsxPause,
                QFileInfo(xlsx).size() / 1024);
    std::printf("Excel from the window, three times: %.2f %.2f %.2f s, longest pause %lld ms\n",
                windowExports[0], windowExports[1], windowExports[2], windowPause);
    std::printf(
        "in %d rounds, medians: Excel from the window %.2f s, from a preview %.2f s; of rows in memory, "
        "the export's writer %.2f s, libxlsxwriter alone %.2f s\n",
        kRounds, windowSeconds, previewSeconds, writerSeconds, librarySeconds);
    std::printf("Excel from the window %.2fx the library's time, from a preview %.2fx (within 1.2x)\n",
                windowSeconds / std::max(librarySeconds, 1e-9),
                previewSeconds / std::max(librarySeconds, 1e-9));
    std::printf(
        "the same statement read bare and written by the library on one thread: %.2f s; Excel from the "
        "window %.2fx that\n",
        bareSeconds, windowSeconds / std::max(bareSeconds, 1e-9));
    std::printf("cancelled PDF: window free after %.0f ms (within 200 ms)\n", cancelledMs);
    std::printf(
        "memory: idle %ld MB, peak %+ld MB (within 150); with the preview closed, as the third export "
        "from the window ends %+ld MB, a second later %+ld MB (within 20)\n",
        idle, peak - idle, atEnd - idle, afterExports - idle);
    std::printf("footer sum \"%s\" in %.1f mm: %s\n", qPrintable(sum), sumWidth, sumFits ? "whole" : "CUT");
    const qint64 longestPause = std::max({firstPagePause, layoutPause, pdfPause, xlsxPause, windowPause});
    const bool met = firstPage <= 2 && pdfSeconds <= 30 && sumFits && cancelledMs <= 200 &&
                     longestPause <= 100 && windowSeconds <= 1.2 * librarySeconds &&
                     previewSeconds <= 1.2 * librarySeconds && peak - idle < 150 && afterExports - idle <= 20;
    std::printf("%s\n", met ? "figures met" : "figures NOT met");
    return met ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s fill|measure sqlite|postgres DIR\n", argv[0]);
        return 2;
    }
    QDir().mkpath(args.at(3));
    try {
        if (args.at(1) == QLatin1String("fill"))
            return fill(args.at(2), args.at(3));
        return measure(args.at(2), args.at(3));
    } catch (const platform::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
