/*
 * Drives the construction invoice form from look-up to save and checks three things after each
 * step: the messages shown, the widgets, and the rows in the database. Saving needs stock, a valid
 * permission, a taxpayer and a project, and the refusal tests take these away or type figures that
 * cannot be stored. Tests that loop over cases share one database, so each round closes its form
 * and puts back what the next round relies on. The last two tests leave m_form unused and exercise
 * the project picker and the real estate form.
 */
#include "invoices/TForm_fptk_jzaz.h"
#include "invoices/InvoiceDialogs.h"
#include "invoices/TForm_fptk_jzazxmcx.h"
#include "shell/AppContext.h"
#include "shell/DialogRegistry.h"
#include "tests/invoices/TForm_fptk_jzazFixture.h"
#include "tests/invoices/WindowIssuingFixture.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RealClicks.h"
#include "tests/support/RefusedWrites.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

namespace {

using testing_support::TForm_fptk_jzazTest;

TEST_F(TForm_fptk_jzazTest, IssuesAnInvoiceThroughTheForm)
{
    open();
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("建筑安装发票填开"));
    EXPECT_EQ(text("lb_fpdm"), kInvoiceCode);
    EXPECT_EQ(text("lb_fphm"), QStringLiteral("00000120"));
    EXPECT_EQ(text("lb_fpmc"), QStringLiteral("建筑安装业窗口发票"));
    EXPECT_TRUE(text("lb_ts").endsWith(QStringLiteral("开票限额：5000元  当前状态：正常")));
    // Stock and permission alone are not enough: the save stays disabled until both look-ups have
    // succeeded.
    EXPECT_FALSE(saveEnabled());

    lookUpTaxpayerAndProject();
    EXPECT_EQ(text("ed_qyid"), kTaxpayer);
    EXPECT_EQ(text("lb_kpdw"), QStringLiteral("甲建筑公司"));
    EXPECT_EQ(text("ed_fkdw"), QStringLiteral("丙置业公司"));
    EXPECT_EQ(text("ed_jgrq"), QStringLiteral("2014.12.31"));
    // This is the budget left while dy_jzazgc.kpje stands at 2000.50, the value the loops below
    // restore.
    EXPECT_EQ(text("sb_ts_remainder"), QStringLiteral("工程余款:7999.50"));
    EXPECT_TRUE(saveEnabled());

    type("ed_xm1", QStringLiteral("土方工程"));
    type("ed_sl1", QStringLiteral("100"));
    type("ed_dj1", QStringLiteral("12.5"));
    // Leaving the price works out the line and the total: 100 x 12.5 = 1250.00.
    leave("ed_dj1");
    EXPECT_EQ(text("ed_je1"), QStringLiteral("1250.00"));
    EXPECT_EQ(text("ed_xxje"), QStringLiteral("1250.00"));
    EXPECT_EQ(text("ed_dxje"), QStringLiteral("壹仟贰佰伍拾元整"));
    type("ed_glfy", QStringLiteral("0.5")); // saved without leaving the field
    click("sb_save");

    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("发票保存成功！")});
    // The total in words includes the 0.5 fee, although the form last showed 1250.00, so the save
    // works the total out again: 1250.00 + 0.50 = 1250.50.
    EXPECT_EQ(rows(QStringLiteral("select fpdm,fphm,kpjedx from fp_fptkzb")),
              QStringList{kInvoiceCode + QStringLiteral("|00000120|壹仟贰佰伍拾元伍角整")});
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select kpje from fp_fptkzb")).toDouble(), 1250.5);
    // The fee is stored as a line of its own, numbered after the items.
    EXPECT_EQ(rows(QStringLiteral("select wdxh,kpxm from fp_fptkmx order by wdxh")),
              (QStringList{QStringLiteral("1|土方工程"), QStringLiteral("2|管理费")}));
    // The login state keeps the number just saved, while the label below already shows the next
    // one.
    EXPECT_EQ(context->login().selectedInvoiceNumber, QStringLiteral("00000120"));
    // The window starts over on the next number, ready to print the one saved.
    EXPECT_EQ(text("lb_fphm"), QStringLiteral("00000121"));
    EXPECT_TRUE(text("ed_qyid").isEmpty());
    EXPECT_TRUE(find<QPushButton>("sb_print")->isEnabled());
    EXPECT_FALSE(saveEnabled());
}

TEST_F(TForm_fptk_jzazTest, FailedLookUpsClearWhatTheyShowedAndDisableTheSave)
{
    open();
    lookUpTaxpayerAndProject();
    ASSERT_TRUE(saveEnabled());
    type("ed_xmbm", QStringLiteral("GC999"));
    click("sb_find");
    EXPECT_EQ(prompter.last(), QStringLiteral("该工程未找到，请重新输入！"));
    EXPECT_TRUE(text("ed_fkdw").isEmpty());
    EXPECT_TRUE(text("ed_xmmc").isEmpty());
    EXPECT_TRUE(text("sb_ts_remainder").isEmpty());
    EXPECT_FALSE(saveEnabled());

    // Leaving the code field looks the project up just as the button does, which is enough to
    // enable the save again.
    type("ed_xmbm", kProjectCode);
    leave("ed_xmbm");
    EXPECT_TRUE(saveEnabled());
    type("ed_qyid", QStringLiteral("144010000000009"));
    leave("ed_qyid");
    // The two ways of looking up a taxpayer end their message differently: leaving the field shows
    // it without the exclamation mark, the button with it.
    EXPECT_EQ(prompter.last(), QStringLiteral("输入的微机编码不存在或对该用户无操作权限"));
    click("sb_findqyid");
    EXPECT_EQ(prompter.last(), QStringLiteral("输入的微机编码不存在或对该用户无操作权限!"));
    EXPECT_TRUE(text("lb_kpdw").isEmpty());
    EXPECT_TRUE(text("lb_swdjzh").isEmpty());
    EXPECT_FALSE(saveEnabled());
}

// A look-up the database cannot answer is reported by the error box alone, not as a taxpayer or
// project that does not exist, and confirms nothing.
// A project looked up before any taxpayer is confirmed: the operator is asked for the taxpayer,
// not told that the project does not exist.
TEST_F(TForm_fptk_jzazTest, AProjectLookedUpBeforeTheTaxpayerAsksForTheTaxpayer)
{
    open();
    type("ed_xmbm", kProjectCode);
    click("sb_find");
    // Comparing the whole list shows that this was the single message, with no "not found" beside
    // it.
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("请先输入微机编码，找到开票单位！")});
    EXPECT_TRUE(text("ed_xmmc").isEmpty());
    EXPECT_FALSE(saveEnabled());
}

// Renaming the table makes the query itself fail, which is different from a query that runs and
// finds no row.
TEST_F(TForm_fptk_jzazTest, ALookUpTheDatabaseCannotAnswerShowsOnlyTheError)
{
    struct Case
    {
        const char *name;
        const char *table; // taken away after the form has found taxpayer and project
        const char *button;
        // The widget that showed the looked-up name and must be blank after the failure.
        const char *emptied;
    };
    const Case cases[] = {
        {"taxpayer", "dy_kpdw", "sb_findqyid", "lb_kpdw"},
        {"project", "dy_jzazgc", "sb_find", "ed_xmmc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        lookUpTaxpayerAndProject();
        ASSERT_TRUE(saveEnabled());
        db().exec(QStringLiteral("alter table %1 rename to away").arg(QString::fromLatin1(c.table)));
        prompter.clear();
        click(c.button);
        // One critical box and nothing else: a "not found" message would add a second icon to the
        // list.
        EXPECT_EQ(prompter.icons, QList<platform::Prompter::Icon>{platform::Prompter::Icon::Critical});
        EXPECT_TRUE(text(c.emptied).isEmpty());
        // The remainder goes in both cases, whichever of the two look-ups failed.
        EXPECT_TRUE(text("sb_ts_remainder").isEmpty());
        EXPECT_FALSE(saveEnabled());
        // The next round looks up taxpayer and project again and needs the table under its own
        // name.
        db().exec(QStringLiteral("alter table away rename to %1").arg(QString::fromLatin1(c.table)));
        m_form.reset();
    }
}

TEST_F(TForm_fptk_jzazTest, StatusBarHintFollowsTheMouse)
{
    open();
    // The event is sent straight to the widget, so the test does not depend on where the real
    // pointer is.
    const auto enter = [this](QWidget *widget) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(widget, &event);
    };
    for (const char *cleared : {"ed_xmmc", "ed_gcys", "pl_top"}) {
        SCOPED_TRACE(cleared);
        // The hint is set anew in each round; otherwise an empty hint would prove nothing about
        // the widget entered next.
        enter(find("ed_xmbm"));
        EXPECT_EQ(text("sb_ts_hint"), QStringLiteral("提示：双击单元格，可查询项目编码！"));
        // pl_top is not looked up as a line edit, so the search is for a plain QWidget, which
        // matches widgets of either kind.
        enter(find<QWidget>(cleared));
        EXPECT_TRUE(text("sb_ts_hint").isEmpty());
    }
}

TEST_F(TForm_fptk_jzazTest, WithoutStockOrValidPermissionNothingCanBeSaved)
{
    struct Case
    {
        const char *name;
        const char *sql;
        const char *opening; // message at opening, or ""
        bool projectEditable;
    };
    // The case that deletes the permission has to stay last: the updates at the end of a round
    // restore a status but cannot bring back a deleted row.
    const Case cases[] = {
        {"used up", "update fp_fpkc set fpzt='02'", "您的发票已用完，请领入新票！", false},
        {"suspended", "update dy_kpzg set syzt='02'", "", true},
        {"expired", "delete from dy_kpzg", "", true},
    };
    for (const Case &c : cases) {
        // The change is made before open(), so the form meets it while opening and not at the
        // save.
        db().exec(QString::fromLatin1(c.sql));
        prompter.clear();
        open();
        // Joining an empty list gives "", so the cases with an empty opening text also check that
        // no message appeared.
        EXPECT_EQ(prompter.texts.join(QString()).toStdString(), c.opening) << c.name;
        EXPECT_EQ(find("ed_xmbm")->isReadOnly(), !c.projectEditable) << c.name;
        // setText() works on a read-only field too, so the look-ups are tried even where the
        // operator could not type a project.
        lookUpTaxpayerAndProject();
        EXPECT_FALSE(saveEnabled()) << c.name;
        // With the stock used up the permission is still valid, so the suspended text is expected
        // in the other cases alone.
        if (c.projectEditable) {
            EXPECT_TRUE(
                text("lb_ts").endsWith(QStringLiteral("当前状态：暂停开票。您需要税务机关重新授权！")))
                << c.name;
        }
        m_form.reset();
        db().exec(QStringLiteral("update fp_fpkc set fpzt='01'"));
        db().exec(QStringLiteral("update dy_kpzg set syzt='01'"));
    }
}

// A clerk saves an invoice, then tries one the budget or the (meanwhile lowered) limit refuses:
// the refusal leaves the saved invoice ready to print and the number shown as they were.
TEST_F(TForm_fptk_jzazTest, ARefusalForBudgetOrLimitLeavesTheSavedInvoiceReadyToPrint)
{
    const struct
    {
        const char *name;
        const char *first;     // the amount saved
        const char *meanwhile; // what another console changes before the second save
        const char *second;    // the amount refused
        // Each second amount breaks one rule only. Over the budget: 7999.50 - 4000 leaves 3999.50,
        // less than 4500, which is still under the limit of 5000. Over the limit: 7999.50 - 1000
        // leaves 6999.50, enough for 3000, but the limit is now 2000.
        QString refusal;
    } cases[] = {
        {"over the budget", "4000", "", "4500", invoices::kOverBudget},
        {"over a lowered limit", "1000", "update dy_kpxe set xkje=2000", "3000", invoices::kOverLimit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        open();
        lookUpTaxpayerAndProject();
        // Read from the form and not written as a constant, because invoices saved in an earlier
        // round stay and the number moves on.
        const QString savedNumber = text("lb_fphm");
        type("ed_xm1", QStringLiteral("土方工程"));
        type("ed_je1", QString::fromLatin1(c.first));
        QTest::mouseClick(find<QPushButton>("sb_save"), Qt::LeftButton);
        ASSERT_EQ(prompter.texts, QStringList{invoices::kIssueSaved});
        ASSERT_TRUE(find<QPushButton>("sb_print")->isEnabled());
        const QString nextNumber = text("lb_fphm");
        // Counted here for the same reason: the second round starts with the first round's invoice
        // in the table.
        const int saved = db().scalar(QStringLiteral("select count(*) from fp_fptkzb")).toInt();

        if (*c.meanwhile)
            db().exec(QString::fromLatin1(c.meanwhile));
        // The save emptied the form, so taxpayer and project must be found again before a second
        // save is possible.
        lookUpTaxpayerAndProject();
        type("ed_xm1", QStringLiteral("主体工程"));
        type("ed_je1", QString::fromLatin1(c.second));
        prompter.clear();
        QTest::mouseClick(find<QPushButton>("sb_save"), Qt::LeftButton);
        EXPECT_EQ(prompter.texts, QStringList{c.refusal});
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkzb")).toInt(), saved);
        EXPECT_TRUE(find<QPushButton>("sb_print")->isEnabled());
        EXPECT_EQ(context->login().selectedInvoiceNumber, savedNumber);
        EXPECT_EQ(text("lb_fphm"), nextNumber);
        EXPECT_EQ(text("ed_xm1"), QStringLiteral("主体工程"));

        m_form.reset();
        // The saved invoice used up part of the budget; the next round's figures count on 7999.50
        // being left.
        db().exec(QStringLiteral("update dy_jzazgc set kpje=2000.50"));
        db().exec(QStringLiteral("update dy_kpxe set xkje=5000"));
    }
}

// A quantity or unit price that is no number leaves no total behind, and nothing is saved
// until the figures are numbers again.
TEST_F(TForm_fptk_jzazTest, AFigureThatIsNoNumberClearsTheTotalAndStopsTheSave)
{
    open();
    lookUpTaxpayerAndProject();
    type("ed_xm1", QStringLiteral("土方工程"));
    type("ed_sl1", QStringLiteral("100"));
    type("ed_dj1", QStringLiteral("12.5"));
    leave("ed_dj1");
    ASSERT_EQ(text("ed_xxje"), QStringLiteral("1250.00"));

    type("ed_dj1", QStringLiteral("1.2.5"));
    leave("ed_dj1");
    EXPECT_EQ(prompter.last(), QStringLiteral("“1.2.5”不是有效的数值"));
    EXPECT_TRUE(text("ed_xxje").isEmpty());
    EXPECT_TRUE(text("ed_dxje").isEmpty());
    // The faulty text stays in the field for the operator to correct.
    EXPECT_EQ(text("ed_dj1"), QStringLiteral("1.2.5"));

    // Leaving another amount does not bring the total back, and the save is refused.
    type("ed_glfy", QStringLiteral("20"));
    leave("ed_glfy");
    EXPECT_TRUE(text("ed_xxje").isEmpty());
    prompter.clear();
    click("sb_save");
    // The refusal and its reason arrive in one message, and the whole list is compared, so there
    // is no second box.
    EXPECT_EQ(prompter.texts,
              QStringList{invoices::kIssueFailed + QStringLiteral("\n“1.2.5”不是有效的数值")});
    EXPECT_TRUE(text("ed_xxje").isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkzb")).toInt(), 0);

    type("ed_dj1", QStringLiteral("2"));
    leave("ed_dj1");
    // With a valid price the total is back and includes the fee typed meanwhile: 100 x 2 + 20 =
    // 220.00.
    EXPECT_EQ(text("ed_xxje"), QStringLiteral("220.00"));
    prompter.clear();
    click("sb_save");
    EXPECT_EQ(prompter.texts, QStringList{invoices::kIssueSaved});
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select kpje from fp_fptkzb")).toDouble(), 220.0);
}

TEST_F(TForm_fptk_jzazTest, AnAmountTheInvoiceCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    // Amounts are numeric(18,2): 20 digits and more would overflow the cents; 17 to 19 digits
    // are more than the column holds; two amounts that fit may not fit as their sum.
    struct Case
    {
        const char *field;
        QString typed;
        QString reason;
    };
    const QString amountTooLarge = QStringLiteral("金额超出了允许的范围：整数部分最多16位！");
    // The last two cases type a value that fits by itself. In ed_je2, 6000000000000000 joins the
    // 5000000000000000 in ed_je3, and the sum has 17 digits. In ed_dj1, the price has 14 digits,
    // and multiplying by the quantity 10000 gives 18.
    const QList<Case> cases{
        {"ed_je1", QStringLiteral("123456789012345678901"), amountTooLarge},
        {"ed_je1", QStringLiteral("10000000000000000"), amountTooLarge},
        {"ed_glfy", QStringLiteral("99999999999999999999"),
         QStringLiteral("管理费超出了允许的范围：整数部分最多16位！")},
        {"ed_je2", QStringLiteral("6000000000000000"),
         QStringLiteral("合计金额超出了允许的范围：整数部分最多16位！")},
        {"ed_dj1", QStringLiteral("10000000000000"), amountTooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        SCOPED_TRACE(c.typed.toStdString());
        open();
        lookUpTaxpayerAndProject();
        fillInvoice();
        type("ed_je3", QStringLiteral("5000000000000000"));
        type("ed_sl1", QStringLiteral("10000"));
        // The price is left empty so that quantity x price does not replace an amount typed into
        // ed_je1.
        type("ed_dj1", QString());
        QLineEdit *edit = find(c.field);
        // The field has the focus when the button is clicked, as when an operator goes straight
        // from typing to saving; leave() is not called.
        ASSERT_TRUE(testing_support::focusForRealClicks(m_form.get(), edit));
        edit->setText(c.typed);
        prompter.clear();
        QTest::mouseClick(find<QPushButton>("sb_save"), Qt::LeftButton);
        ASSERT_FALSE(prompter.texts.isEmpty());
        // Only the last message is compared, since leaving the field may already have shown one.
        EXPECT_EQ(prompter.last(), invoices::kIssueFailed + QLatin1Char('\n') + c.reason);
        EXPECT_TRUE(text("ed_xxje").isEmpty());
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkzb")).toInt(), 0);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkmx")).toInt(), 0);
        m_form.reset();
    }
}

TEST_F(TForm_fptk_jzazTest, AFailedCheckShowsItsMessageAndWritesNothing)
{
    open();
    lookUpTaxpayerAndProject();
    // The project look-up filled in a payer, so it has to be cleared afterwards for the check to
    // fail.
    type("ed_fkdw", QString());
    type("ed_xm1", QStringLiteral("土方工程"));
    type("ed_je1", QStringLiteral("100"));
    click("sb_save");
    EXPECT_EQ(prompter.last(), QStringLiteral("请填写付款单位！"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkzb")).toInt(), 0);
}

TEST_F(TForm_fptk_jzazTest, ASaveTheDatabaseRefusesShowsTheFailureWithItsReason)
{
    // Each table the save writes, refused in turn: the operator reads why, and nothing stays.
    for (const char *table : {"fp_fptkzb", "fp_fptkmx", "fp_jzazfp", "dy_jddm"}) {
        SCOPED_TRACE(table);
        open();
        lookUpTaxpayerAndProject();
        fillInvoice();
        prompter.clear();
        {
            // The block limits the object's life to the click, so it is gone before the counts are
            // read and the next table has its turn.
            const testing_support::RefusedWrites refused(db(), QString::fromLatin1(table));
            click("sb_save");
        }
        // Stops the test here if there is no message, because the checks below read the last one.
        ASSERT_EQ(prompter.texts.size(), 1);
        EXPECT_TRUE(prompter.last().startsWith(invoices::kIssueFailed + QLatin1Char('\n')));
        EXPECT_TRUE(prompter.last().contains(testing_support::RefusedWrites::shownReason()));
        // The database's own words are behind the box's details button.
        EXPECT_TRUE(prompter.lastDetails().contains(testing_support::RefusedWrites::kReason))
            << prompter.lastDetails().toStdString();
        // This holds for each table in turn: a refusal on one of the others also leaves no invoice
        // row behind.
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkzb")).toInt(), 0);
        m_form.reset();
    }
}

TEST_F(TForm_fptk_jzazTest, ProjectPickerWritesTheCodeOnlyFromTheCodeColumn)
{
    // Declared before the picker, which is given its address, so it is destroyed after it.
    QLineEdit target;
    invoices::TForm_fptk_jzazxmcx picker(*context, kTaxpayer, &target);
    picker.show();
    auto *name = picker.findChild<QLineEdit *>(QStringLiteral("ed_gcmc"));
    auto *grid = picker.findChild<QTableWidget *>(QStringLiteral("DBGrid_gcmccx"));
    // findChild() returns null for an unknown name; the test stops here before either pointer is
    // used.
    ASSERT_TRUE(name && grid);
    name->setText(QStringLiteral("大桥"));
    picker.findChild<QPushButton *>(QStringLiteral("sb_find"))->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("没有查询到该工程名称！"));
    EXPECT_EQ(grid->rowCount(), 0);
    name->setText(QStringLiteral("花园"));
    picker.findChild<QPushButton *>(QStringLiteral("sb_find"))->click();
    ASSERT_EQ(grid->rowCount(), 1);
    // Column 1 is not the code column: the double click writes nothing and the picker stays open
    // for another choice.
    emit grid->cellDoubleClicked(0, 1);
    EXPECT_TRUE(target.text().isEmpty());
    EXPECT_TRUE(picker.isVisible());
    // Column 0 holds the code: it is copied to the target and the picker closes.
    emit grid->cellDoubleClicked(0, 0);
    EXPECT_EQ(target.text(), kProjectCode);
    EXPECT_FALSE(picker.isVisible());
}

TEST_F(TForm_fptk_jzazTest, RealEstateIssuingFormOpensEmptyWithTodayAndOnlyCloses)
{
    shell::DialogRegistry registry;
    invoices::registerInvoiceDialogs(registry);
    ASSERT_TRUE(registry.contains(QStringLiteral("N_7050")));
    // The form is created without a parent, so the unique_ptr is its sole owner and deletes it.
    std::unique_ptr<QWidget> form(registry.find(QStringLiteral("N_7051"))(*context, nullptr));
    form->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("销售不动产发票代开"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("lb_kprq"))->text(),
              QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
    // A child of a hidden window is never visible, so this check means something only after
    // show().
    EXPECT_FALSE(form->findChild<QComboBox *>(QStringLiteral("cbb_kx"))->isVisible());
    for (QLineEdit *edit : form->findChildren<QLineEdit *>())
        EXPECT_TRUE(edit->text().isEmpty());
    // Neither button has a visible effect here: the form stays open and no message appears.
    form->findChild<QPushButton *>(QStringLiteral("sb_save"))->click();
    form->findChild<QPushButton *>(QStringLiteral("sb_print"))->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(prompter.texts.isEmpty());
    form->findChild<QPushButton *>(QStringLiteral("sb_close"))->click();
    EXPECT_FALSE(form->isVisible());
}

} // namespace
