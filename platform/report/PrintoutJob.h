#pragma once

#include "platform/db/DbSession.h"
#include "platform/report/ReportGrid.h"

#include <QObject>
#include <QVariantList>

#include <functional>
#include <memory>

namespace platform {

// What a printout reads: a grid's statement in its printed order and, optionally, one aggregate
// of its widest values.
struct PrintoutQuery
{
    ConnectionParams params;
    QString statement;
    QVariantMap binds;
    // The aggregate of the widest values, read once measure() or widest() asks for it (before any
    // row when asked first); empty: none.
    QString widestStatement;
    // Turns one row as the driver gives it into the values the printout takes (on the job's
    // threads, several batches at once).
    std::function<void(QVariantList &row)> convert;
};

// One printout's reading of its rows: one connection of its own, made, used and closed on a
// worker thread, and one snapshot (one read transaction on the embedded file, a repeatable-read
// transaction on the shared server) from which every cursor the printout opens reads, so that
// the layout, the preview's printing and every part of a long PDF see the same rows. The shared
// server sends the rows in bounded batches through a cursor, each fetch under the statement
// deadline; the worker reads ahead only as far as the cursors still want rows.
//
// Nothing is read until the printout asks (a printout given up before, for want of its template,
// reads nothing). The window or preview that starts it owns it. cancel() and the destructor never wait: they
// tell the worker, which interrupts its own statement (the cancel request to the shared server is sent from
// the worker, not the window thread) and drops its connection; cursors opened before then end. The job's
// signals arrive queued on the window thread, and never after it is gone.
class PrintoutJob : public QObject
{
    Q_OBJECT

public:
    explicit PrintoutJob(PrintoutQuery query, QObject *parent = nullptr);
    ~PrintoutJob() override;

    // Stops the reading; cursors then end with an error saying it was cancelled.
    void cancel();
    bool isCancelled() const;

    // The widest values, waiting (without events) until the worker read them; empty when the job
    // has no such statement, it failed or was cancelled.
    QVariantList widest() const;
    // Starts reading the widest values without waiting for them: widestArrived() tells when
    // widest() has them at hand.
    void measure();
    // Starts reading the first rows at once, for the next cursor from the first row to take: a
    // preview opened once they are here lays out its first page without waiting on the window
    // thread while the server sorts the result.
    void readAhead();
    // Waits up to `msecs` (without events) until the widest values (when asked for) and the rows
    // read ahead are at hand, or the reading ended. rowsArrived(), widestArrived() or failed()
    // tells when to ask again.
    bool waitForFirstRows(int msecs) const;
    // The rows from `firstRow` (0-based) on, in order, from the job's one snapshot. Thread-safe.
    std::unique_ptr<ReportRowCursor> rows(qint64 firstRow = 0);
    // rows() for a worker: it reads from the job's one reading without keeping the job itself,
    // which stays with its window (its cursors end when the job is gone).
    std::function<std::unique_ptr<ReportRowCursor>(qint64 firstRow)> rowSource() const;

    // Statements the worker ran on the server (widest values, cursors, fetches): a bounded reading
    // fetches many times, a whole one once.
    qint64 fetchCount() const;
    // The most rows the job held for its cursors at one time.
    qint64 mostRowsHeld() const;

    struct State;

signals:
    // The widest values are read (or the reading failed or was cancelled).
    void widestArrived();
    // Rows arrived for a cursor that had none at hand.
    void rowsArrived();
    // The reading failed (not when it was cancelled).
    void failed(const QString &reason);

private:
    // The worker starts when the widest values or the rows are first asked for.
    std::shared_ptr<State> m_state;
};

} // namespace platform
