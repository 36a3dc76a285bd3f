/*
 * Finds, loads and changes an existing invoicing grant, and builds the register that lists grants.
 * Control starts with a taxpayer id, which yields grant numbers; one number loads the full record,
 * and the save takes the number back with the edited texts. Typed amounts pass through one shared
 * check that counts in cents, and only whole yuan go on to the database; the monthly extras use
 * the same conversion. No state is kept between calls, so the save works out the owning taxpayer,
 * and the right to act for it, from the locked grant row.
 */
#include "taxpayers/QualificationChange.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/GridColumns.h"
#include "shell/QueryFilters.h"
#include "shell/SaveTransaction.h"
#include "shell/TypedNumber.h"

#include <QColor>
#include <QLocale>

#include <cmath>
#include <exception>

using platform::DbSession;

namespace taxpayers {

namespace {

const QString kChangeFailed = QStringLiteral("保存失败！");

// The grant's counts and whole-yuan amounts are integer columns (below 2^31): nine digits of
// yuan stay inside them. The shared check refuses "NaN", "inf" and a minus sign.
shell::NumberField wholeYuanField(const QString &name)
{
    // Eleven digits with two after the point leave the nine for yuan: 999999999 stays under
    // 2147483648.
    return shell::NumberField{name, 11, 2, true};
}

// A non-negative amount typed as a decimal, in whole cents; none for anything else.
std::optional<qint64> typedCents(const QString &text)
{
    // The field gets no name because the refusal text is dropped here. Units are hundredths, so
    // "12.5" gives 1250.
    const shell::CheckedNumber checked = shell::checkTypedNumber(text, wholeYuanField(QString()));
    if (!checked)
        return std::nullopt;
    return checked.units;
}

// The code of the single-invoice limit of `limitText`, compared in whole cents; none when no
// limit has that amount.
std::optional<QString> limitCodeOf(DbSession &db, const QString &limitText)
{
    // The text is compared as a number, so "100000" and "100000.00" find the same limit: 10000000
    // cents, 100000 yuan. With odd cents the query is not run, as dividing by 100 would drop them
    // and match a limit the operator did not type.
    const std::optional<qint64> cents = typedCents(limitText);
    if (!cents || *cents % 100 != 0)
        return std::nullopt;
    // Ordering by xebm makes the lowest code win if several limits carry the amount.
    const QVariant code = db.scalar(QStringLiteral("select xebm from dy_kpxe where xkje=:xkje order by xebm"),
                                    {{QStringLiteral("xkje"), *cents / 100}});
    if (!code.isValid())
        return std::nullopt;
    return code.toString();
}

} // namespace

Outcome findTaxpayerGrants(DbSession &db, const shell::OfficeList &operateOffices, const QString &taxpayerId,
                           QString *unitName, QList<GrantListItem> *grants)
{
    // False with an empty message means there was nothing to look up; the missing right below is
    // the case that has text to show.
    if (taxpayerId.isEmpty())
        return {false, QString()};
    const QString id = DbSession::keyText(taxpayerId.trimmed());
    if (!shell::hasOperateRight(db, operateOffices, id))
        return {false, QStringLiteral("您没有该户的操作权限！")};
    const QVariant name = db.scalar(QStringLiteral("select dwmc from dy_kpdw where qy_id=:qyid"),
                                    {{QStringLiteral("qyid"), id}});
    if (unitName)
        *unitName = name.toString();
    // Oldest grant first, with the number settling equal dates. A taxpayer without grants still
    // gives true, with nothing appended.
    QSqlQuery rows =
        db.exec(QStringLiteral("select rdrq,rdwdh from dy_kpzg where qy_id=:qyid order by rdrq,rdwdh"),
                {{QStringLiteral("qyid"), id}});
    // A null `grants` ends the loop before a row is read; otherwise entries are added behind those
    // already in the list.
    while (grants && rows.next()) {
        grants->append({DbSession::toDateTime(rows.value(0)).date().toString(QStringLiteral("yyyy-MM-dd")),
                        rows.value(1).toString()});
    }
    return {true, QString()};
}

std::optional<GrantDetails> loadGrant(DbSession &db, const QString &grantNo)
{
    // The joins are inner ones, so a grant whose taxpayer, kind or limit row is absent gives none,
    // just like an unknown number.
    QSqlQuery q =
        db.exec(QStringLiteral(
                    "select a.qy_id,a.dwmc,b.fplxmc,c.xkje,d.rdrq,d.skzzh,d.skfwh,d.yxrqq,d.yxrqz,d.mkpfs,"
                    "d.ykpje,d.yzfje,d.syzt,d.syfwybj,d.printno from dy_kpdw a,bm_fplx b,dy_kpxe c,dy_kpzg d "
                    "where a.qy_id=d.qy_id and b.fplxbm=d.fplxbm and c.xebm=d.kpxebm and d.rdwdh=:rdwdh"),
                {{QStringLiteral("rdwdh"), DbSession::keyText(grantNo.trimmed())}});
    if (!q.next())
        return std::nullopt;
    GrantDetails d;
    // The value numbers follow the select list, so a column inserted in its middle shifts the ones
    // after it.
    d.taxpayerId = q.value(0).toString();
    d.unitName = q.value(1).toString();
    d.kindName = q.value(2).toString();
    d.limitAmount = shell::generalNumber(q.value(3));
    d.grantDate = DbSession::toDateTime(q.value(4)).date();
    d.deviceNo = q.value(5).toString();
    d.antiForgeryNo = q.value(6).toString();
    d.validFrom = DbSession::toDateTime(q.value(7)).date();
    d.validTo = DbSession::toDateTime(q.value(8)).date();
    d.invoiceCount = shell::generalNumber(q.value(9));
    d.monthlyAmount = shell::generalNumber(q.value(10));
    d.monthlyVoidAmount = shell::generalNumber(q.value(11));
    d.status = DbSession::keyText(q.value(12).toString());
    // Only "1" bars; "0", NULL or other text reads as not barred. saveGrantChange writes the flag
    // back as "1" or "0".
    d.itemsBarred = q.value(13).toString() == QLatin1String("1");
    d.printerNo = q.value(14).toString().trimmed();
    return d;
}

std::optional<qint64> wholeYuanAmount(const QString &text)
{
    // The remainder is tested before dividing, since 1250 / 100 would silently give 12. So "12.50"
    // yields none and "12.00" yields 12.
    const std::optional<qint64> cents = typedCents(text);
    if (!cents || *cents % 100 != 0)
        return std::nullopt;
    return *cents / 100;
}

QString wholeYuanRefusal(const QString &text, const QString &field)
{
    // An empty result means accepted. The number limits and the remainder test are those of
    // wholeYuanAmount, so the two must change together or a value could pass one and fail the
    // other.
    const shell::CheckedNumber checked = shell::checkTypedNumber(text, wholeYuanField(field));
    if (checked && checked.units % 100 == 0)
        return QString();
    // A number beyond what the column holds is told as such; anything else is no whole number.
    bool ok = false;
    // This second parse only sorts the refusals. "12345678901" is finite but too long for the
    // field, so it gets the check's own reason. "12.5" passed the check and has odd cents, while
    // "-5", "abc" and "nan" fail the condition below; these get the whole-number message. The C
    // locale reads the point as the decimal sign whatever the system is set to.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!checked && ok && std::isfinite(value) && value >= 0)
        return checked.reason;
    return QStringLiteral("%1必须是非负整数！").arg(field);
}

bool printerNumberAcceptable(const QString &text)
{
    // Length alone decides, after trimming: an empty text or 12 characters pass, 11 or 13 do not.
    // The number is thus optional.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed.size() == 12;
}

QString printerNumberMessage()
{
    return QStringLiteral("请输入12位的号码");
}

Outcome saveGrantChange(DbSession &db, const shell::OfficeList &operateOffices,
                        const QString &confirmedGrantNo, const GrantChange &change, const QDate &today)
{
    const QString grantNo = DbSession::keyText(confirmedGrantNo.trimmed());
    const std::optional<qint64> count = wholeYuanAmount(change.invoiceCount);
    const std::optional<qint64> monthly = wholeYuanAmount(change.monthlyAmount);
    const std::optional<qint64> monthlyVoid = wholeYuanAmount(change.monthlyVoidAmount);
    // A figure that is no whole number is named, so the operator knows which field to mend.
    const std::pair<const QString &, const char *> figures[] = {{change.invoiceCount, "开票份数"},
                                                                {change.monthlyAmount, "月开票金额"},
                                                                {change.monthlyVoidAmount, "月作废金额"}};
    // The first bad figure ends the save, in the order count, monthly amount, monthly void amount,
    // so one message names one field.
    for (const auto &[text, field] : figures) {
        if (const QString refusal = wholeYuanRefusal(text, QString::fromUtf8(field)); !refusal.isEmpty())
            return {false, shell::failureText(kChangeFailed, refusal)};
    }
    // The loop has already turned away what wholeYuanAmount cannot convert; this test keeps the
    // dereferences in the update valid without leaning on the two staying in step.
    if (!count || !monthly || !monthlyVoid)
        return {false, kChangeFailed};
    // A missing grant number, status or end date gets the bare failure text, with no field named.
    if (grantNo.isEmpty() || change.status.isEmpty() || !change.validTo.isValid())
        return {false, kChangeFailed};
    try {
        platform::ScopedTransaction transaction(db);
        const QVariantMap key{{QStringLiteral("wdh"), grantNo}};
        // Lock the grant first, so that the right is checked on the taxpayer it belongs to now.
        if (!db.lockRows(QStringLiteral("select rdwdh from dy_kpzg where rdwdh=:wdh"), key))
            return {false, kChangeFailed};
        const QString taxpayer =
            db.scalar(QStringLiteral("select qy_id from dy_kpzg where rdwdh=:wdh"), key).toString();
        if (!shell::hasOperateRight(db, operateOffices, taxpayer))
            return {false, QStringLiteral("您没有该户的操作权限！")};
        // The grant stores the limit's code, not its amount, so an amount that dy_kpxe does not
        // list stops the change.
        const std::optional<QString> limit = limitCodeOf(db, change.limitText);
        if (!limit)
            return {false, kChangeFailed};
        // Taxpayer, kind, grant date and start date stay as they were; xgrq takes the day of the
        // change.
        const int changed = db.execAffected(
            QStringLiteral(
                "update dy_kpzg set kpxebm=:xebm,syzt=:zt,mkpfs=:kpfs,xgrq=:xgrq,yxrqz=:rqz,ykpje=:ykpje,"
                "yzfje=:yzfje,syfwybj=:fwybj,printno=:no where rdwdh=:wdh"),
            {{QStringLiteral("xebm"), *limit},
             {QStringLiteral("zt"), change.status},
             {QStringLiteral("kpfs"), *count},
             {QStringLiteral("xgrq"), DbSession::dateValue(today)},
             {QStringLiteral("rqz"), DbSession::dateValue(change.validTo)},
             {QStringLiteral("ykpje"), *monthly},
             {QStringLiteral("yzfje"), *monthlyVoid},
             {QStringLiteral("fwybj"), change.itemsBarred ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral("no"), DbSession::keyText(change.printerNo)},
             {QStringLiteral("wdh"), grantNo}});
        // rdwdh should pick out one grant. If the update touched none or several, the save returns
        // before the commit and reports failure.
        if (changed != 1)
            return {false, kChangeFailed};
        transaction.commit();
    } catch (const std::exception &e) {
        // A standard exception from the steps above becomes an Outcome here, so the caller gets
        // the reason as text and need not catch it.
        return {false, shell::failureText(kChangeFailed, shell::reasonOf(e))};
    }
    return {true, QStringLiteral("修改成功！")};
}

const platform::QueryCondition kGrantConditions[kGrantConditionCount] = {
    {"纳税人识别号", " and b.qy_id=:qyid", "qyid"},
    {"单位名称", " and a.dwmc like :dwmc", "dwmc"},
};

QStringList grantStatusNames()
{
    // The order is tied to the codes in grantStatusCode: the second name, 暂停开票, has index 1 and so
    // goes with "02".
    return {QStringLiteral("正常开票"), QStringLiteral("暂停开票"), QStringLiteral("注销开票")};
}

QString grantStatusCode(int index)
{
    static const char *const codes[] = {"01", "02", "03"};
    // An index outside 0 to 2, such as -1, gives an empty code, which grantRegisterQuery takes as
    // no condition on the status.
    return index >= 0 && index < 3 ? QString::fromLatin1(codes[index]) : QString();
}

platform::QueryBuilder grantRegisterQuery(const GrantRegisterFilter &filter,
                                          const shell::OfficeList &queryOffices)
{
    platform::QueryBuilder query(
        QStringLiteral(
            "b.qy_id,a.dwmc,c.fplxmc,d.xkje,b.skzzh,b.skfwh,b.rdrq,b.xgrq,b.yxrqq,b.yxrqz,b.printno,b.syzt"),
        QStringLiteral("from dy_kpdw a,dy_kpzg b,bm_fplx c,dy_kpxe d,dy_swjg e where a.qy_id=b.qy_id and "
                       "b.fplxbm=c.fplxbm and b.kpxebm=d.xebm and a.swjgbm=e.swjgbm and b.rdrq>=:rq1 and "
                       "b.rdrq<=:rq2"));
    // The dates bound rdrq, the day of the grant, not its validity: a grant made in March and
    // valid until December is absent from a search over June.
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(filter.to));
    // The condition needs both a chosen item and a text.
    if (!filter.conditionText.isEmpty()) {
        // The id, at index 0, has to match by equality, while the unit name goes through like; the
        // order of kGrantConditions therefore decides the kind of match.
        if (filter.conditionIndex == 0)
            query.addEquals(kGrantConditions, kGrantConditionCount, 0, filter.conditionText);
        else
            query.addLike(kGrantConditions, kGrantConditionCount, filter.conditionIndex,
                          filter.conditionText);
    }
    if (!filter.kindName.isEmpty())
        query.add(QStringLiteral(" and c.fplxmc=:fplxmc"), {{QStringLiteral("fplxmc"), filter.kindName}});
    const QString status = grantStatusCode(filter.statusIndex);
    if (!status.isEmpty())
        query.add(QStringLiteral(" and b.syzt=:zt"), {{QStringLiteral("zt"), status}});
    if (filter.printerOnly)
        query.add(QStringLiteral(" and b.printno<>:no"),
                  {{QStringLiteral("no"), QString(QLatin1String(""))}});
    // The alias e must stay that of dy_swjg in the from clause above, as these fragments are added
    // to the same statement.
    static constexpr shell::OfficeFilter kOffice{" and e.swjgmc=:mc", "mc", " and e.swjgbm"};
    shell::addOfficeFilter(query, kOffice, filter.allOffices, filter.officeName, queryOffices);
    return query;
}

QString grantRegisterOrder()
{
    // Grants of one day are listed by number; rdwdh serves the sorting although it is not among
    // the selected columns.
    return QStringLiteral("b.rdrq,b.rdwdh");
}

QList<platform::GridColumn> grantRegisterColumns()
{
    using platform::GridColumn;
    using shell::gridColumn;
    // The order is that of the select list in grantRegisterQuery, from b.qy_id to b.syzt; the
    // footers and the alignment below also go by position.
    QList<GridColumn> columns{
        gridColumn("纳税人识别号", 130),
        gridColumn("单位名称", 200),
        gridColumn("发票类型", 150),
        gridColumn("开票限额", 90),
        gridColumn("税控装置号", 110),
        gridColumn("税控防伪号", 110),
        gridColumn("认定日期", 90, GridColumn::Kind::Date),
        gridColumn("修改日期", 90, GridColumn::Kind::Date),
        gridColumn("有效期起", 90, GridColumn::Kind::Date),
        gridColumn("有效期止", 90, GridColumn::Kind::Date),
        gridColumn("打印机编码", 110),
        gridColumn("状态", 50),
    };
    columns[0].footer = GridColumn::Footer::Label;
    columns[1].footer = GridColumn::Footer::Count;
    // Column 3 is the limit amount. It is built without a number kind, so its right alignment is
    // set by hand.
    columns[3].alignment = Qt::AlignRight | Qt::AlignVCenter;
    return columns;
}

QColor grantStatusColour(const QString &status)
{
    // The code is read as a number, so "02" and "2" give the same colour. Text that is no number
    // becomes 0 and, like an unknown code, gets an invalid QColor, which a caller can tell from
    // white with isValid().
    switch (status.trimmed().toInt()) {
    case 1:
        return QColor(Qt::white);
    case 2:
        return QColor(0, 128, 128);
    case 3:
        return QColor(Qt::red);
    default:
        return QColor();
    }
}

} // namespace taxpayers
