/*
 * Drives the dialogs for creating, stopping, re-activating and deleting tax operators through
 * their widgets, then checks the texts collected by the prompter and the rows left in dy_czy. Each
 * test starts from the fixture's logged-in context; further AppContext objects stand for other
 * consoles on the same installation. The usual path is to find a node by its text, select it as a
 * click would, press a button, then read the status from the database. The last test opens a
 * second session on a thread to make two saves overlap.
 */
#include "shell/EnterpriseUsers.h"
#include "shell/OfficeTree.h"
#include "shell/PasswordScrambler.h"
#include "shell/TForm_chpass.h"
#include "shell/TForm_czygl.h"
#include "shell/TForm_login.h"
#include "shell/TForm_sw_addczy.h"
#include "shell/TForm_sw_czygl.h"
#include "shell/TaxOperators.h"
#include "tests/shell/OperatorsTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

class TaxOperatorDialogsTest : public testing_support::OperatorsTest
{
protected:
    // Types a new operator into the new-operator dialog and saves it.
    void create(shell::TForm_sw_addczy &dialog, const QString &login, const QString &name,
                const QString &password, const QString &confirmation, const QString &office)
    {
        // keyClicks sends Latin-1 characters and adds to whatever the edit already holds, so a
        // caller reusing the dialog must clear the edits first. The name goes in by setText
        // because Chinese characters would not survive keyClicks.
        QTest::keyClicks(control<QLineEdit>(&dialog, "ed_dlm"), login);
        control<QLineEdit>(&dialog, "ed_yhmc")->setText(name);
        QTest::keyClicks(control<QLineEdit>(&dialog, "me_yhmm"), password);
        QTest::keyClicks(control<QLineEdit>(&dialog, "me_yhmm1"), confirmation);
        control<QComboBox>(&dialog, "cbb_dw")->setCurrentText(office);
        control<QPushButton>(&dialog, "sb_save")->click();
    }

    // The tree node with this text (the first in index order).
    static QTreeWidgetItem *node(shell::TForm_sw_czygl &form, const QString &text)
    {
        // With two operators of the same name only the first can be found this way. The tests look
        // a node up again after an action that succeeded, since a rebuild of the tree would leave
        // an old pointer dangling.
        for (QTreeWidgetItem *item : control<shell::OfficeTree>(&form, "tv_user")->allItems()) {
            if (item->text(0) == text)
                return item;
        }
        return nullptr;
    }
    static void select(shell::TForm_sw_czygl &form, QTreeWidgetItem *item)
    {
        // setCurrentItem does not raise itemClicked, so the signal is emitted by hand to run the
        // handlers a real click would reach.
        auto *tree = control<shell::OfficeTree>(&form, "tv_user");
        tree->setCurrentItem(item);
        emit tree->itemClicked(item, 0);
    }

    QString status(const QString &operatorCode)
    {
        // Reads the stored row by its code instead of asking the form, so a form that only changed
        // its display would be caught. The tests expect 01 for an active operator and 02 for a
        // stopped one.
        return db()
            .scalar(QStringLiteral("select czyzt from dy_czy where czybm=:bm"),
                    {{QStringLiteral("bm"), operatorCode}})
            .toString();
    }
};

TEST_F(TaxOperatorDialogsTest, CreatedOperatorLogsInUntilStoppedAndAgainWhenReactivated)
{
    shell::TForm_sw_czygl form(*context);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("税务操作员管理"));
    {
        // The inner scope destroys this dialog before the tree is examined, but the lookup below
        // depends on the close button having been clicked first.
        shell::TForm_sw_addczy add(*context, &form);
        add.show();
        EXPECT_EQ(control<QComboBox>(&add, "cbb_dw")->count(), 4);
        create(add, QStringLiteral("zhang"), QStringLiteral("张三"), QStringLiteral(" pw "),
               QStringLiteral(" pw "), QStringLiteral("东区分局"));
        EXPECT_EQ(prompter.last(), QStringLiteral("操作员保存成功!"));
        // Ready for the next operator.
        EXPECT_TRUE(control<QLineEdit>(&add, "ed_dlm")->text().isEmpty());
        EXPECT_EQ(control<QLineEdit>(&add, "me_yhmm")->echoMode(), QLineEdit::Password);
        control<QPushButton>(&add, "sb_close")->click();
    }
    QTreeWidgetItem *zhang = node(form, QStringLiteral("张三"));
    ASSERT_NE(zhang, nullptr) << "closing the new-operator dialog rebuilds the tree";
    EXPECT_EQ(zhang->parent()->text(0), QStringLiteral("东区分局"));
    select(form, zhang);
    auto *grid = control<QTableWidget>(&form, "DBGridEh_find");
    ASSERT_EQ(grid->rowCount(), 1);
    // Kept as the key for the status() calls below, which go by czybm and not by the name shown in
    // the tree.
    const QString code = grid->item(0, 0)->text();
    // The code follows the largest one stored (the administrator's GL00001).
    EXPECT_EQ(code, QStringLiteral("NQ00002"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("zhang"));
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("东区分局"));
    EXPECT_EQ(grid->item(0, 5)->text(), QStringLiteral("1"));

    // The password is stored scrambled as typed, blanks included.
    auto other = std::make_unique<shell::AppContext>(installationDir(), prompter);
    // The second console logs in and fails to log in on its own context, so the administrator's
    // login held by the form's context is not disturbed.
    ASSERT_TRUE(other->connectMainDatabase());
    EXPECT_TRUE(logIn(*other, QStringLiteral("zhang"), QStringLiteral(" pw ")).ok);
    EXPECT_FALSE(logIn(*other, QStringLiteral("zhang"), QStringLiteral("pw")).ok);

    struct Step
    {
        const char *button;
        QString question;
        QString success;
        QString status;
        bool logsIn;
    };
    // The order matters: stopping comes first so that re-activating has a stopped operator to work
    // on, and the loop ends with status 01, which the delete checks below start from.
    const Step steps[] = {
        {"sb_stop", QStringLiteral("您真的要停用该操作员吗"), QStringLiteral("用户停用成功！"),
         QStringLiteral("02"), false},
        {"sb_qy", QStringLiteral("您真的要启用该操作员吗"), QStringLiteral("用户启用成功！"),
         QStringLiteral("01"), true},
    };
    for (const Step &step : steps) {
        select(form, node(form, QStringLiteral("张三")));
        // Emptying the prompter lets the comparison cover the complete exchange: exactly one
        // question followed by one success text, with nothing extra.
        prompter.clear();
        control<QPushButton>(&form, step.button)->click();
        EXPECT_EQ(prompter.texts, (QStringList{step.question, step.success})) << step.button;
        EXPECT_EQ(status(code), step.status) << step.button;
        const shell::LoginResult login = logIn(*other, QStringLiteral("zhang"), QStringLiteral(" pw "));
        EXPECT_EQ(login.ok, step.logsIn) << step.button;
        if (!step.logsIn) {
            EXPECT_EQ(login.message, QStringLiteral("该用户已被停用，不能登录！"));
        }
        // The node's image follows the stored status: index 2 while the operator can log in, 4
        // once stopped.
        EXPECT_EQ(node(form, QStringLiteral("张三"))->data(0, shell::OfficeTree::ImageRole).toInt(),
                  step.logsIn ? 2 : 4);
    }

    // Only Yes goes on.
    select(form, node(form, QStringLiteral("张三")));
    // The steps above went ahead with no answer queued, so a No has to be supplied here. The row
    // must then still exist with status 01.
    prompter.answers = {platform::Prompter::Answer::No};
    control<QPushButton>(&form, "sb_del")->click();
    EXPECT_EQ(status(code), QStringLiteral("01"));
    prompter.clear();
    control<QPushButton>(&form, "sb_del")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("用户删除成功！"));
    EXPECT_EQ(node(form, QStringLiteral("张三")), nullptr);
    EXPECT_FALSE(logIn(*other, QStringLiteral("zhang"), QStringLiteral(" pw ")).ok);
}

// Covers three ways for a button to have nothing to act on: no current node, an office node, and
// an operator whose row has gone from the database. The first stays silent; the other two show the
// button's own failure text.
TEST_F(TaxOperatorDialogsTest, ActionsWithoutAnOperatorOrRowFail)
{
    shell::TForm_sw_czygl form(*context);
    form.show();
    const struct
    {
        const char *button;
        QString failure;
    } buttons[] = {{"sb_del", QStringLiteral("用户删除失败！")},
                   {"sb_stop", QStringLiteral("用户停用失败！")},
                   {"sb_qy", QStringLiteral("用户启用失败！")}};

    // Nothing selected: nothing asked.
    control<shell::OfficeTree>(&form, "tv_user")->setCurrentItem(nullptr);
    control<QPushButton>(&form, "sb_del")->click();
    EXPECT_TRUE(prompter.texts.isEmpty());

    // An office node resolves no operator.
    for (const auto &b : buttons) {
        // The node is selected again for each button, so every click starts from an office with an
        // empty grid, whatever the previous failure did to the selection.
        select(form, node(form, QStringLiteral("东区分局")));
        EXPECT_EQ(control<QTableWidget>(&form, "DBGridEh_find")->rowCount(), 0);
        control<QPushButton>(&form, b.button)->click();
        // The failure text, with the reason beneath it.
        EXPECT_EQ(prompter.last().section(QLatin1Char('\n'), 0, 0), b.failure) << b.button;
    }

    // An operator removed by another console meanwhile changes no row.
    Operator gone;
    gone.code = QStringLiteral("NQ00005");
    gone.login = QStringLiteral("gone");
    gone.name = QStringLiteral("离职");
    gone.unit = code(kWest);
    addOperator(gone);
    // The form built its tree before this operator was added, so without a rebuild the node could
    // not be found.
    form.rebuildTree();
    QTreeWidgetItem *item = node(form, QStringLiteral("离职"));
    ASSERT_NE(item, nullptr);
    // Deleted behind the form's back: the tree still shows the node, and only the database can
    // tell that the operator no longer exists.
    db().exec(QStringLiteral("delete from dy_czy where czybm='NQ00005'"));
    for (const auto &b : buttons) {
        // The same item pointer serves all three buttons, so this loop relies on a failed action
        // leaving the tree's items in place.
        select(form, item);
        control<QPushButton>(&form, b.button)->click();
        // The failure text, with the reason beneath it.
        EXPECT_EQ(prompter.last().section(QLatin1Char('\n'), 0, 0), b.failure) << b.button;
    }
}

// Deleting or stopping the operator logged in, or an administrator of the installation, would
// lock the bureau out of administration: refused with the button's failure text and why.
TEST_F(TaxOperatorDialogsTest, TheLoggedInOperatorAndTheAdministratorsAreNeverDeletedOrStopped)
{
    // Three operators take part: the fixture's administrator GL00001, logged in on `context`; a
    // second administrator who is logged in nowhere; and a clerk who is logged in but is no
    // administrator. Together they let each ground for refusal be tested apart from the other.
    Operator second;
    second.code = QStringLiteral("GL00002");
    second.login = QStringLiteral("admin2");
    second.name = QStringLiteral("二号管理员");
    second.unit = code(kWest);
    addOperator(second);
    Operator clerk;
    clerk.code = QStringLiteral("NQ00003");
    clerk.login = QStringLiteral("wang");
    clerk.password = QStringLiteral("w");
    clerk.name = QStringLiteral("王五");
    clerk.unit = code(kWest);
    clerk.operateOffices = allOffices();
    addOperator(clerk);
    auto asClerk = std::make_unique<shell::AppContext>(installationDir(), prompter);
    ASSERT_TRUE(asClerk->connectMainDatabase());
    ASSERT_TRUE(logIn(*asClerk, QStringLiteral("wang"), QStringLiteral("w")).ok);

    const QString loggedIn = QStringLiteral("不能删除或停用当前登录的操作员");
    const QString administrator = QStringLiteral("installation.ini [administrators]");
    struct Case
    {
        shell::AppContext *console;
        const char *node;
        const char *button;
        QString text;   // the first line shown
        QString reason; // a part of the second line; empty: none
    };
    // GL00001 is refused on both grounds, and on its own console the reason must name the login;
    // seen from the clerk's console, the same operator is refused as an administrator. The row
    // that really stops 王五 stands last, so the clerk's own rows run while he is still active.
    const Case cases[] = {
        {context.get(), "管理员", "sb_del", QStringLiteral("用户删除失败！"), loggedIn},
        {context.get(), "管理员", "sb_stop", QStringLiteral("用户停用失败！"), loggedIn},
        {asClerk.get(), "管理员", "sb_stop", QStringLiteral("用户停用失败！"), administrator},
        {context.get(), "二号管理员", "sb_del", QStringLiteral("用户删除失败！"), administrator},
        {context.get(), "二号管理员", "sb_stop", QStringLiteral("用户停用失败！"), administrator},
        {asClerk.get(), "王五", "sb_del", QStringLiteral("用户删除失败！"), loggedIn},
        {asClerk.get(), "王五", "sb_stop", QStringLiteral("用户停用失败！"), loggedIn},
        // Re-activating locks nobody out.
        {context.get(), "二号管理员", "sb_qy", QStringLiteral("用户启用成功！"), QString()},
        {context.get(), "王五", "sb_stop", QStringLiteral("用户停用成功！"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + c.button);
        // Each case gets a new form because the console, and with it the logged-in operator,
        // changes from row to row.
        shell::TForm_sw_czygl form(*c.console);
        form.show();
        select(form, node(form, QString::fromUtf8(c.node)));
        prompter.clear();
        control<QPushButton>(&form, c.button)->click();
        EXPECT_EQ(prompter.last().section(QLatin1Char('\n'), 0, 0), c.text);
        const QString reason = prompter.last().section(QLatin1Char('\n'), 1);
        // Every string contains the empty string, so the contains() check below proves nothing for
        // the success rows. This comparison is what requires them to show no second line.
        EXPECT_EQ(reason.isEmpty(), c.reason.isEmpty()) << prompter.last().toStdString();
        EXPECT_TRUE(reason.contains(c.reason)) << prompter.last().toStdString();
    }
    // All three rows survive, so no refused delete went through. Of the statuses, only the clerk's
    // has changed, by the last case.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_czy")).toInt(), 3);
    for (const char *code : {"GL00001", "GL00002"})
        EXPECT_EQ(status(QString::fromLatin1(code)), QStringLiteral("01")) << code;
    EXPECT_EQ(status(QStringLiteral("NQ00003")), QStringLiteral("02"));
}

// Every dialog that sets or checks a password takes as many characters as the stored form holds
// (two GBK bytes each), so a password typed the same way into the new-operator dialog and the
// login dialog logs in, and no save stores a longer one.
TEST_F(TaxOperatorDialogsTest, APasswordThatCanBeSavedCanBeUsedToLogIn)
{
    shell::TForm_sw_addczy add(*context);
    shell::TForm_chpass change(*context);
    shell::TForm_czygl enterprise(*context);
    shell::TForm_login login(*context);
    const struct
    {
        QWidget *dialog;
        const char *edit;
    } edits[] = {{&add, "me_yhmm"},       {&add, "me_yhmm1"},       {&change, "me_oldpass"},
                 {&change, "me_newpass"}, {&change, "me_newpass1"}, {&enterprise, "me_password"},
                 {&login, "me_password"}};
    for (const auto &e : edits)
        EXPECT_EQ(control<QLineEdit>(e.dialog, e.edit)->maxLength(), shell::kPasswordMaxLength) << e.edit;

    // Forty characters are meant to exceed the limit, so that setText has something to cut. Above
    // a limit of 40, left() further down would return the whole string and the one extra character
    // would no longer make it too long.
    const QString typed = QString(40, QChar(0x5BC6)); // 密, two bytes in GBK
    // Typed as a person pastes it: the edits keep what they accept.
    add.show();
    control<QLineEdit>(&add, "me_yhmm")->setText(typed);
    control<QLineEdit>(&add, "me_yhmm1")->setText(typed);
    // The empty passwords make keyClicks type nothing, which leaves the pasted text in both edits.
    // They cut it to the same length, so password and confirmation still match.
    create(add, QStringLiteral("zhang"), QStringLiteral("张三"), QString(), QString(),
           QStringLiteral("东区分局"));
    EXPECT_EQ(prompter.last(), QStringLiteral("操作员保存成功!"));
    auto console = std::make_unique<shell::AppContext>(installationDir(), prompter);
    ASSERT_TRUE(console->connectMainDatabase());
    shell::TForm_login dialog(*console);
    dialog.show();
    QTest::keyClicks(control<QLineEdit>(&dialog, "ed_username"), QStringLiteral("zhang"));
    control<QLineEdit>(&dialog, "me_password")->setText(typed);
    prompter.clear();
    control<QPushButton>(&dialog, "sb_log")->click();
    EXPECT_TRUE(console->login().loginOk) << prompter.last().toStdString();

    // A longer password given to a save directly is refused with why, and nothing is stored.
    const QString longest = typed.left(shell::kPasswordMaxLength);
    const QString tooLong = longest + QLatin1Char('x');
    const QString reason = QStringLiteral("密码不能超过%1个字符").arg(shell::kPasswordMaxLength);
    // These calls bypass the dialogs and their maxLength, so the refusal has to come from the
    // functions that store the password.
    const std::function<void(const QString &)> saves[] = {
        [&](const QString &password) {
            shell::insertTaxOperator(db(),
                                     {QStringLiteral("li"), QString(), password, QStringLiteral("东区分局")});
        },
        [&](const QString &password) {
            // The current password given here is the right one, so the length of the new one is
            // the only thing left to refuse.
            shell::changeOwnPassword(db(), passwordKey(), QStringLiteral("GL00001"), QStringLiteral("adm"),
                                     password);
        },
        [&](const QString &password) {
            shell::insertEnterpriseUser(db(), passwordKey(), context->login().operateOffices,
                                        QStringLiteral("144000000000011"), QStringLiteral("qiye1"), password);
        },
        [&](const QString &password) {
            shell::resetUnitPasswords(db(), passwordKey(), context->login().operateOffices,
                                      QStringLiteral("144000000000011"), password);
        },
    };
    for (const auto &save : saves) {
        // Each attempt has its own transaction, which is never committed and ends before the next
        // save begins.
        platform::ScopedTransaction transaction(db());
        try {
            save(tooLong);
            ADD_FAILURE() << "stored";
        } catch (const platform::DbError &e) {
            EXPECT_EQ(e.message(), reason);
        }
    }
    // The administrator and zhang: the attempt to insert li left no row behind.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_czy")).toInt(), 2);
    // The old password still works, so the refused change did not touch it.
    EXPECT_TRUE(logIn(*console, QStringLiteral("admin"), QStringLiteral("adm")).ok);
    {
        platform::ScopedTransaction transaction(db());
        // The other side of the boundary: a password of exactly the permitted length is accepted.
        // It is committed before the other console tries to log in with it.
        shell::changeOwnPassword(db(), passwordKey(), QStringLiteral("GL00001"), QStringLiteral("adm"),
                                 longest);
        transaction.commit();
    }
    EXPECT_TRUE(logIn(*console, QStringLiteral("admin"), longest).ok);
}

TEST_F(TaxOperatorDialogsTest, SameNamesActOnTheSelectedNode)
{
    for (const char *c : {"NQ00001", "NQ00002"}) {
        Operator twin;
        twin.code = QString::fromLatin1(c);
        // The logins are nq00001 and nq00002, so the two operators share nothing but name and
        // office.
        twin.login = QString::fromLatin1(c).toLower();
        twin.name = QStringLiteral("王五");
        twin.unit = code(kWest);
        addOperator(twin);
    }
    shell::TForm_sw_czygl form(*context);
    form.show();
    QTreeWidgetItem *west = node(form, QStringLiteral("西区分局"));
    ASSERT_EQ(west->childCount(), 2);
    // node() would return the first 王五, so the second is reached through its office. Had the form
    // acted by name, NQ00001 could have been stopped instead of, or together with, NQ00002.
    select(form, west->child(1));
    control<QPushButton>(&form, "sb_stop")->click();
    EXPECT_EQ(status(QStringLiteral("NQ00001")), QStringLiteral("01"));
    EXPECT_EQ(status(QStringLiteral("NQ00002")), QStringLiteral("02"));
}

TEST_F(TaxOperatorDialogsTest, NewOperatorIsRefusedUntilComplete)
{
    Operator taken;
    taken.code = QStringLiteral("NQ00001");
    taken.login = QStringLiteral("zhang");
    addOperator(taken);
    shell::TForm_sw_addczy add(*context);
    add.show();
    struct Case
    {
        const char *what;
        QString login, password, confirmation, office;
        QStringList texts;
    };
    // An empty list of texts means that the click shows nothing at all: a missing login or
    // password is passed over silently, while a taken login and a differing confirmation are
    // explained.
    const Case cases[] = {
        {"login taken",
         QStringLiteral("zhang"),
         QStringLiteral("a"),
         QStringLiteral("a"),
         QStringLiteral("市局"),
         {QStringLiteral("该操作员已存在!")}},
        {"login taken but for a trailing blank",
         QStringLiteral("zhang "),
         QStringLiteral("a"),
         QStringLiteral("a"),
         QStringLiteral("市局"),
         {QStringLiteral("该操作员已存在!")}},
        {"no login", QString(), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("市局"), {}},
        {"blank login",
         QStringLiteral("  "),
         QStringLiteral("a"),
         QStringLiteral("a"),
         QStringLiteral("市局"),
         {}},
        {"no password", QStringLiteral("li"), QString(), QString(), QStringLiteral("市局"), {}},
        {"confirmation differs",
         QStringLiteral("li"),
         QStringLiteral("a"),
         QStringLiteral("b"),
         QStringLiteral("市局"),
         {QStringLiteral("您的新密码与确认密码不相符！")}},
    };
    for (const Case &c : cases) {
        prompter.clear();
        // Typing appends, so a leftover "zhang" followed by "zhang " would become "zhangzhang "
        // and no longer test the taken login.
        for (const char *edit : {"ed_dlm", "ed_yhmc", "me_yhmm", "me_yhmm1"})
            control<QLineEdit>(&add, edit)->clear();
        create(add, c.login, QString(), c.password, c.confirmation, c.office);
        EXPECT_EQ(prompter.texts, c.texts) << c.what;
    }
    // Only the administrator and the operator added above; none of the cases stored a row.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_czy")).toInt(), 2);
}

// Two consoles save a new operator at the same moment: the second waits for the first's code
// and takes the next one.
TEST_F(TaxOperatorDialogsTest, TwoConsolesCreatingAtOnceTakeDistinctCodes)
{
    std::atomic<bool> holding{false};
    std::atomic<bool> committed{false};
    QString otherCode;
    QString otherError;
    std::thread other([&] {
        // A Qt database connection may be used only in the thread that created it, so the session
        // is opened inside this thread.
        platform::DbSession session(QStringLiteral("second_console"));
        session.configure(params());
        try {
            if (!session.open())
                throw platform::DbError(session.lastError());
            platform::ScopedTransaction transaction(session);
            otherCode = shell::insertTaxOperator(session, {QStringLiteral("li"), QStringLiteral("李四"),
                                                           QStringLiteral("p"), QStringLiteral("西区分局")});
            // Set once the row is inserted but not committed, which is the moment the dialog's
            // save has to run into.
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            // Set before the commit, not after it: the waiting save may return as soon as the
            // commit is done, and would otherwise sometimes read false although it had waited.
            committed = true;
            transaction.commit();
        } catch (const platform::DbError &error) {
            otherError = error.message();
            // Also set on failure, or the main thread would poll for ever.
            holding = true;
        }
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    shell::TForm_sw_addczy add(*context);
    add.show();
    create(add, QStringLiteral("zhang"), QStringLiteral("张三"), QStringLiteral("p"), QStringLiteral("p"),
           QStringLiteral("东区分局"));
    // Must be read before join(), after which it would be true whether or not the save had waited.
    const bool waited = committed;
    other.join();
    ASSERT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_TRUE(waited) << "the save went on before the other console committed";
    EXPECT_EQ(prompter.last(), QStringLiteral("操作员保存成功!"));
    // The numbers run on from the administrator's GL00001: the first console takes 2 and the one
    // that waited takes 3.
    EXPECT_EQ(otherCode, QStringLiteral("NQ00002"));
    EXPECT_EQ(db().scalar(QStringLiteral("select czybm from dy_czy where czydlm='zhang'")).toString(),
              QStringLiteral("NQ00003"));
}

} // namespace
