#include "taxpayers/QualificationGrant.h"

#include "platform/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
#include "shell/SaveTransaction.h"

#include <exception>
#include <stdexcept>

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

// A whole number as the save converts it; anything else (a fraction, letters) throws.
qint64 wholeNumber(const QString &text, bool emptyIsZero, const char *field)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && emptyIsZero)
        return 0;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("%1必须是整数！").arg(QString::fromUtf8(field)).toStdString());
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

// The code of the limit whose amount is `limitText`; empty when no limit has that amount.
QString limitCode(DbSession &db, const QString &limitText)
{
    bool ok = false;
    const double amount = limitText.trimmed().toDouble(&ok);
    if (!ok || amount != static_cast<double>(static_cast<qint64>(amount)))
        return QString();
    const QVariant code = db.scalar(QStringLiteral("select xebm from dy_kpxe where xkje=:xkje order by xebm"),
                                    {{QStringLiteral("xkje"), static_cast<qint64>(amount)}});
    return code.isValid() ? code.toString() : QString();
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
    const QString id = confirmedId.trimmed();
    if (id.isEmpty())
        return {false, failure};
    QString number;
    try {
        platform::ScopedTransaction transaction(db);
        // Lock the taxpayer's register row first, so that two consoles granting to one taxpayer
        // at once take turns: the second sees the first's grant in its period check.
        db.execAffected(QStringLiteral("update dy_kpdw set zt=zt where qy_id=:qyid"),
                        {{QStringLiteral("qyid"), id}});
        if (!shell::hasOperateRight(db, operateOffices, id))
            return {false, QStringLiteral("您没有该户的操作权限！")};
        const QString kind = kindCode(db, input.kindName);
        if (kind.isEmpty())
            return {false, failure};
        const QString refusal = CheckGrantPeriod(db, id, kind, input.yxrqq, input.yxrqz);
        if (!refusal.isEmpty())
            return {false, refusal};
        const QString limit = limitCode(db, input.limitText);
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
                 {QStringLiteral("mkpfs"), wholeNumber(input.kpfs, false, "发票份数")},
                 {QStringLiteral("syzt"), kEnabled},
                 {QStringLiteral("czybm"), operatorCode},
                 {QStringLiteral("ykpje"), wholeNumber(input.ykpje, true, "月开票金额")},
                 {QStringLiteral("yzfje"), wholeNumber(input.yzfje, true, "月作废金额")},
                 {QStringLiteral("syfwybj"), barred ? QStringLiteral("1") : QStringLiteral("0")}});
        transaction.commit();
    } catch (const std::exception &e) {
        return {false, shell::failureText(failure, shell::reasonOf(e))};
    }
    if (documentNumber)
        *documentNumber = number;
    return {true, QStringLiteral("数据保存成功！")};
}

} // namespace taxpayers
