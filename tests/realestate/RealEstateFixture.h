#pragma once

#include "tests/support/TestDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace testing_support {

// The keys of the small real-estate developer every real-estate test starts from.
//
// Developer 安居房地产开发有限公司 (kDeveloper) of office kOffice holds two pieces of land and two
// phases of 阳光花园 (XM0001, XM0002) with four house units, three of them sold:
// - agreement HT-2014-001 (kAgreementPaying) sells unit FC0001 for 300000.00; 200000.00 has been
//   received with two invoices of kind "361": 150000.00 "预售款" (kSaleInvoice1) and
//   50000.00 "房款" (kSaleInvoice2);
// - agreement HT-2014-002 (kAgreementPaid) sells FC0002 for 337400.00, received in full with one
//   invoice (kSaleInvoicePaid);
// - agreement HT-2014-003 (kAgreementReturned) was returned (zt "02") and its only invoice
//   voided (kSaleInvoiceVoided).
// A second developer (kOtherDeveloper) uses the agreement number HT-2014-001 too.
// The developer also issued a service-trade invoice (kind "400", kServiceInvoice, dated
// 5 March 2013), and the window unit (kWindowUnit) issued a construction invoice (kind "261",
// kWindowInvoice) for the developer's building works. Its land, project costs (one project
// assessed, one not), deposits and two resales complete the ledgers; the code tables hold house
// kinds 1 to 5, land sources, cost items, building structures and auxiliary-works kinds, one cost
// item (09) and one structure (03) of them disabled.
struct RealEstateKeys
{
    static constexpr const char *kOffice = "14401000000";
    static constexpr const char *kOfficeName = "城东税务分局";
    static constexpr const char *kWindowUnit = "14401000000";
    static constexpr const char *kDeveloper = "144000000000101";
    static constexpr const char *kDeveloperName = "安居房地产开发有限公司";
    static constexpr const char *kOtherDeveloper = "144000000000102";
    static constexpr const char *kEnterpriseUser = "QY00101";
    static constexpr const char *kWindowOperator = "NQ00001";

    static constexpr const char *kProject1 = "XM0001";
    static constexpr const char *kProject2 = "XM0002";
    static constexpr const char *kAgreementPaying = "XS0001";
    static constexpr const char *kAgreementPaid = "XS0002";
    static constexpr const char *kAgreementReturned = "XS0003";
    static constexpr const char *kSharedAgreementNumber = "HT-2014-001";
    static constexpr const char *kCostProjectOpen = "CB0001";
    static constexpr const char *kCostProjectAssessed = "CB0002";

    static constexpr const char *kSaleInvoiceCode = "244011400001";
    static constexpr const char *kSaleInvoice1 = "00000001";
    static constexpr const char *kSaleInvoice2 = "00000002";
    static constexpr const char *kSaleInvoicePaid = "00000003";
    static constexpr const char *kSaleInvoiceVoided = "00000004";
    static constexpr const char *kServiceInvoiceCode = "344011400001";
    static constexpr const char *kServiceInvoice = "00000010";
    static constexpr const char *kWindowInvoiceCode = "144011400001";
    static constexpr const char *kWindowInvoice = "00000123";
};

// A fresh database holding the developer above (rows inserted in SetUp).
class RealEstateTest : public DatabaseTest, public RealEstateKeys
{
protected:
    void SetUp() override;

    // One issued invoice of `unit` (the header's other columns in `values`) and one of its lines.
    void addInvoice(const QString &key, const QString &unit, const QString &kind, const QString &code,
                    const QString &number, const QString &status, const QVariantMap &values);
    void addLine(const QString &key, int lineNumber, const QString &item, double amount,
                 const QVariantMap &values = {});

private:
    // Rows of one table as a column list and value lists, so the data reads as a table.
    struct Rows
    {
        QStringList columns;
        QList<QVariantList> values;
    };
    void insertRows(const QString &table, const Rows &rows);
    void addOfficeAndUnits();
    void addLandProjectsAndUnits();
    void addAgreements();
    void addSaleInvoices();
    void addServiceInvoice();
    void addWindowInvoice();
    void addLedgers();
    void addCodeTables();
};

} // namespace testing_support
