/*
 * Drives the print, reprint and void dialogs through their child controls and checks texts, button
 * states, prompts and stored rows. A test hands its dialog to open(), which owns and shows it,
 * then fills edits, simulates leaving them and clicks buttons. The dialogs share one application
 * context: the reprint look-up writes the selected invoice into its login data, and the print
 * window takes it from there. Prompts go to a recording prompter that also gives queued answers.
 */
#include "invoices/TForm_fpcd_jzaz.h"
#include "invoices/TForm_fptk_jzaz_design.h"
#include "invoices/TForm_fptkzf.h"
#include "platform/report/ReportPreviewWidget.h"
#include "shell/AppContext.h"
#include "tests/invoices/WindowInvoiceTestData.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/RefusedWrites.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using Answer = platform::Prompter::Answer;

// The print, reprint and void windows on the offscreen platform, driven by their controls' names.
class WindowInvoiceDialogsTest : public testing_support::WindowInvoiceTest
{
protected:
    void SetUp() override
    {
        WindowInvoiceTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so without
        // this check the context would be built on an unfinished fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase());
        context->login().currentOperatorCode = operatorCode();
        context->login().currentOperatorUnit = windowUnit();
    }
    void TearDown() override
    {
        // The dialog was built on a reference to the context, so it goes first. GoogleTest runs
        // TearDown even after a skipped SetUp, when both pointers are still null and reset does
        // nothing.
        form.reset();
        context.reset();
        WindowInvoiceTest::TearDown();
    }
    // Takes ownership of the dialog and destroys the one opened before. It has to be shown for the
    // visibility checks to mean anything, since isVisible is false for a child of a hidden window.
    void open(QDialog *dialog)
    {
        form.reset(dialog);
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    // Searches the dialog's child tree by type and object name. ASSERT can't be used in a function
    // that returns a value, so a miss is recorded by EXPECT and null still reaches the caller.
    template <typename T> T *control(const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit *edit(const char *name) { return control<QLineEdit>(name); }
    QPushButton *button(const char *name) { return control<QPushButton>(name); }
    QString label(const char *name) { return control<QLabel>(name)->text(); }
    // Leaving an edit for the next control, as Tab or a click on another control does.
    void leave(QLineEdit *edit)
    {
        // sendEvent delivers at once and takes no ownership, so an event on the stack will do, and
        // the edit has handled it when leave() returns.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }

    static QString pdfTextOf(const platform::ReportDocument &document)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("printout.pdf"));
        QString error;
        EXPECT_TRUE(document.exportPdf(pdf, &error)) << error.toStdString();
        return report_test::pdfText(pdf);
    }

    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<QDialog> form;
};

TEST_F(WindowInvoiceDialogsTest, PrintWindowShowsTheHandedOverInvoice)
{
    context->login().selectedInvoiceCode = code();
    context->login().selectedInvoiceNumber = number();
    auto *window = new invoices::TForm_fptk_jzaz_design(*context);
    open(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("建筑安装发票打印窗口"));
    EXPECT_TRUE(window->invoiceFound());
    // Addresses are compared: the preview must show the window's own document, not an equal copy.
    EXPECT_EQ(&control<platform::ReportPreviewWidget>("RMPreview1")->document(), &window->document());
    EXPECT_TRUE(pdfTextOf(window->document()).contains(QStringLiteral("壹仟贰佰叁拾肆元伍角")));
    EXPECT_FALSE(button("sb_design")->isVisible());
    QWidget *panel = control<QWidget>("pl_con");
    EXPECT_EQ(button("sb_close")->x(), panel->width() - 140);
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WindowInvoiceDialogsTest, PrintWindowWithoutHandOverStaysEmpty)
{
    // Half a hand-over counts as none: with a code but no number set, the window finds nothing.
    context->login().selectedInvoiceCode = code();
    auto *window = new invoices::TForm_fptk_jzaz_design(*context);
    open(window);
    EXPECT_FALSE(window->invoiceFound());
    EXPECT_FALSE(window->document().reportTemplate().isValid());
}

TEST_F(WindowInvoiceDialogsTest, ReprintFindsAndPrintsAValidInvoice)
{
    addInvoice(QStringLiteral("FPNQ000012014031000008"), code(), QStringLiteral("00000124"),
               QStringLiteral("02"), 10.0);
    // Stale values give the later login checks their force: those pass only if the look-up has
    // overwritten both.
    context->login().selectedInvoiceCode = QStringLiteral("stale");
    context->login().selectedInvoiceNumber = QStringLiteral("stale");
    open(new invoices::TForm_fpcd_jzaz(*context));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("建筑安装业发票重打"));
    EXPECT_FALSE(button("sb_print")->isEnabled());

    struct Step
    {
        const char *what;
        QString code;
        QString number;
        QString message;
        QString hint;
        bool printable;
    };
    // The steps run on one dialog, and the printable one comes last because the rest of the test
    // prints what it found. Number 124 exists but has status 02, so it is reported as not found.
    const Step steps[] = {
        {"code of 11 characters", code().left(11), number(),
         QStringLiteral("发票代码或发票号码输入不正确，请重新输入！"), QString(), false},
        {"voided invoice", code(), QStringLiteral("124"), QString(),
         QStringLiteral("提示：没有所查询的信息！"), false},
        {"valid invoice, number typed short", code(), QStringLiteral("123"), QString(),
         QStringLiteral("提示：已找到一条开票信息！"), true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        prompter.clear();
        edit("ed_fpdm")->setText(s.code);
        edit("ed_fphm")->setText(s.number);
        // Leaving the edit pads the number, so 123 becomes 00000123 before the search.
        leave(edit("ed_fphm"));
        button("sb_find")->click();
        EXPECT_EQ(prompter.texts, s.message.isEmpty() ? QStringList() : QStringList{s.message});
        EXPECT_EQ(label("lb_ts"), s.hint);
        EXPECT_EQ(button("sb_print")->isEnabled(), s.printable);
    }
    EXPECT_EQ(edit("ed_fphm")->text(), number());
    EXPECT_EQ(context->login().selectedInvoiceCode, code());
    EXPECT_EQ(context->login().selectedInvoiceNumber, number());

    // The print window is modal over the reprint dialog; look at it and close it.
    QString printed;
    bool found = false;
    // The click on the print button blocks while the modal window is open, so the inspection is
    // queued beforehand and runs inside that window's event loop. Closing the window lets the
    // click return. If no print window is active, found stays false and the test fails.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<invoices::TForm_fptk_jzaz_design *>(QApplication::activeModalWidget());
        if (!window)
            return;
        found = window->invoiceFound();
        printed = pdfTextOf(window->document());
        window->close();
    });
    button("sb_print")->click();
    EXPECT_TRUE(found);
    EXPECT_TRUE(printed.contains(QStringLiteral("土方工程"))) << printed.toStdString();

    // Another number is not what was found: it must be looked up first.
    QTest::keyClicks(edit("ed_fphm"), QStringLiteral("4"));
    EXPECT_FALSE(button("sb_print")->isEnabled());
    edit("ed_fphm")->setText(QStringLiteral("00000999"));
    button("sb_find")->click();
    // A failed search empties the hand-over instead of leaving the invoice found earlier selected.
    EXPECT_TRUE(context->login().selectedInvoiceCode.isEmpty());
    EXPECT_TRUE(context->login().selectedInvoiceNumber.isEmpty());
}

TEST_F(WindowInvoiceDialogsTest, VoidDialogLooksUpAsksAndVoids)
{
    open(new invoices::TForm_fptkzf(*context));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("填用发票作废"));
    EXPECT_FALSE(button("sb_zf")->isEnabled());

    edit("ed_fpdm")->setText(code().left(11));
    leave(edit("ed_fpdm"));
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("请输入12位的发票代码！")});
    prompter.clear();

    edit("ed_fpdm")->setText(code());
    edit("ed_fphm")->setText(QStringLiteral("999"));
    leave(edit("ed_fphm"));
    EXPECT_EQ(edit("ed_fphm")->text(), QStringLiteral("00000999"));
    button("sb_find")->click();
    // The label that shows the issue date of a found invoice also carries the not-found message.
    EXPECT_EQ(label("lb_kprq"), QStringLiteral("没有您所要查询的数据！"));
    EXPECT_FALSE(button("sb_zf")->isEnabled());

    edit("ed_fphm")->setText(number());
    button("sb_find")->click();
    EXPECT_EQ(label("lb_kprq"), QStringLiteral("开票日期：2014年03月10日"));
    EXPECT_EQ(label("lb_kpje"), QStringLiteral("开票金额：1234.50"));
    EXPECT_EQ(label("lb_fkdw"), QStringLiteral("付款单位：乙房产公司"));
    ASSERT_TRUE(button("sb_zf")->isEnabled());

    // The queued No answers the confirmation, after which the status must still be 01 and no
    // success message may follow.
    prompter.answers = {Answer::No};
    button("sb_zf")->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("发票作废后不能恢复，您真的要继续吗？")});
    EXPECT_EQ(status(invoiceKey()), QStringLiteral("01"));

    prompter.clear();
    // No answer is queued now and the void goes ahead, so the recording prompter's reply here
    // counts as consent.
    button("sb_zf")->click();
    EXPECT_EQ(prompter.texts, (QStringList{QStringLiteral("发票作废后不能恢复，您真的要继续吗？"),
                                           QStringLiteral("数据作废成功！")}));
    EXPECT_EQ(status(invoiceKey()), QStringLiteral("02"));
    EXPECT_DOUBLE_EQ(projectInvoiced(), 1766.0);
    for (const char *name : {"ed_fpdm", "ed_fphm"})
        EXPECT_TRUE(edit(name)->text().isEmpty()) << name;
    for (const char *name : {"lb_kprq", "lb_kpje", "lb_fkdw"})
        EXPECT_TRUE(label(name).isEmpty()) << name;

    prompter.clear();
    edit("ed_fpdm")->setText(code());
    edit("ed_fphm")->setText(number());
    button("sb_find")->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("该份发票已被作废!")});
}

TEST_F(WindowInvoiceDialogsTest, AVoidTheDatabaseRefusesShowsTheFailureWithItsReason)
{
    // A void writes to these three tables, and a refusal by one of them must leave the invoice at
    // status 01. That is also why the next round can use the same invoice.
    for (const char *table : {"fp_fptkzf", "fp_fptkzb", "dy_jzazgc"}) {
        SCOPED_TRACE(table);
        open(new invoices::TForm_fptkzf(*context));
        edit("ed_fpdm")->setText(code());
        edit("ed_fphm")->setText(number());
        button("sb_find")->click();
        ASSERT_TRUE(button("sb_zf")->isEnabled());
        prompter.clear();
        {
            // The inner scope ends the refusal before the status is read and the next table has
            // its turn.
            const testing_support::RefusedWrites refused(db(), QString::fromLatin1(table));
            button("sb_zf")->click();
        }
        ASSERT_EQ(prompter.texts.size(), 2);
        EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("数据作废失败！\n")));
        EXPECT_TRUE(prompter.last().contains(testing_support::RefusedWrites::shownReason()));
        EXPECT_EQ(status(invoiceKey()), QStringLiteral("01"));
    }
}

// "作废" acts on the invoice the last look-up confirmed; typing another number withdraws it.
TEST_F(WindowInvoiceDialogsTest, EditingTheNumberAfterTheLookUpDisablesTheVoid)
{
    // The second invoice is valid too, so the number typed later names one that could be voided;
    // the missing look-up alone keeps the button disabled.
    addInvoice(QStringLiteral("FPNQ000012014031000008"), code(), QStringLiteral("00000124"),
               QStringLiteral("01"), 10.0);
    open(new invoices::TForm_fptkzf(*context));
    edit("ed_fpdm")->setText(code());
    edit("ed_fphm")->setText(number());
    button("sb_find")->click();
    ASSERT_TRUE(button("sb_zf")->isEnabled());
    edit("ed_fphm")->selectAll();
    QTest::keyClicks(edit("ed_fphm"), QStringLiteral("00000124"));
    EXPECT_FALSE(button("sb_zf")->isEnabled());
    // In Qt, click() on a disabled button does nothing, so no question appears and neither the
    // confirmed invoice nor the typed one changes.
    button("sb_zf")->click();
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_EQ(status(invoiceKey()), QStringLiteral("01"));
    EXPECT_EQ(status(QStringLiteral("FPNQ000012014031000008")), QStringLiteral("01"));
}

} // namespace
