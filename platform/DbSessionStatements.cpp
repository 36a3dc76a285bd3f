#include "platform/DbSession.h"

#include "platform/StatementCache.h"
#include "platform/StatementDeadline.h"

#include <QSqlError>

// Running statements: binding their values, the statement cache, the deadline that guards a
// statement on the shared server, and transactions.

namespace platform {

namespace {

void checkBinds(const QStringList &names, const QVariantMap &binds)
{
    for (const QString &name : names) {
        if (!binds.contains(name))
            throw DbError(QStringLiteral("参数 :%1 未赋值").arg(name));
    }
}

} // namespace

QSqlQuery DbSession::exec(const QString &sql, const QVariantMap &binds)
{
    const QStringList names = m_cache->entry(sql).placeholders;
    checkBinds(names, binds);
    // Statements without values run directly: PostgreSQL cannot prepare DDL.
    if (names.isEmpty())
        return runUncached(sql, binds, true);
    std::unique_ptr<QSqlQuery> query;
    attempt([&] { query = runPrepared(sql, binds); });
    return m_cache->lend(sql, std::move(query));
}

QSqlQuery DbSession::execPlanned(const QString &sql, const QVariantMap &binds)
{
    if (backend() != DbBackend::Postgres || m_params.plannedForValues)
        return exec(sql, binds);
    // A statement prepared anew runs once: the server plans its first runs for their values.
    checkBinds(StatementCache::placeholderNames(sql), binds);
    return runUncached(sql, binds, true);
}

QSqlQuery DbSession::execScrollable(const QString &sql, const QVariantMap &binds)
{
    // A grid walks its rows back and forth for as long as it shows them: its statement is its
    // own, never one of the cached forward-only ones.
    checkBinds(StatementCache::placeholderNames(sql), binds);
    return runUncached(sql, binds, false);
}

QSqlQuery DbSession::runUncached(const QString &sql, const QVariantMap &binds, bool forwardOnly)
{
    const QStringList names = StatementCache::placeholderNames(sql);
    if (m_observer)
        m_observer(sql, binds);
    QSqlQuery result;
    attempt([&] {
        auto query = std::make_unique<QSqlQuery>(database());
        query->setForwardOnly(forwardOnly && !wholeResults());
        try {
            withDeadline([&] {
                if (names.isEmpty()) {
                    if (!query->exec(sql))
                        throw error(query->lastError());
                } else {
                    if (!query->prepare(sql))
                        throw error(query->lastError());
                    for (const QString &name : names)
                        query->bindValue(QLatin1Char(':') + name, binds.value(name));
                    if (!query->exec())
                        throw error(query->lastError());
                }
            });
        } catch (const DbError &) {
            parkFailed(std::move(query));
            throw;
        }
        result = std::move(*query);
    });
    return result;
}

std::unique_ptr<QSqlQuery> DbSession::runPrepared(const QString &sql, const QVariantMap &binds)
{
    if (m_observer)
        m_observer(sql, binds);
    std::unique_ptr<QSqlQuery> query = m_cache->take(sql);
    try {
        withDeadline([&] {
            if (!query) {
                query = std::make_unique<QSqlQuery>(database());
                query->setForwardOnly(!wholeResults());
                if (!query->prepare(sql))
                    throw error(query->lastError());
            }
            for (const QString &name : m_cache->entry(sql).placeholders)
                query->bindValue(QLatin1Char(':') + name, binds.value(name));
            if (!query->exec())
                throw error(query->lastError());
        });
    } catch (const DbError &) {
        parkFailed(std::move(query));
        throw;
    }
    return query;
}

void DbSession::attempt(const std::function<void()> &action)
{
    if (!isOpen()) {
        // A connection lost inside a transaction took the transaction with it: that stays a
        // failure, and the next action after the rollback reconnects.
        if (!m_wasOpen)
            throw DbError(m_lastError.isEmpty() ? QStringLiteral("数据库未连接") : m_lastError,
                          DbError::Kind::Connection, m_lastErrorDetail);
        if (m_inTransaction)
            throw DbError(m_lastError.isEmpty() ? DbError::reason(DbError::Kind::Connection) : m_lastError,
                          DbError::Kind::Connection, m_lastDriverText);
        reconnect();
    }
    try {
        action();
    } catch (const DbError &failure) {
        // A statement the server cancelled (its time-out, or a count the window called off) failed
        // on a live connection: probing it then could meet the next repeated cancel and run the
        // statement again on a new connection that nobody can cancel.
        if (m_inTransaction || failure.kind() == DbError::Kind::Timeout || !serverConnectionLost())
            throw;
        reconnect();
        action();
    }
}

void DbSession::parkFailed(std::unique_ptr<QSqlQuery> query)
{
    if (query && backend() == DbBackend::Postgres && m_inTransaction)
        m_failed.push_back(std::move(query));
}

void DbSession::releaseFailed()
{
    m_failed.clear();
}

void DbSession::withDeadline(const std::function<void()> &statement)
{
    const int socket = serverSocket();
    if (socket < 0) {
        statement();
        return;
    }
    // The server cancels a statement at its time-out and says so; the console's own deadline comes
    // a little later, for a server that cannot say anything any more.
    const int limit = m_params.statementTimeout * 1000;
    const int deadlineMs = limit + qMax(2000, limit / 10);
    StatementDeadline deadline(socket, std::chrono::milliseconds(deadlineMs));
    try {
        statement();
    } catch (const DbError &) {
        if (!deadline.finish())
            throw;
        // The connection is gone with its transaction: the next action after the rollback
        // reopens it.
        dropConnection();
        m_lastError = QStringLiteral("数据库 %1 秒内没有应答，已断开连接").arg((deadlineMs + 999) / 1000);
        throw DbError(m_lastError, DbError::Kind::Timeout);
    }
    // Answered just as the deadline passed: the answer holds, the connection is gone all the same.
    if (deadline.finish())
        dropConnection();
}

template <typename Read> auto DbSession::readOnce(const QString &sql, const QVariantMap &binds, Read read)
{
    const QStringList names = m_cache->entry(sql).placeholders;
    checkBinds(names, binds);
    if (names.isEmpty()) {
        QSqlQuery query = runUncached(sql, binds, true);
        return read(query);
    }
    std::unique_ptr<QSqlQuery> query;
    attempt([&] { query = runPrepared(sql, binds); });
    auto value = read(*query);
    m_cache->giveBack(sql, std::move(query), m_cache->generation());
    return value;
}

int DbSession::execAffected(const QString &sql, const QVariantMap &binds)
{
    return readOnce(sql, binds, [](QSqlQuery &query) { return query.numRowsAffected(); });
}

QVariant DbSession::scalar(const QString &sql, const QVariantMap &binds)
{
    return readOnce(sql, binds, [](QSqlQuery &query) { return query.next() ? query.value(0) : QVariant(); });
}

bool DbSession::exists(const QString &sql, const QVariantMap &binds)
{
    return readOnce(sql, binds, [](QSqlQuery &query) { return query.next(); });
}

bool DbSession::lockRows(const QString &select, const QVariantMap &binds)
{
    if (backend() == DbBackend::Postgres)
        return exists(select + QStringLiteral(" for update"), binds);
    return exists(select, binds);
}

QSqlQuery DbSession::execLocked(const QString &select, const QVariantMap &binds, const QString &lockedTables)
{
    if (backend() == DbBackend::Postgres)
        return exec(select + QStringLiteral(" for update of ") + lockedTables, binds);
    return exec(select, binds);
}

QString DbSession::orderedConcat(const QString &value, const QString &from, const QString &orderBy) const
{
    if (backend() == DbBackend::Postgres)
        return QStringLiteral("nullif(array_to_string(array(select %1 from %2 order by %3),''),'')")
            .arg(value, from, orderBy);
    return QStringLiteral("nullif((select group_concat(v,'') from (select %1 as v from %2 order by %3)),'')")
        .arg(value, from, orderBy);
}

QVariant DbSession::callProcedure(const QString &name, const QStringList &arguments, const QVariantMap &binds,
                                  const std::function<QVariant()> &embeddedSteps)
{
    if (backend() != DbBackend::Postgres)
        return embeddedSteps();
    QStringList placeholders;
    for (const QString &argument : arguments)
        placeholders.append(QLatin1Char(':') + argument);
    return scalar(QStringLiteral("select %1(%2)").arg(name, placeholders.join(QLatin1Char(','))), binds);
}

void DbSession::begin()
{
    attempt([this] {
        QSqlDatabase db = database();
        if (backend() == DbBackend::Sqlite) {
            // A deferred transaction that reads first cannot wait for the write lock later: the
            // embedded database refuses the upgrade at once. Taking it here waits the busy time.
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("begin immediate")))
                throw error(query.lastError());
        } else {
            withDeadline([&] {
                if (!db.transaction())
                    throw error(db.lastError());
            });
        }
    });
    m_inTransaction = true;
}

void DbSession::commit()
{
    if (m_commitHook)
        m_commitHook();
    try {
        withDeadline([this] {
            QSqlDatabase db = database();
            if (!db.commit()) {
                const DbError refused = error(db.lastError());
                db.rollback();
                throw refused;
            }
        });
    } catch (const DbError &) {
        m_inTransaction = false;
        releaseFailed();
        throw;
    }
    m_inTransaction = false;
    releaseFailed();
}

void DbSession::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    try {
        withDeadline([this] { database().rollback(); });
    } catch (const DbError &) {
        // A rollback that goes unanswered dropped the connection; the server rolls back itself.
    }
    // Only now does the server free what failed inside the transaction.
    releaseFailed();
}

ScopedTransaction::ScopedTransaction(DbSession &session) : m_session(session)
{
    m_session.begin();
}

ScopedTransaction::~ScopedTransaction()
{
    if (m_open)
        m_session.rollback();
}

void ScopedTransaction::commit()
{
    m_open = false;
    m_session.commit();
}

} // namespace platform
