#pragma once

// What a printout job's worker and its cursors share, and the worker's reader of one backend:
// seen only by the job's own sources.
#include "platform/db/DbSession.h"
#include "platform/report/PrintoutJob.h"

#include <QMetaObject>
#include <QSqlDatabase>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;
typedef struct pg_conn PGconn;

namespace platform {

// Rows read together, handed on once converted (`ready`).
struct Batch
{
    QList<QVariantList> rows;
    bool ready = false;
};

// One cursor's rows between the worker and the printout.
struct Stream
{
    int id = 0;
    qint64 first = 0;
    std::deque<std::shared_ptr<Batch>> batches; // in order

    bool opened = false; // the worker opened its statement
    bool done = false;   // every row is in `batches`
    bool unwanted = false;
    bool waiting = false;    // the printout asked for rows that were not there
    bool converting = false; // a thread converts its batches
};

struct PrintoutJob::State
{
    PrintoutQuery query;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<Stream>> streams;
    std::shared_ptr<Stream> ahead; // read ahead from the first row, until a cursor takes it
    int nextStream = 0;
    bool started = false;
    bool cancelled = false;
    bool ended = false;
    std::optional<DbError> failure;
    bool widestAsked = false; // measure() or widest() was called
    bool widestDone = false;
    QVariantList widest;
    sqlite3 *sqlite = nullptr; // while the worker's embedded connection is open
    int wake = -1;             // tells a worker waiting on the server's socket to look up
    PrintoutJob *receiver = nullptr;
    // Rows the cursors are done with, handed back for the worker to read the next rows into: their
    // lists and texts are reused instead of being made on the worker and freed on the cursor's
    // thread, which cost the worker as long again as reading the rows.
    std::vector<QList<QVariantList>> spare;
    std::atomic<qint64> fetches{0};
    qint64 held = 0;
    qint64 mostHeld = 0;

    ~State()
    {
        if (wake >= 0)
            ::close(wake);
    }

    // Queued to the owner on the window thread; under the mutex, so never to an owner gone.
    template <typename Signal> void notifyOwner(Signal signal)
    {
        if (receiver)
            QMetaObject::invokeMethod(receiver, signal, Qt::QueuedConnection);
    }
};

// Row `index` of `rows` with `width` values to be set, a spare one when there is one there.
QVariantList &rowToFill(QList<QVariantList> &rows, qsizetype index, int width);
// Sets `cell` to the text of `size` bytes of UTF-8 at `utf8`; a text the cell holds already keeps
// its storage when nobody shares it and it is large enough.
void setText(QVariant &cell, const char *utf8, qsizetype size);

// The error a cursor or statement ends with once its job is cancelled.
DbError printoutCancelled();

// The worker's side of one backend: one transaction, statements, cursors by number.
class PrintoutReader
{
public:
    virtual ~PrintoutReader() = default;
    virtual void begin() = 0;
    virtual QVariantList one(const QString &sql, const QVariantMap &binds) = 0;
    virtual void open(const Stream &stream) = 0;
    // Up to `count` rows of a cursor into `rows`, whose rows on entry (spare ones) are written over;
    // it holds the rows read and no others on return. False when the cursor has no more after them.
    virtual bool fetch(int id, int count, QList<QVariantList> &rows) = 0;
    virtual void close(int id) = 0;
};

// The embedded file: every statement on the one connection inside one read transaction.
std::unique_ptr<PrintoutReader> sqliteReader(QSqlDatabase db, std::shared_ptr<PrintoutJob::State> state);
// The shared server through libpq, its statement time-out (seconds) kept on the worker's side too.
std::unique_ptr<PrintoutReader> postgresReader(PGconn *connection, int statementTimeout,
                                               std::shared_ptr<PrintoutJob::State> state);

} // namespace platform
