/*
 * Drives the query windows through their buttons and fields and compares grids, footers, prompts
 * and printed text with the rows of the fixture. A test sets a period, searches, waits for the
 * totals and only then reads the footer. Windows that open modally hold up the click that opens
 * them, so the code that works in them is queued on a zero timer beforehand and must close them
 * for the test to go on. Where a missing template is tested, printing is tried once before the
 * template is installed.
 */
#include "invoices/TForm_dpxs.h"
#include "invoices/TForm_fpcx_jaxm.h"
#include "invoices/TForm_fpcx_jazs.h"
#include "invoices/TForm_fpcx_jzaz.h"
#include "invoices/TForm_fpcx_jzazmx.h"
#include "invoices/TForm_fpcx_xmbm.h"
#include "invoices/TForm_jzaz_gcxmcx.h"
#include "platform/report/ReportVariables.h"
#include "tests/invoices/ProjectQueryFixture.h"
#include "tests/support/GridTotals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

using namespace project_queries;

class ProjectQueryWindowsTest : public QueryWindowTest
{
protected:
    // The fixture's rows lie in 2014, far from the current month a list may start with, so a
    // period has to be set before searching.
    void setMarch()
    {
        control<QDateEdit>("dtp_rq1")->setDate(QDate(2014, 3, 1));
        control<QDateEdit>("dtp_rq2")->setDate(QDate(2014, 3, 31));
    }
    void find()
    {
        QTest::mouseClick(control<QPushButton>("sb_find"), Qt::LeftButton);
        // The totals may arrive after the click returns; without this wait the footer could be
        // read too early.
        testing_support::waitForWindowTotals(control<QPushButton>("sb_find")->window());
    }
    void print() { QTest::mouseClick(control<QPushButton>("sb_print"), Qt::LeftButton); }
};

TEST_F(ProjectQueryWindowsTest, ProjectListFindsFootsPrintsAndShowsTheProjectAndItsInvoice)
{
    // Report variables are shared by the whole process; values of an earlier test must not pass
    // for values of this printout.
    platform::ReportVariables::clear();
    open<invoices::TForm_jzaz_gcxmcx>();
    EXPECT_EQ(window->windowTitle(), u("建筑安装工程项目查询"));
    EXPECT_TRUE(control<QCheckBox>("cb_all")->isChecked());
    // The office box is of use only once "all" is unticked. Its two entries are the offices put
    // into the login's query jurisdiction.
    EXPECT_FALSE(control<QComboBox>("cbb_swjg")->isEnabled());
    EXPECT_EQ(control<QComboBox>("cbb_swjg")->count(), 2);
    EXPECT_TRUE(control<QRadioButton>("rb_1")->isChecked());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(control<QDateEdit>("dtp_rq1")->date(), QDate(today.year(), today.month(), 1));
    EXPECT_FALSE(control<QPushButton>("sb_print")->isEnabled());

    setMarch();
    // One day past March, so that P004, entered at midnight on 1 April, is found along with the
    // late entries of 31 March.
    control<QDateEdit>("dtp_rq2")->setDate(QDate(2014, 4, 1));
    find();
    auto *grid = control<platform::ResultGrid>("DBGridEh_gcxmmx");
    EXPECT_EQ(shownColumn(grid, 2), (QStringList{"P001", "P002", "P003", "P004"}));
    EXPECT_EQ(grid->footerText(0), u("合计"));
    EXPECT_EQ(grid->footerText(1), QStringLiteral("4"));
    EXPECT_EQ(grid->footerText(11), QStringLiteral("14300.50"));

    // One office, chosen by name, narrows the rows and the footer alike.
    control<QCheckBox>("cb_all")->click();
    EXPECT_TRUE(control<QComboBox>("cbb_swjg")->isEnabled());
    control<QComboBox>("cbb_swjg")->setCurrentIndex(control<QComboBox>("cbb_swjg")->findText(u("一分局")));
    // The office alone would leave P001, P003 and P004. This choice drops P003, whose origin and
    // settled codes differ from those of the other two, and the sum becomes 5000 + 300 = 5300.
    control<QRadioButton>("rb_3")->click();
    find();
    EXPECT_EQ(shownColumn(grid, 2), (QStringList{"P001", "P004"}));
    EXPECT_EQ(grid->footerText(1), QStringLiteral("2"));
    EXPECT_EQ(grid->footerText(11), QStringLiteral("5300.00"));
    // A click on a disabled button does nothing, so the print checks below would have nothing to
    // test.
    ASSERT_TRUE(control<QPushButton>("sb_print")->isEnabled());

    print();
    // No template is installed yet, so printing must end in this prompt, and in one prompt only.
    EXPECT_EQ(prompter.texts, QStringList{u("没有找到打印文件!")});
    installTemplates({QStringLiteral("sjcx_gcxmcx.rls"), QStringLiteral("dpcx_jzaz.rmf")});
    print();
    const QString printed = printedText();
    for (const QString &expected : {u("建筑安装工程项目查询"), u("阳光大厦"), u("四月工程"), u("合计"),
                                    QStringLiteral("5300.00"), kTaxpayer1}) // ids print whole
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();

    // A double-click shows the project of the row; a double-click on its invoice shows the invoice as
    // issued at the window, filed under the window unit.
    QString detailName;
    // A start value that cannot pass the check below: were it empty, the test would succeed even
    // if the detail window never opened.
    QString detailKind = QStringLiteral("unset");
    QStringList detailItems;
    QString shownInvoice;
    invoices::SingleInvoiceLayout shownLayout = invoices::SingleInvoiceLayout::None;
    // Queued before the double-click because that call returns only after the detail window is
    // closed; the timer fires in the window's own event loop. For the same reason the locals
    // captured by reference are still alive.
    QTimer::singleShot(0, [&] {
        auto *detail = qobject_cast<invoices::TForm_fpcx_jzazmx *>(QApplication::activeModalWidget());
        ASSERT_NE(detail, nullptr);
        detailName = detail->findChild<QLineEdit *>(QStringLiteral("ed_gcmc"))->text();
        detailKind = detail->findChild<QComboBox *>(QStringLiteral("cbb_xmfl"))->currentText();
        auto *lines = detail->findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_kpxx"));
        detailItems = shownColumn(lines, 3);
        // The row is looked up by its item text, so the test does not depend on the order of the
        // lines; -1 means the item is missing, and then nothing is clicked.
        const int voided = int(detailItems.indexOf(u("零星工程")));
        // The same pattern one level deeper: queued first, it runs while the invoice display is
        // the active modal window.
        QTimer::singleShot(0, [&] {
            auto *display = qobject_cast<invoices::TForm_dpxs *>(QApplication::activeModalWidget());
            ASSERT_NE(display, nullptr);
            // The chosen invoice is read from the login, whose three selected fields identify it
            // while the display is open.
            shownInvoice = context->login().selectedTaxpayerId + QLatin1Char('/') +
                           context->login().selectedInvoiceCode + QLatin1Char('/') +
                           context->login().selectedInvoiceNumber;
            shownLayout = display->layout();
            // Ends the inner modal loop, so the double-click on the line returns and the detail
            // window can be closed in turn.
            display->close();
        });
        if (voided >= 0)
            doubleClickRow(lines, voided, 1);
        detail->close();
    });
    doubleClickRow(grid, 0, 3);
    EXPECT_EQ(detailName, u("阳光大厦"));
    EXPECT_TRUE(detailKind.isEmpty()); // entered at the office: no project kind, still shown
    // Invoices of each state and month are listed: two lines of 00000001 and one each of 00000002,
    // the voided 00000003 and 00000004 from April.
    EXPECT_EQ(detailItems.size(), 5);
    EXPECT_EQ(shownInvoice, kWindowUnit + QStringLiteral("/261000001/00000003"));
    EXPECT_EQ(shownLayout, invoices::SingleInvoiceLayout::Construction);
}

TEST_F(ProjectQueryWindowsTest, FinalAccountsListFindsAndPrints)
{
    open<invoices::TForm_fpcx_jazs>();
    EXPECT_EQ(window->windowTitle(), u("建安工程决算数据查询"));
    setMarch();
    control<QDateEdit>("dtp_rq2")->setDate(QDate(2014, 4, 1));
    find();
    auto *grid = control<platform::ResultGrid>("DBGridEh_gcxmmx");
    EXPECT_EQ(shownColumn(grid, 2), (QStringList{"P002", "P003"}));
    // In this list the first footer cell is the row count itself, not the label 合计 as in the
    // project list.
    EXPECT_EQ(grid->footerText(0), QStringLiteral("2"));

    // An exact condition applies when chosen and typed.
    control<QComboBox>("cbb_tj2")->setCurrentIndex(1);
    // A condition chosen without a value must not filter: both rows stay.
    find();
    EXPECT_EQ(grid->rowCount(), 2);
    control<QLineEdit>("ed_tj2")->setText(QStringLiteral("P003"));
    find();
    EXPECT_EQ(shownColumn(grid, 2), QStringList{"P003"});
    control<QLineEdit>("ed_tj2")->setText(QStringLiteral("P999"));
    find();
    // An empty result also takes away the footer and the print button, although the search before
    // it had filled them.
    EXPECT_FALSE(grid->hasRows());
    EXPECT_FALSE(grid->isFooterShown());
    EXPECT_FALSE(control<QPushButton>("sb_print")->isEnabled());

    // Printing needs rows again, so a code that exists is searched for first.
    control<QLineEdit>("ed_tj2")->setText(QStringLiteral("P002"));
    find();
    installTemplates({QStringLiteral("report_fpcx_gcjs.rmf")});
    print();
    const QString printed = printedText();
    for (const QString &expected :
         {u("建安工程决算数据查询"), u("滨江花园"), u("乙建筑公司"), QStringLiteral("8100.25")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
    EXPECT_TRUE(prompter.texts.isEmpty());
}

TEST_F(ProjectQueryWindowsTest, WindowInvoiceListFindsByOperatorAndStatusAndPrints)
{
    open<invoices::TForm_fpcx_jzaz>();
    EXPECT_EQ(window->windowTitle(), u("建筑安装发票填开查询"));
    auto *tree = control<QTreeWidget>("tv_czy");
    // The lines below use the root item, so the test stops here if it is missing.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), u("操作员"));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    setMarch();
    find();
    auto *grid = control<platform::ResultGrid>("DBGridEh_fpcx");
    // Not in number order: 00000003 of 10 March comes before 00000002 of 31 March. The April
    // invoice and the one issued by the taxpayer are left out.
    EXPECT_EQ(shownColumn(grid, 2), (QStringList{"00000001", "00000003", "00000002"}));
    EXPECT_TRUE(grid->footerText(0).isEmpty()); // this list has no sums

    tree->setCurrentItem(tree->topLevelItem(0)->child(0)); // 张三
    // 张三 alone has 00000001 and 00000003; this state removes the voided 00000003.
    control<QRadioButton>("rb_2")->click();                // 填用
    find();
    EXPECT_EQ(shownColumn(grid, 2), QStringList{"00000001"});

    print();
    EXPECT_EQ(prompter.texts, QStringList{u("报表格式不存在！")});
    installTemplates({QStringLiteral("fpcx_jzaz.rls")});
    print();
    const QString printed = printedText();
    for (const QString &expected : {u("建筑安装发票填开查询"), QStringLiteral("00000001"), u("阳光大厦")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
    // The printout must follow the narrowed search, not the wider one before it.
    EXPECT_FALSE(printed.contains(QStringLiteral("00000003")));
}

TEST_F(ProjectQueryWindowsTest, ProjectInvoicesListTheValidInvoicesOfAPickedCode)
{
    open<invoices::TForm_fpcx_jaxm>();
    EXPECT_EQ(window->windowTitle(), u("由建安项目查询发票开具信息"));
    // The picker finds codes by name; a double-click on a code fills the field and closes it.
    QTimer::singleShot(0, [] {
        auto *picker = qobject_cast<invoices::TForm_fpcx_xmbm *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->findChild<QLineEdit *>(QStringLiteral("ed_xmmc"))->setText(QStringLiteral("阳光"));
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("sb_find")), Qt::LeftButton);
        auto *codes = picker->findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_xmbm"));
        // Part of a name is enough: 阳光 finds 阳光大厦 and 阳光二期.
        ASSERT_EQ(shownColumn(codes, 0), (QStringList{"P001", "P003"}));
        doubleClickRow(codes, 0, 1); // the name column picks nothing
        ASSERT_TRUE(picker->isVisible());
        // Closes the picker, which lets the click on sb_xmbm below return.
        doubleClickRow(codes, 0, 0);
    });
    QTest::mouseClick(control<QPushButton>("sb_xmbm"), Qt::LeftButton);
    auto *code = control<QLineEdit>("ed_xmbm");
    EXPECT_EQ(code->text(), QStringLiteral("P001"));

    // Leaving the code field names the unit; "查询" shows the project and its valid invoices.
    QApplication::setActiveWindow(window.get());
    code->setFocus();
    // Moving the focus away triggers the lookup of the unit, so its name is checked before the
    // search is started.
    control<QPushButton>("sb_find")->setFocus();
    EXPECT_EQ(control<QLineEdit>("ed_kpdw")->text(), u("甲建筑公司"));
    find();
    EXPECT_EQ(control<QLineEdit>("ed_xmmc")->text(), u("阳光大厦"));
    EXPECT_EQ(control<QLineEdit>("ed_gcys")->text(), QStringLiteral("5000.00"));
    // This is the sum stored with the project, 3000, and not the 3700 that its valid invoices add
    // up to in the footer.
    EXPECT_EQ(control<QLineEdit>("ed_kpje")->text(), QStringLiteral("3000.00"));
    EXPECT_EQ(control<QLineEdit>("ed_qdrq")->text(), QStringLiteral("2014.02.01"));
    EXPECT_EQ(control<QLineEdit>("ed_sfjs")->text(), u("未决算"));
    auto *grid = control<platform::ResultGrid>("DBGridEh_fpkj");
    // No period applies here, so April's 00000004 counts and only the voided 00000003 is left out:
    // 1000 + 2000 + 700 = 3700.
    EXPECT_EQ(shownColumn(grid, 2), (QStringList{"00000001", "00000002", "00000004"}));
    EXPECT_EQ(grid->footerText(0), u("合计"));
    EXPECT_EQ(grid->footerText(1), QStringLiteral("3"));
    EXPECT_EQ(grid->footerText(3), QStringLiteral("3700.00"));
    EXPECT_TRUE(prompter.texts.isEmpty());

    // Another code that names no project: nothing of the project before it stays.
    code->setFocus();
    code->setText(QStringLiteral("P999"));
    control<QPushButton>("sb_find")->setFocus();
    find();
    // The fields were all filled by the search for P001, so empty ones show that they were cleared
    // and not merely left alone.
    for (const char *name : {"ed_kpdw", "ed_xmmc", "ed_gcys", "ed_kpje", "ed_qdrq", "ed_sfjs"})
        EXPECT_TRUE(control<QLineEdit>(name)->text().isEmpty()) << name;
    EXPECT_EQ(grid->rowCount(), 0);
}

} // namespace
