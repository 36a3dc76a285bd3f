// The PDF of a report document. A long printout is written in parts at once, each part's pages by
// a writer of its own on its own thread, and the parts joined into one file: the writing of the
// pages (and the compression of their contents) is what a long PDF waits for, and one writer
// does it a page after another.
#include "platform/BackgroundTask.h"
#include "platform/db/DbSession.h"
#include "platform/report/PdfParts.h"
#include "platform/report/ReportDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>

namespace platform {

namespace {

constexpr int kResolution = 600;
// Pages a part has at least; fewer pages are written by one writer.
constexpr int kPagesPerPart = 200;
// Pages made ahead per part, and how long the reading thread waits for the writers before it
// tells its progress again.
constexpr int kAheadPerPart = 8;
constexpr int kWait = 20;

void setUp(QPdfWriter &writer, const QPageLayout &layout)
{
    writer.setCreator(QStringLiteral("tarnxt"));
    QPageLayout full = layout;
    full.setMargins(QMarginsF());
    writer.setPageLayout(full);
    writer.setResolution(kResolution);
}

} // namespace

bool ReportDocument::exportPdf(const QString &path, QString *error, const ReportProgress &progress) const
{
    if (!layOut(progress)) {
        if (error)
            *error = cancelledText();
        return false;
    }
    const int parts =
        std::min(m_pageCount / kPagesPerPart, std::max((QThread::idealThreadCount() + 1) / 3, 1));
    if (parts > 1)
        return exportPdfInParts(path, parts, error, progress);
    bool ok = false;
    QString reason;
    // Half a printout is no printout: the pages go to a file beside the one asked for, which takes
    // its name only when whole; a failure or a cancel leaves an older file of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("无法写入文件%1！").arg(path);
        return false;
    }
    {
        QPdfWriter writer(&file);
        setUp(writer, m_layout);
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
    if (ok && !file.commit()) {
        ok = false;
        reason = QStringLiteral("无法写入文件%1！\n%2").arg(path, file.errorString());
    }
    if (!ok && error)
        *error = reason.isEmpty() ? QStringLiteral("文件%1未能完整写入！").arg(path) : reason;
    return ok;
}

bool ReportDocument::exportPdfInParts(const QString &path, int partCount, QString *error,
                                      const ReportProgress &progress) const
{
    const double pixelsPerMm = kResolution / 25.4;
    // One part: its pages, the pages made for it in order, and its writer's thread.
    struct Part
    {
        int from = 0;
        int to = 0; // inclusive
        int nextPage = 0;
        int nextRow = 0;
        std::unique_ptr<ReportRowCursor> rows;
        bool rowsOpened = false;
        std::unique_ptr<QTemporaryFile> file;
        std::deque<std::future<MadePage>> made;
        bool fed = false;
        bool written = false;
        bool failed = false;
        bool writing = false; // its writer runs on the background pool
    };
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    std::atomic<int> drawn{0};
    int makersRunning = 0;
    std::vector<Part> parts(partCount);
    // The pages are made by a few threads of this export's own, which keep their fonts from page
    // to page and end with it. Every thread that shapes text holds its own font engines and its
    // own mapping of the font file: a thread per page in flight held two dozen of them at once
    // and doubled the console's memory during a long PDF.
    QThreadPool makers;
    makers.setMaxThreadCount(std::max(QThread::idealThreadCount() - partCount - 1, 1));
    makers.setExpiryTimeout(-1);

    // Every writer and maker uses this document and these parts: they are over before either goes.
    const auto finish = [&](const QString &reason) {
        std::unique_lock<std::mutex> lock(mutex);
        stop = true;
        changed.notify_all();
        changed.wait(lock, [&] {
            bool over = makersRunning == 0;
            for (const Part &part : parts)
                over = over && !part.writing;
            return over;
        });
        lock.unlock();
        if (reason.isEmpty())
            return true;
        if (error)
            *error = reason;
        return false;
    };
    const auto stillWanted = [&] {
        return !progress || progress(qint64(drawn) * lineCount() / std::max(m_pageCount, 1), lineCount());
    };
    const ReportProgress wanted = [&](qint64, qint64) {
        return stillWanted();
    };

    for (int j = 0; j < partCount; ++j) {
        Part &part = parts[j];
        part.from = j * m_pageCount / partCount;
        part.to = (j + 1) * m_pageCount / partCount - 1;
        part.nextPage = part.from;
        part.file = std::make_unique<QTemporaryFile>(
            QFileInfo(path).dir().filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName())));
        if (!part.file->open())
            return finish(QStringLiteral("无法写入文件%1！").arg(path));
        part.file->close();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            part.writing = true;
        }
        backgroundPool()->start([&, j] {
            Part &mine = parts[j];
            QPdfWriter writer(mine.file->fileName());
            setUp(writer, m_layout);
            QPainter painter;
            bool ok = painter.begin(&writer);
            for (int page = mine.from; ok && page <= mine.to; ++page) {
                std::future<MadePage> next;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return stop || !mine.made.empty() || mine.fed; });
                    if (stop || mine.made.empty())
                        break;
                    next = std::move(mine.made.front());
                    mine.made.pop_front();
                }
                changed.notify_all();
                const MadePage made = next.get();
                if (page > mine.from)
                    ok = writer.newPage();
                paintPage(&painter, made.page, pixelsPerMm, &made.runs);
                ++drawn;
            }
            if (painter.isActive())
                painter.end();
            const std::lock_guard<std::mutex> lock(mutex);
            mine.written = ok;
            mine.failed = !ok;
            mine.writing = false;
            changed.notify_all();
        });
    }

    try {
        // This thread takes the rows, each part's from its own cursor on the one reading
        // of the printout (every part sees the same rows), and hands them to the makers; the
        // writers draw what is made, in order.
        for (bool fedAll = false; !fedAll;) {
            fedAll = true;
            bool handed = false;
            for (Part &part : parts) {
                if (part.nextPage > part.to)
                    continue;
                fedAll = false;
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    if (part.failed)
                        return finish(QStringLiteral("无法写入文件%1！").arg(path));
                    if (int(part.made.size()) >= kAheadPerPart)
                        continue;
                }
                if (!part.rowsOpened) {
                    part.rowsOpened = true;
                    part.nextRow = std::min(pageLines(part.from).first, m_rowCount);
                    if (m_hasGrid && m_model)
                        part.rows = openRows(part.nextRow);
                }
                QList<QVariantList> values;
                if (!readPageRows(part.rows, part.nextRow, part.nextPage, values, wanted))
                    return finish(cancelledText());
                auto promise = std::make_shared<std::promise<MadePage>>();
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    part.made.push_back(promise->get_future());
                    if (part.nextPage == part.to)
                        part.fed = true;
                    ++makersRunning;
                }
                changed.notify_all();
                makers.start([&, promise, page = part.nextPage, values = std::move(values), pixelsPerMm] {
                    bool wanted = false;
                    {
                        const std::lock_guard<std::mutex> lock(mutex);
                        wanted = !stop;
                    }
                    // A page still queued when the export stopped is not made.
                    promise->set_value(wanted ? makePage(page, values, pixelsPerMm, kResolution)
                                              : MadePage());
                    const std::lock_guard<std::mutex> lock(mutex);
                    --makersRunning;
                    changed.notify_all();
                });
                ++part.nextPage;
                handed = true;
            }
            if (!stillWanted())
                return finish(cancelledText());
            if (!handed && !fedAll) {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait_for(lock, std::chrono::milliseconds(kWait));
            }
        }
        // The writers finish their last pages.
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                bool done = true;
                for (const Part &part : parts)
                    done = done && (part.written || part.failed);
                if (done)
                    break;
                changed.wait_for(lock, std::chrono::milliseconds(kWait));
            }
            if (!stillWanted())
                return finish(cancelledText());
        }
    } catch (const DbError &e) {
        return finish(e.message());
    }
    finish(QString());
    for (const Part &part : parts) {
        if (part.failed || !part.written) {
            if (error)
                *error = QStringLiteral("无法写入文件%1！").arg(path);
            return false;
        }
    }
    QStringList files;
    for (const Part &part : parts)
        files.append(part.file->fileName());
    // Joined into a file beside the one asked for, which takes its name only when whole and
    // still wanted: a cancel meanwhile leaves an older file of that name as it was.
    QTemporaryFile joined(
        QFileInfo(path).dir().filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName())));
    if (!joined.open()) {
        if (error)
            *error = QStringLiteral("无法写入文件%1！").arg(path);
        return false;
    }
    joined.close();
    if (!joinPdfParts(files, joined.fileName(), error)) {
        if (error)
            error->replace(joined.fileName(), path);
        return false;
    }
    if (progress && !progress(lineCount(), lineCount())) {
        if (error)
            *error = cancelledText();
        return false;
    }
    if (std::rename(QFile::encodeName(joined.fileName()).constData(), QFile::encodeName(path).constData()) !=
        0) {
        if (error)
            *error = QStringLiteral("无法写入文件%1！").arg(path);
        return false;
    }
    joined.setAutoRemove(false);
    return true;
}

} // namespace platform
