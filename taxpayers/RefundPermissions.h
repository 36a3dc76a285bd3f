#pragma once

#include "platform/db/QueryBuilder.h"
#include "shell/OfficeList.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace platform {
class DbSession;
struct GridColumn;
} // namespace platform

namespace taxpayers {

// A sales agreement as the refund permission dialog shows it (dy_xxbdc).
struct RefundAgreement
{
    QString buyer;
    QString idNumber;
    QString buyerAddress;
    QString estate;
    QString phase;
    QString building;
    QString room;
    QString location;
    double floorArea = 0;
    double unitPrice = 0;
    double totalPrice = 0;
    double paid = 0;
    QString status;

    bool returned() const { return status.trimmed() == QLatin1String("02"); }
};

// The agreement `agreementNumber` (trimmed) of the developer `taxpayerId`. Throws DbError.
std::optional<RefundAgreement> findRefundAgreement(platform::DbSession &db, const QString &taxpayerId,
                                                   const QString &agreementNumber);

// The valid invoices issued on the agreement: issue date, code, number and amount.
platform::QueryBuilder agreementInvoiceQuery(const QString &taxpayerId, const QString &agreementNumber);
QList<platform::GridColumn> agreementInvoiceColumns();

// Why an agreement may not get a return permission; Open when it may.
enum class AgreementState
{
    Open,
    Missing,
    Returned,
};

// CheckAgreementOpen: whether the agreement exists and is not returned. Throws DbError.
AgreementState checkAgreementOpen(platform::DbSession &db, const QString &taxpayerId,
                                  const QString &agreementNumber);

// What a return permission records.
struct RefundGrant
{
    QString taxpayerId;      // as confirmed by the look-up
    QString agreementNumber; // trimmed
    QDate from;
    QDate to;
    QString operatorCode;
    QDate today = QDate::currentDate();
};

// Records a return permission inside the caller's transaction: checks again that the operator
// may change the developer and that the agreement is open, takes the next "RD" number of the
// operator's counter and inserts the permission valid from the first day at 00:00:00.000 to
// the last at 23:59:59.999, not yet used. Returns the document number. Throws DbError when a
// check fails or a statement does.
QString grantRefundPermission(platform::DbSession &db, const shell::OfficeList &operateOffices,
                              const RefundGrant &grant);

// The permission query: permissions entered in [from, to] (to at 23:59:50.999), narrowed by the
// condition chosen in the combo (0: the taxpayer id `text` as given; 1: unit names containing
// `text`; otherwise none; an empty text adds nothing).
platform::QueryBuilder refundPermissionQuery(const QDate &from, const QDate &to, int conditionIndex,
                                             const QString &text);
QString refundPermissionOrder();
QList<platform::GridColumn> refundPermissionColumns();
// The column of the use flag sybz in the permission query.
constexpr int kRefundUseFlagColumn = 6;

} // namespace taxpayers
