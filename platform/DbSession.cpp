#include "platform/DbSession.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

namespace platform {

namespace {

constexpr auto kDateTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";

QString errorText(const QSqlError &error)
{
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("数据库错误") : text;
}

// Placeholder names used by a statement, skipping quoted literals.
QStringList placeholderNames(const QString &sql)
{
    QStringList names;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c != QLatin1Char(':') || i + 1 >= sql.size())
            continue;
        if (sql.at(i + 1) == QLatin1Char(':')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
            ++j;
        if (j > i + 1)
            names.append(sql.mid(i + 1, j - i - 1));
        i = j - 1;
    }
    return names;
}

} // namespace

DbError::DbError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

DbSession::DbSession(const QString &connectionName) : m_name(connectionName) {}

DbSession::~DbSession()
{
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
    if (params.driver == QLatin1String("QSQLITE") && !options.contains(QLatin1String("BUSY_TIMEOUT"))) {
        // Several consoles may share one embedded file; wait for a writer instead of failing.
        if (!options.isEmpty())
            options += QLatin1Char(';');
        options += QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000");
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
        m_lastError = errorText(db.lastError());
        return false;
    }
    if (backend() == DbBackend::Sqlite) {
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("pragma foreign_keys = on"));
        // Several consoles may share the embedded file: with a write-ahead log an open query
        // grid does not hold back another console's save.
        pragma.exec(QStringLiteral("pragma journal_mode = wal"));
    }
    m_lastError.clear();
    return true;
}

void DbSession::close()
{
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
    return run(sql, binds, true);
}

QSqlQuery DbSession::execScrollable(const QString &sql, const QVariantMap &binds)
{
    return run(sql, binds, false);
}

QSqlQuery DbSession::run(const QString &sql, const QVariantMap &binds, bool forwardOnly)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw DbError(m_lastError.isEmpty() ? QStringLiteral("数据库未连接") : m_lastError);
    QSqlQuery query(db);
    query.setForwardOnly(forwardOnly);
    const QStringList names = placeholderNames(sql);
    // Statements without values run directly: PostgreSQL cannot prepare DDL.
    if (names.isEmpty()) {
        if (!query.exec(sql))
            throw DbError(errorText(query.lastError()));
        return query;
    }
    if (!query.prepare(sql))
        throw DbError(errorText(query.lastError()));
    for (const QString &name : names) {
        const auto it = binds.constFind(name);
        if (it == binds.cend())
            throw DbError(QStringLiteral("参数 :%1 未赋值").arg(name));
        query.bindValue(QLatin1Char(':') + name, *it);
    }
    if (!query.exec())
        throw DbError(errorText(query.lastError()));
    return query;
}

int DbSession::execAffected(const QString &sql, const QVariantMap &binds)
{
    return exec(sql, binds).numRowsAffected();
}

QVariant DbSession::scalar(const QString &sql, const QVariantMap &binds)
{
    QSqlQuery query = exec(sql, binds);
    return query.next() ? query.value(0) : QVariant();
}

bool DbSession::exists(const QString &sql, const QVariantMap &binds)
{
    return exec(sql, binds).next();
}

void DbSession::begin()
{
    QSqlDatabase db = database();
    if (!db.transaction())
        throw DbError(errorText(db.lastError()));
    m_inTransaction = true;
}

void DbSession::commit()
{
    QSqlDatabase db = database();
    if (!db.commit()) {
        const QString text = errorText(db.lastError());
        db.rollback();
        m_inTransaction = false;
        throw DbError(text);
    }
    m_inTransaction = false;
}

void DbSession::rollback()
{
    if (!m_inTransaction)
        return;
    database().rollback();
    m_inTransaction = false;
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
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime();
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate().startOfDay();
    const QString text = stored.toString();
    QDateTime dt = QDateTime::fromString(text, QLatin1String(kDateTimeFormat));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    return dt;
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
