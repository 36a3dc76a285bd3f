#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/OfficeList.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class DbSession;
}

namespace realestate {

// The valid invoices developers issued for house sales, by the entry date of their agreement (end
// day to 23:59:50.999).
struct EstateInvoiceFilter
{
    QDate from;
    QDate to;
    int fuzzyIndex = -1; // 收款单位, 付款单位, 收款项目, 小区名称
    QString fuzzyText;
    int exactIndex = -1; // 纳税人识别号, 发票号码, 协议号码
    QString exactText;
    QString houseKind; // empty: every kind
    bool allOffices = true;
    QString officeName;
};
inline constexpr int kEstateInvoiceFuzzyCount = 4;
inline constexpr int kEstateInvoiceExactCount = 3;
extern const platform::QueryCondition kEstateInvoiceFuzzy[kEstateInvoiceFuzzyCount];
extern const platform::QueryCondition kEstateInvoiceExact[kEstateInvoiceExactCount];
// The names the invoice list selects, in order.
QStringList estateInvoiceFields();
platform::QueryBuilder estateInvoiceQuery(const EstateInvoiceFilter &filter,
                                          const shell::OfficeList &queryOffices);
QString estateInvoiceOrder();
QList<platform::GridColumn> estateInvoiceColumns();
// The enabled house kinds' names. Throws DbError.
QStringList houseKindNames(platform::DbSession &db);

// Voided real-estate invoices, one row per line, by void date (end day to 23:59:50.999).
struct VoidFilter
{
    QDate from;
    QDate to;
    int conditionIndex = -1; // 纳税人识别号, 开票单位, 发票号码
    QString conditionText;
    int amountIndex = -1; // >=, =, <=
    double amount = 0;
    bool allOffices = true;
    QString officeName;
};
inline constexpr int kVoidConditionCount = 3;
inline constexpr int kVoidAmountCount = 3;
extern const platform::QueryCondition kVoidConditions[kVoidConditionCount];
extern const platform::QueryCondition kVoidAmounts[kVoidAmountCount];
QStringList voidFields();
platform::QueryBuilder voidQuery(const VoidFilter &filter, const shell::OfficeList &queryOffices);
QString voidOrder();
// The footer sums each voided invoice once, however many lines list it.
QList<platform::GridColumn> voidColumns();

// The house a real-estate invoice was issued for, found by code and number.
struct InvoiceHouse
{
    bool found = false;
    QString taxpayerId, name, community, address, phase, building, room, area, unitPrice, price, state,
        agreement;
};
InvoiceHouse houseOfInvoice(platform::DbSession &db, const QString &code, const QString &number);

// One invoice of a number, whatever its code.
struct NumberedInvoice
{
    QString taxpayerId, name, code, number, amount, date, state, payer;
};
// Every invoice with `number`, each with its code, by code. Throws DbError.
QList<NumberedInvoice> invoicesNumbered(platform::DbSession &db, const QString &number);

// Every invoice of every agreement numbered `agreementNumber`, of any status and developer.
platform::QueryBuilder agreementNumberInvoiceQuery(const QString &agreementNumber);
QString agreementNumberInvoiceOrder();
QList<platform::GridColumn> agreementNumberInvoiceColumns();

} // namespace realestate
