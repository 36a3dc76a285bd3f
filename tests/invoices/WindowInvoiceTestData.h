/*
 * Puts one already issued window invoice into the test database and prepares the installation
 * directory around it. SetUp inserts the operator and the project, then the invoice as a header, a
 * construction row and its lines, all joined by the invoice key. The rows are written directly, so
 * nothing recomputes a total: a test that adds an invoice or a line keeps the amounts in step
 * itself. Results are read back from the tables with projectInvoiced and status.
 */
#pragma once

#include "platform/db/DbSession.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace testing_support {

// Copies the shipped window invoice layout into report/ of the installation at `dir`, as the
// installation holds it beside the console.
inline bool installWindowInvoiceLayout(const QString &dir)
{
    // With TARNXT_SOURCE_DIR unset this path becomes relative to the working directory.
    const QString shipped =
        QDir(qEnvironmentVariable("TARNXT_SOURCE_DIR")).filePath(QStringLiteral("report/report_jzaz.rmf"));
    // mkpath also succeeds when report/ exists, but QFile::copy does not overwrite, so a second
    // call for the same `dir` returns false.
    return QDir(dir).mkpath(QStringLiteral("report")) &&
           QFile::copy(shipped, QDir(dir).filePath(QStringLiteral("report/report_jzaz.rmf")));
}

// One window unit with its operator, a construction project already invoiced 3000.50 of its
// 100000.00 budget, and one valid window invoice of 1234.50 against it: two items and a
// management fee of .50, whose lines are stored out of their numbered order. The installation
// carries the invoice layout and a short-message check number.
class WindowInvoiceTest : public DatabaseTest
{
protected:
    // Static, because addInvoice uses it as a default argument, where there is no object to call a
    // member on.
    static QString windowUnit() { return QStringLiteral("14401000000"); }
    static QString operatorCode() { return QStringLiteral("NQ00001"); }
    static QString projectKey() { return QStringLiteral("JANQ000012014030100001"); }
    // Has the form the save gives its document numbers: "FP", the operator NQ00001, the day
    // 20140310 and the counter 00007. The day agrees with the kprq that addInvoice stores.
    static QString invoiceKey() { return QStringLiteral("FPNQ000012014031000007"); }
    static QString code() { return QStringLiteral("144011400001"); }
    static QString number() { return QStringLiteral("00000123"); }
    static QString smsNumber() { return QStringLiteral("10669588"); }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure in the base class returns only from the base's own SetUp, so it
        // has to be asked for before any row is inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        writeInstallation(QStringLiteral("[invoices]\nSmsCheckNumber=") + smsNumber() + QLatin1Char('\n'));
        installLayout();
        insertRow(QStringLiteral("dy_czy"), {{QStringLiteral("czybm"), operatorCode()},
                                             {QStringLiteral("czydlm"), QStringLiteral("zs")},
                                             {QStringLiteral("czymc"), QStringLiteral("张三")},
                                             {QStringLiteral("qy_id"), windowUnit()}});
        // gcys is the budget and kpje the running total invoiced against it, which leaves
        // 96999.50. Adding the invoice below does not raise this total.
        insertRow(QStringLiteral("dy_jzazgc"), {{QStringLiteral("wdh"), projectKey()},
                                                {QStringLiteral("gcxmbm"), QStringLiteral("XM001")},
                                                {QStringLiteral("qy_id"), QStringLiteral("144000000000001")},
                                                {QStringLiteral("gcxmmc"), QStringLiteral("阳光大厦")},
                                                {QStringLiteral("gcys"), 100000.0},
                                                {QStringLiteral("kpje"), 3000.5}});
        // The amount is the sum of the three lines that follow: 1000.00 + 234.00 + .50.
        addInvoice(invoiceKey(), code(), number(), QStringLiteral("01"), 1234.5);
        // Inserted as 3, 1, 2, so a reader that does not order by wdxh may get the fee first.
        addLine(invoiceKey(), 3, QStringLiteral("管理费"), 0.5);
        addLine(invoiceKey(), 1, QStringLiteral("土方工程"), 1000.0);
        addLine(invoiceKey(), 2, QStringLiteral("砌体工程"), 234.0);
    }

    // A window invoice of the unit with its construction data, kind "261" unless given.
    void addInvoice(const QString &key, const QString &invoiceCode, const QString &invoiceNumber,
                    const QString &status, double amount, const QString &kind = QStringLiteral("261"),
                    const QString &unit = windowUnit())
    {
        // The key goes into kpwdh here and into wdh of the construction row below, which joins the
        // two; fwdh names the project. kpjedx holds the words for 1234.50 whatever `amount` is.
        insertRow(QStringLiteral("fp_fptkzb"),
                  {{QStringLiteral("kpwdh"), key},
                   {QStringLiteral("qy_id"), unit},
                   {QStringLiteral("skdwmc"), QStringLiteral("甲建筑公司")},
                   {QStringLiteral("skdwswdjzh"), QStringLiteral("440100123456789")},
                   {QStringLiteral("fkdw"), QStringLiteral("乙房产公司")},
                   {QStringLiteral("kprq"), platform::DbSession::dateValue(QDate(2014, 3, 10))},
                   {QStringLiteral("fplxbm"), kind},
                   {QStringLiteral("fpdm"), invoiceCode},
                   {QStringLiteral("fphm"), invoiceNumber},
                   {QStringLiteral("jdph"), 42},
                   {QStringLiteral("skzzh"), QStringLiteral("SK0001")},
                   {QStringLiteral("skfwh"), QStringLiteral("FW0001")},
                   {QStringLiteral("czybm"), operatorCode()},
                   {QStringLiteral("kpje"), amount},
                   {QStringLiteral("kpjedx"), QStringLiteral("壹仟贰佰叁拾肆元伍角")},
                   {QStringLiteral("fpztbj"), status},
                   {QStringLiteral("bz1"), QStringLiteral("三月进度款")},
                   {QStringLiteral("fwdh"), projectKey()}});
        insertRow(QStringLiteral("fp_jzazfp"),
                  {{QStringLiteral("wdh"), key},
                   {QStringLiteral("fkdw"), QStringLiteral("乙房产公司")},
                   {QStringLiteral("gcxmbm"), QStringLiteral("XM001")},
                   {QStringLiteral("gcmc"), QStringLiteral("阳光大厦")},
                   {QStringLiteral("gclb"), QStringLiteral("土建")},
                   {QStringLiteral("jzmj"), QStringLiteral("1500.5")},
                   {QStringLiteral("jgrq"), platform::DbSession::dateValue(QDate(2014, 12, 31))},
                   {QStringLiteral("jsfs"), QStringLiteral("转账")},
                   {QStringLiteral("cjdw"), QStringLiteral("丙建设集团")},
                   {QStringLiteral("khyh"), QStringLiteral("工商银行城东支行")},
                   {QStringLiteral("yhzh"), QStringLiteral("6222000011112222")}});
    }

    void addLine(const QString &key, int lineNumber, const QString &item, double amount)
    {
        // wdxh is the line's place on the invoice, and kpje the line's own amount; the header's
        // total is not adjusted.
        insertRow(QStringLiteral("fp_fptkmx"), {{QStringLiteral("kpwdh"), key},
                                                {QStringLiteral("wdxh"), lineNumber},
                                                {QStringLiteral("kpxm"), item},
                                                {QStringLiteral("kpje"), amount},
                                                {QStringLiteral("xm1"), QString()},
                                                {QStringLiteral("sl1"), 0.0},
                                                {QStringLiteral("sl2"), 0.0}});
    }

    double projectInvoiced()
    {
        return db()
            .scalar(QStringLiteral("select kpje from dy_jzazgc where wdh=:wdh"),
                    {{QStringLiteral("wdh"), projectKey()}})
            .toDouble();
    }

    QString status(const QString &key)
    {
        return db()
            .scalar(QStringLiteral("select fpztbj from fp_fptkzb where kpwdh=:wdh"),
                    {{QStringLiteral("wdh"), key}})
            .toString();
    }

    QString layoutPath() const
    {
        // The target that installWindowInvoiceLayout copies to, so a test can change this copy and
        // leave the shipped layout alone.
        return QDir(installationDir()).filePath(QStringLiteral("report/report_jzaz.rmf"));
    }

private:
    // ASSERT_TRUE returns only from the function it stands in. SetUp therefore goes on inserting
    // rows, but gtest leaves out the test body once a fatal failure is recorded.
    void installLayout() { ASSERT_TRUE(installWindowInvoiceLayout(installationDir())); }
};

} // namespace testing_support
