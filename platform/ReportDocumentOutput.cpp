// Printing and the PDF of a report document: the pages drawn one after another, a grid
// report's rows read once, in order, as the pages need them.
#include "platform/DbSession.h"
#include "platform/ReportDocument.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <limits>

namespace platform {

namespace {
const QString kCancelled = QStringLiteral("已取消");
} // namespace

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
    std::unique_ptr<ReportRowCursor> rows;
    int nextRow = 0;
    QVariantList values;
    QList<QStringList> texts; // the rows of the page being drawn
    try {
        if (m_hasGrid && m_model)
            rows = openRows();
        for (int i = fromPage; i <= toPage; ++i) {
            if (i > fromPage && !newPage())
                return false;
            const auto [first, last] = pageLines(i);
            texts.clear();
            while (rows && nextRow < std::min(last, m_rowCount)) {
                if (!rows->next(values)) {
                    rows.reset();
                    break;
                }
                if (nextRow++ >= first)
                    texts.append(rowTexts(values));
            }
            paintPage(
                painter,
                buildPage(i, [&texts, first](int row,
                                             int column) { return texts.value(row - first).value(column); }),
                pixelsPerMm);
            if (progress && !progress(last, lineCount()))
                return stopped();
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

bool ReportDocument::exportPdf(const QString &path, QString *error, const ReportProgress &progress) const
{
    bool ok = false;
    QString reason;
    {
        QPdfWriter writer(path);
        writer.setCreator(QStringLiteral("tarnxt"));
        QPageLayout full = m_layout;
        full.setMargins(QMarginsF());
        writer.setPageLayout(full);
        writer.setResolution(600);
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("无法写入文件%1！").arg(path);
            return false;
        }
        ok = paintAll(
            &painter, 0, m_pageCount - 1, [&writer] { return writer.newPage(); }, progress, &reason);
        painter.end();
    }
    if (!ok) {
        // Half a printout is no printout: the file begun goes.
        QFile::remove(path);
        if (error)
            *error = reason.isEmpty() ? QStringLiteral("文件%1未能完整写入！").arg(path) : reason;
    }
    return ok;
}

} // namespace platform
