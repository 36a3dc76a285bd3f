#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/OfficeList.h"
#include "shell/QueryFilters.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

namespace platform {
class DbSession;
}

namespace invoices {

// The window invoice list of the window unit: by invoice date (end day to 23:59:59.999).
struct WindowInvoiceFilter
{
    QDate from;
    QDate to;
    QString windowUnit;
    shell::ConditionInput conditions;
    QString operatorName; // empty: every operator
    int status = 0;       // 0 all, 1 valid ("01"), 2 voided ("02")
};
inline constexpr int kWindowInvoiceFuzzyCount = 2;
inline constexpr int kWindowInvoiceExactCount = 2;
extern const platform::QueryCondition kWindowInvoiceFuzzy[kWindowInvoiceFuzzyCount]; // 付款单位, 项目名称
extern const platform::QueryCondition kWindowInvoiceExact[kWindowInvoiceExactCount]; // 发票号码, 项目编码
platform::QueryBuilder windowInvoiceQuery(const WindowInvoiceFilter &filter);
QString windowInvoiceOrder();
QList<platform::GridColumn> windowInvoiceColumns();
// The names of the window unit's operators, in code order. Throws DbError.
QStringList windowOperatorNames(platform::DbSession &db, const QString &windowUnit);

// The project list and the final-accounts list: by entry date, respectively the date of the final
// accounts (end day to 23:59:50.999), within one office or the query jurisdiction.
struct ProjectListFilter
{
    QDate from;
    QDate to;
    shell::ConditionInput conditions;
    bool allOffices = true;
    QString officeName;
    int origin = 0; // project list only: 0 all, 1 entered by the taxpayer ("01"), 2 at the office ("02")
};
inline constexpr int kProjectFuzzyCount = 4;
inline constexpr int kProjectExactCount = 2;
// 项目名称, 开票单位, 建设单位, 承建单位 and 纳税人识别号, 项目编码, for each of the two lists.
extern const platform::QueryCondition kProjectListFuzzy[kProjectFuzzyCount];
extern const platform::QueryCondition kProjectListExact[kProjectExactCount];
extern const platform::QueryCondition kFinalAccountsFuzzy[kProjectFuzzyCount];
extern const platform::QueryCondition kFinalAccountsExact[kProjectExactCount];
platform::QueryBuilder projectListQuery(const ProjectListFilter &filter,
                                        const shell::OfficeList &queryOffices);
QList<platform::GridColumn> projectListColumns();
platform::QueryBuilder finalAccountsQuery(const ProjectListFilter &filter,
                                          const shell::OfficeList &queryOffices);
QList<platform::GridColumn> finalAccountsColumns();
// Both lists go by project code.
QString projectListOrder();
QString finalAccountsOrder();
// Where the taxpayer id and the project code stand in the rows of both lists.
inline constexpr int kListTaxpayerColumn = 0;
inline constexpr int kListProjectColumn = 2;

// One project as the project detail shows it.
struct ProjectDetail
{
    QString code, name, address, category, floorArea, budget, manager, phone, mobile;
    QDate contractDate, completionDate;
    QString period, invoiced, contractor, owner, payer, payerCode, payee, payeeCode;
    bool generalContractor = false;
    bool subContractor = false;
    QString kind; // the short name of its project kind; empty when it has none
};
// The project of `taxpayerId` with `projectCode`, with or without a project kind. Throws DbError.
std::optional<ProjectDetail> findProjectDetail(platform::DbSession &db, const QString &taxpayerId,
                                               const QString &projectCode);
struct ProjectAccounts
{
    QString area, amount, date;
};
// Its final-accounts record, if there is one. Throws DbError.
std::optional<ProjectAccounts> findProjectAccounts(platform::DbSession &db, const QString &taxpayerId,
                                                   const QString &projectCode);
// The short names of the enabled project kinds. Throws DbError.
QStringList enabledProjectKinds(platform::DbSession &db);
// Every line of every invoice issued against the project, valid and voided alike; the invoice's
// issuer id is the last, hidden, column.
platform::QueryBuilder projectInvoiceLinesQuery(const QString &taxpayerId, const QString &projectCode);
QString projectInvoiceLinesOrder();
QList<platform::GridColumn> projectInvoiceLinesColumns();
inline constexpr int kLineCodeColumn = 1;
inline constexpr int kLineNumberColumn = 2;
inline constexpr int kLineIssuerColumn = 6;

// A project looked up by its code alone, for the project invoices window.
struct ProjectSummary
{
    QString name, owner, address, contractor, budget, manager, phone, invoiced, contractDate, settled;
};
// The issuer's name of the project with this code; empty when there is none. Throws DbError.
QString projectUnitName(platform::DbSession &db, const QString &projectCode);
std::optional<ProjectSummary> findProjectSummary(platform::DbSession &db, const QString &projectCode);
// The valid invoices issued against the project.
platform::QueryBuilder projectValidInvoicesQuery(const QString &projectCode);
QString projectValidInvoicesOrder();
QList<platform::GridColumn> projectValidInvoicesColumns();

// The project code picker: codes and names of the projects whose name contains `name`.
platform::QueryBuilder projectCodesQuery(const QString &name);
QString projectCodesOrder();
QList<platform::GridColumn> projectCodesColumns();

} // namespace invoices
