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

// The sales agreements developers record, one row per sold house unit, as the agreement query and
// the agreement master/detail query list them.
struct AgreementFilter
{
    enum class Status
    {
        All,      // "全部协议": by entry date
        Valid,    // "有效协议": status set and not refunded, by entry date
        Returned, // "退房协议": refunded, by change date
    };
    QDate from;
    QDate to;                // end day to 23:59:50.999
    int conditionIndex = -1; // 纳税人识别号, 购房人名称, 小区名称; -1 none
    QString conditionText;
    Status status = Status::All;
    bool allOffices = true;
    QString officeName;
};

inline constexpr int kAgreementConditionCount = 3;
extern const platform::QueryCondition kAgreementConditions[kAgreementConditionCount];

// The names the agreement list's statement selects, in order; the master/detail query adds the
// agreement's key "wdh".
QStringList agreementFields(bool withKey);
// The position of `field` in `fields` (the hand-over values are read by name).
int fieldIndex(const QStringList &fields, const QString &field);

platform::QueryBuilder agreementQuery(const AgreementFilter &filter, const shell::OfficeList &queryOffices,
                                      bool withKey);
QString agreementOrder();
// The grid columns: the agreement query's titles and footers, or the master/detail query's
// (bracketed titles, no "未收金额", no footer). The status (and key) columns are hidden.
QList<platform::GridColumn> agreementColumns(bool masterDetail, AgreementFilter::Status status);

// The distinct invoices of one agreement (by its key) that have at least one line, whatever their
// status, with the house kind of the agreement's unit and its price figures.
platform::QueryBuilder agreementInvoiceQuery(const QString &agreementKey);
QString agreementInvoiceOrder();
QList<platform::GridColumn> agreementInvoiceColumns();

// One agreement as the agreement display shows it.
struct AgreementView
{
    bool found = false;
    QString developerName;
    QString buyer;
    QString idNumber;
    QString buyerAddress;
    QString phone;
    QString houseAddress;
    QString community;
    QString phase;
    QString building;
    QString room;
    QString area;       // "#.00"
    QString unitPrice;  // "#.00"
    QString totalPrice; // "#.00"
    QString received;   // "#.00"
    QString entered;    // yyyy.MM.dd
};

// The agreement of `taxpayerId` numbered `agreementNumber`; without the query right the four buyer
// fields read "####". Throws DbError.
AgreementView loadAgreement(platform::DbSession &db, const QString &taxpayerId,
                            const QString &agreementNumber, bool canQuery);
// One row per line of each valid invoice of the agreement; the footer sums each invoice once.
platform::QueryBuilder agreementDisplayInvoiceQuery(const QString &taxpayerId,
                                                    const QString &agreementNumber);
QString agreementDisplayInvoiceOrder();
QList<platform::GridColumn> agreementDisplayInvoiceColumns();

} // namespace realestate
