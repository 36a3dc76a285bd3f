#include "shell/DocumentNumbers.h"

#include "platform/db/DbSession.h"

namespace shell {

namespace {
constexpr int kNumberWidth = 5;
constexpr qint64 kLastCounterValue = 99999;
} // namespace

QString formatDocumentNumber(const QString &prefix, const QString &operatorCode, const QDate &date,
                             qint64 number)
{
    return prefix + operatorCode + date.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("%1").arg(number, kNumberWidth, 10, QLatin1Char('0'));
}

QString nextOperatorDocNo(platform::DbSession &db, const QString &prefix, const QString &operatorCode,
                          const QDate &today, CounterWrap wrap)
{
    const QVariantMap key{{QStringLiteral("czybm"), operatorCode}};
    // The no-op update takes the row lock (the write lock on the embedded database) before the
    // read, so a second session of the same operator waits until this transaction ends.
    const int locked =
        db.execAffected(QStringLiteral("update dy_czy set czybh=czybh where czybm=:czybm"), key);
    if (locked != 1)
        throw platform::DbError(QStringLiteral("操作员 %1 不存在").arg(operatorCode));
    const QVariant stored = db.scalar(QStringLiteral("select czybh from dy_czy where czybm=:czybm"), key);
    const qint64 n = stored.isNull() ? 0 : stored.toLongLong();
    const bool wraps = wrap == CounterWrap::At99999 ? n == kLastCounterValue : n >= kLastCounterValue;
    QVariantMap binds = key;
    binds.insert(QStringLiteral("czybh"), wraps ? 1 : n + 1);
    db.exec(QStringLiteral("update dy_czy set czybh=:czybh where czybm=:czybm"), binds);
    return formatDocumentNumber(prefix, operatorCode, today, n);
}

qint64 callGetWdh(platform::DbSession &db, const QString &operatorCode)
{
    const QVariantMap binds{{QStringLiteral("aa"), operatorCode}};
    const QVariant result = db.callProcedure(QStringLiteral("get_wdh"), {QStringLiteral("aa")}, binds, [&] {
        // The embedded database has no procedures: what the server's get_wdh does, in one
        // statement that creates the operator's counter at 1 or raises it and gives the new value.
        return db.scalar(
            QStringLiteral("insert into dy_wdh (czybm, wdh) values (:aa, 1)"
                           " on conflict (czybm) do update set wdh = dy_wdh.wdh + 1 returning wdh"),
            binds);
    });
    bool ok = false;
    const qint64 number = result.toLongLong(&ok);
    if (result.isNull() || !ok)
        throw platform::DbError(QStringLiteral("get_wdh 未返回单据号"));
    return number;
}

QString getWdhDocNo(platform::DbSession &db, const QString &prefix, const QString &operatorCode,
                    const QDate &today)
{
    return formatDocumentNumber(prefix, operatorCode, today, callGetWdh(db, operatorCode));
}

QString nextOperatorCode(platform::DbSession &db)
{
    const QVariant largest = db.scalar(QStringLiteral("select max(czybm) from dy_czy"));
    bool ok = false;
    const qint64 number = largest.toString().mid(2, kNumberWidth).toLongLong(&ok);
    if (largest.isNull() || !ok)
        throw platform::DbError(QStringLiteral("无法生成操作员编码"));
    return QStringLiteral("NQ%1").arg(number + 1, kNumberWidth, 10, QLatin1Char('0'));
}

} // namespace shell
