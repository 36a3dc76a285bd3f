#include "invoices/InvoiceDialogs.h"
#include "invoices/TForm_fptk_jzaz.h"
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

// Saves of the construction window invoice form while other consoles write what it relies on.
namespace {

using testing_support::TForm_fptk_jzazTest;

TEST_F(TForm_fptk_jzazTest, ANumberTakenMeanwhileKeepsWhatWasTypedAndSavesOnTheNextNumber)
{
    open();
    lookUpTaxpayerAndProject();
    fillInvoice();
    // Another console issues 00000120 while this window still shows it.
    auto other = openSecondSession(QStringLiteral("other_console"));
    shell::LoginState otherLogin;
    invoices::IssueRequest r = request();
    r.operatorCode = QStringLiteral("NQ00008");
    r.today = QDate::currentDate();
    ASSERT_EQ(invoices::issueInvoice(*other, r, otherLogin).status, invoices::IssueStatus::Saved);

    click("sb_save");
    EXPECT_EQ(prompter.last(), invoices::kIssueNumberTaken);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkzb")).toInt(), 1);
    EXPECT_EQ(text("lb_fphm"), QStringLiteral("00000121"));
    EXPECT_TRUE(context->login().selectedInvoiceNumber.isEmpty());
    EXPECT_FALSE(find<QPushButton>("sb_print")->isEnabled());
    expectFilledInvoice();
    // The other console's invoice is taken off the remainder shown.
    EXPECT_EQ(text("sb_ts_remainder"), QStringLiteral("工程余款:6649.50"));
    EXPECT_TRUE(saveEnabled());

    prompter.clear();
    click("sb_save");
    EXPECT_EQ(prompter.texts, QStringList{invoices::kIssueSaved});
    EXPECT_EQ(rows(QStringLiteral("select a.fkdw,a.bz1,b.khyh,b.yhzh from fp_fptkzb a,fp_jzazfp b"
                                  " where a.kpwdh=b.wdh and a.fphm='00000121'")),
              QStringList{QStringLiteral("丁付款单位|二期结算|农业银行|6228000099998888")});
    EXPECT_EQ(rows(QStringLiteral("select l.wdxh,l.kpxm from fp_fptkmx l,fp_fptkzb h"
                                  " where l.kpwdh=h.kpwdh and h.fphm='00000121' order by l.wdxh")),
              (QStringList{QStringLiteral("1|土方工程"), QStringLiteral("2|管理费")}));
    EXPECT_EQ(context->login().selectedInvoiceNumber, QStringLiteral("00000121"));
}

// Another console holds open, uncommitted, a save of what this window's save relies on: the
// number shown, the permission, the project's remainder. The click waits for that commit and
// then tells the operator what it found, keeping what was typed; nothing is issued twice, on a
// suspended permission or beyond the budget.
TEST_F(TForm_fptk_jzazTest, ASaveAnotherConsoleHoldsOpenIsWaitedForAndSeen)
{
    const struct
    {
        const char *name;
        const char *sql; // the other console's save; none: it issues the number shown
        const char *message;
        const char *numberShown;
        bool saveStaysEnabled;
    } cases[] = {
        {"same number", nullptr, "该发票号码已被其他窗口使用，本张发票未保存！请核对新的发票号码后重新填开。",
         "00000121", true},
        {"permission suspended", "update dy_kpzg set syzt='02'",
         "当前状态：暂停开票。您需要税务机关重新授权！", "00000120", false},
        // 7999.50 left before, 99.50 after: the window's 120.00 no longer fits.
        {"remainder spent", "update dy_jzazgc set kpje=kpje+7900",
         "您的开票金额已超过工程预算,请补充协议后再开票!", "00000120", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        open();
        lookUpTaxpayerAndProject();
        fillInvoice();
        ASSERT_TRUE(saveEnabled());
        ASSERT_TRUE(testing_support::focusForRealClicks(m_form.get(), find("ed_yhzh")));

        invoices::IssueRequest theirs = request();
        theirs.operatorCode = QStringLiteral("NQ00008");
        theirs.today = QDate::currentDate();
        testing_support::AnotherConsole other(params());
        ASSERT_TRUE(other.hold([&](platform::DbSession &s) {
            if (!c.sql) {
                shell::LoginState login;
                const invoices::IssueResult result = invoices::issueInvoice(s, theirs, login);
                if (result.status != invoices::IssueStatus::Saved)
                    throw platform::DbError(result.error + result.refusal);
                return;
            }
            platform::ScopedTransaction t(s);
            s.exec(QString::fromLatin1(c.sql));
            t.commit();
        })) << other.error().toStdString();
        other.commitAfter(std::chrono::milliseconds(300));
        QTest::mouseClick(find<QPushButton>("sb_save"), Qt::LeftButton);
        EXPECT_TRUE(other.finish()) << other.error().toStdString();

        ASSERT_FALSE(prompter.texts.isEmpty());
        EXPECT_TRUE(prompter.last().endsWith(QString::fromUtf8(c.message))) << prompter.last().toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkzb where czybm=:op"),
                              {{QStringLiteral("op"), kOperator}})
                      .toInt(),
                  0);
        EXPECT_TRUE(context->login().selectedInvoiceNumber.isEmpty());
        EXPECT_EQ(text("lb_fphm").toStdString(), c.numberShown);
        EXPECT_EQ(saveEnabled(), c.saveStaysEnabled);
        expectFilledInvoice();

        m_form.reset();
        for (const char *sql : {"delete from fp_fptkzb", "delete from fp_fptkmx", "delete from fp_jzazfp",
                                "update fp_fpkc set fpdqhm='00000120',kcfs=31,fpzt='01'",
                                "update dy_kpzg set syzt='01'", "update dy_jzazgc set kpje=2000.50"})
            db().exec(QString::fromLatin1(sql));
    }
}

// The permission is read again when the invoice is saved: a window opened while it was valid
// cannot issue once it is suspended, has expired or its limit is below the total.
TEST_F(TForm_fptk_jzazTest, APermissionChangedWhileTheWindowIsOpenRefusesTheSave)
{
    const struct
    {
        const char *name;
        const char *sql;
        const char *message; // how the message ends
        bool saveStaysEnabled;
    } cases[] = {
        {"suspended", "update dy_kpzg set syzt='02'", "当前状态：暂停开票。您需要税务机关重新授权！", false},
        {"expired", "update dy_kpzg set yxrqz=yxrqq", "当前状态：暂停开票。您需要税务机关重新授权！", false},
        {"limit lowered", "update dy_kpxe set xkje=100", "您的开票金额大于限开金额！", true},
    };
    for (const auto &c : cases) {
        prompter.clear();
        open();
        lookUpTaxpayerAndProject();
        fillInvoice();
        ASSERT_TRUE(saveEnabled()) << c.name;
        db().exec(QString::fromLatin1(c.sql));
        click("sb_save");
        EXPECT_TRUE(prompter.last().endsWith(QString::fromUtf8(c.message))) << c.name;
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkzb")).toInt(), 0) << c.name;
        expectFilledInvoice();
        EXPECT_EQ(saveEnabled(), c.saveStaysEnabled) << c.name;
        if (!c.saveStaysEnabled) {
            EXPECT_TRUE(
                text("lb_ts").endsWith(QStringLiteral("当前状态：暂停开票。您需要税务机关重新授权！")))
                << c.name;
        }
        m_form.reset();
        db().exec(QStringLiteral("delete from dy_kpzg"));
        db().exec(QStringLiteral("delete from dy_kpxe"));
        addPermission(QStringLiteral("RD1"), 5000, QStringLiteral("01"), QDate::currentDate().addDays(-10),
                      QDate::currentDate().addDays(10));
    }
}

} // namespace
