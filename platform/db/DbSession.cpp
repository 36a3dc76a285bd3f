#include "platform/db/DbSession.h"

#include "platform/db/DbSessionDetail.h"
#include "platform/db/StatementCache.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>

// The session's connection: its driver options, opening and closing it, and finding it lost and
// reconnecting.

namespace platform {

using detail::errorText;

namespace {

// Appends `key=value` to a driver's option list unless the installation already set that key.
void addOption(QString &options, const QString &key, const QString &value)
{
    if (options.contains(key))
        return;
    if (!options.isEmpty())
        options += QLatin1Char(';');
    options += key + QLatin1Char('=') + value;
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

} // namespace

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

} // namespace platform
