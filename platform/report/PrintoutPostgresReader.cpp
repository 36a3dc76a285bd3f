// The shared server's side of a printout job, through libpq itself: a repeatable-read transaction,
// a cursor per stream fetched in batches, and every exchange waited for on the socket alongside
// the job's cancel.
#include "platform/db/StatementCache.h"
#include "platform/report/PrintoutJobState.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <map>

namespace platform {

namespace {

using State = PrintoutJob::State;

// Runs the printout's statements over one libpq connection, which carries one exchange at a time:
// send() puts a statement on the wire, receive() takes its result, and exchange() does both.
// begin() comes first, then open() for a cursor, fetch() as long as rows are wanted, and close().
// A full batch makes fetch() ask for the next one early, so an answer may still be outstanding
// when another call arrives; exchange() then takes it in and keeps it under its cursor's number.
// The class neither ends the transaction nor closes the connection.
class PostgresReader : public PrintoutReader
{
public:
    PostgresReader(PGconn *connection, int statementTimeout, std::shared_ptr<State> state)
        : m_connection(connection), m_state(std::move(state))
    {
        // The deadline is the limit plus a tenth of it, at least two seconds, so that a server
        // keeping the same limit can report its own time-out first: 10 s gives 12000 ms, 30 s
        // gives 33000 ms. Zero or less leaves m_deadlineMs at 0, which waits without end.
        if (statementTimeout > 0) {
            const int limit = statementTimeout * 1000;
            m_deadlineMs = limit + std::max(2000, limit / 10);
        }
    }

    // Under repeatable read the snapshot is fixed by the first query after this statement, and
    // every later cursor of the transaction reads from it.
    void begin() override { exchange(QStringLiteral("begin isolation level repeatable read read only"), {}); }

    QVariantList one(const QString &sql, const QVariantMap &binds) override
    {
        const Result result = exchange(sql, binds);
        QVariantList values;
        // Only the first row counts; a result without rows gives an empty list, not an error.
        if (PQntuples(result.get()) > 0) {
            for (int c = 0; c < PQnfields(result.get()); ++c)
                values.append(value(result.get(), 0, c));
        }
        return values;
    }

    void open(const Stream &stream) override
    {
        // The statement is appended after arg() has filled in the name, so percent signs inside it
        // stay untouched. The values are bound here once; the later fetches carry none.
        exchange(QStringLiteral("declare %1 no scroll cursor for ").arg(name(stream.id)) +
                     m_state->query.statement,
                 m_state->query.binds);
        // The server passes these rows without sending them: with first = 1200 it skips rows 0 to
        // 1199, and the first fetch begins at row 1200.
        if (stream.first > 0)
            exchange(QStringLiteral("move forward %1 in %2").arg(stream.first).arg(name(stream.id)), {});
    }

    // The next batch of a cursor is asked for before this one's values are made, so that the
    // server sends it while they are.
    bool fetch(int id, int count, QList<QVariantList> &rows) override
    {
        // A batch comes from one of three places: kept when another statement had to go first,
        // still on its way, or asked for now. A batch asked for ahead has the size given then, so
        // `count` must stay the same for a cursor; otherwise the comparison with `n` below would
        // take a full batch for the last one.
        Result result(nullptr, PQclear);
        if (const auto kept = m_kept.find(id); kept != m_kept.end()) {
            result = std::move(kept->second);
            m_kept.erase(kept);
        } else if (m_ahead && m_aheadId == id) {
            result = receiveAhead();
        } else {
            result = exchange(fetchStatement(id, count), {});
        }
        const int n = PQntuples(result.get());
        const int width = PQnfields(result.get());
        // Only a full batch can have rows after it, and only one answer may be outstanding, so
        // nothing is sent while another cursor's batch is on its way. The flag is set after
        // send(), so that a failed send leaves no answer to wait for.
        if (n == count && !m_ahead) {
            send(fetchStatement(id, count), {});
            m_ahead = true;
            m_aheadId = id;
        }
        for (int r = 0; r < n; ++r) {
            QVariantList &row = rowToFill(rows, r, width);
            for (int c = 0; c < width; ++c)
                setValue(row[c], result.get(), r, c);
        }
        // Drops spare rows beyond those read. With 1000 rows and a count of 500, the second batch
        // is full and still returns true; the third is empty and returns false.
        rows.resize(n);
        return n == count;
    }

    void close(int id) override
    {
        // The answer under way has to be read off the connection before `close` can be sent; its
        // rows are dropped here, where exchange() would have kept them for a cursor that is
        // ending.
        if (m_ahead && m_aheadId == id)
            receiveAhead();
        m_kept.erase(id);
        exchange(QStringLiteral("close %1").arg(name(id)), {});
    }

private:
    using Result = std::unique_ptr<PGresult, void (*)(PGresult *)>;

    // The server's type numbers of float4, float8 and numeric (pg_type.oid, fixed since long).
    static constexpr Oid kFloat4Oid = 700;
    static constexpr Oid kFloat8Oid = 701;
    static constexpr Oid kNumericOid = 1700;

    static QString name(int id) { return QStringLiteral("printout_rows_%1").arg(id); }

    static QVariant value(const PGresult *result, int row, int column)
    {
        QVariant cell;
        setValue(cell, result, row, column);
        return cell;
    }

    static void setValue(QVariant &cell, const PGresult *result, int row, int column)
    {
        // SQL NULL has to be told apart first, because PQgetvalue() gives an empty string for it
        // too.
        if (PQgetisnull(result, row, column)) {
            cell = QVariant();
            return;
        }
        const char *text = PQgetvalue(result, row, column);
        // The server spells a floating or numeric value that is no finite number in words, which
        // no number parser of ours reads back; as the driver of the grid does, they become the
        // numbers they name, so a printout leaves them out as the grid does.
        switch (PQftype(result, column)) {
        // The column's type decides, not the text alone: a text column holding the word NaN keeps
        // it as text.
        case kFloat4Oid:
        case kFloat8Oid:
        case kNumericOid:
            if (std::strcmp(text, "NaN") == 0) {
                cell = std::numeric_limits<double>::quiet_NaN();
                return;
            }
            if (std::strcmp(text, "Infinity") == 0) {
                cell = std::numeric_limits<double>::infinity();
                return;
            }
            if (std::strcmp(text, "-Infinity") == 0) {
                cell = -std::numeric_limits<double>::infinity();
                return;
            }
            break;
        default:
            break;
        }
        // Every other value, whole numbers included, stays the text the server sent, since send()
        // asks for results in text format.
        setText(cell, text, PQgetlength(result, row, column));
    }

    // One statement with its values as parameters ($1, $2, ... for the named placeholders), and
    // its result. A batch asked for ahead is taken first and kept for its cursor.
    Result exchange(const QString &sql, const QVariantMap &binds)
    {
        // libpq refuses a new statement while an earlier result is unread. fetch() uses up a
        // cursor's kept batch before asking for another, so this replaces no unread rows.
        if (m_ahead) {
            const int id = m_aheadId;
            m_kept.insert_or_assign(id, receiveAhead());
        }
        send(sql, binds);
        return receive();
    }

    static QString fetchStatement(int id, int count)
    {
        return QStringLiteral("fetch forward %1 from %2").arg(count).arg(name(id));
    }

    Result receiveAhead()
    {
        // Cleared before receiving, so that an exception from receive() does not leave a later
        // call waiting for an answer already taken.
        m_ahead = false;
        return receive();
    }

    void send(const QString &sql, const QVariantMap &binds)
    {
        QString text;
        QStringList order;
        positional(sql, text, order);
        // `pointers` refers into `values`, so both get their full size up front and `values` lives
        // until libpq has built the message.
        std::vector<QByteArray> values(order.size());
        std::vector<const char *> pointers(order.size(), nullptr);
        std::vector<Oid> types(order.size(), 0);
        for (qsizetype i = 0; i < order.size(); ++i) {
            const QVariant v = binds.value(order[i]);
            // A null value, or a name absent from `binds`, keeps its null pointer, which libpq
            // sends as SQL NULL. Type 0 leaves the type for the server to infer from the context,
            // as it does for dates and texts below.
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::Bool:
                values[i] = v.toBool() ? "true" : "false";
                types[i] = 16; // bool
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                values[i] = QByteArray::number(v.toLongLong());
                types[i] = 20; // int8
                break;
            case QMetaType::Double:
                // Seventeen significant digits are enough to read back the same double: 0.1 goes
                // out as 0.10000000000000001.
                values[i] = QByteArray::number(v.toDouble(), 'g', 17);
                types[i] = 1700; // numeric, as a bare number literal is
                break;
            case QMetaType::QDateTime:
                values[i] = DbSession::dateTimeValue(v.toDateTime()).toString().toUtf8();
                break;
            case QMetaType::QDate:
                values[i] = DbSession::dateValue(v.toDate()).toString().toUtf8();
                break;
            default:
                values[i] = v.toString().toUtf8();
                break;
            }
            pointers[i] = values[i].constData();
        }
        // Counts each statement, including begin, move and close, before it is sent; being atomic,
        // it needs no lock.
        ++m_state->fetches;
        const QByteArray statement = text.toUtf8();
        if (!PQsendQueryParams(m_connection, statement.constData(), int(order.size()), types.data(),
                               pointers.data(), nullptr, nullptr, 0))
            throw DbError(QString::fromUtf8(PQerrorMessage(m_connection)), DbError::Kind::Connection);
        // The deadline runs from here, also for a batch asked for ahead and received much later.
        m_started = std::chrono::steady_clock::now();
        const auto started = m_started;
        int flushed;
        // PQflush() returns 1 while part of the statement is unsent; waiting in waitFor() keeps
        // the cancel and the deadline in force meanwhile.
        while ((flushed = PQflush(m_connection)) == 1)
            waitFor(POLLOUT | POLLIN, started);
        if (flushed < 0)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_connection)), DbError::Kind::Connection);
    }

    Result receive()
    {
        const auto started = m_started;
        Result last(nullptr, PQclear);
        // Results are taken until libpq returns null, without which the connection would accept no
        // further statement. PQgetResult() is called only when PQisBusy() says it will not block,
        // so the waiting stays in waitFor(), where a cancel is noticed. reset() frees the earlier
        // result and the last one counts.
        for (;;) {
            while (PQisBusy(m_connection)) {
                waitFor(POLLIN, started);
                if (!PQconsumeInput(m_connection))
                    throw DbError(QString::fromUtf8(PQerrorMessage(m_connection)), DbError::Kind::Connection);
            }
            PGresult *next = PQgetResult(m_connection);
            if (!next)
                break;
            last.reset(next);
        }
        const ExecStatusType status = last ? PQresultStatus(last.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const char *code = last ? PQresultErrorField(last.get(), PG_DIAG_SQLSTATE) : nullptr;
            const QString message = last ? QString::fromUtf8(PQresultErrorMessage(last.get()))
                                         : QString::fromUtf8(PQerrorMessage(m_connection));
            // 57014 is the server's code for a cancelled statement, its own time-out included. The
            // job's own cancel does not get here, because waitFor() throws before the answer is
            // read.
            if (code && qstrcmp(code, "57014") == 0)
                throw DbError(message, DbError::Kind::Timeout);
            throw DbError(message);
        }
        return last;
    }

    // Waits for the server's socket, the job's cancel or the deadline. A cancel is sent to the
    // server from here, the worker, and the connection then given up without waiting further.
    void waitFor(short events, std::chrono::steady_clock::time_point started)
    {
        for (;;) {
            int timeout = -1;
            if (m_deadlineMs > 0) {
                const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - started)
                                        .count();
                // Worked out anew on each round, so an interrupted wait does not extend the
                // deadline. Once it has passed, the difference is negative, which poll() would
                // take as waiting for ever; 0 still lets it notice data that is already there.
                timeout = int(std::max<qint64>(0, m_deadlineMs - passed));
            }
            pollfd fds[2] = {{PQsocket(m_connection), events, 0}, {m_state->wake, POLLIN, 0}};
            const int ready = ::poll(fds, 2, timeout);
            bool cancelled;
            {
                const std::lock_guard<std::mutex> lock(m_state->mutex);
                cancelled = m_state->cancelled;
            }
            // Looked at after each wake-up, whichever descriptor caused it, so a cancel wins over
            // an answer or a time-out arriving with it.
            if (cancelled) {
                if (PGcancel *cancel = PQgetCancel(m_connection)) {
                    char reason[256];
                    PQcancel(cancel, reason, int(sizeof reason));
                    PQfreeCancel(cancel);
                }
                throw printoutCancelled();
            }
            if (ready < 0 && errno == EINTR)
                continue;
            // Rounded up to whole seconds for the message: 27500 ms is shown as 28.
            if (ready == 0)
                throw DbError(
                    QStringLiteral("数据库 %1 秒内没有应答，已断开连接").arg((m_deadlineMs + 999) / 1000),
                    DbError::Kind::Timeout);
            // Any event counts, errors and hang-ups included, so that the caller's next libpq call
            // reports the broken connection.
            if (ready > 0 && (fds[0].revents != 0))
                return;
        }
    }

    // `sql` with its named placeholders numbered; `order` gets the names by number.
    static void positional(const QString &sql, QString &text, QStringList &order)
    {
        const QStringList names = StatementCache::placeholderNames(sql);
        text.clear();
        QChar quote;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            const QChar c = sql.at(i);
            // Inside quotes a colon is plain text. A doubled quote closes and at once reopens the
            // quoted part, so it comes through unchanged.
            if (!quote.isNull() || names.isEmpty()) {
                if (c == quote)
                    quote = QChar();
                text.append(c);
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                text.append(c);
                continue;
            }
            if (c != QLatin1Char(':') || i + 1 >= sql.size()) {
                text.append(c);
                continue;
            }
            // A double colon is a cast and is copied whole; its second colon would otherwise begin
            // a placeholder. Thus `:day::date` becomes `$1::date`.
            if (sql.at(i + 1) == QLatin1Char(':')) {
                text.append(QLatin1String("::"));
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            if (j == i + 1) {
                text.append(c);
                continue;
            }
            const QString name = sql.mid(i + 1, j - i - 1);
            // A repeated name reuses its number: `a = :x and b = :y or c = :x` becomes `a = $1 and
            // b = $2 or c = $1`, with `order` holding x and y.
            qsizetype number = order.indexOf(name);
            if (number < 0) {
                order.append(name);
                number = order.size() - 1;
            }
            text.append(QLatin1Char('$') + QString::number(number + 1));
            i = j - 1;
        }
    }

    PGconn *m_connection;
    std::shared_ptr<State> m_state;
    int m_deadlineMs = 0;
    std::chrono::steady_clock::time_point m_started;
    // A batch asked for ahead and not yet received, and one received while another statement
    // had to go first.
    bool m_ahead = false;
    // Has a meaning only while m_ahead is set.
    int m_aheadId = 0;
    std::map<int, Result> m_kept;
};

} // namespace

// The connection stays the caller's and has to outlive the reader.
std::unique_ptr<PrintoutReader> postgresReader(PGconn *connection, int statementTimeout,
                                               std::shared_ptr<PrintoutJob::State> state)
{
    return std::make_unique<PostgresReader>(connection, statementTimeout, std::move(state));
}

} // namespace platform
