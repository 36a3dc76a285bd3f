/*
 * Finds, locks and advances the current invoice number of a taxpayer's stock rolls in fp_fpkc. A
 * save first reads the number with currentStockRoll, takes it with lockStockNumber and moves the
 * roll on with callUpdateFphm, all in one transaction so that the lock holds until the end. Rolls
 * marked used up are left out at each step. The advance runs as a stored procedure, or as
 * equivalent statements where the database has none.
 */
#include "invoices/InvoiceStock.h"

#include "invoices/StockReceipt.h"
#include "platform/db/DbSession.h"

#include <QSqlQuery>

namespace invoices {

namespace {

const QString kUsedUp = QStringLiteral("02");
const QString kInUse = QStringLiteral("01");

} // namespace

// Several rolls may be open at once; the lowest code and then the lowest first number is taken.
// With no open roll the result is nullopt.
std::optional<StockRoll> currentStockRoll(platform::DbSession &db, const QString &unit, const QString &kind)
{
    QSqlQuery q =
        db.exec(QStringLiteral("select fpdm,fpdqhm from fp_fpkc where qy_id=:qyid and fplxbm=:fplxbm"
                               " and fpzt<>:fpzt order by fpdm,fpqh"),
                {{QStringLiteral("qyid"), platform::DbSession::keyText(unit)},
                 {QStringLiteral("fplxbm"), kind},
                 {QStringLiteral("fpzt"), kUsedUp}});
    if (!q.next())
        return std::nullopt;
    return StockRoll{platform::DbSession::keyText(q.value(0).toString()),
                     platform::DbSession::keyText(q.value(1).toString())};
}

// True means an open roll still has this number as its current one and its row is now locked.
// False means the number is no longer current, so the caller must not issue it. The lock ends with
// the transaction.
bool lockStockNumber(platform::DbSession &db, const QString &unit, const QString &kind,
                     const QString &invoiceCode, const QString &number)
{
    // The no-op update takes the row lock (the write lock on the embedded database); a console
    // that saves the same number waits here and then finds the number moved on.
    return db.execAffected(
               QStringLiteral("update fp_fpkc set fpdqhm=fpdqhm where qy_id=:qyid and fplxbm=:fplxbm"
                              " and fpdm=:fpdm and fpdqhm=:fphm and fpzt<>:fpzt"),
               {{QStringLiteral("qyid"), platform::DbSession::keyText(unit)},
                {QStringLiteral("fplxbm"), kind},
                {QStringLiteral("fpdm"), platform::DbSession::keyText(invoiceCode)},
                {QStringLiteral("fphm"), platform::DbSession::keyText(number)},
                {QStringLiteral("fpzt"), kUsedUp}}) > 0;
}

QString nextInvoiceNumber(const QString &number)
{
    quint64 value = 0;
    // A text that is not an invoice number gives an empty result.
    if (!invoiceNumberValue(number, value))
        return QString();
    // Adding one loses the leading zeros, so they are put back to the old width: 00000099 becomes
    // 100 and then 00000100. A result longer than the input is kept whole.
    const QString next = QString::number(value + 1);
    return next.size() >= number.size() ? next
                                        : QString(number.size() - next.size(), QLatin1Char('0')) + next;
}

void callUpdateFphm(platform::DbSession &db, const QString &unit, const QString &invoiceCode,
                    const QString &number, const QString &kind, const std::optional<RollRange> &known)
{
    // These four are the procedure's own parameters. The fallback captures the map by reference
    // and adds the further values its statements need.
    QVariantMap binds{{QStringLiteral("aa"), platform::DbSession::keyText(unit)},
                      {QStringLiteral("bb"), platform::DbSession::keyText(invoiceCode)},
                      {QStringLiteral("cc"), platform::DbSession::keyText(number)},
                      {QStringLiteral("dd"), kind}};
    db.callProcedure(
        QStringLiteral("update_fphm"),
        {QStringLiteral("aa"), QStringLiteral("bb"), QStringLiteral("cc"), QStringLiteral("dd")}, binds, [&] {
            // The embedded database has no procedures: the same steps as the server's update_fphm.
            const QString where =
                QStringLiteral(" where qy_id=:aa and fplxbm=:dd and fpdm=:bb and fpdqhm=:cc and fpzt<>:zt");
            binds.insert(QStringLiteral("zt"), kUsedUp);
            RollRange range;
            // A range the caller already knows saves the select. It is still checked against the
            // number and must match the roll in the update below.
            if (known) {
                range = *known;
            } else {
                QSqlQuery roll = db.exec(QStringLiteral("select fpqh,fpzh from fp_fpkc") + where +
                                             QStringLiteral(" order by fpqh"),
                                         binds);
                if (!roll.next())
                    throw platform::DbError(
                        QStringLiteral("发票 %1 %2 不是库存中的当前号码").arg(invoiceCode, number));
                range = {platform::DbSession::keyText(roll.value(0).toString()),
                         platform::DbSession::keyText(roll.value(1).toString())};
            }
            const QString &first = range.first;
            const QString &last = range.last;
            const QString issued = platform::DbSession::keyText(number);
            quint64 issuedValue = 0;
            quint64 firstValue = 0;
            quint64 lastValue = 0;
            // All three texts must parse before the values are compared, and the number must lie
            // within the roll, both ends included. This also keeps the unsigned subtraction for
            // the remaining count from wrapping.
            if (!invoiceNumberValue(issued, issuedValue) || !invoiceNumberValue(first, firstValue) ||
                !invoiceNumberValue(last, lastValue) || issuedValue < firstValue || issuedValue > lastValue)
                throw platform::DbError(
                    QStringLiteral("发票号码 %1 不在发票卷 %2-%3 之内").arg(issued, first, last));
            // Added only after the select has run, since its text does not use these names.
            binds.insert(QStringLiteral("fpqh"), first);
            binds.insert(QStringLiteral("next"), nextInvoiceNumber(issued));
            binds.insert(QStringLiteral("left"), qint64(lastValue - issuedValue));
            // For a roll 00000101 to 00000200, issuing 150 stores next 151, 50 left and state in
            // use. Issuing 200 stores next 201, 0 left and used up, so the later queries pass over
            // the roll.
            binds.insert(QStringLiteral("state"), issuedValue == lastValue ? kUsedUp : kInUse);
            const int changed =
                db.execAffected(QStringLiteral("update fp_fpkc set fpdqhm=:next,kcfs=:left,fpzt=:state") +
                                    where + QStringLiteral(" and fpqh=:fpqh"),
                                binds);
            // The condition still includes the old current number, so a roll that was moved on
            // meanwhile matches no row. Throwing then stops the save instead of leaving the stock
            // unchanged unnoticed.
            if (changed != 1)
                throw platform::DbError(QStringLiteral("发票 %1 %2 的库存未能更新").arg(invoiceCode, number));
            return QVariant();
        });
}

} // namespace invoices
