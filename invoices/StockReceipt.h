#pragma once

#include "shell/ServiceBusReply.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class DbSession;
}

namespace invoices {

// An invoice number as a whole number: false for an empty text, one with a character other than
// the digits 0 to 9, or one too long to be an invoice number.
bool invoiceNumberValue(const QString &text, quint64 &value);

// Whether the closed ranges [aFirst, aLast] and [bFirst, bLast] share at least one number.
bool rangesOverlap(quint64 aFirst, quint64 aLast, quint64 bFirst, quint64 bLast);

// Whether the range first..last of `invoiceCode` shares a number with any received range of that
// invoice code, whoever received it: a paper invoice is one code and one number. Stored ranges
// are compared as numbers; one whose numbers are not numbers cannot be compared and is passed
// over. Throws DbError.
bool rangeAlreadyReceived(platform::DbSession &db, const QString &invoiceCode, quint64 first, quint64 last);

// One purchased range as the purchase reply or the receipt fields give it.
struct PurchasedRange
{
    QString paperKindCode; // FPZL_DM
    QString paperKindName; // FPZL_MC
    QString invoiceCode;   // FP_DM
    QString firstNumber;   // FPQH
    QString lastNumber;    // FPZH
    QString count;         // FS
};

PurchasedRange purchasedRange(const shell::ServiceBusRecord &record);

// What a successful purchase reply puts into the receipt fields.
struct PurchaseChoice
{
    // The range to show; none when every range of a several-range reply is already received.
    std::optional<PurchasedRange> shown;
    QStringList firstNumbers; // every range's first number, in reply order
    // Non-empty when a range's count is not a whole number: the ranges after it are not read
    // and the reply is not used further; `shown` is the last free range read before it.
    QString error;
};

// A single range is shown as it is. Of several, the last one in reply order that is not yet
// received is shown. Throws DbError.
PurchaseChoice choosePurchasedRange(platform::DbSession &db, const QList<shell::ServiceBusRecord> &records);

// Names of the online invoice kinds the taxpayer is qualified for, each once, by kind code.
QStringList qualifiedKindNames(platform::DbSession &db, const QString &taxpayerId);

// Names of the taxpayer's active invoicing persons (czyzt "01"), by operator code.
QStringList invoicingPersonNames(platform::DbSession &db, const QString &taxpayerId);

// The kind code of a kind name, empty when there is none.
QString kindCodeByName(platform::DbSession &db, const QString &kindName);

// One receipt as the operator confirms it.
struct ReceiptInput
{
    QString taxpayerId; // the taxpayer confirmed by the query
    QString kindName;   // cbb_fplx
    QString personName; // cbb_kpczy
    PurchasedRange range;
    QString heldItemCode;     // KPXM_DM of the last approval reply
    QString heldCategoryCode; // "02" once an approval reply succeeded
};

// The outcome of the checks before a receipt is written: the messages to show, in order; the
// receipt may be written only when there are none.
struct ReceiptCheck
{
    QStringList messages;
    bool ok() const { return messages.isEmpty(); }
};

// The received range must be new, the count a whole number, the end not below the start and
// the online kind known. Throws DbError.
ReceiptCheck checkReceipt(platform::DbSession &db, const ReceiptInput &input);

// Numbers a written receipt was filed under.
struct SavedReceipt
{
    QString documentNumber; // "LR" number of fp_fplr and fp_fpkc
    QString approvalNumber; // "HD" number, used when the approval was registered
    QString voucherNumber;  // 8 digits
    bool approvalRegistered = false;
};

// Writes the receipt record and its stock roll in the caller's transaction, registers the
// approval of the paper kind when the taxpayer has none for it and this kind, and clears the
// taxpayer's staged purchase records. The voucher counter advances under its row lock; a missing
// counter row, an unregistered taxpayer, an unknown kind or a range received meanwhile throws
// DbError, so the caller's rollback leaves nothing written. Run checkReceipt first.
SavedReceipt writeReceipt(platform::DbSession &db, const ReceiptInput &input, const QString &operatorCode,
                          const QDate &today = QDate::currentDate());

// One node of the receipt tree: the voucher number and the receipt date.
struct ReceiptNode
{
    QString voucherNumber;
    QDate receiptDate;
    // "pzhm(yyyy-MM-dd)" as the tree shows it.
    QString text() const;
};

// The taxpayer's receipts, by voucher number.
QList<ReceiptNode> receiptNodes(platform::DbSession &db, const QString &taxpayerId);

// The voucher number of a receipt tree node: its first 8 characters.
QString voucherOfNode(const QString &nodeText);

inline const QString kReceiptInUse = QStringLiteral("该发票已被使用，您不能删除！");

// Whether the taxpayer's receipt of `voucher` may still be deleted: it has a stock roll and
// every roll of it is unused (fpzt "00"). Throws DbError.
bool receiptDeletable(platform::DbSession &db, const QString &taxpayerId, const QString &voucher);

// In the caller's transaction: deletes the taxpayer's receipt of `voucher` and its stock roll,
// only while the roll is still unused. Invoices issued from the roll since it was offered for
// deletion, or a receipt that is gone, throw DbError, so the caller's rollback keeps both.
void deleteUnusedReceipt(platform::DbSession &db, const QString &taxpayerId, const QString &voucher);

} // namespace invoices
