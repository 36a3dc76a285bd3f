#include "platform/db/DbSession.h"

#include "platform/db/DbSessionDetail.h"

#include <QSqlError>

// Failures: the class of each failure the drivers report, and the Chinese reason the operator
// reads for it.

namespace platform {

using detail::errorText;

QString detail::errorText(const QSqlError &error)
{
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("数据库错误") : text;
}

namespace {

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

} // namespace platform
