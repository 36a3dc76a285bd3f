// Printing and the PDF of a report document: the pages drawn one after another, a grid
// report's rows read once, in order, as the pages need them.
#include "platform/DbSession.h"
#include "platform/ReportDocument.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <future>
#include <limits>

namespace platform {

namespace {
const QString kCancelled = QStringLiteral("已取消");
// Threads that shape the pages ahead of the one being written: more gain little, the writer
// being the bottleneck.
constexpr int kShapingThreads = 3;
using TextRuns = QList<std::optional<ReportTextRun>>;
// How long a printout waits for rows before it lets the window repaint.
constexpr int kRowWait = 50;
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
        // The window keeps repainting, and may cancel, while the rows are on their way.
        while (!rows->waitForRows(kRowWait)) {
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
            *error = kCancelled;
        return false;
    };
    if (!layOut(progress))
        return stopped();
    toPage = std::min(toPage, m_pageCount - 1);
    fromPage = std::min(fromPage, toPage);
    const double pixelsPerMm = painter->device()->logicalDpiX() / 25.4;
    const int dpi = painter->device()->logicalDpiY();

    // Formatting the rows' values and shaping the cells' texts is most of what a page costs the
    // painter: other threads make the pages ahead while this one reads the rows and writes the
    // pages in order.
    QThreadPool makers;
    makers.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, kShapingThreads));
    struct Ahead
    {
        int index;
        std::future<MadePage> made;
    };
    std::deque<Ahead> ahead;
    const auto make = [&](int index, QList<QVariantList> values) {
        auto promise = std::make_shared<std::promise<MadePage>>();
        ahead.push_back({index, promise->get_future()});
        makers.start([this, promise, index, values = std::move(values), pixelsPerMm, dpi] {
            promise->set_value(makePage(index, values, pixelsPerMm, dpi));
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
    const int window = 4 * makers.maxThreadCount();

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
    const bool ok = paintAll(
        &painter, from, to, [printer] { return printer->newPage(); }, progress, &reason);
    if (!ok)
        printer->abort();
    painter.end();
    if (!ok && error)
        *error = reason.isEmpty() ? QStringLiteral("打印机%1未能打印到最后一页！").arg(printer->printerName())
                                  : reason;
    return ok;
}

} // namespace platform
