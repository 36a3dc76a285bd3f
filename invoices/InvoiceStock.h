#pragma once

#include "shell/InvoiceKinds.h"

#include <QString>

#include <optional>

namespace platform {
class DbSession;
}

namespace invoices {

using shell::kConstructionInvoiceKind;

// The roll a unit issues from: its invoice code and the next number to issue.
struct StockRoll
{
    QString invoiceCode;
    QString currentNumber;
};

// The first roll of (unit, kind) that is not used up, in the order of invoice code and first
// number; none when the unit has no such roll. Throws DbError.
std::optional<StockRoll> currentStockRoll(platform::DbSession &db, const QString &unit, const QString &kind);

// Inside the caller's transaction: locks the roll of (unit, kind, invoice code) whose current
// number is `number` and that is not used up, until the transaction ends. False when no open
// roll has that current number any more (another console issued it meanwhile). Throws DbError.
bool lockStockNumber(platform::DbSession &db, const QString &unit, const QString &kind,
                     const QString &invoiceCode, const QString &number);

// The number after `number`, keeping its width ("00000099" gives "00000100"). Empty when the
// text is not made of digits.
QString nextInvoiceNumber(const QString &number);

// The first and last number of a roll (fpqh, fpzh).
struct RollRange
{
    QString first;
    QString last;
};

// update_fphm: after `number` of `invoiceCode` was issued by `unit`, the roll that held it as
// its current number moves on: fpdqhm the next number, kcfs the numbers left after it, fpzt
// "01", or "02" when `number` was the roll's last. Runs inside the caller's transaction; the
// shared server runs its procedure, the embedded database the same steps here. `known`: the
// roll's range as the caller read it in this transaction, which the embedded steps then need not
// read again. Throws DbError when no open roll of the unit has `number` as its current number.
void callUpdateFphm(platform::DbSession &db, const QString &unit, const QString &invoiceCode,
                    const QString &number, const QString &kind, const std::optional<RollRange> &known = {});

} // namespace invoices
