#include "platform/ResultGridReport.h"

#include "platform/DbSession.h"
#include "platform/ReportFormat.h"
#include "platform/ResultGrid.h"
#include "platform/ResultGridModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

namespace {

// The printed pattern of a grid column: as the grid shows it; it also tells the Excel export the
// type.
QString printedFormat(const GridColumn &c)
{
    switch (c.kind) {
    case GridColumn::Kind::DateTime:
        return QStringLiteral("yyyy-MM-dd HH:mm:ss");
    case GridColumn::Kind::Date:
        return QStringLiteral("yyyy-MM-dd");
    case GridColumn::Kind::Number:
        return c.decimals > 0 ? QStringLiteral("0.") + QString(c.decimals, QLatin1Char('0'))
                              : QStringLiteral("0");
    case GridColumn::Kind::Text:
        break;
    }
    return QString();
}

// The name a select-list column goes by in the statement that measures the result.
QString measured(int column)
{
    return QStringLiteral("grid_c%1").arg(column);
}

// The one row of the widest-value aggregate. It reads the whole result, seconds on a long one, so
// it runs on a connection and thread of its own while the windows keep repainting (the operator's
// input waits); inside a transaction, whose rows another connection would not see, on the session.
QVariantList readWidest(DbSession &db, const QString &sql, const QVariantMap &binds, int count)
{
    const auto read = [&sql, &binds, count](DbSession &session) {
        QVariantList values;
        QSqlQuery row = session.exec(sql, binds);
        if (row.next()) {
            for (int i = 0; i < count; ++i)
                values.append(row.value(i));
        }
        return values;
    };
    if (db.inTransaction())
        return read(db);
    const ConnectionParams params = db.params();
    auto widest = std::async(std::launch::async, [params, read] {
        static std::atomic<int> opened{0};
        DbSession own(QStringLiteral("printout_widest_%1").arg(++opened));
        own.configure(params);
        if (!own.open())
            throw DbError(own.lastError(), DbError::Kind::Connection);
        return read(own);
    });
    while (widest.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return widest.get();
}

// The widest values of the printed columns over the whole result, in one aggregate over the
// grid's own statement: a number's least and greatest value and the most characters of a text.
// Dates print in a fixed width and need no reading. A failure leaves the printout to measure its
// first rows only.
void measureWidest(const ResultGridModel &model, QList<ReportGridColumn> &printed)
{
    DbSession *db = model.session();
    const int width = model.query().columnCount();
    if (!db || printed.isEmpty())
        return;
    QStringList names;
    for (int i = 0; i < width; ++i)
        names.append(measured(i));
    QStringList aggregates;
    QList<int> asked; // printed column of each aggregate pair or single
    for (int i = 0; i < printed.size(); ++i) {
        const int m = printed[i].modelColumn;
        if (m < 0 || m >= width || m >= model.columns().size())
            continue;
        switch (model.columns().at(m).kind) {
        case GridColumn::Kind::Number:
            aggregates << QStringLiteral("min(%1)").arg(measured(m))
                       << QStringLiteral("max(%1)").arg(measured(m));
            asked << i;
            break;
        case GridColumn::Kind::Text:
            aggregates << QStringLiteral("max(length(cast(%1 as varchar)))").arg(measured(m));
            asked << i;
            break;
        case GridColumn::Kind::Date:
        case GridColumn::Kind::DateTime:
            printed[i].widest =
                formatReportValue(QDateTime(QDate(2000, 12, 28), QTime(20, 28, 28)), printed[i].format);
            break;
        }
    }
    if (aggregates.isEmpty())
        return;
    const QString sql = QStringLiteral("with grid_rows(") + names.join(QLatin1Char(',')) +
                        QStringLiteral(") as (") + model.query().statement() + QStringLiteral(") select ") +
                        aggregates.join(QLatin1Char(',')) + QStringLiteral(" from grid_rows");
    try {
        const QVariantList widest = readWidest(*db, sql, model.query().binds(), aggregates.size());
        if (widest.isEmpty())
            return;
        int value = 0;
        for (int i : std::as_const(asked)) {
            ReportGridColumn &c = printed[i];
            if (model.columns().at(c.modelColumn).kind == GridColumn::Kind::Number) {
                const QString least = formatReportValue(widest.value(value++).toDouble(), c.format);
                const QString greatest = formatReportValue(widest.value(value++).toDouble(), c.format);
                c.widest = least.size() > greatest.size() ? least : greatest;
            } else {
                c.longest = widest.value(value++).toInt();
            }
        }
    } catch (const DbError &) {
    }
}

// One row of the grid's statement as the printouts take it: dates as dates, numbers as numbers.
void readRow(const QSqlQuery &rows, const QList<GridColumn> &columns, int width, QVariantList &values)
{
    values.resize(width);
    for (int c = 0; c < width; ++c) {
        const QVariant value = rows.value(c);
        if (c >= columns.size()) {
            values[c] = value;
            continue;
        }
        // Dates as the grid reads them, in local time (DbSession::toDateTime).
        values[c] = ResultGridModel::typedValue(columns.at(c), value);
    }
}

// Rows handed from the reading thread to the printout, a batch at a time; the reader waits while
// enough are waiting, and stops when the printout no longer wants them.
struct RowQueue
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QList<QVariantList>> batches;
    bool done = false;
    bool unwanted = false;
    std::optional<DbError> failure;
};

constexpr int kRowBatch = 256;
constexpr int kBatchesAhead = 64;

// The grid's statement in its whole order, read forward once. It runs on a connection of its own,
// so that the grid and the preview may read their pages meanwhile, in a thread of its own, so that
// the database's work and the conversion of the values go on while the printout draws or writes;
// inside a transaction, whose rows another connection would not see, on the session itself.
class ResultRows : public ReportRowCursor
{
public:
    explicit ResultRows(const ResultGridModel &model) : m_columns(model.columns())
    {
        DbSession *db = model.session();
        if (!db)
            return;
        m_width = model.query().columnCount();
        const QString sql = model.query().statement(model.order());
        if (db->inTransaction()) {
            m_rows = db->exec(sql, model.query().binds());
            return;
        }
        ConnectionParams params = db->params();
        // A printout of a long result reads for as long as the printer or the file takes.
        if (params.statementTimeout > 0)
            params.statementTimeout = std::max(params.statementTimeout, 900);
        m_queue = std::make_shared<RowQueue>();
        m_reader =
            std::thread(&ResultRows::read, m_queue, params, sql, model.query().binds(), m_columns, m_width);
    }

    ~ResultRows() override
    {
        if (m_reader.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(m_queue->mutex);
                m_queue->unwanted = true;
            }
            m_queue->changed.notify_all();
            m_reader.join();
        }
    }

    bool waitForRows(int msecs) override
    {
        if (!m_queue || m_taken < m_batch.size())
            return true;
        std::unique_lock<std::mutex> lock(m_queue->mutex);
        return m_queue->changed.wait_for(lock, std::chrono::milliseconds(msecs),
                                         [this] { return !m_queue->batches.empty() || m_queue->done; });
    }

    bool next(QVariantList &values) override
    {
        if (!m_queue) {
            if (!m_rows.isActive() || !m_rows.next())
                return false;
            readRow(m_rows, m_columns, m_width, values);
            return true;
        }
        if (m_taken >= m_batch.size()) {
            std::unique_lock<std::mutex> lock(m_queue->mutex);
            m_queue->changed.wait(lock, [this] { return !m_queue->batches.empty() || m_queue->done; });
            if (m_queue->batches.empty()) {
                if (m_queue->failure)
                    throw *m_queue->failure;
                return false;
            }
            m_batch = std::move(m_queue->batches.front());
            m_queue->batches.pop_front();
            m_taken = 0;
            lock.unlock();
            m_queue->changed.notify_all();
        }
        values = std::move(m_batch[m_taken++]);
        return true;
    }

private:
    // The reading thread: its connection is made, used and closed here.
    static void read(std::shared_ptr<RowQueue> queue, ConnectionParams params, QString sql, QVariantMap binds,
                     QList<GridColumn> columns, int width)
    {
        std::optional<DbError> failure;
        try {
            static std::atomic<int> opened{0};
            DbSession own(QStringLiteral("printout_rows_%1").arg(++opened));
            own.configure(params);
            if (!own.open())
                throw DbError(own.lastError(), DbError::Kind::Connection);
            QSqlQuery rows = own.exec(sql, binds);
            QList<QVariantList> batch;
            bool more = true;
            while (more) {
                batch.reserve(kRowBatch);
                while (batch.size() < kRowBatch && (more = rows.next())) {
                    batch.emplace_back();
                    readRow(rows, columns, width, batch.back());
                }
                std::unique_lock<std::mutex> lock(queue->mutex);
                queue->changed.wait(
                    lock, [&queue] { return queue->batches.size() < kBatchesAhead || queue->unwanted; });
                if (queue->unwanted)
                    break;
                if (!batch.isEmpty())
                    queue->batches.push_back(std::move(batch));
                batch = {};
                lock.unlock();
                queue->changed.notify_all();
            }
        } catch (const DbError &e) {
            failure = e;
        }
        {
            const std::lock_guard<std::mutex> lock(queue->mutex);
            queue->failure = failure;
            queue->done = true;
        }
        queue->changed.notify_all();
    }

    QList<GridColumn> m_columns;
    int m_width = 0;
    QSqlQuery m_rows; // inside a transaction: the session's own
    std::shared_ptr<RowQueue> m_queue;
    std::thread m_reader;
    QList<QVariantList> m_batch;
    qsizetype m_taken = 0;
};

// Rows already being read when the printout opens its first cursor; parts of a PDF open theirs
// from several threads.
struct RowsReadAhead
{
    std::mutex mutex;
    std::unique_ptr<ReportRowCursor> rows;
};

} // namespace

ReportGrid reportGridOf(const ResultGrid &grid)
{
    ReportGrid report;
    report.model = grid.model();
    report.valueRole = ResultGridModel::ValueRole;
    for (int column : grid.visibleColumns()) {
        const GridColumn &c = grid.columns().at(column);
        ReportGridColumn printed;
        printed.title = c.title;
        printed.modelColumn = column;
        printed.alignment = c.alignment;
        printed.summed = c.footer == GridColumn::Footer::Sum;
        printed.format = printedFormat(c);
        printed.group = c.group;
        report.columns.append(printed);
        report.footer.append(grid.footerText(column));
    }
    const ResultGridModel *model = grid.model();
    // The rows are read on a connection of their own from the start, so that the first page's
    // rows are ready when the columns are measured; the first cursor the printout opens takes
    // them, any later one reads anew.
    auto ahead = std::make_shared<RowsReadAhead>();
    if (model->session() && !model->session()->inTransaction())
        ahead->rows = std::make_unique<ResultRows>(*model);
    measureWidest(*model, report.columns);
    report.openRows = [model, ahead]() -> std::unique_ptr<ReportRowCursor> {
        {
            const std::lock_guard<std::mutex> lock(ahead->mutex);
            if (ahead->rows)
                return std::move(ahead->rows);
        }
        return std::make_unique<ResultRows>(*model);
    };
    return report;
}

} // namespace platform
