#include "platform/DbSession.h"

#include "platform/StatementCache.h"
#include "platform/StatementDeadline.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>

namespace platform {

namespace {

constexpr auto kDateTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";

QString errorText(const QSqlError &error)
{
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("数据库错误") : text;
}

// Appends `key=value` to a driver's option list unless the installation already set that key.
void addOption(QString &options, const QString &key, const QString &value)
{
    if (options.contains(key))
        return;
    if (!options.isEmpty())
        options += QLatin1Char(';');
    options += key + QLatin1Char('=') + value;
}

// A stored date-time is a reading of the wall clock, without a zone. In local time, as the
// windows show and compare it; a reading in the hour the clock skipped when daylight saving began
// (02:30 on such a night), which local time cannot hold, is taken at the offset in force before the
// change, so that it still shows as stored.
QDateTime wallClock(const QDate &date, const QTime &time)
{
    QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    return QDateTime(date, time, Qt::OffsetFromUTC, QDateTime(date.addDays(-1), time).offsetFromUtc());
}

// Reads the canonical stored form "yyyy-MM-dd HH:mm:ss.zzz" by position. A grid formats every
// date-time it shows and paints, and the general format parser took longer than reading the row.
// Anything else is left to the parser (an invalid result).
QDateTime canonicalDateTime(const QString &text)
{
    if (text.size() != 23)
        return {};
    static constexpr char kShape[] = "dddd-dd-dd dd:dd:dd.ddd";
    int digits[17];
    int n = 0;
    for (int i = 0; i < 23; ++i) {
        const char16_t c = text.at(i).unicode();
        if (kShape[i] == 'd') {
            if (c < u'0' || c > u'9')
                return {};
            digits[n++] = c - u'0';
        } else if (c != char16_t(kShape[i])) {
            return {};
        }
    }
    const auto number = [&](int first, int count) {
        int value = 0;
        for (int i = first; i < first + count; ++i)
            value = value * 10 + digits[i];
        return value;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(8, 2), number(10, 2), number(12, 2), number(14, 3));
    if (!date.isValid() || !time.isValid())
        return {};
    return wallClock(date, time);
}

// The shared server's connection behind `db`, or null.
PGconn *serverConnection(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    // Qt names the handle's type after the driver's struct ("pg_conn*"), not after its typedef.
    const QVariant handle = db.driver()->handle();
    const char *type = handle.typeName();
    if (qstrcmp(type, "pg_conn*") != 0 && qstrcmp(type, "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// The class of a failure the shared server named by its SQLSTATE; Statement when the code names
// none of the classes an operator is told apart.
DbError::Kind postgresKind(const QString &state)
{
    if (state == QLatin1String("23505"))
        return DbError::Kind::DuplicateKey;
    if (state.startsWith(QLatin1String("08")))
        return DbError::Kind::Connection;
    // 57P01 also ends a connection that an administrator terminated: the same words fit both.
    if (state == QLatin1String("57P01") || state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return DbError::Kind::ShuttingDown;
    if (state == QLatin1String("22003") || state == QLatin1String("22001") || state == QLatin1String("22008"))
        return DbError::Kind::OutOfRange;
    if (state.startsWith(QLatin1String("23")))
        return DbError::Kind::Constraint;
    if (state == QLatin1String("42501"))
        return DbError::Kind::Permission;
    if (state == QLatin1String("53100") || state == QLatin1String("25006") || state == QLatin1String("58030"))
        return DbError::Kind::NotWritable;
    return DbError::Kind::Statement;
}

// The same for the embedded database's result code (primary or extended).
DbError::Kind sqliteKind(int code)
{
    constexpr int kPerm = 3, kReadOnly = 8, kFull = 13, kConstraint = 19, kAuth = 23;
    constexpr int kConstraintPrimaryKey = 1555, kConstraintUnique = 2067;
    if (code == kConstraintPrimaryKey || code == kConstraintUnique)
        return DbError::Kind::DuplicateKey;
    switch (code & 0xff) {
    case kConstraint:
        return DbError::Kind::Constraint;
    case kFull:
    case kReadOnly:
        return DbError::Kind::NotWritable;
    case kPerm:
    case kAuth:
        return DbError::Kind::Permission;
    default:
        return DbError::Kind::Statement;
    }
}

// Words of a connection that broke without the server saying why (no SQLSTATE): the driver's
// text is all there is.
bool soundsLikeLostConnection(const QString &text)
{
    static const char *const kPhrases[] = {
        "server closed the connection",       "no connection to the server",
        "connection to server was lost",      "could not send data to server",
        "could not receive data from server", "terminating connection"};
    for (const char *phrase : kPhrases) {
        if (text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void checkBinds(const QStringList &names, const QVariantMap &binds)
{
    for (const QString &name : names) {
        if (!binds.contains(name))
            throw DbError(QStringLiteral("参数 :%1 未赋值").arg(name));
    }
}

} // namespace

DbError::DbError(const QString &message, Kind kind, const QString &detail)
    : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind), m_detail(detail)
{}

QString DbError::reason(Kind kind)
{
    switch (kind) {
    case Kind::Timeout:
        return QStringLiteral("数据库操作超时");
    case Kind::Connection:
        return QStringLiteral("与数据库服务器的连接已断开，下次操作时将重新连接");
    case Kind::DuplicateKey:
        return QStringLiteral("数据库中已有相同的记录（可能另一控制台刚刚保存）");
    case Kind::Unreachable:
        return QStringLiteral("无法连接数据库服务器：服务器未启动、地址或端口不对，或拒绝了登录");
    case Kind::ShuttingDown:
        return QStringLiteral("数据库服务器正在关闭或重新启动，已结束本连接");
    case Kind::OutOfRange:
        return QStringLiteral("数值或文字超出了数据库字段能存放的范围");
    case Kind::Constraint:
        return QStringLiteral("数据不符合数据库的约束条件，被数据库拒绝");
    case Kind::Permission:
        return QStringLiteral("数据库登录没有执行此操作的权限");
    case Kind::NotWritable:
        return QStringLiteral("数据库所在磁盘已满或数据库只读，无法写入");
    case Kind::Statement:
        break;
    }
    return QStringLiteral("数据库未能执行此操作");
}

DbSession::DbSession(const QString &connectionName)
    : m_name(connectionName), m_cache(std::make_shared<StatementCache>())
{}

DbSession::~DbSession()
{
    releaseFailed();
    m_cache->clear();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

void DbSession::configure(const ConnectionParams &params)
{
    releaseFailed();
    m_cache->clear();
    m_wasOpen = false;
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase old = QSqlDatabase::database(m_name, false);
            old.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_params = params;
    QSqlDatabase db = QSqlDatabase::addDatabase(params.driver, m_name);
    db.setHostName(params.host);
    if (params.port > 0)
        db.setPort(params.port);
    db.setDatabaseName(params.database);
    db.setUserName(params.user);
    db.setPassword(params.password);
    QString options = params.options;
    if (params.driver == QLatin1String("QSQLITE")) {
        // Several consoles may share one embedded file; wait for a writer instead of failing.
        addOption(options, QStringLiteral("QSQLITE_BUSY_TIMEOUT"),
                  QString::number(params.busyTimeout * 1000));
    } else if (params.driver == QLatin1String("QPSQL")) {
        // A server that does not answer is given up after the connect time-out; keep-alives
        // notice a server that went away while the console sat idle.
        if (params.connectTimeout > 0)
            addOption(options, QStringLiteral("connect_timeout"), QString::number(params.connectTimeout));
        if (params.keepAliveIdle > 0) {
            addOption(options, QStringLiteral("keepalives"), QStringLiteral("1"));
            addOption(options, QStringLiteral("keepalives_idle"), QString::number(params.keepAliveIdle));
            addOption(options, QStringLiteral("keepalives_interval"),
                      QString::number(qMax(1, params.keepAliveInterval)));
            addOption(options, QStringLiteral("keepalives_count"), QStringLiteral("3"));
        }
    }
    db.setConnectOptions(options);
}

bool DbSession::open()
{
    if (!QSqlDatabase::contains(m_name)) {
        m_lastError = QStringLiteral("数据库连接未配置");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isValid()) {
        m_lastError = QStringLiteral("数据库驱动 %1 不可用").arg(m_params.driver);
        return false;
    }
    if (m_params.driver == QLatin1String("QSQLITE")) {
        if (m_params.database.isEmpty()) {
            m_lastError = QStringLiteral("未设置数据库文件");
            return false;
        }
        if (m_params.mustExist && !QFileInfo::exists(m_params.database)) {
            m_lastError = QStringLiteral("数据库文件不存在：%1").arg(m_params.database);
            return false;
        }
    }
    if (!db.open()) {
        // The driver names no class for a failed connect: the server was not reached or refused.
        m_lastErrorDetail = errorText(db.lastError());
        m_lastError = backend() == DbBackend::Sqlite
                          ? QStringLiteral("无法打开数据库文件：%1").arg(m_params.database)
                          : DbError::reason(DbError::Kind::Unreachable);
        qWarning("%s: %s", qPrintable(m_lastError), qPrintable(m_lastErrorDetail));
        return false;
    }
    if (backend() == DbBackend::Sqlite) {
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("pragma foreign_keys = on"));
        // Several consoles may share the embedded file: with a write-ahead log an open query
        // grid does not hold back another console's save.
        pragma.exec(QStringLiteral("pragma journal_mode = wal"));
        // The operation log and the issued invoices grow to a million rows and more: 64 MB of
        // page cache keep their counts and pages from re-reading the disk at random. No memory
        // map: mapping the whole file made a console hold the database in its memory.
        pragma.exec(QStringLiteral("pragma cache_size = -65536"));
    } else if (backend() == DbBackend::Postgres) {
        // No compiling of statements to machine code: the server compiles anew on every run of a
        // statement it estimates dear, which cost a month's verification 40 ms of its 200, more
        // than the compiled code saves on anything the console waits for.
        try {
            withDeadline([&] {
                QSqlQuery limit(db);
                limit.prepare(QStringLiteral("select set_config('statement_timeout', :ms, false),"
                                             " set_config('plan_cache_mode', :plans, false),"
                                             " set_config('jit', 'off', false)"));
                limit.bindValue(QStringLiteral(":ms"),
                                QString::number(qMax(0, m_params.statementTimeout) * 1000));
                limit.bindValue(QStringLiteral(":plans"), m_params.plannedForValues
                                                              ? QStringLiteral("force_custom_plan")
                                                              : QStringLiteral("auto"));
                if (!limit.exec())
                    throw error(limit.lastError());
            });
        } catch (const DbError &refused) {
            m_lastError = refused.message();
            m_lastErrorDetail = refused.detail();
            db.close();
            return false;
        }
    }
    m_lastError.clear();
    m_lastErrorDetail.clear();
    m_wasOpen = true;
    return true;
}

void DbSession::close()
{
    // Closed on purpose: the next statement fails instead of reopening.
    m_wasOpen = false;
    releaseFailed();
    m_cache->clear();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
    m_inTransaction = false;
}

bool DbSession::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

DbBackend DbSession::backend() const
{
    if (m_params.driver == QLatin1String("QSQLITE"))
        return DbBackend::Sqlite;
    if (m_params.driver == QLatin1String("QPSQL"))
        return DbBackend::Postgres;
    return DbBackend::Other;
}

QSqlDatabase DbSession::database() const
{
    return QSqlDatabase::database(m_name, false);
}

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

bool DbSession::serverConnectionLost()
{
    if (backend() != DbBackend::Postgres)
        return false;
    try {
        withDeadline([this] {
            QSqlQuery probe(database());
            if (!probe.exec(QStringLiteral("select 1")))
                throw DbError(errorText(probe.lastError()));
        });
    } catch (const DbError &) {
        return true;
    }
    return !isOpen();
}

bool DbSession::wholeResults() const
{
    // The shared server's driver reads a forward-only result row by row after the statement has
    // returned, where no deadline could guard it; read whole, a result is in the console when the
    // statement ends.
    return backend() == DbBackend::Postgres;
}

int DbSession::serverSocket() const
{
    if (backend() != DbBackend::Postgres || m_params.statementTimeout <= 0)
        return -1;
    PGconn *connection = serverConnection(database());
    return connection ? PQsocket(connection) : -1;
}

bool DbSession::connectionBroken() const
{
    if (backend() != DbBackend::Postgres)
        return false;
    PGconn *connection = serverConnection(database());
    return connection && PQstatus(connection) == CONNECTION_BAD;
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

void DbSession::dropConnection()
{
    releaseFailed();
    m_cache->clear();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
}

void DbSession::reconnect()
{
    releaseFailed();
    m_cache->clear();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
    m_inTransaction = false;
    if (!open())
        throw DbError(QStringLiteral("与数据库的连接已断开，重新连接失败：%1").arg(m_lastError),
                      DbError::Kind::Connection, m_lastErrorDetail);
}

DbError DbSession::error(const QSqlError &sqlError) const
{
    const QString code = sqlError.nativeErrorCode();
    const QString text = errorText(sqlError);
    DbError::Kind kind = DbError::Kind::Statement;
    QString reason;
    if (backend() == DbBackend::Postgres) {
        kind = postgresKind(code);
        if (code == QLatin1String("57014")) {
            kind = DbError::Kind::Timeout;
            reason = QStringLiteral("数据库操作超时（超过 %1 秒），已取消").arg(m_params.statementTimeout);
        } else if (kind == DbError::Kind::Statement && code.isEmpty() &&
                   (connectionBroken() || soundsLikeLostConnection(text))) {
            kind = DbError::Kind::Connection;
        }
    } else if (backend() == DbBackend::Sqlite) {
        bool numeric = false;
        const int result = code.toInt(&numeric);
        constexpr int kBusy = 5, kLocked = 6;
        if ((numeric && ((result & 0xff) == kBusy || (result & 0xff) == kLocked)) ||
            text.contains(QLatin1String("database is locked"))) {
            kind = DbError::Kind::Timeout;
            reason =
                QStringLiteral("数据库正被其他控制台写入，等待 %1 秒后仍未完成").arg(m_params.busyTimeout);
        } else if (numeric) {
            kind = sqliteKind(result);
        } else if (text.contains(QLatin1String("constraint failed"))) {
            // A refused commit comes without its result code from the driver.
            kind = DbError::Kind::Constraint;
        }
        if (kind != DbError::Kind::Timeout && text.contains(QLatin1String("UNIQUE constraint failed")))
            kind = DbError::Kind::DuplicateKey;
    }
    if (reason.isEmpty())
        reason = DbError::reason(kind);
    // The operator reads the reason; the driver's own words go to the log and the box's details.
    qWarning("%s: %s", qPrintable(reason), qPrintable(text));
    m_lastDriverText = text;
    return DbError(reason, kind, text);
}

int DbSession::execAffected(const QString &sql, const QVariantMap &binds)
{
    const QStringList names = m_cache->entry(sql).placeholders;
    checkBinds(names, binds);
    if (names.isEmpty())
        return runUncached(sql, binds, true).numRowsAffected();
    std::unique_ptr<QSqlQuery> query;
    attempt([&] { query = runPrepared(sql, binds); });
    const int affected = query->numRowsAffected();
    m_cache->giveBack(sql, std::move(query), m_cache->generation());
    return affected;
}

QVariant DbSession::scalar(const QString &sql, const QVariantMap &binds)
{
    const QStringList names = m_cache->entry(sql).placeholders;
    checkBinds(names, binds);
    if (names.isEmpty()) {
        QSqlQuery query = runUncached(sql, binds, true);
        return query.next() ? query.value(0) : QVariant();
    }
    std::unique_ptr<QSqlQuery> query;
    attempt([&] { query = runPrepared(sql, binds); });
    const QVariant value = query->next() ? query->value(0) : QVariant();
    m_cache->giveBack(sql, std::move(query), m_cache->generation());
    return value;
}

bool DbSession::exists(const QString &sql, const QVariantMap &binds)
{
    const QStringList names = m_cache->entry(sql).placeholders;
    checkBinds(names, binds);
    if (names.isEmpty())
        return runUncached(sql, binds, true).next();
    std::unique_ptr<QSqlQuery> query;
    attempt([&] { query = runPrepared(sql, binds); });
    const bool found = query->next();
    m_cache->giveBack(sql, std::move(query), m_cache->generation());
    return found;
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

QVariant DbSession::dateTimeValue(const QDateTime &value)
{
    if (!value.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return value.toString(QLatin1String(kDateTimeFormat));
}

QVariant DbSession::dateValue(const QDate &value)
{
    return dateTimeValue(value.startOfDay());
}

QDateTime DbSession::toDateTime(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QDateTime) {
        // A driver that reads the server's timestamp into local time leaves one in the skipped
        // hour invalid, but with its date and time as read.
        const QDateTime read = stored.toDateTime();
        return read.isValid() ? read : wallClock(read.date(), read.time());
    }
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate().startOfDay();
    const QString text = stored.toString();
    QDateTime dt = canonicalDateTime(text);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QLatin1String(kDateTimeFormat));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    return dt.isValid() ? dt : wallClock(dt.date(), dt.time());
}

QString DbSession::keyText(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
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
