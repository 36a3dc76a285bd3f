/*
 * Takes a purchased range of paper invoice numbers from the service reply to a filed receipt with
 * its stock roll, and removes a receipt again while its stock is unused. A reply is first reduced
 * to one range to show, the confirmed input is then checked for messages to the operator, and the
 * write repeats the decisive checks under locks, because another console may have changed the data
 * in between. The database holds all shared state. Writing and deleting take several statements
 * and report failure by throwing, so both need a transaction that the caller opens and rolls back.
 */
#include "invoices/StockReceipt.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
#include "shell/SaveLocks.h"

#include <QSqlQuery>

using platform::DbError;
using platform::DbSession;

namespace invoices {

namespace {

// Paper invoice numbers have 8 digits; 18 digits still fit a quint64 with room to compare.
constexpr int kMaxNumberDigits = 18;
// Used both to pad new voucher numbers and to cut them out of a tree node's text, so the two must
// keep the same width.
constexpr int kVoucherWidth = 8;
const QString kVoucherCounter = QStringLiteral("1");
const QString kTaxCategory = QStringLiteral("02");
// New stock rolls are stored with this state, and deletion is allowed only while they still have
// it.
const QString kUnusedRoll = QStringLiteral("00");

QString refusedText()
{
    return QStringLiteral("您输入的发票已领入或发票号码错误！");
}

bool isDigits(const QString &text)
{
    // An empty text would pass the loop below without a single test, so it is refused here.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Compares with '0' to '9' directly because QChar::isDigit would also accept the decimal
        // digits of other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The range of the receipt fields as numbers; false when either end is not a number or the end
// lies below the start.
bool receivedRange(const PurchasedRange &range, quint64 &first, quint64 &last)
{
    // The order matters: both ends are parsed before they are compared, and && stops at the first
    // that fails. Equal ends pass, giving a range of one invoice.
    return invoiceNumberValue(range.firstNumber.trimmed(), first) &&
           invoiceNumberValue(range.lastNumber.trimmed(), last) && first <= last;
}

} // namespace

bool invoiceNumberValue(const QString &text, quint64 &value)
{
    if (!isDigits(text))
        return false;
    qsizetype start = 0;
    // Leading zeros do not count towards the length limit. Stopping one short of the end keeps a
    // last digit: "00012345" becomes "12345" and "000" becomes "0".
    while (start < text.size() - 1 && text.at(start) == QLatin1Char('0'))
        ++start;
    if (text.size() - start > kMaxNumberDigits)
        return false;
    // At most 18 digits remain, which is below the quint64 maximum of about 1.8e19, so the
    // conversion cannot overflow. On the false returns above, `value` is left as the caller set
    // it.
    value = text.mid(start).toULongLong();
    return true;
}

bool rangesOverlap(quint64 aFirst, quint64 aLast, quint64 bFirst, quint64 bLast)
{
    // Needs first <= last in both ranges. 100-199 and 199-250 overlap, as 100 <= 250 and 199 <=
    // 199; 100-199 and 200-299 do not, as 200 <= 199 fails.
    return aFirst <= bLast && bFirst <= aLast;
}

bool rangeAlreadyReceived(DbSession &db, const QString &invoiceCode, quint64 first, quint64 last)
{
    // Loads all ranges of the code and compares them here rather than in SQL, since the stored
    // numbers are texts that may differ in leading zeros or padding.
    QSqlQuery rows = db.exec(QStringLiteral("select fpqh,fpzh from fp_fplr where fpdm=:dm"),
                             {{QStringLiteral("dm"), DbSession::keyText(invoiceCode.trimmed())}});
    while (rows.next()) {
        quint64 storedFirst = 0;
        quint64 storedLast = 0;
        if (!invoiceNumberValue(rows.value(0).toString().trimmed(), storedFirst) ||
            !invoiceNumberValue(rows.value(1).toString().trimmed(), storedLast))
            continue;
        if (rangesOverlap(first, last, storedFirst, storedLast))
            return true;
    }
    return false;
}

PurchasedRange purchasedRange(const shell::ServiceBusRecord &record)
{
    // The fields are taken over as the reply gives them, without trimming or checking; the
    // functions that use a range do that themselves.
    PurchasedRange range;
    range.paperKindCode = record.field(QStringLiteral("FPZL_DM"));
    range.paperKindName = record.field(QStringLiteral("FPZL_MC"));
    range.invoiceCode = record.field(QStringLiteral("FP_DM"));
    range.firstNumber = record.field(QStringLiteral("FPQH"));
    range.lastNumber = record.field(QStringLiteral("FPZH"));
    range.count = record.field(QStringLiteral("FS"));
    return range;
}

PurchaseChoice choosePurchasedRange(DbSession &db, const QList<shell::ServiceBusRecord> &records)
{
    PurchaseChoice choice;
    // A lone range is shown without testing its count or whether it was received, and firstNumbers
    // stays empty. checkReceipt still judges it before it is written.
    if (records.size() == 1) {
        choice.shown = purchasedRange(records.first());
        return choice;
    }
    for (const shell::ServiceBusRecord &record : records) {
        const PurchasedRange range = purchasedRange(record);
        // Added before the count is tested, so the list also holds the first number of the range
        // that ends the reading with an error.
        choice.firstNumbers.append(range.firstNumber);
        bool whole = false;
        range.count.trimmed().toLongLong(&whole);
        if (!whole) {
            choice.error = QStringLiteral("'%1' 不是有效的整数").arg(range.count);
            return choice;
        }
        quint64 first = 0;
        // Later hits overwrite earlier ones: with ranges A free, B received and C free, C is
        // shown. An empty reply never gets here and leaves `shown` unset.
        quint64 last = 0;
        // A range whose numbers are not numbers cannot be received; it is not offered.
        if (receivedRange(range, first, last) && !rangeAlreadyReceived(db, range.invoiceCode, first, last))
            choice.shown = range;
    }
    return choice;
}

QStringList qualifiedKindNames(DbSession &db, const QString &taxpayerId)
{
    // The code is selected although only the name is returned, because a distinct select can be
    // sorted only by a field it selects.
    QSqlQuery rows = db.exec(QStringLiteral("select distinct b.fplxbm,b.fplxmc from dy_kpzg a,bm_fplx b"
                                            " where a.fplxbm=b.fplxbm and a.qy_id=:qyid order by b.fplxbm"),
                             {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())}});
    QStringList names;
    while (rows.next())
        names.append(rows.value(1).toString());
    return names;
}

QStringList invoicingPersonNames(DbSession &db, const QString &taxpayerId)
{
    QSqlQuery rows = db.exec(QStringLiteral("select czymc from dy_czy where czyzt=:zt and qy_id=:qyid"
                                            " order by czybm"),
                             {{QStringLiteral("zt"), QStringLiteral("01")},
                              {QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())}});
    QStringList names;
    while (rows.next())
        names.append(rows.value(0).toString());
    return names;
}

QString kindCodeByName(DbSession &db, const QString &kindName)
{
    // If several kinds share a name, the lowest code is taken, so checkReceipt and writeReceipt
    // settle on the same one.
    QSqlQuery rows = db.exec(QStringLiteral("select fplxbm from bm_fplx where fplxmc=:mc order by fplxbm"),
                             {{QStringLiteral("mc"), DbSession::keyText(kindName)}});
    return rows.next() ? rows.value(0).toString().trimmed() : QString();
}

ReceiptCheck checkReceipt(DbSession &db, const ReceiptInput &input)
{
    ReceiptCheck check;
    const PurchasedRange &range = input.range;
    quint64 first = 0;
    quint64 last = 0;
    const bool numbersValid = receivedRange(range, first, last);
    // The overlap test needs two valid ends in ascending order, so it is skipped for a bad range,
    // which is refused further down once the count has been tested.
    if (numbersValid && rangeAlreadyReceived(db, range.invoiceCode, first, last)) {
        check.messages.append(refusedText());
        return check;
    }
    if (!isDigits(range.count.trimmed())) {
        check.messages.append(refusedText());
        return check;
    }
    if (!numbersValid) {
        // Both ends are numbers but reversed: say so before the general refusal.
        quint64 a = 0;
        quint64 b = 0;
        // receivedRange has already failed, so if both ends parse, the order is the only cause
        // left. From 200 to 100 therefore gives two messages, while "2A" to 100 gives just the
        // general one.
        if (invoiceNumberValue(range.firstNumber.trimmed(), a) &&
            invoiceNumberValue(range.lastNumber.trimmed(), b))
            check.messages.append(QStringLiteral("输入的发票止号要大于发票起号!"));
        check.messages.append(refusedText());
        return check;
    }
    if (input.kindName.trimmed().isEmpty() || kindCodeByName(db, input.kindName).isEmpty())
        check.messages.append(refusedText());
    return check;
}

SavedReceipt writeReceipt(DbSession &db, const ReceiptInput &input, const QString &operatorCode,
                          const QDate &today)
{
    const QString taxpayerId = DbSession::keyText(input.taxpayerId.trimmed());
    // The taxpayer's approvals are written below: a usage approval saved from another console
    // meanwhile is waited for, and the check then sees it.
    shell::lockTaxpayer(db, taxpayerId);
    // Tested after the lock is taken, and before any number is drawn.
    if (!shell::registeredTaxpayerName(db, taxpayerId))
        throw DbError(QStringLiteral("纳税人 %1 未登记").arg(taxpayerId));
    const QString kindCode = kindCodeByName(db, input.kindName);
    if (kindCode.isEmpty())
        throw DbError(QStringLiteral("发票类型 %1 不存在").arg(input.kindName));

    SavedReceipt saved;
    // One sequence value serves both document numbers, which differ only in their prefix. The "HD"
    // number is formed even if no approval is registered later.
    const qint64 sequence = shell::callGetWdh(db, operatorCode);
    saved.documentNumber = shell::formatDocumentNumber(QStringLiteral("LR"), operatorCode, today, sequence);
    saved.approvalNumber = shell::formatDocumentNumber(QStringLiteral("HD"), operatorCode, today, sequence);

    // Raising the counter first takes its row lock, so concurrent receipts take turns from here
    // on: each reads its own voucher number, and the range test below sees every receipt
    // committed before it.
    const QVariantMap counter{{QStringLiteral("dtbm"), kVoucherCounter}};
    if (db.execAffected(QStringLiteral("update dy_pzdtb set pzbh=pzbh+1 where dtbm=:dtbm"), counter) != 1)
        throw DbError(QStringLiteral("凭证号计数器不存在"));
    // The counter holds the next free voucher, so the raised value less one is ours: 42 is raised
    // to 43, 43 is read back, and the receipt is filed under "00000042".
    const qint64 voucher =
        db.scalar(QStringLiteral("select pzbh from dy_pzdtb where dtbm=:dtbm"), counter).toLongLong() - 1;
    saved.voucherNumber = QStringLiteral("%1").arg(voucher, kVoucherWidth, 10, QLatin1Char('0'));

    const PurchasedRange &range = input.range;
    quint64 first = 0;
    quint64 last = 0;
    // Repeats the test of checkReceipt, whose answer may be outdated by now. Throwing here also
    // undoes the raised counter through the caller's rollback.
    if (!receivedRange(range, first, last) || rangeAlreadyReceived(db, range.invoiceCode, first, last))
        throw DbError(refusedText());
    bool countOk = false;
    const qint64 count = range.count.trimmed().toLongLong(&countOk);
    // Both tests are needed: toLongLong accepts a sign, as in "-5", which isDigits refuses, and
    // isDigits accepts digit strings too long for 64 bits, which toLongLong refuses.
    if (!countOk || !isDigits(range.count.trimmed()))
        throw DbError(refusedText());

    QSqlQuery person = db.exec(
        QStringLiteral("select czybm from dy_czy where qy_id=:qyid and czymc=:mc"
                       " order by czybm"),
        {{QStringLiteral("qyid"), taxpayerId}, {QStringLiteral("mc"), DbSession::keyText(input.personName)}});
    // An unknown name is no error: the receipt is then written with an empty person code.
    const QString personCode = person.next() ? person.value(0).toString() : QString();

    QVariantMap row{{QStringLiteral("wdh"), saved.documentNumber},
                    {QStringLiteral("pzhm"), saved.voucherNumber},
                    {QStringLiteral("fplxbm"), kindCode},
                    {QStringLiteral("qyid"), taxpayerId},
                    {QStringLiteral("fpdm"), DbSession::keyText(range.invoiceCode.trimmed())},
                    {QStringLiteral("fpqh"), range.firstNumber.trimmed()},
                    {QStringLiteral("fpzh"), range.lastNumber.trimmed()},
                    {QStringLiteral("lrfs"), count},
                    {QStringLiteral("lrrq"), DbSession::dateValue(today)},
                    {QStringLiteral("czybm"), personCode}};
    db.exec(QStringLiteral("insert into fp_fplr(fplrwdh,pzhm,fplxbm,qy_id,fpdm,fpqh,fpzh,lrfs,lrrq,czybm)"
                           " values(:wdh,:pzhm,:fplxbm,:qyid,:fpdm,:fpqh,:fpzh,:lrfs,:lrrq,:czybm)"),
            row);
    // The same map is extended for the stock roll, so receipt and roll share document number,
    // voucher and range. The roll starts with the full count in stock and its current number at
    // the first invoice.
    row.insert(QStringLiteral("kcfs"), count);
    row.insert(QStringLiteral("fpzt"), QStringLiteral("00"));
    row.insert(QStringLiteral("fpdqhm"), range.firstNumber.trimmed());
    db.exec(QStringLiteral(
                "insert into fp_fpkc(kcwdh,pzhm,fplxbm,qy_id,fpdm,fpqh,fpzh,kcfs,lrrq,fpzt,fpdqhm,czybm)"
                " values(:wdh,:pzhm,:fplxbm,:qyid,:fpdm,:fpqh,:fpzh,:kcfs,:lrrq,:fpzt,:fpdqhm,:czybm)"),
            row);

    const QString paperKind = DbSession::keyText(range.paperKindCode.trimmed());
    // Also the base of the inserted approval, which is why it holds the online kind that the
    // existence test does not ask for.
    const QVariantMap approvalKey{{QStringLiteral("qyid"), taxpayerId},
                                  {QStringLiteral("zgfpbm"), paperKind},
                                  {QStringLiteral("fplxbm"), kindCode}};
    // A taxpayer holds one approval per paper kind, whatever online kind it names.
    if (!db.exists(QStringLiteral("select qy_id from dy_yphd where qy_id=:qyid and zgfpbm=:zgfpbm"),
                   approvalKey)) {
        QVariantMap approval = approvalKey;
        approval.insert(QStringLiteral("wdh"), saved.approvalNumber);
        approval.insert(QStringLiteral("szbm"), input.heldCategoryCode);
        approval.insert(QStringLiteral("smbm"), input.heldItemCode);
        approval.insert(QStringLiteral("zgfpmc"), range.paperKindName.trimmed());
        db.exec(QStringLiteral("insert into dy_yphd(wdh_yphd,qy_id,zgfpbm,fplxbm,szbm,smbm,zgfpmc)"
                               " values(:wdh,:qyid,:zgfpbm,:fplxbm,:szbm,:smbm,:zgfpmc)"),
                approval);
        saved.approvalRegistered = true;
    }
    // Runs whether or not an approval was added, and removes all of the taxpayer's rows, not just
    // those of the range received.
    db.exec(QStringLiteral("delete from tax_fplr where qy_id=:qyid"), {{QStringLiteral("qyid"), taxpayerId}});
    return saved;
}

QString ReceiptNode::text() const
{
    // For example "00000042(2024-03-05)". The voucher must stay in front, because voucherOfNode
    // reads it back from there.
    return voucherNumber + QLatin1Char('(') + receiptDate.toString(QStringLiteral("yyyy-MM-dd")) +
           QLatin1Char(')');
}

QList<ReceiptNode> receiptNodes(DbSession &db, const QString &taxpayerId)
{
    QSqlQuery rows = db.exec(QStringLiteral("select pzhm,lrrq from fp_fplr where qy_id=:qyid order by pzhm"),
                             {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())}});
    QList<ReceiptNode> nodes;
    while (rows.next())
        nodes.append({rows.value(0).toString(), DbSession::toDateTime(rows.value(1)).date()});
    return nodes;
}

QString voucherOfNode(const QString &nodeText)
{
    return nodeText.left(kVoucherWidth);
}

bool receiptDeletable(platform::DbSession &db, const QString &taxpayerId, const QString &voucher)
{
    QSqlQuery q = db.exec(QStringLiteral("select fpzt from fp_fpkc where pzhm=:hm and qy_id=:qyid"),
                          {{QStringLiteral("hm"), platform::DbSession::keyText(voucher)},
                           {QStringLiteral("qyid"), platform::DbSession::keyText(taxpayerId)}});
    // Stays false when no roll is found, so a voucher without stock counts as not deletable.
    bool any = false;
    while (q.next()) {
        if (platform::DbSession::keyText(q.value(0).toString()) != kUnusedRoll)
            return false;
        any = true;
    }
    return any;
}

void deleteUnusedReceipt(platform::DbSession &db, const QString &taxpayerId, const QString &voucher)
{
    const QVariantMap key{{QStringLiteral("hm"), platform::DbSession::keyText(voucher)},
                          {QStringLiteral("qyid"), platform::DbSession::keyText(taxpayerId)}};
    QVariantMap unused = key;
    unused.insert(QStringLiteral("zt"), kUnusedRoll);
    // The state is tested in the deleting statement: a roll another console issues from
    // meanwhile is not deleted, and then none of the receipt is.
    if (db.execAffected(QStringLiteral("delete from fp_fpkc where pzhm=:hm and qy_id=:qyid and fpzt=:zt"),
                        unused) == 0 ||
        db.scalar(QStringLiteral("select count(*) from fp_fpkc where pzhm=:hm and qy_id=:qyid"), key)
                .toInt() != 0)
        throw platform::DbError(kReceiptInUse);
    // The receipt goes last, once no roll of the voucher remains. An approval registered along
    // with it is left in place.
    if (db.execAffected(QStringLiteral("delete from fp_fplr where pzhm=:hm and qy_id=:qyid"), key) == 0)
        throw platform::DbError(QStringLiteral("领入记录 %1 不存在").arg(voucher));
}

} // namespace invoices
