#pragma once

#include <QDate>
#include <QString>

namespace platform {
class DbSession;
}

namespace invoices {

// What the void window shows of an invoice of the window unit before it is voided.
struct VoidCandidate
{
    enum class State
    {
        NotFound,
        Valid,  // any status but "02": it may be voided
        Voided, // already voided
    };
    State state = State::NotFound;
    QDate issueDate;
    double amount = 0;
    QString payer;
};

// Looks the invoice `code`/`number` of the window unit up, of any kind. Throws DbError.
VoidCandidate findVoidCandidate(platform::DbSession &db, const QString &windowUnit, const QString &code,
                                const QString &number);

// The three label texts of a found invoice: "开票日期：…", "开票金额：…", "付款单位：…".
QString voidIssueDateText(const QDate &issueDate);
QString voidAmountText(double amount);
QString voidPayerText(const QString &payer);

struct VoidRequest
{
    QString windowUnit;   // CurrentOperatorUnit
    QString operatorCode; // CurrentOperatorCode
    QString code;         // invoice code as typed
    QString number;       // invoice number, padded to 8 digits
    QDate today = QDate::currentDate();
};

struct VoidResult
{
    enum class Outcome
    {
        Voided,
        NotFound,      // no construction window invoice of the unit with this code and number
        AlreadyVoided, // "该份发票已被作废!"
        Failed,        // rolled back: "数据作废失败！"
    };
    Outcome outcome = Outcome::Failed;
    QString voidKey; // zfwdh of the void record
    QString error;   // the database's reason when Failed
};

// Voids a valid construction window invoice in one transaction: takes the "ZF" number, marks
// the invoice voided, writes the void record and lowers its project's invoiced total. The
// status changes only from "01", so an invoice voided meanwhile by another console is refused
// and its project is never lowered twice. Nothing stays written unless Voided.
VoidResult voidWindowInvoice(platform::DbSession &db, const VoidRequest &request);

} // namespace invoices
