/*
 * Looks up a taxpayer and its invoice items, and adds or deletes one item at a time in dy_kpxm.
 * The look-up confirms the id and the operate right; saving and deleting take that confirmed id
 * but check the right again inside their own transaction. Both lock the taxpayer's register row
 * first, so changes to one taxpayer's items happen one after the other. Results come back as an
 * Outcome with a flag and a text, and an empty text on a refusal means there is nothing to tell
 * the operator.
 */
#include "taxpayers/InvoiceItems.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/SaveLocks.h"
#include "shell/SaveTransaction.h"
#include "taxpayers/MonthlyExtra.h"

#include <exception>

using platform::DbSession;

namespace taxpayers {

namespace {

// Deleting uses this text for its failures too.
const QString kItemFailed = QStringLiteral("保存失败！");
// The highest number that fits the four digits of an item code.
constexpr int kLastItemCode = 9999;

} // namespace

// The right is checked before the register is read, so an operator without it learns nothing about
// the taxpayer. unitName is written only on success and may be null.
Outcome findItemTaxpayer(DbSession &db, const shell::OfficeList &operateOffices, const QString &taxpayerId,
                         QString *unitName)
{
    if (taxpayerId.isEmpty())
        return {false, QString()};
    const QString id = DbSession::keyText(taxpayerId.trimmed());
    if (!shell::hasOperateRight(db, operateOffices, id))
        return {false, QStringLiteral("您没有该户的操作权限！")};
    QSqlQuery q = db.exec(QStringLiteral("select a.dwmc,b.swjgmc from dy_kpdw a,dy_swjg b "
                                         "where a.swjgbm=b.swjgbm and a.qy_id=:qyid"),
                          {{QStringLiteral("qyid"), id}});
    // The join also yields no row when the taxpayer's office code is not in dy_swjg, so that case
    // is refused in the same way as an unknown id.
    if (!q.next())
        return {false, QString()};
    if (unitName)
        *unitName = q.value(0).toString();
    return {true, QString()};
}

// Two grants of the same kind give its name twice, and a grant whose kind is not in bm_fplx is
// left out.
QStringList itemKinds(DbSession &db, const QString &taxpayerId)
{
    QSqlQuery q = db.exec(QStringLiteral("select b.fplxmc from dy_kpzg a,bm_fplx b where a.fplxbm=b.fplxbm "
                                         "and a.qy_id=:id order by a.fplxbm,a.rdwdh"),
                          {{QStringLiteral("id"), DbSession::keyText(taxpayerId.trimmed())}});
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

// Codes written by saveInvoiceItem are padded with zeros, so sorting them as text is also sorting
// them by number.
QList<InvoiceItem> invoiceItems(DbSession &db, const QString &taxpayerId)
{
    QSqlQuery q = db.exec(QStringLiteral("select a.xmmc,a.xmbm,b.fplxmc,a.fplxbm from dy_kpxm a,bm_fplx b "
                                         "where a.fplxbm=b.fplxbm and a.qy_id=:qyid order by a.xmbm"),
                          {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())}});
    QList<InvoiceItem> items;
    while (q.next())
        items.append(
            {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return items;
}

Outcome saveInvoiceItem(DbSession &db, const shell::OfficeList &operateOffices, const QString &confirmedId,
                        const QString &kindName, const QString &itemName)
{
    const QString id = DbSession::keyText(confirmedId.trimmed());
    // The length is counted in QString units before anything is opened, so a name of 100 passes
    // and one of 101 is refused.
    if (id.isEmpty() || itemName.size() > kItemNameLength)
        return {false, kItemFailed};
    try {
        platform::ScopedTransaction transaction(db);
        // Lock the taxpayer's register row: two consoles adding items to one taxpayer take
        // turns, so the second reads the first's code before it takes the next (the key on the
        // taxpayer and code refuses a second use of a code all the same).
        if (!shell::lockTaxpayer(db, id))
            return {false, kItemFailed};
        // Checked again because the right may have changed since the look-up confirmed the id.
        if (!shell::hasOperateRight(db, operateOffices, id))
            return {false, QStringLiteral("您没有该户的操作权限！")};
        const QString kind = kindCodeOf(db, kindName);
        // An empty code ends the test before the query runs. Otherwise the taxpayer needs at least
        // one grant of the kind, in whatever state, as syzt is not looked at.
        if (kind.isEmpty() ||
            !db.exists(QStringLiteral("select rdwdh from dy_kpzg where qy_id=:qyid and fplxbm=:lx"),
                       {{QStringLiteral("qyid"), id}, {QStringLiteral("lx"), kind}}))
            return {false, kItemFailed};
        // max() finds the highest code as text, which works because of the padding: "0009" sorts
        // before "0010".
        const QVariant last = db.scalar(QStringLiteral("select max(xmbm) from dy_kpxm where qy_id=:qyid"),
                                        {{QStringLiteral("qyid"), id}});
        // For the first item max() is null, which converts to 0 and gives 1. Gaps are not filled:
        // with 0001 and 0003 present the next is 4. After 9999 the save is refused, even if lower
        // codes are unused.
        const int next = last.toString().toInt() + 1;
        if (next > kLastItemCode)
            return {false, kItemFailed};
        // The number is padded to four digits, so 12 is stored as "0012".
        db.exec(
            QStringLiteral(
                "insert into dy_kpxm(xmbm,qy_id,xmmc,qybj,fplxbm) values(:xmbm,:qyid,:xmmc,:qybj,:fplxbm)"),
            {{QStringLiteral("xmbm"), QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'))},
             {QStringLiteral("qyid"), id},
             {QStringLiteral("xmmc"), DbSession::keyText(itemName)},
             {QStringLiteral("qybj"), QStringLiteral("01")},
             {QStringLiteral("fplxbm"), kind}});
        transaction.commit();
    } catch (const std::exception &e) {
        return {false, shell::failureText(kItemFailed, shell::reasonOf(e))};
    }
    return {true, QStringLiteral("保存成功！")};
}

// Takes the same steps as saveInvoiceItem: lock, right, change, commit. Each refusal returns
// before the commit.
Outcome deleteInvoiceItem(DbSession &db, const shell::OfficeList &operateOffices, const QString &confirmedId,
                          const QString &code)
{
    const QString id = DbSession::keyText(confirmedId.trimmed());
    // The caller may pass a longer text that begins with the code.
    const QString itemCode = code.left(4);
    if (id.isEmpty() || itemCode.trimmed().isEmpty())
        return {false, kItemFailed};
    try {
        platform::ScopedTransaction transaction(db);
        if (!shell::lockTaxpayer(db, id))
            return {false, kItemFailed};
        if (!shell::hasOperateRight(db, operateOffices, id))
            return {false, QStringLiteral("您没有该户的操作权限！")};
        // No row means the item is already gone, for instance deleted at another console while
        // this one waited for the lock.
        if (db.execAffected(QStringLiteral("delete from dy_kpxm where xmbm=:bm and qy_id=:id"),
                            {{QStringLiteral("bm"), itemCode}, {QStringLiteral("id"), id}}) != 1)
            return {false, kItemFailed};
        transaction.commit();
    } catch (const std::exception &e) {
        return {false, shell::failureText(kItemFailed, shell::reasonOf(e))};
    }
    return {true, QStringLiteral("删除成功！")};
}

} // namespace taxpayers
