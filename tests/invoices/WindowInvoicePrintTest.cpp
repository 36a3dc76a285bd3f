/*
 * Checks how an invoice is read from the database into named report variables, how these fill a
 * layout, and which invoices may be reprinted. Most tests use read(), which disturbs the row order
 * so that a query relying on it fails. The variables then go to buildWindowInvoiceDocument(),
 * which also publishes them in the shared ReportVariables store. That store outlives a document,
 * so values of one printout could reach the next unless they are overwritten. The reader accepts a
 * voided invoice, while the reprint look-up turns it down.
 */
#include "invoices/WindowInvoicePrint.h"
#include "platform/report/ReportVariables.h"
#include "tests/invoices/WindowInvoiceTestData.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using invoices::ReprintLookup;

class WindowInvoicePrintTest : public testing_support::WindowInvoiceTest
{
protected:
    // Changes the connection's settings first and then reads over that same connection, since they
    // affect only queries that run after them.
    invoices::WindowInvoicePrintout read(const QString &unit, const QString &invoiceCode,
                                         const QString &invoiceNumber)
    {
        // Rows read without an order come back in an order other than the line numbers': in
        // storage order on PostgreSQL (the lines were stored 3, 1, 2), reversed on SQLite.
        if (db().backend() == platform::DbBackend::Postgres) {
            // With index and bitmap scans disabled, the planner turns to a sequential scan, which
            // returns rows as they are stored. Both settings last for the session.
            db().exec(QStringLiteral("set enable_indexscan = off"));
            db().exec(QStringLiteral("set enable_bitmapscan = off"));
        } else {
            // SQLite then reverses the rows of a select that has no ORDER BY; ordered queries keep
            // their order.
            db().exec(QStringLiteral("pragma reverse_unordered_selects = on"));
        }
        return invoices::readWindowInvoicePrintout(db(), unit, invoiceCode, invoiceNumber, smsNumber());
    }
};

TEST_F(WindowInvoicePrintTest, FoundInvoiceGivesEveryVariableOfTheLayout)
{
    const invoices::WindowInvoicePrintout printout = read(windowUnit(), code(), number());
    ASSERT_TRUE(printout.found);
    // The figures tie together: 1000.0 + 234.0 + 0.5 = 1234.5, which xxje holds as a number and
    // dxje in words. The digits in dx are the code 144011400001 followed directly by the number
    // 00000123.
    const QVariantMap expected{
        {QStringLiteral("swdjh"), QStringLiteral("440100123456789")},
        {QStringLiteral("skdw"), QStringLiteral("甲建筑公司")},
        {QStringLiteral("fkdw"), QStringLiteral("乙房产公司")},
        {QStringLiteral("gcmc"), QStringLiteral("阳光大厦")},
        {QStringLiteral("jgrq"), QStringLiteral("2014年12月31日")},
        {QStringLiteral("gclb"), QStringLiteral("土建")},
        {QStringLiteral("jzmj"), 1500.5},
        {QStringLiteral("cjdw"), QStringLiteral("丙建设集团")},
        {QStringLiteral("khyhzh"), QStringLiteral("工商银行城东支行\r\n6222000011112222")},
        {QStringLiteral("dxje"), QStringLiteral("壹仟贰佰叁拾肆元伍角")},
        {QStringLiteral("xxje"), 1234.5},
        {QStringLiteral("bz"), QStringLiteral("三月进度款")},
        {QStringLiteral("jdph"), QStringLiteral("42")},
        {QStringLiteral("kprq"), QStringLiteral("2014年03月10日")},
        {QStringLiteral("skzzh"), QStringLiteral("SK0001")},
        {QStringLiteral("skfwh"), QStringLiteral("FW0001")},
        {QStringLiteral("kpr"), QStringLiteral("张三")},
        {QStringLiteral("dx"),
         QStringLiteral("编辑短信:tarn#14401140000100000123发送到10669588,可查询发票真伪!")},
        // Lines by their number, not by the order they were stored in; the fourth slot is empty.
        {QStringLiteral("xm1"), QStringLiteral("土方工程")},
        {QStringLiteral("je1"), 1000.0},
        {QStringLiteral("xm2"), QStringLiteral("砌体工程")},
        {QStringLiteral("je2"), 234.0},
        {QStringLiteral("xm3"), QStringLiteral("管理费")},
        {QStringLiteral("je3"), 0.5},
        {QStringLiteral("xm4"), QString()},
        {QStringLiteral("je4"), 0.0},
    };
    // A QVariantMap keeps its keys sorted, so the two lists can be compared directly. This catches
    // extra variables, which the loop over the expected ones would miss.
    EXPECT_EQ(QStringList(printout.variables.keys()), QStringList(expected.keys()));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant actual = printout.variables.value(it.key());
        // Doubles are compared with a small tolerance. The rest are compared as text, where a null
        // string equals an empty one.
        if (it.value().typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(actual.toDouble(), it.value().toDouble()) << it.key().toStdString();
        else
            EXPECT_EQ(actual.toString(), it.value().toString()) << it.key().toStdString();
    }
    EXPECT_EQ(QStringList(printout.variables.keys()), [] {
        // The declared names are sorted to match the map's key order, so they must be the same set
        // as the variables read.
        QStringList names = invoices::windowInvoiceVariableNames();
        names.sort();
        return names;
    }());
}

// A printout carries the short-message check only with a number to send it to.
TEST_F(WindowInvoicePrintTest, TheShortMessageSentenceNeedsACheckNumber)
{
    for (const QString &empty : {QString(), QStringLiteral("  ")}) {
        // Calls the reader directly because read() passes the fixture's own number. A null string
        // and one of blanks both count as no number: dx is empty, yet the invoice is still found.
        const invoices::WindowInvoicePrintout printout =
            invoices::readWindowInvoicePrintout(db(), windowUnit(), code(), number(), empty);
        ASSERT_TRUE(printout.found);
        EXPECT_EQ(printout.variables.value(QStringLiteral("dx")).toString(), QString());
    }
}

TEST_F(WindowInvoicePrintTest, OnlyTheFirstFourLinesByNumberArePrinted)
{
    addLine(invoiceKey(), 5, QStringLiteral("第五项"), 5.0);
    addLine(invoiceKey(), 4, QStringLiteral("第四项"), 4.0);
    const invoices::WindowInvoicePrintout printout = read(windowUnit(), code(), number());
    EXPECT_EQ(printout.variables.value(QStringLiteral("xm4")).toString(), QStringLiteral("第四项"));
    EXPECT_DOUBLE_EQ(printout.variables.value(QStringLiteral("je4")).toDouble(), 4.0);
}

TEST_F(WindowInvoicePrintTest, VoidedInvoiceStillPrints)
{
    addInvoice(QStringLiteral("FPNQ000012014031000008"), code(), QStringLiteral("00000124"),
               QStringLiteral("02"), 10.0);
    // The status doesn't matter to the reader; refusing voided invoices is left to
    // findReprintableInvoice().
    EXPECT_TRUE(read(windowUnit(), code(), QStringLiteral("00000124")).found);
}

// After a printout of one invoice, one that is not found must not print any of its values.
TEST_F(WindowInvoicePrintTest, InvoiceNotFoundClearsEveryVariable)
{
    // This row matches on unit, code and number, but no construction data is stored for it, and
    // the invoice must then count as not found.
    insertRow(QStringLiteral("fp_fptkzb"), {{QStringLiteral("kpwdh"), QStringLiteral("FPBARE")},
                                            {QStringLiteral("qy_id"), windowUnit()},
                                            {QStringLiteral("fpdm"), code()},
                                            {QStringLiteral("fphm"), QStringLiteral("00000200")},
                                            {QStringLiteral("czybm"), operatorCode()}});
    struct Case
    {
        const char *what;
        QString unit;
        QString number;
    };
    const Case cases[] = {
        {"another window unit", QStringLiteral("14402000000"), number()},
        {"unknown number", windowUnit(), QStringLiteral("00000999")},
        {"invoice without construction data", windowUnit(), QStringLiteral("00000200")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        platform::ReportVariables::clear();
        // Publishes a complete invoice first, and the assert below confirms that the store holds
        // it. Otherwise blank values at the end could simply mean that nothing had been there.
        invoices::buildWindowInvoiceDocument(layoutPath(), read(windowUnit(), code(), number()).variables);
        ASSERT_EQ(platform::ReportVariables::value(QStringLiteral("skdw")).toString(),
                  QStringLiteral("甲建筑公司"));

        const invoices::WindowInvoicePrintout printout = read(c.unit, code(), c.number);
        EXPECT_FALSE(printout.found);
        // Clearing works by overwriting, so the variables of an invoice that was not found must
        // still include each name, with a blank value.
        invoices::buildWindowInvoiceDocument(layoutPath(), printout.variables);
        for (const QString &name : invoices::windowInvoiceVariableNames()) {
            const QVariant value = platform::ReportVariables::value(name);
            // An invalid QVariant also converts to 0.0 and to empty text, so without this assert a
            // missing variable would pass the checks below.
            ASSERT_TRUE(value.isValid()) << name.toStdString();
            // The amounts je1 to je4 fall back to zero. xxje and jzmj are numbers on a found
            // invoice too, but they don't start with je and are expected as empty text.
            if (name.startsWith(QLatin1String("je")))
                EXPECT_EQ(value.toDouble(), 0.0) << name.toStdString();
            else
                EXPECT_EQ(value.toString(), QString()) << name.toStdString();
        }
    }
}

TEST_F(WindowInvoicePrintTest, PrintoutHoldsTheAmountInWordsAndTheItems)
{
    platform::ReportVariables::clear();
    QString error;
    const platform::ReportDocument document = invoices::buildWindowInvoiceDocument(
        layoutPath(), read(windowUnit(), code(), number()).variables, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(document.reportTemplate().isValid());
    EXPECT_EQ(document.pageCount(), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("invoice.pdf"));
    ASSERT_TRUE(document.exportPdf(pdf, &error)) << error.toStdString();
    // Checking the exported text covers the layout's formatting as well as the values: the amount
    // 1000.0 has to appear as 1000.00.
    const QString text = report_test::pdfText(pdf);
    for (const QString &expected :
         {QStringLiteral("壹仟贰佰叁拾肆元伍角"), QStringLiteral("土方工程"), QStringLiteral("1000.00"),
          QStringLiteral("砌体工程"), QStringLiteral("234.00"), QStringLiteral("管理费"),
          QStringLiteral("￥1234.50"), QStringLiteral("阳光大厦"), QStringLiteral("乙房产公司"),
          QStringLiteral("2014年03月10日"), QStringLiteral("张三"), QStringLiteral("6222000011112222"),
          QStringLiteral("10669588")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // The fee of half a yuan prints as the paper form has it, without a leading zero.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)\\.50(\\s|$)"))))
        << text.toStdString();
    // Unused item lines stay blank on the paper form instead of showing an amount of nothing.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)\\.00(\\s|$)"))))
        << text.toStdString();
}

TEST_F(WindowInvoicePrintTest, MissingLayoutGivesTheEmptyReportSilently)
{
    QString error;
    // A layout file that doesn't exist is no error here: the message stays empty, the document has
    // no valid template, and the variables are still expected in the store.
    const platform::ReportDocument document = invoices::buildWindowInvoiceDocument(
        QDir(installationDir()).filePath(QStringLiteral("report/none.rmf")),
        read(windowUnit(), code(), number()).variables, &error);
    EXPECT_FALSE(document.reportTemplate().isValid());
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(platform::ReportVariables::value(QStringLiteral("gcmc")).toString(),
              QStringLiteral("阳光大厦"));
}

TEST_F(WindowInvoicePrintTest, ReprintFindsOnlyValidInvoicesOfTheWindowUnit)
{
    // The two extra invoices fail one condition each: 124 belongs to this unit but is voided,
    // while 125 is valid but belongs to another unit.
    addInvoice(QStringLiteral("FPNQ000012014031000008"), code(), QStringLiteral("00000124"),
               QStringLiteral("02"), 10.0);
    addInvoice(QStringLiteral("FPNQ000012014031000009"), code(), QStringLiteral("00000125"),
               QStringLiteral("01"), 10.0, QStringLiteral("261"), QStringLiteral("14402000000"));
    struct Case
    {
        const char *what;
        QString code;
        QString number;
        ReprintLookup expected;
    };
    // Codes of 11 and 13 characters are bad input, as is a number of 7 digits, which is not padded
    // here; a caller has to run padInvoiceNumber() first. Well-formed input without a match gives
    // NotFound instead.
    const Case cases[] = {
        {"valid invoice", code(), number(), ReprintLookup::Found},
        {"code of 11 characters", code().left(11), number(), ReprintLookup::BadInput},
        {"code of 13 characters", code() + QLatin1Char('0'), number(), ReprintLookup::BadInput},
        {"number of 7 digits", code(), number().mid(1), ReprintLookup::BadInput},
        {"voided invoice", code(), QStringLiteral("00000124"), ReprintLookup::NotFound},
        {"invoice of another window unit", code(), QStringLiteral("00000125"), ReprintLookup::NotFound},
        {"unknown number", code(), QStringLiteral("00000999"), ReprintLookup::NotFound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(invoices::findReprintableInvoice(db(), windowUnit(), c.code, c.number), c.expected);
    }
}

// Needs no database, hence no fixture. Padding only lengthens: nine digits stay uncut, and an
// empty number stays empty instead of turning into eight zeros.
TEST(InvoiceNumberPadding, ShortNumbersArePaddedToEightDigits)
{
    EXPECT_EQ(invoices::padInvoiceNumber(QStringLiteral("123")), QStringLiteral("00000123"));
    EXPECT_EQ(invoices::padInvoiceNumber(QStringLiteral("12345678")), QStringLiteral("12345678"));
    EXPECT_EQ(invoices::padInvoiceNumber(QStringLiteral("123456789")), QStringLiteral("123456789"));
    EXPECT_EQ(invoices::padInvoiceNumber(QString()), QString());
}

} // namespace
