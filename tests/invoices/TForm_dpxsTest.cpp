/*
 * Tests the window that shows one invoice, from picking a layout for the invoice's kind to
 * preview, printing and closing. The fixture installs the layouts, connects a context and logs an
 * operator in; each test then hands an invoice over through the login state and opens the window.
 * Most checks export the window's document to PDF and search its text, so they judge what is
 * rendered rather than what was loaded. Report variables are static and outlive a window, which is
 * why one test opens two invoices in a row.
 */
#include "invoices/TForm_dpxs.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewWidget.h"
#include "platform/report/ReportVariables.h"
#include "shell/AppContext.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/realestate/RealEstateFixture.h"
#include "tests/support/RecordingPrompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using invoices::SingleInvoiceLayout;

// Chinese text and the fixture's constants are plain char pointers here; decoding them explicitly
// as UTF-8 keeps comparisons with Qt strings exact.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Holds bare pointers and owns nothing, so fill it from literals or constants; a pointer into a
// temporary string would dangle.
struct Invoice
{
    const char *taxpayer;
    const char *code;
    const char *number;
};

// The single-invoice display on the offscreen platform, opened as a query window opens it: the
// hand-over values set, the window made. The installation carries the three shipped layouts.
class TForm_dpxsTest : public testing_support::RealEstateTest
{
protected:
    void SetUp() override
    {
        RealEstateTest::SetUp();
        // A skip or fatal failure in the base only ends the base's own SetUp, so it has to be
        // checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The variables are static, so values left by an earlier test in the same process would
        // otherwise still be there.
        platform::ReportVariables::clear();
        writeInstallation();
        const QDir shipped(qEnvironmentVariable("TARNXT_SOURCE_DIR") + QStringLiteral("/report"));
        const QDir installed(installationDir());
        ASSERT_TRUE(installed.mkpath(QStringLiteral("report")));
        for (const char *layout : {"dpcx_jzaz.rmf", "dpcx_xxbdc.rmf", "dpcx_fwy.rmf"}) {
            // QFile::copy does not overwrite: it returns false if the target exists, so the report
            // directory must not already hold these layouts.
            ASSERT_TRUE(QFile::copy(shipped.filePath(u(layout)),
                                    installed.filePath(QStringLiteral("report/") + u(layout))));
        }
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase());
        context->login().currentOperatorCode = u(kWindowOperator);
        context->login().currentOperatorUnit = u(kWindowUnit);
    }
    void TearDown() override
    {
        // The window was built on the context, so it goes first; both are gone before the base
        // tears down what they were using.
        form.reset();
        context.reset();
        RealEstateTest::TearDown();
    }

    // The invoice must be in the login state before the window is constructed, because nothing is
    // passed to it afterwards. On a repeated call the new window is constructed while the old one
    // still exists, and only the assignment destroys the old one. The returned pointer stays owned
    // by the fixture and is valid until the next call or TearDown.
    invoices::TForm_dpxs *open(const Invoice &invoice)
    {
        shell::LoginState &login = context->login();
        login.selectedTaxpayerId = u(invoice.taxpayer);
        login.selectedInvoiceCode = u(invoice.code);
        login.selectedInvoiceNumber = u(invoice.number);
        form = std::make_unique<invoices::TForm_dpxs>(*context);
        form->show();
        return form.get();
    }

    QString shownText()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("dpxs.pdf"));
        QString error;
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed export is
        // recorded and the text is still read.
        EXPECT_TRUE(form->document().exportPdf(pdf, &error)) << error.toStdString();
        return report_test::pdfText(pdf);
    }

    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<invoices::TForm_dpxs> form;
};

// Each kind must come out in its own layout with amounts in figures and in words, for example
// 1200.50 as 壹仟贰佰元伍角.
TEST_F(TForm_dpxsTest, ShowsEachKindInItsLayout)
{
    const struct
    {
        Invoice invoice;
        SingleInvoiceLayout layout;
        QStringList shown;
    } cases[] = {
        {{kWindowUnit, kWindowInvoiceCode, kWindowInvoice},
         SingleInvoiceLayout::Construction,
         {u(kDeveloperName), u("捌万元整"), u("80000.00"), u("土方工程"), u("50000.00"), u("JZ2014001"),
          u("结算方式：转账"), u(kOfficeName), u(kOffice)}},
        {{kDeveloper, kSaleInvoiceCode, kSaleInvoice2},
         SingleInvoiceLayout::RealEstate,
         {u("李四"), u("伍万元整"), u(kSharedAgreementNumber), u("阳光花园"), u("1幢101室"), u("300000.00"),
          u("150000.00"), u("100000.00"), u("【此票不能办证】"), u(kOfficeName)}},
        {{kDeveloper, kServiceInvoiceCode, kServiceInvoice},
         SingleInvoiceLayout::ServiceTrade,
         {u("周八"), u("壹仟贰佰元伍角"), u("1200.50元"), u("物业管理费"), u("2013.3.5"), u("社会服务业")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.invoice.number);
        open(c.invoice);
        EXPECT_EQ(form->windowTitle(), u("单票显示"));
        EXPECT_EQ(form->layout(), c.layout);
        const QString text = shownText();
        for (const QString &expected : c.shown)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    // The prompter is not cleared between cases, so this covers all three windows.
    EXPECT_TRUE(prompter.texts.isEmpty());
}

TEST_F(TForm_dpxsTest, SecondInvoiceShowsNoneOfTheFirstOnesValues)
{
    // A sale invoice whose agreement is gone: its layout sets no value of its own.
    addInvoice(u("KP0099"), u(kDeveloper), u("361"), u(kSaleInvoiceCode), u("00000099"), u("01"),
               {{u("fkdw"), u("无协议")}, {u("fwdh"), u("XS9999")}, {u("czybm"), u(kEnterpriseUser)}});
    addLine(u("KP0099"), 1, u("房款"), 1.0);
    const Invoice orphan{kDeveloper, kSaleInvoiceCode, "00000099"};
    // The first pair stays within sale invoices; the other two change kind. List only values the
    // second invoice does not itself print, since a shared one would fail the second loop.
    const struct
    {
        Invoice first;
        Invoice second;
        QStringList firstValues;
    } cases[] = {
        {{kDeveloper, kSaleInvoiceCode, kSaleInvoice2},
         orphan,
         {u("李四"), u("伍万元整"), u(kSharedAgreementNumber), u("300000.00"), u("【此票不能办证】"),
          u("钱会计")}},
        {{kWindowUnit, kWindowInvoiceCode, kWindowInvoice},
         orphan,
         {u(kDeveloperName), u("宏达建筑工程有限公司"), u("捌万元整"), u(kWindowInvoice), u(kOfficeName)}},
        {{kDeveloper, kServiceInvoiceCode, kServiceInvoice},
         {kDeveloper, kSaleInvoiceCode, kSaleInvoicePaid},
         {u("周八"), u("2013.3.5"), u(kServiceInvoice), u("物业管理费")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first.number) + " then " + c.second.number);
        open(c.first);
        const QString first = shownText();
        for (const QString &value : c.firstValues)
            ASSERT_TRUE(first.contains(value)) << value.toStdString();
        open(c.second);
        const QString second = shownText();
        for (const QString &value : c.firstValues)
            EXPECT_FALSE(second.contains(value)) << value.toStdString() << "\n" << second.toStdString();
    }
}

TEST_F(TForm_dpxsTest, InvoiceNotFoundOrTemplateMissingShowsNoMessage)
{
    open({kDeveloper, kSaleInvoiceCode, "99999999"});
    EXPECT_EQ(form->layout(), SingleInvoiceLayout::None);
    EXPECT_FALSE(form->document().reportTemplate().isValid());
    // Exporting without a valid template must still succeed, giving a page with no text, because
    // shownText also expects the export to work.
    EXPECT_EQ(shownText().trimmed(), QString());

    // Only the installed copy is removed, and before the window opens. The layout is still chosen
    // from the invoice and the variables are still filled; just the template stays invalid.
    ASSERT_TRUE(QFile::remove(QDir(installationDir()).filePath(QStringLiteral("report/dpcx_xxbdc.rmf"))));
    open({kDeveloper, kSaleInvoiceCode, kSaleInvoice1});
    EXPECT_EQ(form->layout(), SingleInvoiceLayout::RealEstate);
    EXPECT_FALSE(form->document().reportTemplate().isValid());
    EXPECT_EQ(platform::ReportVariables::value(u("fkfmc")).toString(), u("李四"));
    EXPECT_TRUE(prompter.texts.isEmpty());
}

TEST_F(TForm_dpxsTest, PreviewAtThreeQuartersPrintsAndCloses)
{
    open({kDeveloper, kSaleInvoiceCode, kSaleInvoice1});
    auto *preview = form->findChild<platform::ReportPreview *>(QStringLiteral("RMPreview_dpxs"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_DOUBLE_EQ(preview->previewWidget()->zoom(), 0.75);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    // The printer takes the document's own page layout before printing; the PDF output lets the
    // printed text be read back.
    printer.setPageLayout(form->document().pageLayout());
    QString error;
    ASSERT_TRUE(form->printOn(&printer, &error)) << error.toStdString();
    const QString printed = report_test::pdfText(dir.filePath(QStringLiteral("printed.pdf")));
    EXPECT_TRUE(printed.contains(u("壹拾伍万元整")));
    EXPECT_TRUE(printed.contains(u("预售款")));

    auto *close = form->findChild<QPushButton *>(QStringLiteral("sb_close"));
    ASSERT_NE(close, nullptr);
    ASSERT_NE(form->findChild<QPushButton *>(QStringLiteral("sb_print")), nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    // The fixture still owns the window and reads it after the click, so closing may hide it but
    // must not delete it.
    EXPECT_FALSE(form->isVisible());

    // The preview's own close button closes the window too.
    open({kDeveloper, kSaleInvoiceCode, kSaleInvoice1});
    auto *exit = form->findChild<QAction *>(QStringLiteral("act_close"));
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    EXPECT_FALSE(form->isVisible());
}

} // namespace
