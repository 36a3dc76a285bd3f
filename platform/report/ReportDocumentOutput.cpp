// Printing and the PDF of a report document: the pages drawn one after another, a grid
// report's rows read once, in order, as the pages need them.
#include "platform/BackgroundTask.h"
#include "platform/db/DbSession.h"
#include "platform/report/ReportDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryFile>
#include <QThread>
#include <QThreadPool>

#include <cstdio>

#include <algorithm>
#include <deque>
#include <future>
#include <limits>

namespace platform {

namespace {
// Threads that shape the pages ahead of the one being written: more gain little, the writer
// being the bottleneck.
constexpr int kShapingThreads = 3;
using TextRuns = QList<std::optional<ReportTextRun>>;
} // namespace

ReportDocument::MadePage ReportDocument::makePage(int index, const QList<QVariantList> &rows,
                                                  double pixelsPerMm, int dpi) const
{
    static thread_local std::unique_ptr<ReportTextShaper> shaper;
    static thread_local int shaperDpi = 0;
    if (!shaper || shaperDpi != dpi) {
        shaper = std::make_unique<ReportTextShaper>(dpi);
        shaperDpi = dpi;
    }
    QList<QStringList> texts;
    texts.reserve(rows.size());
    for (const QVariantList &row : rows)
        texts.append(rowTexts(row));
    const int first = pageLines(index).first;
    MadePage made;
    made.page = buildPage(
        index, [&texts, first](int row, int column) { return texts.value(row - first).value(column); });
    made.runs = shaper->shapePage(made.page, pixelsPerMm, 25.4 * pixelsPerMm / dpi);
    return made;
}

bool ReportDocument::readPageRows(std::unique_ptr<ReportRowCursor> &rows, int &nextRow, int index,
                                  QList<QVariantList> &values, const ReportProgress &progress) const
{
    const auto [first, last] = pageLines(index);
    QVariantList row;
    while (rows && nextRow < std::min(last, m_rowCount)) {
        // The caller hears how far it is, and may stop, while the rows are on their way.
        while (!rows->waitForRows(ReportRowCursor::kProgressWait)) {
            if (progress && !progress(first, lineCount()))
                return false;
        }
        if (!rows->next(row)) {
            rows.reset();
            break;
        }
        if (nextRow++ >= first)
            values.append(std::move(row));
    }
    return true;
}

bool ReportDocument::paintAll(QPainter *painter, int fromPage, int toPage,
                              const std::function<bool()> &newPage, const ReportProgress &progress,
                              QString *error) const
{
    const auto stopped = [error] {
        if (error)
            *error = cancelledText();
        return false;
    };
    if (!layOut(progress))
        return stopped();
    toPage = std::min(toPage, m_pageCount - 1);
    fromPage = std::min(fromPage, toPage);
    const double pixelsPerMm = painter->device()->logicalDpiX() / 25.4;
    const int dpi = painter->device()->logicalDpiY();

    // Formatting the rows' values and shaping the cells' texts is most of what a page costs the
    // painter: the background pool makes the pages ahead, a few at a time, while this thread
    // reads the rows and writes the pages in order.
    const int makers = std::clamp(QThread::idealThreadCount() - 1, 1, kShapingThreads);
    QSemaphore making(makers);
    struct Ahead
    {
        int index;
        std::future<MadePage> made;
    };
    std::deque<Ahead> ahead;
    // Pages still being made use this document: they are over before it can go.
    const auto madeAll = qScopeGuard([&ahead] {
        for (Ahead &a : ahead)
            a.made.wait();
    });
    const auto make = [&](int index, QList<QVariantList> values) {
        auto promise = std::make_shared<std::promise<MadePage>>();
        ahead.push_back({index, promise->get_future()});
        backgroundPool()->start(
            [this, promise, index, values = std::move(values), pixelsPerMm, dpi, &making] {
                making.acquire();
                MadePage made = makePage(index, values, pixelsPerMm, dpi);
                making.release(); // before the page is handed over, after which the semaphore may go
                promise->set_value(std::move(made));
            });
    };
    enum class Drawn
    {
        Yes,
        NoPage,
        Stopped
    };
    const auto drawFirst = [&] {
        Ahead next = std::move(ahead.front());
        ahead.pop_front();
        if (next.index > fromPage && !newPage())
            return Drawn::NoPage;
        const MadePage made = next.made.get();
        paintPage(painter, made.page, pixelsPerMm, &made.runs);
        if (progress && !progress(pageLines(next.index).second, lineCount()))
            return Drawn::Stopped;
        return Drawn::Yes;
    };
    const int window = 4 * makers;

    std::unique_ptr<ReportRowCursor> rows;
    // The rows from the first page printed on.
    int nextRow = std::min(pageLines(fromPage).first, m_rowCount);
    try {
        if (m_hasGrid && m_model)
            rows = openRows(nextRow);
        for (int i = fromPage; i <= toPage || !ahead.empty();) {
            if (i <= toPage && int(ahead.size()) < window) {
                QList<QVariantList> values; // the rows of the page
                if (!readPageRows(rows, nextRow, i, values, progress))
                    return stopped();
                make(i, std::move(values));
                ++i;
                continue;
            }
            switch (drawFirst()) {
            case Drawn::Yes:
                break;
            case Drawn::NoPage:
                return false;
            case Drawn::Stopped:
                return stopped();
            }
        }
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

bool ReportDocument::print(QPrinter *printer, QString *error, const ReportProgress &progress) const
{
    // The paper and our own margins, as laid out: the printer draws from the paper's corner.
    printer->setPageLayout(m_layout);
    printer->setFullPage(true);
    // Printed to a file, the pages go to one beside it that takes its name only when whole: a
    // failure or a cancel leaves an older file of that name as it was.
    const QString target =
        printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    std::unique_ptr<QTemporaryFile> partial;
    if (!target.isEmpty()) {
        partial = std::make_unique<QTemporaryFile>(
            QFileInfo(target).dir().filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(target).fileName())));
        if (!partial->open()) {
            if (error)
                *error = QStringLiteral("无法写入文件%1！").arg(target);
            return false;
        }
        partial->close();
        printer->setOutputFileName(partial->fileName());
    }
    const auto restore = qScopeGuard([printer, &target] {
        if (!target.isEmpty())
            printer->setOutputFileName(target);
    });
    QPainter painter;
    if (!painter.begin(printer)) {
        if (error)
            *error = QStringLiteral("无法打开打印机%1！").arg(printer->printerName());
        return false;
    }
    int from = 0;
    int to = std::numeric_limits<int>::max();
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = printer->fromPage() - 1;
        to = std::max(printer->toPage() > 0 ? printer->toPage() - 1 : to, from);
    }
    QString reason;
    bool ok = paintAll(
        &painter, from, to, [printer] { return printer->newPage(); }, progress, &reason);
    if (!ok)
        printer->abort();
    painter.end();
    if (ok && partial) {
        // Renamed over the older file in one step; the temporary name is then gone.
        ok = std::rename(QFile::encodeName(partial->fileName()).constData(),
                         QFile::encodeName(target).constData()) == 0;
        if (ok)
            partial->setAutoRemove(false);
        else
            reason = QStringLiteral("无法写入文件%1！").arg(target);
    }
    if (!ok && error)
        *error = reason.isEmpty() ? QStringLiteral("打印机%1未能打印到最后一页！").arg(printer->printerName())
                                  : reason;
    return ok;
}

} // namespace platform
