/*
 * Builds the database state from which one window invoice can be saved, and the request that fits
 * it. SetUp inserts rows that agree with each other, and request() names the same project, roll
 * number and print counter, so a test changes one side by SQL or by field to provoke one outcome.
 * The permission in a request is read from the database when request() is called, so the order of
 * the SQL and that call matters. rows and issuingState turn tables into text for comparison before
 * and after a save. The form fixture adds to this an application context, a logged-in operator and
 * a permission around the real date.
 */
#pragma once

#include "invoices/WindowIssuing.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "tests/invoices/WindowInvoiceTestData.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace testing_support {

// A window unit with one open roll of construction invoices and a permission valid today, a
// taxpayer of one office with one project, and the print counter: everything a window
// invoice needs.
class WindowIssuingDatabaseTest : public DatabaseTest
{
protected:
    // The same unit owns the roll and the permission below; a request naming another unit would
    // match neither.
    static inline const QString kUnit = QStringLiteral("14401000000");
    static inline const QString kOffice = QStringLiteral("14401000001");
    static inline const QString kOperator = QStringLiteral("NQ00007");
    static inline const QString kTaxpayer = QStringLiteral("144010000000001");
    static inline const QString kProjectKey = QStringLiteral("JANQ000012014030100001");
    static inline const QString kProjectCode = QStringLiteral("GC001");
    static inline const QString kInvoiceCode = QStringLiteral("144011420001");
    static inline const QString kCounterKey = QStringLiteral("1440100");
    // A fixed day, so that texts made from it can be spelled out in the tests: 20140305 in a
    // document number, and a permission running from 2014-02-03 to 2014-04-04, thirty days to each
    // side.
    static inline const QDate kToday = QDate(2014, 3, 5);

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // gtest's skip and fatal failures end only the base's SetUp, not this one, so the state is
        // checked before the first insert.
        if (IsSkipped() || HasFatalFailure())
            return;
        insertRow(QStringLiteral("dy_swjg"), {{QStringLiteral("swjgbm"), kOffice},
                                              {QStringLiteral("swjgmc"), QStringLiteral("一分局")},
                                              {QStringLiteral("qybj"), QStringLiteral("01")}});
        // The taxpayer belongs to the office through swjgbm, which is what a look-up limited to
        // certain offices goes by.
        insertRow(QStringLiteral("dy_kpdw"), {{QStringLiteral("qy_id"), kTaxpayer},
                                              {QStringLiteral("dwmc"), QStringLiteral("甲建筑公司")},
                                              {QStringLiteral("swdjzh"), QStringLiteral("440100123456789")},
                                              {QStringLiteral("swjgbm"), kOffice}});
        // Leaves 10000.00 - 2000.50 = 7999.50 to invoice. The request's 1350.00 fits and brings
        // the invoiced total to 3350.50.
        addProject(kProjectKey, kProjectCode, QStringLiteral("10000.00"), QStringLiteral("2000.50"));
        // A roll of 00000101 to 00000150 standing at 00000120, the number request() asks for, with
        // 31 invoices left.
        addRoll(QStringLiteral("LR1"), kInvoiceCode, QStringLiteral("00000101"), QStringLiteral("00000150"),
                QStringLiteral("00000120"), QStringLiteral("01"));
        addPermission(QStringLiteral("RD1"), 5000, QStringLiteral("01"), kToday.addDays(-30),
                      kToday.addDays(30));
        // The stored value is the next print number: the first save uses 731 and leaves 732.
        insertRow(QStringLiteral("dy_jddm"),
                  {{QStringLiteral("jdbm"), kCounterKey}, {QStringLiteral("jdh"), 731}});
    }

    void addProject(const QString &key, const QString &code, const QString &budget, const QString &invoiced)
    {
        // The amounts arrive as text and are stored as binary doubles, so "0.3" and "0.1" carry
        // their usual rounding errors into the budget comparison. Text that is not a number would
        // become 0.
        insertRow(QStringLiteral("dy_jzazgc"),
                  {{QStringLiteral("wdh"), key},
                   {QStringLiteral("gcxmbm"), code},
                   {QStringLiteral("qy_id"), kTaxpayer},
                   {QStringLiteral("gcxmmc"), QStringLiteral("滨江花园一期")},
                   {QStringLiteral("xmjl"), QStringLiteral("王工")},
                   {QStringLiteral("gcys"), budget.toDouble()},
                   {QStringLiteral("jzmj"), 1250.5},
                   {QStringLiteral("cjdw"), QStringLiteral("乙施工队")},
                   {QStringLiteral("jsdw"), QStringLiteral("丙置业公司")},
                   {QStringLiteral("gclb"), QStringLiteral("土建")},
                   {QStringLiteral("jgrq"), platform::DbSession::dateValue(QDate(2014, 12, 31))},
                   {QStringLiteral("kpje"), invoiced.toDouble()}});
    }

    void addRoll(const QString &key, const QString &code, const QString &first, const QString &last,
                 const QString &current, const QString &state)
    {
        // Numbers are text padded to eight digits; toInt reads them as decimal despite the leading
        // zeros. The remaining count includes the current number: 150 - 120 + 1 = 31. In the tests
        // state "01" is the roll in use, "00" one that waits its turn and "02" one used up.
        insertRow(QStringLiteral("fp_fpkc"), {{QStringLiteral("kcwdh"), key},
                                              {QStringLiteral("pzhm"), QStringLiteral("00000001")},
                                              {QStringLiteral("fplxbm"), QStringLiteral("261")},
                                              {QStringLiteral("qy_id"), kUnit},
                                              {QStringLiteral("fpdm"), code},
                                              {QStringLiteral("fpqh"), first},
                                              {QStringLiteral("fpzh"), last},
                                              {QStringLiteral("kcfs"), last.toInt() - current.toInt() + 1},
                                              {QStringLiteral("fpzt"), state},
                                              {QStringLiteral("fpdqhm"), current}});
    }

    void addPermission(const QString &key, int limit, const QString &status, const QDate &from,
                       const QDate &to)
    {
        // The limit lives in a row of its own, tied to the grant by "XE" plus the key, such as
        // XERD1. A test can therefore lower the limit without touching the grant, and must clear
        // both tables to start afresh.
        insertRow(QStringLiteral("dy_kpxe"),
                  {{QStringLiteral("xebm"), QStringLiteral("XE") + key}, {QStringLiteral("xkje"), limit}});
        insertRow(QStringLiteral("dy_kpzg"), {{QStringLiteral("rdwdh"), key},
                                              {QStringLiteral("qy_id"), kUnit},
                                              {QStringLiteral("fplxbm"), QStringLiteral("261")},
                                              {QStringLiteral("kpxebm"), QStringLiteral("XE") + key},
                                              {QStringLiteral("skzzh"), QStringLiteral("SK-01")},
                                              {QStringLiteral("skfwh"), QStringLiteral("FW-01")},
                                              {QStringLiteral("yxrqq"), platform::DbSession::dateValue(from)},
                                              {QStringLiteral("yxrqz"), platform::DbSession::dateValue(to)},
                                              {QStringLiteral("syzt"), status}});
    }

    // Every row of a query as text, to compare a table before and after.
    QStringList rows(const QString &sql)
    {
        // Rows come in the order the query gives them, so a query that may return several needs an
        // "order by" to compare reliably.
        QSqlQuery q = db().exec(sql);
        QStringList out;
        while (q.next()) {
            QStringList fields;
            // A null is spelled out so that it cannot pass for an empty text. Fields are joined by
            // '|', as in "00000121|30|01".
            for (int i = 0; i < q.record().count(); ++i)
                fields << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }

    // What a save may touch, to show that a failed one left nothing behind.
    QStringList issuingState(bool withDocumentCounter = true)
    {
        QStringList state;
        // Each query is ordered by its key, so equal contents give equal text. The "--" after each
        // table keeps its rows apart from the next table's. For projects and rolls only the listed
        // columns are compared; a change in another column would not show.
        for (const char *sql :
             {"select * from fp_fptkzb order by kpwdh", "select * from fp_fptkmx order by kpwdh,wdxh",
              "select * from fp_jzazfp order by wdh", "select wdh,kpje from dy_jzazgc order by wdh",
              "select * from dy_jddm order by jdbm",
              "select kcwdh,fpdqhm,kcfs,fpzt from fp_fpkc order by kcwdh"})
            state << rows(QString::fromLatin1(sql)) << QStringLiteral("--");
        // Left out when a test has renamed dy_wdh away, as the query could not run then.
        if (withDocumentCounter)
            state << rows(QStringLiteral("select * from dy_wdh order by czybm"));
        return state;
    }

    // A complete, valid request for the fixture's project: items 1 and 3 and a fee.
    invoices::IssueRequest request()
    {
        // The items and the fee add up to 1250.00 + .50 + 99.50 = 1350.00. Item 2 stays empty on
        // purpose, which leaves a gap that the numbering of the stored lines has to close.
        invoices::IssueRequest r;
        r.windowUnit = kUnit;
        r.operatorCode = kOperator;
        r.counterKey = kCounterKey;
        r.today = kToday;
        r.payee = {kTaxpayer, QStringLiteral("甲建筑公司"), QStringLiteral("440100123456789")};
        r.projectKey = kProjectKey;
        r.projectCode = kProjectCode;
        r.projectName = QStringLiteral("滨江花园一期");
        r.floorArea = QStringLiteral("1250.5");
        r.completion = QStringLiteral("2014.12.31");
        r.category = QStringLiteral("土建");
        r.contractor = QStringLiteral("乙施工队");
        r.payer = QStringLiteral("丙置业公司");
        r.settlement = QStringLiteral("转账");
        r.bank = QStringLiteral("工商银行");
        r.account = QStringLiteral("6222000011112222");
        r.remark = QStringLiteral("第一次结算");
        r.items[0] = {QStringLiteral("土方工程"), QStringLiteral("立方米"), QStringLiteral("100"),
                      QStringLiteral("12.5"), QStringLiteral("1250")};
        r.items[2] = {QStringLiteral("水电安装"), QStringLiteral("项"), QString(), QString(),
                      QStringLiteral("0.5")};
        r.fee = QStringLiteral("99.5");
        r.invoiceCode = kInvoiceCode;
        // Must equal the roll's current number, or the save answers NumberTaken; a test that moves
        // the roll sets both.
        r.invoiceNumber = QStringLiteral("00000120");
        // Read at the moment of the call: a change to dy_kpxe or dy_kpzg made earlier is in the
        // request, a later one is not.
        r.permission = invoices::loadIssuePermission(db(), kUnit, QStringLiteral("261"), kToday);
        return r;
    }
};

// The same window as the issuing window sees it today: the permission runs around the real
// date, the installation names the print counter, the id prefix, the check number and carries
// the invoice layout, and the window's operator is logged in.
class WindowIssuingFormTest : public WindowIssuingDatabaseTest
{
protected:
    void SetUp() override
    {
        WindowIssuingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The base class's grant lies around kToday in 2014 and would have run out by the real
        // date. Ten days to each side keep it valid even if the test runs across midnight.
        db().exec(QStringLiteral("update dy_kpzg set yxrqq=:q,yxrqz=:z"),
                  {{QStringLiteral("q"), platform::DbSession::dateValue(QDate::currentDate().addDays(-10))},
                   {QStringLiteral("z"), platform::DbSession::dateValue(QDate::currentDate().addDays(10))}});
        insertRow(QStringLiteral("dy_czy"), {{QStringLiteral("czybm"), kOperator},
                                             {QStringLiteral("czydlm"), QStringLiteral("wc")},
                                             {QStringLiteral("czymc"), QStringLiteral("窗口甲")},
                                             {QStringLiteral("qy_id"), kUnit}});
        // The settings and the layout are in place before the context is built on this directory.
        writeInstallation(
            QStringLiteral("[invoices]\nPrintCounterKey=") + kCounterKey +
            QStringLiteral("\nSmsCheckNumber=10669588\n[taxpayers]\nDefaultIdPrefix=14401000\n"));
        ASSERT_TRUE(installWindowInvoiceLayout(installationDir()));
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase());
        // The login is filled in directly, without a sign-on; unit and operator match the dy_czy
        // row inserted above.
        context->login().currentOperatorUnit = kUnit;
        context->login().currentOperatorCode = kOperator;
    }
    void TearDown() override
    {
        // Destroys the context before the base class tears down; as a plain member it would
        // outlive that. After a skipped SetUp the pointer is null and reset does nothing.
        context.reset();
        WindowIssuingDatabaseTest::TearDown();
    }

    // Declared before the context that is given it: members are destroyed in reverse order, so the
    // prompter is still there when the context goes.
    RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
};

} // namespace testing_support
