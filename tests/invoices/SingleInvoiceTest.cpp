/*
 * Checks how a stored invoice is turned into a layout and a set of named print values, and how
 * these reach the report variables shared by the process. The reading tests ask for an invoice by
 * taxpayer, code and number, some after adding lines or deleting related rows, and look at the
 * result without printing it. The last test skips the database and hands values directly to the
 * document builder, with a small template written on the spot.
 */
#include "invoices/SingleInvoice.h"
#include "platform/report/ReportVariables.h"
#include "tests/realestate/RealEstateFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using invoices::SingleInvoiceLayout;

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// What the display reads for one invoice of the developer fixture.
class SingleInvoiceTest : public testing_support::RealEstateTest
{
protected:
    // All three keys have to match: the number of an existing sale invoice asked for under another
    // developer's id gives the layout None.
    invoices::SingleInvoice read(const char *taxpayer, const char *code, const char *number)
    {
        return invoices::readSingleInvoice(db(), u(taxpayer), u(code), u(number));
    }
};

// The figures of a case belong together. Construction: 50000 + 30000 = 80000. Sale: 100.00 at
// 3000.00 is 300000.00; 150000 received before and 50000 now leave 100000 outstanding. Service: 3
// at 400 is 1200.00, and .50 more gives 1200.50. Changing one amount in the fixture means changing
// the others, and the amount in words with them.
TEST_F(SingleInvoiceTest, EachKindFillsItsLayout)
{
    // Name and code are joined by a line feed followed by a carriage return, in that order; the
    // comparison is exact.
    const QString office = u(kOfficeName) + QStringLiteral("\n\r") + u(kOffice);
    // expected lists just the values a case wants compared, so a short list is not a claim that
    // the other variables are empty. Construction amounts are expected as numbers, those of the
    // other two layouts as formatted text.
    const struct
    {
        const char *taxpayer;
        const char *code;
        const char *number;
        SingleInvoiceLayout layout;
        QVariantMap expected;
    } cases[] = {
        {kWindowUnit,
         kWindowInvoiceCode,
         kWindowInvoice,
         SingleInvoiceLayout::Construction,
         {{u("fpdm"), u(kWindowInvoiceCode)},
          {u("jddm"), u(kWindowInvoice)},
          {u("jdhm"), u("42")},
          {u("kprq"), u("2014年03月10日")},
          {u("fkfmc"), u(kDeveloperName)},
          {u("fkf_sfzh"), u(kDeveloper)},
          {u("skfmc"), u("宏达建筑工程有限公司")},
          {u("sfzcb"), u("是")},
          {u("sffcb"), u("否")},
          {u("dxje"), u("捌万元整")},
          {u("xxje"), 80000.0},
          {u("wszh"), u("WS20140310001")},
          {u("jsfs"), u("结算方式：转账")},
          {u("kpr"), u("张三")},
          {u("gcbh"), u("JZ2014001")},
          {u("swjg"), office},
          // Lines by their number, not by the order they were stored in.
          {u("jsxm"), u("土方工程")},
          {u("jsje"), 50000.0},
          {u("xm2"), u("安装工程")},
          {u("je2"), 30000.0},
          {u("xm3"), QString()},
          {u("je3"), 0.0},
          {u("skm"), QString()}}},
        // Total 300000, received 200000 of which 50000 with this invoice.
        {kDeveloper,
         kSaleInvoiceCode,
         kSaleInvoice2,
         SingleInvoiceLayout::RealEstate,
         {{u("fkfmc"), u("李四")},
          {u("skfmc"), u(kDeveloperName)},
          {u("fkf_sfzh"), u("440102198001011234")},
          {u("xxbdcbh"), u(kSharedAgreementNumber)},
          {u("xxbdcmc"), u("阳光花园")},
          {u("xxbdc_mph"), u("1幢101#")},
          {u("mph"), u("1幢101室")},
          {u("jzmj"), u("100.00")},
          {u("dj"), u("3000.00")},
          {u("kxxz"), u("房款")},
          {u("xxje"), u("50000.00")},
          {u("dxje"), u("伍万元整")},
          {u("jdhm"), u("502")},
          {u("kprq"), u("2014年05月20日")},
          {u("zje"), u("300000.00")},
          {u("yysje"), u("150000.00")},
          {u("bcss"), u("50000.00")},
          {u("yqje"), u("100000.00")},
          {u("bztj"), u("【此票不能办证】")},
          {u("kpr"), u("钱会计")},
          {u("zgswjg"), office}}},
        // Received in full: nothing outstanding, the invoice serves for the title deed.
        {kDeveloper,
         kSaleInvoiceCode,
         kSaleInvoicePaid,
         SingleInvoiceLayout::RealEstate,
         {{u("yysje"), u(".00")},
          {u("bcss"), u("337400.00")},
          {u("yqje"), u(".00")},
          {u("bztj"), u("【凭此票办证】")}}},
        // A voided invoice is shown too.
        {kDeveloper,
         kSaleInvoiceCode,
         kSaleInvoiceVoided,
         SingleInvoiceLayout::RealEstate,
         {{u("fkfmc"), u("孙七")}, {u("kxxz"), u("预售款")}, {u("bztj"), u("【此票不能办证】")}}},
        {kDeveloper,
         kServiceInvoiceCode,
         kServiceInvoice,
         SingleInvoiceLayout::ServiceTrade,
         {{u("hy"), u("社会服务业")},
          {u("skdwmc"), u(kDeveloperName)},
          {u("skdwdm"), u("440101690001011")},
          {u("fkdwmc"), u("周八")},
          {u("kprq"), u("2013.3.5")},
          {u("xxje"), u("1200.50元")},
          {u("dxje"), u("壹仟贰佰元伍角")},
          {u("xm1"), u("物业管理费")},
          {u("dw1"), u("月")},
          {u("sl1"), u("3")},
          {u("dj1"), u("400")},
          {u("je1"), u("1200.00")},
          // A zero unit price prints as nothing; an amount below 1 without a leading zero.
          {u("dj2"), QString()},
          {u("je2"), u(".50")},
          {u("xm3"), QString()},
          {u("kpr"), u("钱会计")}}},
        // Another developer's id, an unknown number: nothing to show.
        {kOtherDeveloper, kSaleInvoiceCode, kSaleInvoice1, SingleInvoiceLayout::None, {}},
        {kDeveloper, kSaleInvoiceCode, "99999999", SingleInvoiceLayout::None, {}},
    };
    for (const auto &c : cases) {
        // Names the invoice in failure messages, which would otherwise point to the same loop line
        // for each case.
        SCOPED_TRACE(std::string(c.code) + " " + c.number);
        const invoices::SingleInvoice invoice = read(c.taxpayer, c.code, c.number);
        EXPECT_EQ(invoice.layout, c.layout);
        // The set of names must match the layout's list exactly, with none missing and none extra.
        // keys() comes back sorted, so the list is sorted too before the two are compared.
        EXPECT_EQ(invoice.variables.keys(), [&] {
            QStringList names = invoices::singleInvoiceVariableNames(c.layout);
            names.sort();
            return names;
        }());
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(invoice.variables.value(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST_F(SingleInvoiceTest, ConstructionInvoiceShowsItsFirstFourLines)
{
    addLine(u("KP0123"), 5, u("第五项"), 5.0);
    addLine(u("KP0123"), 4, u("第四项"), 4.0);
    addLine(u("KP0123"), 3, u("第三项"), 3.0);
    const invoices::SingleInvoice invoice = read(kWindowUnit, kWindowInvoiceCode, kWindowInvoice);
    EXPECT_EQ(invoice.variables.value(u("xm3")).toString(), u("第三项"));
    EXPECT_EQ(invoice.variables.value(u("xm4")).toString(), u("第四项"));
    EXPECT_EQ(invoice.variables.value(u("je4")).toDouble(), 4.0);
    // Looks through the values under all names, so the fifth line may not turn up in some other
    // variable either.
    for (const QVariant &value : invoice.variables)
        EXPECT_NE(value.toString(), u("第五项"));
}

TEST_F(SingleInvoiceTest, InvoiceWithoutItsAgreementOrOperatorShowsEmptyTexts)
{
    // The agreement, the issuing operator and the window project went missing.
    db().exec(u("delete from dy_xxbdc where wdh=:wdh"), {{u("wdh"), u(kAgreementPaid)}});
    // Empties the whole table, as does the next statement, so no operator or project can be found
    // for the invoices below.
    db().exec(u("delete from dy_czy"));
    db().exec(u("delete from dy_jzazgc"));
    // One invoice for each of the three layouts, since each depends on different related rows.
    const struct
    {
        const char *taxpayer;
        const char *code;
        const char *number;
    } cases[] = {{kDeveloper, kSaleInvoiceCode, kSaleInvoicePaid},
                 {kDeveloper, kServiceInvoiceCode, kServiceInvoice},
                 {kWindowUnit, kWindowInvoiceCode, kWindowInvoice}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        const invoices::SingleInvoice invoice = read(c.taxpayer, c.code, c.number);
        // The layout must still be recognised: missing related rows are not the same as an unknown
        // invoice, which gives None.
        EXPECT_NE(invoice.layout, SingleInvoiceLayout::None);
        // The date and the amounts are expected to be empty too, not just the names. The list
        // mixes the names of several layouts; one that a layout does not have falls back to the
        // empty default and passes.
        for (const char *name : {"fkfmc", "fkdwmc", "dxje", "kprq", "bztj", "xxje"})
            EXPECT_EQ(invoice.variables.value(u(name), QString()).toString(), QString()) << name;
    }
}

TEST_F(SingleInvoiceTest, DocumentClearsEveryNameItsTemplatePrints)
{
    // The directory and the template in it are removed when the test ends, also after a failed
    // assertion.
    QTemporaryDir dir;
    const QString path = dir.filePath(u("layout.rmf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The template prints two variables, fkfmc and lsje, and only the first is passed to the
    // builder below.
    file.write("<report version=\"1\"><header height=\"20\">"
               "<text x=\"0\" y=\"0\" width=\"100\" height=\"8\">[fkfmc] [lsje] [PAGE]</text>"
               "</header></report>");
    // Closing writes out buffered data; the builder opens the file by its path and must find it
    // complete.
    file.close();
    // Both names start with old values to tell the two effects apart: lsje is printed but not
    // passed, so it must end up empty, while fkfmc must take the new 李四.
    platform::ReportVariables::set(u("lsje"), u("from an earlier printout"));
    platform::ReportVariables::set(u("fkfmc"), u("earlier payer"));
    invoices::buildSingleInvoiceDocument(path, {{u("fkfmc"), u("李四")}});
    EXPECT_EQ(platform::ReportVariables::value(u("lsje")).toString(), QString());
    EXPECT_EQ(platform::ReportVariables::value(u("fkfmc")).toString(), u("李四"));

    // Without its file the variables are set all the same, and the report is the empty one.
    platform::ReportVariables::set(u("lsje"), u("kept"));
    QString error;
    const platform::ReportDocument empty = invoices::buildSingleInvoiceDocument(
        dir.filePath(u("missing.rmf")), {{u("fkfmc"), u("王五")}}, &error);
    // A missing template is not reported through the error text; a caller can tell it by the
    // invalid template of the returned document.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(empty.reportTemplate().isValid());
    // The value was 李四 after the first build, so 王五 shows that this call set it without a
    // template.
    EXPECT_EQ(platform::ReportVariables::value(u("fkfmc")).toString(), u("王五"));
}

} // namespace
