#pragma once

#include "invoices/ProjectQueries.h"
#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/OfficeList.h"

#include <QDate>
#include <QList>

namespace invoices {

// The window invoices that other programs issue and this console only lists: construction
// invoices with tax data (kind "262") and real-estate window invoices (kind "362"), valid ones
// only, by invoice date (end day to 23:59:50.999).
struct OtherWindowInvoiceFilter
{
    QDate from;
    QDate to;
    shell::ConditionInput conditions;
    bool allOffices = true; // real-estate invoices only
    QString officeName;
};

inline constexpr int kTaxDataFuzzyCount = 4;
inline constexpr int kTaxDataExactCount = 2;
// 付款单位, 收款单位, 项目名称, 操作员 and 发票号码, 项目编码.
extern const platform::QueryCondition kTaxDataFuzzy[kTaxDataFuzzyCount];
extern const platform::QueryCondition kTaxDataExact[kTaxDataExactCount];
// Construction invoices with tax data of every office, with the name of the operator who issued them
// (an invoice whose operator is not registered is not listed).
platform::QueryBuilder taxDataInvoiceQuery(const OtherWindowInvoiceFilter &filter);
QString taxDataInvoiceOrder();
QList<platform::GridColumn> taxDataInvoiceColumns();

inline constexpr int kEstateFuzzyCount = 3;
inline constexpr int kEstateExactCount = 2;
// 付款单位, 收款单位, 房产名称 and 发票号码, 协议号码.
extern const platform::QueryCondition kEstateFuzzy[kEstateFuzzyCount];
extern const platform::QueryCondition kEstateExact[kEstateExactCount];
// Real-estate window invoices of issuers registered in one office or in the query jurisdiction.
platform::QueryBuilder estateWindowInvoiceQuery(const OtherWindowInvoiceFilter &filter,
                                                const shell::OfficeList &queryOffices);
QString estateWindowInvoiceOrder();
QList<platform::GridColumn> estateWindowInvoiceColumns();

// The look-ups of invoices recorded by the on-line look-up, by the time of the look-up (end day to
// 23:59:50.999).
platform::QueryBuilder invoiceLookUpQuery(const QDate &from, const QDate &to);
QString invoiceLookUpOrder();
QList<platform::GridColumn> invoiceLookUpColumns();

} // namespace invoices
