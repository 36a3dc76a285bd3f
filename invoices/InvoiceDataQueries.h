#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/OfficeList.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <optional>

namespace platform {
class DbSession;
}

namespace invoices {

// The invoice data query over the taxpayers' invoice life cycle: received, in stock, issued, voided
// and surrendered. Each list is a statement of fixed texts; every value a window passes is bound.

// The "全部" convention of a tab: ticked, the operator's query jurisdiction; unticked, the one
// office named by the combo.
struct OfficeChoice
{
    bool all = true;
    QString officeName;
};

// What the condition combo of a tab holds (index -1: none chosen) and its edit's text as typed.
struct TypedCondition
{
    int index = -1;
    QString text;
};

// Received invoices, by receipt date (end day to 23:59:59.999).
struct ReceivedFilter
{
    QDate from, to;
    TypedCondition condition; // 纳税人识别号, 单位名称, 发票号码
    QString kindName;         // empty: every kind
    OfficeChoice office;
};
platform::QueryBuilder receivedQuery(const ReceivedFilter &filter, const shell::OfficeList &queryOffices);
QString receivedOrder();
QList<platform::GridColumn> receivedColumns();

// Stock rolls that still hold invoices, by receipt date (end day to 23:59:50.999).
struct StockFilter
{
    QDate from, to;
    TypedCondition condition; // 纳税人识别号, 单位名称, 发票号码
    int state = 0;            // 0 every state, 1 "00" unused, 2 "01" in use, 3 "02" used up
    QString kindName;
    OfficeChoice office;
};
platform::QueryBuilder stockQuery(const StockFilter &filter, const shell::OfficeList &queryOffices);
QString stockOrder();
QList<platform::GridColumn> stockColumns();

// Valid issued invoices, by invoice date (end day to 23:59:50.999). The agreement number column
// and its condition exist only when the chosen kind is the real-estate sale kind "361".
enum class AmountRelation
{
    AtLeast, // ">="
    Equal,   // "="
    AtMost,  // "<="
};
struct IssuedFilter
{
    QDate from, to;
    TypedCondition fuzzy; // 收款单位, 付款单位 (the payer only with the query right)
    TypedCondition exact; // 纳税人识别号, 发票号码, 开票金额, 协议号码
    AmountRelation relation = AmountRelation::AtLeast;
    double amount = 0; // the amount of "开票金额", already read from the edit
    QString kindName;  // the chosen kind; empty: every kind
    QString kindCode;  // its code (invoiceKindCode)
    OfficeChoice office;
    bool canQuery = false;
};
inline constexpr int kIssuedAmountCondition = 2;
inline const QString kSaleKind = QStringLiteral("361");
// The code of the kind with this name, empty when there is none. Throws DbError.
QString invoiceKindCode(platform::DbSession &db, const QString &kindName);
platform::QueryBuilder issuedQuery(const IssuedFilter &filter, const shell::OfficeList &queryOffices);
QString issuedOrder();
QList<platform::GridColumn> issuedColumns(bool withAgreement);
// The selected field names of the issued list in column order; a row's values are found by name.
QStringList issuedFields(bool withAgreement);
inline constexpr int kIssuedPayerColumn = 3;

// Voided invoices, by void date (end day to 23:59:50.999).
struct VoidedFilter
{
    QDate from, to;
    TypedCondition condition; // 纳税人识别号, 开票单位, 发票号码
    std::optional<AmountRelation> relation;
    QString amountText; // the amount applies only with a relation and a text
    double amount = 0;
    QString kindName;
    OfficeChoice office;
};
platform::QueryBuilder voidedQuery(const VoidedFilter &filter, const shell::OfficeList &queryOffices);
QString voidedOrder();
QList<platform::GridColumn> voidedColumns();

// Surrendered ranges of every office, by surrender date (end day to 23:59:50.999).
struct SurrenderedFilter
{
    QDate from, to;
    TypedCondition condition; // 纳税人识别号, 开票单位名称
    QString invoiceCode;      // the range condition applies only when code and number are typed
    QString invoiceNumber;
    QString kindName;
};
platform::QueryBuilder surrenderedQuery(const SurrenderedFilter &filter);
QString surrenderedOrder();
QList<platform::GridColumn> surrenderedColumns();

// The condition captions of the combos, in the order of their indexes.
QStringList receivedConditionNames();
QStringList voidedConditionNames();
QStringList surrenderedConditionNames();
QStringList issuedFuzzyNames(bool canQuery);
QStringList issuedExactNames();

// An amount as typed: empty is 0; nullopt when the text is not a number.
std::optional<double> amountFromText(const QString &text);

} // namespace invoices
