/*
 * Takes one invoice through the invoice windows in turn: it is issued and printed, found and
 * reprinted, voided, and then refused for reprinting. open() replaces the previous dialog, so a
 * stage hands on its result through the stored rows and the shared context. The print window is
 * modal and blocks the click that opens it, so printThrough() reads it from a queued callback. The
 * stages build on one another and must keep this order.
 */
#include "invoices/TForm_fpcd_jzaz.h"
#include "invoices/TForm_fptk_jzaz.h"
#include "invoices/TForm_fptk_jzaz_design.h"
#include "invoices/TForm_fptkzf.h"
#include "platform/report/ReportDocument.h"
#include "tests/invoices/WindowIssuingFixture.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// A whole window day: an invoice issued through the issuing window, printed from it, found and
// reprinted by the reprint window, then voided.
class WindowInvoiceEndToEndTest : public testing_support::WindowIssuingFormTest
{
protected:
    void TearDown() override
    {
        // The dialog refers to the base fixture's context, so it is destroyed before the base
        // class tears down.
        form.reset();
        WindowIssuingFormTest::TearDown();
    }

    void open(QDialog *dialog)
    {
        form.reset(dialog);
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    template <typename T = QLineEdit> T *control(const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // setText replaces the content without a focus change, so a test adds leave() where the window
    // acts on a finished entry.
    void type(const char *name, const QString &text) { control(name)->setText(text); }
    void click(const char *name) { control<QPushButton>(name)->click(); }
    void leave(const char *name)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(control(name), &out);
    }

    // Clicks a print button and returns the text of the printout the modal print window shows.
    QString printThrough(const char *buttonName)
    {
        QString text;
        // Queued before the click, because the click returns only once this callback has closed
        // the print window. If no such window is active or the export fails, text stays empty and
        // the callers' checks for printed parts fail.
        QTimer::singleShot(0, [&text] {
            auto *window =
                qobject_cast<invoices::TForm_fptk_jzaz_design *>(QApplication::activeModalWidget());
            if (!window)
                return;
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("printout.pdf"));
            if (window->document().exportPdf(pdf))
                text = report_test::pdfText(pdf);
            window->close();
        });
        click(buttonName);
        return text;
    }

    double projectInvoiced()
    {
        return db()
            .scalar(QStringLiteral("select kpje from dy_jzazgc where wdh=:wdh"),
                    {{QStringLiteral("wdh"), kProjectKey}})
            .toDouble();
    }

    std::unique_ptr<QDialog> form;
};

TEST_F(WindowInvoiceEndToEndTest, IssuePrintReprintAndVoid)
{
    open(new invoices::TForm_fptk_jzaz(*context));
    type("ed_qyid", QStringLiteral("1"));
    click("sb_findqyid");
    type("ed_xmbm", kProjectCode);
    click("sb_find");
    type("ed_xm1", QStringLiteral("土方工程"));
    // The item comes to 100 × 12.5 = 1250.00 and the fee adds 0.5, so 1250.50 is the total
    // expected in figures and in words.
    type("ed_sl1", QStringLiteral("100"));
    type("ed_dj1", QStringLiteral("12.5"));
    leave("ed_dj1");
    type("ed_glfy", QStringLiteral("0.5"));
    leave("ed_glfy");
    click("sb_save");
    ASSERT_EQ(prompter.texts, QStringList{QStringLiteral("发票保存成功！")});
    // The project stood at 2000.5 and gains 1250.5, which gives 3251.0; the void below must bring
    // it back to 2000.5.
    EXPECT_DOUBLE_EQ(projectInvoiced(), 3251.0);

    // One list serves both printouts, so the reprint must carry the same details as the first
    // print.
    const QStringList printedParts{QStringLiteral("壹仟贰佰伍拾元伍角"),
                                   QStringLiteral("土方工程"),
                                   QStringLiteral("1250.00"),
                                   QStringLiteral("管理费"),
                                   QStringLiteral("￥1250.50"),
                                   QStringLiteral("滨江花园一期"),
                                   QStringLiteral("窗口甲"),
                                   QStringLiteral("144011420001")};
    const QString issued = printThrough("sb_print");
    for (const QString &part : printedParts)
        EXPECT_TRUE(issued.contains(part)) << part.toStdString() << "\n" << issued.toStdString();

    // Drops the save message. Nothing clears the prompter after this, so the exact list checked
    // after the void also shows that reprinting raised no prompt.
    prompter.clear();
    open(new invoices::TForm_fpcd_jzaz(*context));
    type("ed_fpdm", kInvoiceCode);
    type("ed_fphm", QStringLiteral("120"));
    leave("ed_fphm");
    click("sb_find");
    EXPECT_EQ(control<QLabel>("lb_ts")->text(), QStringLiteral("提示：已找到一条开票信息！"));
    const QString reprinted = printThrough("sb_print");
    for (const QString &part : printedParts)
        EXPECT_TRUE(reprinted.contains(part)) << part.toStdString() << "\n" << reprinted.toStdString();

    open(new invoices::TForm_fptkzf(*context));
    type("ed_fpdm", kInvoiceCode);
    type("ed_fphm", QStringLiteral("120"));
    leave("ed_fphm");
    click("sb_find");
    EXPECT_EQ(control<QLabel>("lb_kpje")->text(), QStringLiteral("开票金额：1250.50"));
    click("sb_zf");
    EXPECT_EQ(prompter.texts, (QStringList{QStringLiteral("发票作废后不能恢复，您真的要继续吗？"),
                                           QStringLiteral("数据作废成功！")}));
    EXPECT_DOUBLE_EQ(projectInvoiced(), 2000.5);
    EXPECT_EQ(rows(QStringLiteral("select fpztbj from fp_fptkzb")), QStringList{QStringLiteral("02")});
    // rows() joins the columns with a bar. The number typed as 120 is stored padded, as 00000120.
    EXPECT_EQ(rows(QStringLiteral("select fpdm,fphm,kpje from fp_fptkzf")),
              QStringList{kInvoiceCode + QStringLiteral("|00000120|1250.5")});

    // A voided invoice is not reprinted.
    open(new invoices::TForm_fpcd_jzaz(*context));
    type("ed_fpdm", kInvoiceCode);
    // The number is typed with its full eight digits, so no leave() is needed to pad it.
    type("ed_fphm", QStringLiteral("00000120"));
    click("sb_find");
    EXPECT_EQ(control<QLabel>("lb_ts")->text(), QStringLiteral("提示：没有所查询的信息！"));
    EXPECT_FALSE(control<QPushButton>("sb_print")->isEnabled());
}

} // namespace
