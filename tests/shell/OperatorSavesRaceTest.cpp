#include "shell/EnterpriseUsers.h"
#include "shell/MainMenu.h"
#include "shell/MenuRights.h"
#include "shell/TForm_czygl.h"
#include "shell/TForm_menu.h"
#include "shell/TForm_right.h"
#include "shell/TForm_sw_addczy.h"
#include "shell/TaxOperators.h"
#include "tests/shell/OperatorsTestSupport.h"
#include "tests/support/AnotherConsole.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using platform::DbSession;
using platform::ScopedTransaction;

const QString kUnit = QStringLiteral("144000000000011");

// Another console holds a save of operators open, uncommitted, while this console's dialog
// saves the same thing: the dialog waits for it, and exactly one of the two is recorded.
class OperatorSavesRaceTest : public testing_support::OperatorsTest
{
protected:
    void SetUp() override
    {
        OperatorsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        insertRow(QStringLiteral("dy_kpdw"), {{QStringLiteral("qy_id"), kUnit},
                                              {QStringLiteral("dwmc"), QStringLiteral("甲公司")},
                                              {QStringLiteral("swjgbm"), code(kEast)}});
    }

    // The other console saves `save` in its own transaction and holds it at its commit.
    void holdOther(testing_support::AnotherConsole &other, std::function<void(DbSession &)> save)
    {
        ASSERT_TRUE(other.hold([save](DbSession &session) {
            ScopedTransaction transaction(session);
            save(session);
            transaction.commit();
        })) << other.error().toStdString();
        other.commitAfter(std::chrono::milliseconds(400));
    }
    // The other console's save of a new tax operator under `login`.
    std::function<void(DbSession &)> newTaxOperator(const QString &login)
    {
        return [login](DbSession &session) {
            shell::insertTaxOperator(
                session, {login, QStringLiteral("李四"), QStringLiteral("p"), QStringLiteral("西区分局")});
        };
    }
    // Saves a new tax operator through the new-operator dialog.
    void addThroughDialog(const QString &login)
    {
        shell::TForm_sw_addczy add(*context);
        add.show();
        QTest::keyClicks(control<QLineEdit>(&add, "ed_dlm"), login);
        control<QLineEdit>(&add, "ed_yhmc")->setText(QStringLiteral("张三"));
        QTest::keyClicks(control<QLineEdit>(&add, "me_yhmm"), QStringLiteral("p"));
        QTest::keyClicks(control<QLineEdit>(&add, "me_yhmm1"), QStringLiteral("p"));
        control<QComboBox>(&add, "cbb_dw")->setCurrentText(QStringLiteral("东区分局"));
        QTest::mouseClick(control<QPushButton>(&add, "sb_save"), Qt::LeftButton);
    }
    // Saves a new enterprise user of kUnit through the user dialog.
    void addUserThroughDialog(const QString &login)
    {
        shell::TForm_czygl users(*context);
        users.show();
        QApplication::setActiveWindow(&users);
        QTest::keyClicks(control<QLineEdit>(&users, "ed_qyid"), kUnit);
        control<QPushButton>(&users, "sb_find")->click();
        auto *edit = control<QLineEdit>(&users, "ed_dlm");
        auto *password = control<QLineEdit>(&users, "me_password");
        edit->setFocus();
        QTest::keyClicks(edit, login);
        QTest::mouseClick(password, Qt::LeftButton);
        QTest::keyClicks(password, QStringLiteral("init1"));
        QTest::mouseClick(control<QPushButton>(&users, "sb_save"), Qt::LeftButton);
    }
    QStringList codesOf(const QString &login)
    {
        QStringList codes;
        QSqlQuery rows =
            db().exec(QStringLiteral("select czybm from dy_czy where czydlm=:dlm order by czybm"),
                      {{QStringLiteral("dlm"), login}});
        while (rows.next())
            codes.append(rows.value(0).toString());
        return codes;
    }
};

// Both consoles create an operator under the same login name: the one that began first is
// recorded, the dialog's save waits for it and is refused with its failure text and why.
TEST_F(OperatorSavesRaceTest, TheSameLoginNameFromTwoConsolesIsRecordedOnce)
{
    const struct
    {
        const char *what;
        bool enterpriseUser; // of the dialog; the other console creates a tax operator
        QString shown;
    } cases[] = {
        {"tax operator", false, QStringLiteral("操作员保存失败!\n登录名 zhang_0 已存在")},
        {"enterprise user", true, QStringLiteral("操作员保存失败!\n该操作员登录名已存在,请重新输入!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString login = QStringLiteral("zhang_") + QString::number(c.enterpriseUser);
        testing_support::AnotherConsole other(params());
        holdOther(other, newTaxOperator(login));
        prompter.clear();
        if (c.enterpriseUser)
            addUserThroughDialog(login);
        else
            addThroughDialog(login);
        EXPECT_TRUE(other.finish()) << other.error().toStdString();
        EXPECT_EQ(prompter.last(), c.shown);
        EXPECT_EQ(codesOf(login).size(), 1);
    }
}

// Different operators saved at the same moment take the next codes one after the other, tax
// operators and enterprise users alike, since they share one numbering.
TEST_F(OperatorSavesRaceTest, OperatorsSavedAtOnceTakeDistinctCodes)
{
    {
        testing_support::AnotherConsole other(params());
        holdOther(other, newTaxOperator(QStringLiteral("li")));
        addThroughDialog(QStringLiteral("zhang"));
        EXPECT_TRUE(other.finish()) << other.error().toStdString();
        EXPECT_EQ(prompter.last(), QStringLiteral("操作员保存成功!"));
    }
    {
        testing_support::AnotherConsole other(params());
        holdOther(other, newTaxOperator(QStringLiteral("wang")));
        addUserThroughDialog(QStringLiteral("qiye1"));
        EXPECT_TRUE(other.finish()) << other.error().toStdString();
        EXPECT_EQ(prompter.last(), QStringLiteral("操作员保存成功!"));
    }
    EXPECT_EQ(codesOf(QStringLiteral("li")), QStringList{QStringLiteral("NQ00002")});
    EXPECT_EQ(codesOf(QStringLiteral("zhang")), QStringList{QStringLiteral("NQ00003")});
    EXPECT_EQ(codesOf(QStringLiteral("wang")), QStringList{QStringLiteral("NQ00004")});
    EXPECT_EQ(codesOf(QStringLiteral("qiye1")), QStringList{QStringLiteral("NQ00005")});
}

// Another console deletes the operator while the rights dialog saves its rights or a
// jurisdiction: the save waits for the deletion and is refused, nothing is left half-written.
TEST_F(OperatorSavesRaceTest, RightsOfAnOperatorDeletedMeanwhileAreRefused)
{
    const struct
    {
        const char *page;
        const char *button;
    } saves[] = {{"ts_1", "sb_apply"}, {"ts_3", "sb_cxswjg"}, {"ts_4", "sb_czswjg"}, {"ts_5", "sb_jzswjg"}};
    for (const auto &save : saves) {
        SCOPED_TRACE(save.button);
        Operator li;
        li.code = QStringLiteral("NQ00009");
        li.login = QStringLiteral("li");
        li.name = QStringLiteral("李四");
        li.unit = code(kWest);
        addOperator(li);
        shell::TForm_right form(*context, li.code);
        form.show();
        auto *pages = form.findChild<QTabWidget *>();
        ASSERT_NE(pages, nullptr);
        pages->setCurrentWidget(control<QWidget>(&form, save.page));

        testing_support::AnotherConsole other(params());
        holdOther(other, [code = li.code](DbSession &session) {
            shell::changeTaxOperator(session, {}, code, shell::OperatorChange::Delete);
        });
        prompter.clear();
        QTest::mouseClick(control<QPushButton>(&form, save.button), Qt::LeftButton);
        EXPECT_TRUE(other.finish()) << other.error().toStdString();
        EXPECT_EQ(prompter.last(), QStringLiteral("权限分配失败！\n操作员 NQ00009 不存在"));
        EXPECT_FALSE(db().exists(QStringLiteral("select czybm from dy_czy where czybm='NQ00009'")));
    }
}

// Two consoles generate the menu table at the same moment: both finish, and the table holds
// one generation, not two.
TEST_F(OperatorSavesRaceTest, MenuTableGeneratedFromTwoConsolesHoldsOneGeneration)
{
    const QList<shell::MenuTableRow> rows = shell::menuTableRows(shell::mainMenuEntries());
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold([rows](DbSession &session) { shell::generateMenuTable(session, rows); }))
        << other.error().toStdString();
    other.commitAfter(std::chrono::milliseconds(400));
    shell::TForm_menu form(*context);
    QTest::mouseClick(control<QPushButton>(&form, "sb_exec"), Qt::LeftButton);
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_EQ(prompter.last(), QStringLiteral("菜单生成完毕！"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_menu")).toInt(), rows.size());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(distinct menu_name) from fp_menu")).toInt(),
              rows.size());
}

} // namespace
