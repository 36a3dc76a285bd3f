#include "taxpayers/QualificationGrant.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
#include "shell/SaveLocks.h"
#include "shell/SaveTransaction.h"

#include <QSqlQuery>

#include <cmath>
#include <exception>
#include <optional>

using platform::DbSession;

namespace taxpayers {

namespace {

const QString kEnabled = QStringLiteral("01");

QStringList firstColumn(QSqlQuery query)
{
    QStringList values;
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

// A whole number as the save converts it; none for anything else (a fraction, letters).
// The largest count or amount of a grant: nine digits fit every integer column of both databases.
constexpr qint64 kLargestWholeNumber = 999999999;

std::optional<qint64> wholeNumber(const QString &text, bool emptyIsZero)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && emptyIsZero)
        return 0;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The code of the kind named `kindName`; empty when there is none.
QString kindCode(DbSession &db, const QString &kindName)
{
    const QVariant code =
        db.scalar(QStringLiteral("select fplxbm from bm_fplx where fplxmc=:fplxmc order by fplxbm"),
                  {{QStringLiteral("fplxmc"), DbSession::keyText(kindName)}});
    return code.isValid() ? code.toString() : QString();
}

// The code of the enabled limit whose amount is `limitText`, compared in whole cents; empty
// when no enabled limit has that amount.
QString limitCode(DbSession &db, const QString &limitText)
{
    bool ok = false;
    const double amount = limitText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return QString();
    const qint64 cents = shell::toCents(amount);
    QSqlQuery limits = db.exec(QStringLiteral("select xebm,xkje from dy_kpxe where qybj=:bj order by xebm"),
                               {{QStringLiteral("bj"), kEnabled}});
    while (limits.next()) {
        if (shell::toCents(limits.value(1).toDouble()) == cents)
            return limits.value(0).toString();
    }
    return QString();
}

} // namespace

QString serviceTradeKindName()
{
    return QStringLiteral("社会服务业发票");
}

QString kindTreeRootName()
{
    return QStringLiteral("发票类型");
}

QStringList enabledKindNames(DbSession &db)
{
    return firstColumn(db.exec(QStringLiteral("select fplxmc from bm_fplx where qybj=:bj order by fplxbm"),
                               {{QStringLiteral("bj"), kEnabled}}));
}

QStringList enabledLimitAmounts(DbSession &db)
{
    return firstColumn(db.exec(QStringLiteral("select xkje from dy_kpxe where qybj=:bj order by xebm"),
                               {{QStringLiteral("bj"), kEnabled}}));
}

Outcome findGrantTaxpayer(DbSession &db, const shell::OfficeList &operateOffices, const QString &taxpayerId,
                          QString *unitName)
{
    if (taxpayerId.isEmpty())
        return {false, QString()};
    const QString id = taxpayerId.trimmed();
    if (!shell::hasOperateRight(db, operateOffices, id))
        return {false, QStringLiteral("您没有该户的操作权限！")};
    QSqlQuery query = db.exec(QStringLiteral("select a.dwmc,b.swjgmc from dy_kpdw a,dy_swjg b "
                                             "where a.swjgbm=b.swjgbm and a.qy_id=:qyid"),
                              {{QStringLiteral("qyid"), id}});
    if (!query.next())
        return {false, QString()};
    if (unitName)
        *unitName = query.value(0).toString();
    return {true, QString()};
}

QString CheckGrantPeriod(DbSession &db, const QString &taxpayerId, const QString &kindCode,
                         const QDate &start, const QDate &end)
{
    if (start > end)
        return QStringLiteral("有效期限起不能晚于有效期限至！");
    // Two periods share a day when each begins no later than the other ends; whole days, so a
    // stored time of day does not hide an overlap.
    const bool overlaps =
        db.exists(QStringLiteral("select qy_id from dy_kpzg where fplxbm=:fplxbm and qy_id=:qyid "
                                 "and yxrqq<=:newend and yxrqz>=:newstart"),
                  {{QStringLiteral("fplxbm"), kindCode},
                   {QStringLiteral("qyid"), taxpayerId.trimmed()},
                   {QStringLiteral("newend"), DbSession::dateTimeValue(shell::EndOfDay(end))},
                   {QStringLiteral("newstart"), DbSession::dateTimeValue(shell::StartOfDay(start))}});
    return overlaps ? QStringLiteral("该期限已有认定文书！") : QString();
}

Outcome saveGrant(DbSession &db, const shell::OfficeList &operateOffices, const QString &operatorCode,
                  const QString &confirmedId, const GrantInput &input, QString *documentNumber,
                  const QDate &today)
{
    if (input.kindName.isEmpty() || input.kindName == kindTreeRootName() || input.limitText.isEmpty())
        return {false, QString()};
    const QString failure = QStringLiteral("数据保存失败！");
    const auto refused = [&failure](const QString &reason) {
        return Outcome{false, failure + QLatin1Char('\n') + reason};
    };
    const QString id = confirmedId.trimmed();
    if (id.isEmpty())
        return {false, failure};
    // A count or an amount below zero would grant nothing that the issuing could use.
    const struct
    {
        const QString &text;
        const char *name;
        bool emptyIsZero;
    } typed[] = {{input.kpfs, "发票份数", false},
                 {input.ykpje, "月开票金额", true},
                 {input.yzfje, "月作废金额", true}};
    qint64 values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::optional<qint64> value = wholeNumber(typed[i].text, typed[i].emptyIsZero);
        if (!value)
            return refused(QStringLiteral("%1须为整数").arg(QString::fromUtf8(typed[i].name)));
        if (*value < 0)
            return refused(QStringLiteral("%1不能为负数").arg(QString::fromUtf8(typed[i].name)));
        // The counts and amounts are integer columns: a figure beyond them would be stored on
        // the embedded file and refused by the server with its own words.
        if (*value > kLargestWholeNumber)
            return refused(QStringLiteral("%1超出了允许的范围：整数部分最多9位！")
                               .arg(QString::fromUtf8(typed[i].name)));
        values[i] = *value;
    }
    QString number;
    try {
        platform::ScopedTransaction transaction(db);
        // The taxpayer's register row is the grants' owner: two consoles granting to one
        // taxpayer take turns, and the second sees the first's grant in its period check.
        if (!shell::lockTaxpayer(db, id))
            return {false, failure};
        if (!shell::hasOperateRight(db, operateOffices, id))
            return {false, QStringLiteral("您没有该户的操作权限！")};
        const QString kind = kindCode(db, input.kindName);
        if (kind.isEmpty())
            return {false, failure};
        const QString refusal = CheckGrantPeriod(db, id, kind, input.yxrqq, input.yxrqz);
        if (!refusal.isEmpty())
            return {false, refusal};
        // A grant without an enabled limit could never be used, yet would block its period.
        const QString limit = limitCode(db, input.limitText);
        if (limit.isEmpty())
            return refused(QStringLiteral("单张开票限额%1不是启用的限额").arg(input.limitText.trimmed()));
        number = shell::nextOperatorDocNo(db, QStringLiteral("RD"), operatorCode, today);
        const bool barred = input.itemsBarred && input.kindName == serviceTradeKindName();
        db.exec(QStringLiteral(
                    "insert into dy_kpzg(rdwdh,qy_id,fplxbm,kpxebm,skzzh,skfwh,rdrq,yxrqq,yxrqz,mkpfs,"
                    "syzt,czybm,ykpje,yzfje,syfwybj) values (:rdwdh,:qyid,:fplxbm,:kpxebm,:skzzh,:skfwh,"
                    ":rdrq,:yxrqq,:yxrqz,:mkpfs,:syzt,:czybm,:ykpje,:yzfje,:syfwybj)"),
                {{QStringLiteral("rdwdh"), number},
                 {QStringLiteral("qyid"), id},
                 {QStringLiteral("fplxbm"), kind},
                 {QStringLiteral("kpxebm"), limit},
                 {QStringLiteral("skzzh"), DbSession::keyText(input.skzzh)},
                 {QStringLiteral("skfwh"), DbSession::keyText(input.skfwh)},
                 {QStringLiteral("rdrq"), DbSession::dateValue(input.rdrq)},
                 {QStringLiteral("yxrqq"), DbSession::dateValue(input.yxrqq)},
                 {QStringLiteral("yxrqz"), DbSession::dateValue(input.yxrqz)},
                 {QStringLiteral("mkpfs"), values[0]},
                 {QStringLiteral("syzt"), kEnabled},
                 {QStringLiteral("czybm"), operatorCode},
                 {QStringLiteral("ykpje"), values[1]},
                 {QStringLiteral("yzfje"), values[2]},
                 {QStringLiteral("syfwybj"), barred ? QStringLiteral("1") : QStringLiteral("0")}});
        transaction.commit();
    } catch (const std::exception &e) {
        // Whatever stopped the save, its reason is shown beneath the failure text.
        return refused(shell::reasonOf(e));
    }
    if (documentNumber)
        *documentNumber = number;
    return {true, QStringLiteral("数据保存成功！")};
}

} // namespace taxpayers
