#include "platform/report/PrintoutJob.h"

#include "platform/BackgroundTask.h"
#include "platform/report/PrintoutJobState.h"

#include <QMetaObject>
#include <QSqlDriver>
#include <QStringDecoder>
#include <QThreadPool>

#include <sqlite3.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <utility>

namespace platform {

namespace {

// Rows per fetch, and batches a cursor may have waiting: what a printout holds of a long result.
constexpr int kBatchRows = 500;
constexpr int kBatchesAhead = 8;
// Spent batches kept for the worker to read into: one comes back for each one read.
constexpr std::size_t kSpareBatches = 4;

std::atomic<int> g_connections{0};

using State = PrintoutJob::State;

} // namespace

DbError printoutCancelled()
{
    return DbError(cancelledText());
}

QVariantList &rowToFill(QList<QVariantList> &rows, qsizetype index, int width)
{
    if (index == rows.size())
        rows.emplaceBack();
    QVariantList &row = rows[index];
    row.resize(width);
    return row;
}

void setText(QVariant &cell, const char *utf8, qsizetype size)
{
    if (size == 0 || cell.typeId() != QMetaType::QString) {
        cell = QString::fromUtf8(utf8, size);
        return;
    }
    auto *text = static_cast<QString *>(cell.data());
    // As fromUtf8 reads it: a byte-order mark kept, a broken sequence replaced.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text->resize(size); // UTF-16 never takes more units than UTF-8 takes bytes
    QChar *end = decoder.appendToBuffer(text->data(), QByteArrayView(utf8, size));
    text->truncate(end - text->constData());
}

namespace {

// Converts the batches of `stream` on another thread of the pool while the worker reads on:
// turning the values a driver gives into dates and numbers takes as long as reading them. One
// thread per stream, taking its batches in order: several at once only queued on the C library's
// time-zone lock.
void convertLater(const std::shared_ptr<State> &state, const std::shared_ptr<Stream> &stream)
{
    backgroundPool()->start([state, stream] {
        for (;;) {
            std::shared_ptr<Batch> batch;
            {
                const std::lock_guard<std::mutex> lock(state->mutex);
                for (const auto &waiting : stream->batches) {
                    if (!waiting->ready) {
                        batch = waiting;
                        break;
                    }
                }
                if (!batch || stream->unwanted || state->cancelled) {
                    stream->converting = false;
                    return;
                }
            }
            for (QVariantList &row : batch->rows)
                state->query.convert(row);
            {
                const std::lock_guard<std::mutex> lock(state->mutex);
                batch->ready = true;
                if (stream->waiting && stream->batches.front() == batch) {
                    stream->waiting = false;
                    state->notifyOwner(&PrintoutJob::rowsArrived);
                }
            }
            state->changed.notify_all();
        }
    });
}

// The worker: the connection is made, used and closed here.
void work(const std::shared_ptr<State> &state)
{
    std::optional<DbSession> session;
    std::unique_ptr<PrintoutReader> reader;
    std::optional<DbError> failure;
    std::map<int, std::shared_ptr<Stream>> open; // streams whose statement runs
    try {
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            if (state->cancelled)
                throw printoutCancelled();
        }
        session.emplace(QStringLiteral("printout_%1").arg(++g_connections));
        session->configure(state->query.params);
        if (!session->open())
            throw DbError(session->lastError(), DbError::Kind::Connection);
        const QVariant handle = session->database().driver()->handle();
        const char *type = handle.typeName();
        if (session->backend() == DbBackend::Postgres &&
            (qstrcmp(type, "pg_conn*") == 0 || qstrcmp(type, "PGconn*") == 0)) {
            reader = postgresReader(*static_cast<PGconn *const *>(handle.constData()),
                                    state->query.params.statementTimeout, state);
        } else {
            if (qstrcmp(type, "sqlite3*") == 0) {
                const std::lock_guard<std::mutex> lock(state->mutex);
                state->sqlite = *static_cast<sqlite3 *const *>(handle.constData());
                if (state->cancelled)
                    throw printoutCancelled();
            }
            reader = sqliteReader(session->database(), state);
        }
        reader->begin();
        // The widest values are read only for a printout that lays out pages: an Excel export
        // does not wait for them, and its rows come at once.
        const auto measureIfAsked = [&] {
            {
                const std::lock_guard<std::mutex> lock(state->mutex);
                if (!state->widestAsked || state->widestDone)
                    return;
            }
            QVariantList widest;
            if (!state->query.widestStatement.isEmpty())
                widest = reader->one(state->query.widestStatement, state->query.binds);
            {
                const std::lock_guard<std::mutex> lock(state->mutex);
                state->widest = widest;
                state->widestDone = true;
                state->notifyOwner(&PrintoutJob::widestArrived);
            }
            state->changed.notify_all();
        };
        measureIfAsked();

        for (;;) {
            std::shared_ptr<Stream> next;
            std::vector<int> closing;
            {
                std::unique_lock<std::mutex> lock(state->mutex);
                const auto wanted = [&state](const Stream &s) {
                    return !s.unwanted && !s.done && s.batches.size() < kBatchesAhead;
                };
                state->changed.wait(lock, [&] {
                    if (state->cancelled || !state->receiver || (state->widestAsked && !state->widestDone))
                        return true;
                    for (const auto &s : state->streams) {
                        if (s->unwanted || wanted(*s))
                            return true;
                    }
                    return false;
                });
                if (state->cancelled || !state->receiver)
                    break;
                // Cursors the printout let go; then the next wanting rows, in turn.
                for (auto it = state->streams.begin(); it != state->streams.end();) {
                    if ((*it)->unwanted) {
                        for (const auto &batch : (*it)->batches)
                            state->held -= batch->rows.size();
                        (*it)->batches.clear();
                        if (open.count((*it)->id))
                            closing.push_back((*it)->id);
                        it = state->streams.erase(it);
                    } else {
                        ++it;
                    }
                }
                for (std::size_t i = 0; i < state->streams.size() && !next; ++i) {
                    const auto &s = state->streams[(state->nextStream + i) % state->streams.size()];
                    if (wanted(*s)) {
                        next = s;
                        state->nextStream = int((state->nextStream + i + 1) % state->streams.size());
                    }
                }
            }
            measureIfAsked();
            for (int id : closing) {
                open.erase(id);
                reader->close(id);
            }
            if (!next)
                continue;
            if (!open.count(next->id)) {
                reader->open(*next);
                open[next->id] = next;
            }
            auto batch = std::make_shared<Batch>();
            {
                const std::lock_guard<std::mutex> lock(state->mutex);
                if (!state->spare.empty()) {
                    batch->rows = std::move(state->spare.back());
                    state->spare.pop_back();
                }
            }
            batch->rows.reserve(kBatchRows);
            const bool more = reader->fetch(next->id, kBatchRows, batch->rows);
            bool queued = false;
            bool startConverting = false;
            {
                const std::lock_guard<std::mutex> lock(state->mutex);
                if (!next->unwanted) {
                    state->held += batch->rows.size();
                    state->mostHeld = std::max(state->mostHeld, state->held);
                    if (!batch->rows.isEmpty()) {
                        next->batches.push_back(batch);
                        queued = true;
                    }
                    next->done = !more;
                    if (next->waiting && (!queued || !state->query.convert)) {
                        next->waiting = false;
                        state->notifyOwner(&PrintoutJob::rowsArrived);
                    }
                }
                batch->ready = !state->query.convert;
                startConverting = queued && state->query.convert && !next->converting;
                if (startConverting)
                    next->converting = true;
            }
            if (startConverting)
                convertLater(state, next);
            state->changed.notify_all();
            if (!more) {
                open.erase(next->id);
                reader->close(next->id);
            }
        }
    } catch (const DbError &e) {
        failure = e;
    }
    std::vector<QList<QVariantList>> spare;
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        spare.swap(state->spare);
        state->sqlite = nullptr;
        state->ended = true;
        if (!state->widestDone)
            state->notifyOwner(&PrintoutJob::widestArrived);
        state->widestDone = true;
        if (failure && !state->cancelled) {
            state->failure = failure;
            const QString reason = failure->message();
            if (state->receiver) {
                QMetaObject::invokeMethod(
                    state->receiver, [receiver = state->receiver, reason] { emit receiver->failed(reason); },
                    Qt::QueuedConnection);
            }
        }
    }
    state->changed.notify_all();
    // A connection whose statement was cancelled is dropped as it is: its server ends the statement
    // without this thread waiting for it.
    open.clear();
    reader.reset();
    session.reset();
    spare.clear(); // made on this thread: freed here, before the memory is given back
    releaseFreedMemory();
}

// The next rows of `stream` are at hand, or none will come (its end, the reading's end, a cancel).
bool streamAnswered(const State &state, const Stream &stream)
{
    if (state.cancelled)
        return true;
    if (!stream.batches.empty())
        return stream.batches.front()->ready;
    return stream.done || state.ended;
}

// The widest values are read, or will not be.
bool widestAnswered(const State &state)
{
    return state.widestDone || state.ended || state.cancelled;
}

// A cursor over one stream of the job's rows.
class JobRows : public ReportRowCursor
{
public:
    JobRows(std::shared_ptr<State> state, std::shared_ptr<Stream> stream)
        : m_state(std::move(state)), m_stream(std::move(stream))
    {}

    ~JobRows() override
    {
        {
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            m_stream->unwanted = true;
        }
        m_state->changed.notify_all();
    }

    bool waitForRows(int msecs) override
    {
        if (m_taken < m_batch.size())
            return true;
        std::unique_lock<std::mutex> lock(m_state->mutex);
        const bool ready =
            m_state->changed.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return answered(); });
        if (!ready)
            m_stream->waiting = true;
        return ready;
    }

    bool next(QVariantList &values) override
    {
        if (m_taken >= m_batch.size()) {
            std::unique_lock<std::mutex> lock(m_state->mutex);
            m_state->changed.wait(lock, [this] { return answered(); });
            if (m_stream->batches.empty() || !m_stream->batches.front()->ready) {
                if (m_state->cancelled)
                    throw printoutCancelled();
                if (m_state->failure)
                    throw *m_state->failure;
                return false;
            }
            if (!m_batch.isEmpty() && !m_state->ended && m_state->spare.size() < kSpareBatches)
                m_state->spare.push_back(std::move(m_batch));
            m_batch = std::move(m_stream->batches.front()->rows);
            m_stream->batches.pop_front();
            m_state->held -= m_batch.size();
            m_taken = 0;
            lock.unlock();
            m_state->changed.notify_all();
        }
        // The caller's previous row goes back into the batch, to be read into again.
        values.swap(m_batch[m_taken++]);
        return true;
    }

private:
    bool answered() const { return streamAnswered(*m_state, *m_stream); }

    std::shared_ptr<State> m_state;
    std::shared_ptr<Stream> m_stream;
    QList<QVariantList> m_batch;
    qsizetype m_taken = 0;
};

} // namespace

PrintoutJob::PrintoutJob(PrintoutQuery query, QObject *parent)
    : QObject(parent), m_state(std::make_shared<State>())
{
    m_state->query = std::move(query);
    m_state->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_state->receiver = this;
}

namespace {

// Starts the worker of `state` once.
void startReading(const std::shared_ptr<State> &state)
{
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        if (state->started)
            return;
        state->started = true;
    }
    backgroundPool()->start([state] { work(state); });
}

// A new stream of the rows from `firstRow`; `ahead`: the one read ahead from the first row, whose
// first rows are told by rowsArrived() as for a cursor that found none at hand.
std::shared_ptr<Stream> addStream(const std::shared_ptr<State> &state, qint64 firstRow, bool ahead = false)
{
    auto stream = std::make_shared<Stream>();
    stream->first = firstRow;
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        static std::atomic<int> streams{0};
        stream->id = ++streams;
        state->streams.push_back(stream);
        if (ahead) {
            stream->waiting = true;
            state->ahead = stream;
        }
    }
    state->changed.notify_all();
    startReading(state);
    return stream;
}

std::unique_ptr<ReportRowCursor> openStream(const std::shared_ptr<State> &state, qint64 firstRow)
{
    if (firstRow == 0) {
        std::shared_ptr<Stream> ahead;
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            ahead = std::exchange(state->ahead, nullptr);
        }
        if (ahead)
            return std::make_unique<JobRows>(state, std::move(ahead));
    }
    return std::make_unique<JobRows>(state, addStream(state, firstRow));
}

// The widest values (when asked for) and the rows read ahead are at hand, or nothing more comes.
bool firstRowsAtHand(const State &state)
{
    if (state.widestAsked && !widestAnswered(state))
        return false;
    return !state.ahead || streamAnswered(state, *state.ahead);
}

// Asks the worker for the widest values, starting it.
void askForWidest(const std::shared_ptr<State> &state)
{
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->widestAsked = true;
    }
    state->changed.notify_all();
    startReading(state);
}

} // namespace

PrintoutJob::~PrintoutJob()
{
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->receiver = nullptr;
    }
    cancel();
}

void PrintoutJob::cancel()
{
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->cancelled = true;
        // Returns at once: the statement stops at its next step.
        if (m_state->sqlite)
            sqlite3_interrupt(m_state->sqlite);
    }
    if (m_state->wake >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const auto written = ::write(m_state->wake, &one, sizeof one);
    }
    m_state->changed.notify_all();
}

bool PrintoutJob::isCancelled() const
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->cancelled;
}

void PrintoutJob::measure()
{
    askForWidest(m_state);
}

QVariantList PrintoutJob::widest() const
{
    askForWidest(m_state);
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->changed.wait(lock, [this] { return widestAnswered(*m_state); });
    return m_state->widest;
}

void PrintoutJob::readAhead()
{
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->ahead || m_state->cancelled)
            return;
    }
    addStream(m_state, 0, true);
}

bool PrintoutJob::waitForFirstRows(int msecs) const
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    return m_state->changed.wait_for(lock, std::chrono::milliseconds(msecs),
                                     [this] { return firstRowsAtHand(*m_state); });
}

std::unique_ptr<ReportRowCursor> PrintoutJob::rows(qint64 firstRow)
{
    return openStream(m_state, firstRow);
}

std::function<std::unique_ptr<ReportRowCursor>(qint64 firstRow)> PrintoutJob::rowSource() const
{
    return [state = m_state](qint64 firstRow) {
        return openStream(state, firstRow);
    };
}

qint64 PrintoutJob::fetchCount() const
{
    return m_state->fetches;
}

qint64 PrintoutJob::mostRowsHeld() const
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->mostHeld;
}

} // namespace platform