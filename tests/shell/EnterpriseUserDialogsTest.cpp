#include "platform/grid/ResultGrid.h"
#include "platform/report/ReportPreview.h"
#include "shell/OfficeList.h"
#include "shell/PasswordScrambler.h"
#include "shell/TForm_chpass.h"
#include "shell/TForm_czy_dc.h"
#include "shell/TForm_czygl.h"
#include "shell/TForm_init_czymm.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/shell/OperatorsTestSupport.h"
#include "tests/support/RealClicks.h"
#include "tests/support/WindowChecks.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using testing_support::typeAndLeave;

using platform::DbSession;

const QString kUnitA = QStringLiteral("144000000000011");
const QString kUnitB = QStringLiteral("144000000000012");
const QString kOutside = QStringLiteral("144000000000013");

// Three registered units: 甲公司 and 乙公司 within the administrator's jurisdiction, 丙公司 of an
// office outside it.
class EnterpriseUserDialogsTest : public testing_support::OperatorsTest
{
protected:
    void SetUp() override
    {
        OperatorsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addOffice(QStringLiteral("14402000000"), QStringLiteral("邻市局"), QString(), 0);
        addUnit(kUnitA, QStringLiteral("甲公司"), code(kEast));
        addUnit(kUnitB, QStringLiteral("乙公司"), code(kWest));
        addUnit(kOutside, QStringLiteral("丙公司"), QStringLiteral("14402000000"));
        writeInstallation(
            QStringLiteral("[enterpriseusers]\nresetpassword=11\n\n[taxpayers]\nDefaultIdPrefix=14400000\n"));
        context = makeContext();
    }
    void addUnit(const QString &id, const QString &name, const QString &office)
    {
        insertRow(
            QStringLiteral("dy_kpdw"),
            {{QStringLiteral("qy_id"), id},
             {QStringLiteral("dwmc"), name},
             {QStringLiteral("frdb"), QStringLiteral("法人")},
             {QStringLiteral("dwdz"), QStringLiteral("东街1号")},
             {QStringLiteral("kyrq"), DbSession::dateTimeValue(QDateTime(QDate(2014, 3, 5), QTime(0, 0)))},
             {QStringLiteral("swjgbm"), office}});
    }
    void addUser(const QString &operatorCode, const QString &login, const QString &unit,
                 const QString &status = QStringLiteral("01"))
    {
        Operator user;
        user.code = operatorCode;
        user.login = login;
        user.name = login;
        user.password = QStringLiteral("old");
        user.unit = unit;
        user.status = status;
        user.taxOperator = QStringLiteral("0");
        addOperator(user);
    }
    QString scrambled(const QString &password)
    {
        return shell::scramblePasswordText(password, passwordKey());
    }
    QStringList users(const QString &unit)
    {
        QSqlQuery rows = db().exec(QStringLiteral("select czydlm,czymc,czymm,swczy,czyzt from dy_czy"
                                                  " where qy_id=:q order by czybm"),
                                   {{QStringLiteral("q"), unit}});
        QStringList all;
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < 5; ++i)
                values.append(rows.value(i).toString());
            all.append(values.join(QLatin1Char('|')));
        }
        return all;
    }
    template <typename Form> std::unique_ptr<Form> open()
    {
        return testing_support::openActive<Form>(*context);
    }
    // What the letter printed from the dialog's preview says.
    QString printedLetter(QWidget *form)
    {
        control<QPushButton>(form, "sb_print")->click();
        auto *preview = testing_support::openedPreview(form);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return {};
        const QString pdf = QDir(installationDir()).filePath(QStringLiteral("letter.pdf"));
        QString error;
        EXPECT_TRUE(preview->exportPdf(pdf, &error)) << error.toStdString();
        preview->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return report_test::pdfText(pdf);
    }
};

TEST_F(EnterpriseUserDialogsTest, UserDialogCreatesUsersAndPrintsTheLetter)
{
    QDir(installationDir()).mkpath(QStringLiteral("report"));
    ASSERT_TRUE(
        QFile::copy(qEnvironmentVariable("TARNXT_SOURCE_DIR") + QStringLiteral("/report/report_sqs.rmf"),
                    QDir(installationDir()).filePath(QStringLiteral("report/report_sqs.rmf"))));
    auto form = open<shell::TForm_czygl>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("操作员管理"));
    auto *id = control<QLineEdit>(form.get(), "ed_qyid");
    auto *login = control<QLineEdit>(form.get(), "ed_dlm");
    auto *password = control<QLineEdit>(form.get(), "me_password");
    auto *save = control<QPushButton>(form.get(), "sb_save");
    EXPECT_FALSE(save->isEnabled());

    QTest::keyClicks(id, kUnitA);
    control<QPushButton>(form.get(), "sb_find")->click();
    EXPECT_EQ(control<QLabel>(form.get(), "lb_kpdw")->text(), QStringLiteral("甲公司"));
    EXPECT_EQ(control<QLabel>(form.get(), "lb_zgswjg")->text(), QStringLiteral("东区分局"));
    EXPECT_EQ(control<QLabel>(form.get(), "lb_kyrq")->text(), QStringLiteral("2014.03.05"));
    EXPECT_TRUE(login->text().isEmpty());

    // A unit without a user is saved at once.
    typeAndLeave(login, QStringLiteral(" qiye1 "), password);
    EXPECT_TRUE(save->isEnabled());
    QTest::keyClicks(password, QStringLiteral("init1"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("操作员保存成功!")});
    EXPECT_EQ(users(kUnitA), QStringList{QStringLiteral("qiye1|qiye1|") + scrambled(QStringLiteral("init1")) +
                                         QStringLiteral("|0|01")});
    EXPECT_TRUE(id->text().isEmpty());
    EXPECT_FALSE(save->isEnabled());
    // An enterprise user does not log in to the console.
    EXPECT_FALSE(logIn(*makeContext(), QStringLiteral("qiye1"), QStringLiteral("init1")).ok);

    // The letter carries the initial password, as often as it is printed until the next find.
    for (int i = 0; i < 2; ++i) {
        const QString letter = printedLetter(form.get());
        EXPECT_TRUE(letter.contains(QStringLiteral("甲公司"))) << letter.toStdString();
        EXPECT_TRUE(letter.contains(QStringLiteral("qiye1")));
        EXPECT_TRUE(letter.contains(QStringLiteral("init1")));
    }
    QTest::keyClicks(id, kUnitA);
    control<QPushButton>(form.get(), "sb_find")->click();
    EXPECT_EQ(login->text(), QStringLiteral("qiye1"));
    const QString reprint = printedLetter(form.get());
    EXPECT_TRUE(reprint.contains(QStringLiteral("qiye1")));
    EXPECT_FALSE(reprint.contains(QStringLiteral("init1")));

    // The login name is unique whatever blanks surround it.
    prompter.clear();
    typeAndLeave(login, QStringLiteral("qiye1 "), password);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("该操作员登录名已存在,请重新输入!")});
    EXPECT_FALSE(save->isEnabled());

    // A unit that has a user asks before a second one; only Yes stores it.
    typeAndLeave(login, QStringLiteral("qiye2"), password);
    QTest::keyClicks(password, QStringLiteral("p2"));
    prompter.clear();
    prompter.answers = {platform::Prompter::Answer::No};
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(prompter.texts, (QStringList{QStringLiteral("该开票单位的操作员已存在!"),
                                           QStringLiteral("您真的为该企业增加一名开票员吗?")}));
    EXPECT_EQ(users(kUnitA).size(), 1);
    prompter.clear();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(prompter.last(), QStringLiteral("操作员保存成功!"));
    EXPECT_EQ(users(kUnitA).size(), 2);
}

TEST_F(EnterpriseUserDialogsTest, UserDialogStoresNothingWithoutRightLoginOrPassword)
{
    auto form = open<shell::TForm_czygl>();
    auto *id = control<QLineEdit>(form.get(), "ed_qyid");
    auto *login = control<QLineEdit>(form.get(), "ed_dlm");
    auto *password = control<QLineEdit>(form.get(), "me_password");
    auto *save = control<QPushButton>(form.get(), "sb_save");

    QTest::keyClicks(id, kOutside);
    control<QPushButton>(form.get(), "sb_find")->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("您没有该户的操作权限！")});
    typeAndLeave(login, QStringLiteral("qiye9"), password);
    EXPECT_FALSE(save->isEnabled()) << "no unit confirmed";

    id->clear();
    QTest::keyClicks(id, kUnitB);
    control<QPushButton>(form.get(), "sb_find")->click();
    typeAndLeave(login, QStringLiteral("qiye9"), password);
    ASSERT_TRUE(save->isEnabled());
    prompter.clear();
    QTest::mouseClick(save, Qt::LeftButton); // no password
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_TRUE(users(kUnitB).isEmpty());

    // The right is checked again by the save itself.
    QTest::keyClicks(password, QStringLiteral("p"));
    context->login().operateOffices = shell::OfficeList({code(kEast)});
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(prompter.last().section(QLatin1Char('\n'), 0, 0), QStringLiteral("操作员保存失败!"));
    EXPECT_TRUE(users(kUnitB).isEmpty());

    // Editing the id after the find takes the confirmation back.
    context->login().operateOffices = shell::OfficeList::parse(allOffices());
    QTest::keyClicks(id, QStringLiteral("9"));
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(EnterpriseUserDialogsTest, ResetGivesEveryLoginOfTheUnitTheInstallationsPassword)
{
    addUser(QStringLiteral("NQ00011"), QStringLiteral("qiye1"), kUnitA);
    addUser(QStringLiteral("NQ00012"), QStringLiteral("qiye2"), kUnitA);
    addUser(QStringLiteral("NQ00013"), QStringLiteral("qiye3"), kUnitB);
    auto form = open<shell::TForm_init_czymm>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("初始化开票单位操作员密码"));
    auto *id = control<QLineEdit>(form.get(), "ed_qyid");
    auto *login = control<QLineEdit>(form.get(), "ed_dlm");
    auto *find = control<QPushButton>(form.get(), "sb_find");
    auto *save = control<QPushButton>(form.get(), "sb_save");

    QTest::keyClicks(id, kUnitB);
    find->click();
    EXPECT_EQ(control<QLabel>(form.get(), "lb_qymc")->text(), QStringLiteral("乙公司"));
    EXPECT_EQ(login->text(), QStringLiteral("qiye3"));
    EXPECT_TRUE(login->isReadOnly());

    id->clear();
    QTest::keyClicks(id, kUnitA);
    find->click();
    EXPECT_EQ(login->text(), QStringLiteral("qiye1"));
    EXPECT_FALSE(login->isReadOnly()) << "with two users either may be named";
    login->setText(QStringLiteral("nobody"));
    save->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("该操作员登录名不存在！")});

    login->setText(QStringLiteral("qiye2"));
    prompter.clear();
    save->click();
    EXPECT_EQ(prompter.texts, (QStringList{QStringLiteral("您真的要初始化该开票单位用户密码吗?"),
                                           QStringLiteral("用户密码已初始为 11")}));
    for (const QString &user : users(kUnitA))
        EXPECT_EQ(user.section(QLatin1Char('|'), 2, 2), scrambled(QStringLiteral("11")));
    EXPECT_EQ(users(kUnitB).first().section(QLatin1Char('|'), 2, 2), scrambled(QStringLiteral("old")));
    EXPECT_TRUE(login->text().isEmpty());
    EXPECT_FALSE(save->isEnabled());

    // Three users: the find leaves the dialog as it was.
    addUser(QStringLiteral("NQ00014"), QStringLiteral("qiye4"), kUnitA);
    find->click();
    EXPECT_TRUE(login->text().isEmpty());
}

TEST_F(EnterpriseUserDialogsTest, ResetAsksForTheOperateRightOnFindAndSave)
{
    addUser(QStringLiteral("NQ00011"), QStringLiteral("qiye1"), kUnitA);
    addUser(QStringLiteral("NQ00013"), QStringLiteral("qiye3"), kOutside);
    auto form = open<shell::TForm_init_czymm>();
    auto *id = control<QLineEdit>(form.get(), "ed_qyid");
    auto *save = control<QPushButton>(form.get(), "sb_save");
    QTest::keyClicks(id, kOutside);
    control<QPushButton>(form.get(), "sb_find")->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("您没有该户的操作权限！")});
    EXPECT_FALSE(save->isEnabled());

    id->clear();
    QTest::keyClicks(id, kUnitA);
    control<QPushButton>(form.get(), "sb_find")->click();
    ASSERT_TRUE(save->isEnabled());
    context->login().operateOffices = shell::OfficeList({code(kWest)});
    save->click();
    EXPECT_EQ(prompter.last().section(QLatin1Char('\n'), 0, 0), QStringLiteral("用户密码初始化失败!"));
    EXPECT_EQ(users(kUnitA).first().section(QLatin1Char('|'), 2, 2), scrambled(QStringLiteral("old")));

    // Without a reset password in the installation nothing is reset.
    writeInstallation();
    context = makeContext();
    auto bare = open<shell::TForm_init_czymm>();
    QTest::keyClicks(control<QLineEdit>(bare.get(), "ed_qyid"), kUnitA);
    control<QPushButton>(bare.get(), "sb_find")->click();
    control<QPushButton>(bare.get(), "sb_save")->click();
    // The refusal names the file and the setting to fill in.
    EXPECT_EQ(prompter.last(),
              QStringLiteral("安装设置中缺少初始密码，无法初始化！\n请在 %1 的 [enterpriseusers] "
                             "resetpassword 中设置。")
                  .arg(QDir(installationDir()).filePath(QStringLiteral("installation.ini"))));
    EXPECT_EQ(users(kUnitA).first().section(QLatin1Char('|'), 2, 2), scrambled(QStringLiteral("old")));
}

TEST_F(EnterpriseUserDialogsTest, OwnPasswordChangesOnlyWithTheOldOne)
{
    auto form = open<shell::TForm_chpass>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("更改用户密码"));
    auto *oldPass = control<QLineEdit>(form.get(), "me_oldpass");
    auto *newPass = control<QLineEdit>(form.get(), "me_newpass");
    auto *confirm = control<QLineEdit>(form.get(), "me_newpass1");
    auto *save = control<QPushButton>(form.get(), "sb_save");
    EXPECT_FALSE(save->isEnabled());

    typeAndLeave(oldPass, QStringLiteral("bad"), newPass);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("用户密码输入错误！")});
    EXPECT_FALSE(save->isEnabled());
    typeAndLeave(oldPass, QStringLiteral(" adm "), newPass); // compared without outer blanks
    EXPECT_TRUE(save->isEnabled());

    struct Case
    {
        QString password, confirmation, text;
    };
    const Case refused[] = {
        {QStringLiteral("new1"), QStringLiteral("new2"), QStringLiteral("您的新密码与确认密码不相符！")},
        {QStringLiteral("   "), QStringLiteral("   "), QStringLiteral("密码为空，请重新输入口令！")},
    };
    for (const Case &c : refused) {
        newPass->setText(c.password);
        confirm->setText(c.confirmation);
        save->click();
        EXPECT_EQ(prompter.last(), c.text);
        EXPECT_TRUE(logIn(*makeContext(), QStringLiteral("admin"), QStringLiteral("adm")).ok);
    }

    newPass->setText(QStringLiteral(" new1 "));
    confirm->setText(QStringLiteral(" new1 "));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(prompter.last(), QStringLiteral("密码更改成功！"));
    EXPECT_TRUE(logIn(*makeContext(), QStringLiteral("admin"), QStringLiteral("new1")).ok);
    EXPECT_FALSE(logIn(*makeContext(), QStringLiteral("admin"), QStringLiteral("adm")).ok);

    // The old password is checked again by the save: it no longer matches.
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(prompter.last().section(QLatin1Char('\n'), 0, 0), QStringLiteral("密码更改失败！"));
}

TEST_F(EnterpriseUserDialogsTest, RegisterListsUsersOfRegisteredUnitsByCondition)
{
    addUser(QStringLiteral("NQ00011"), QStringLiteral("qiye1"), kUnitA);
    addUser(QStringLiteral("NQ00012"), QStringLiteral("qiye2"), kUnitA, QStringLiteral("02"));
    addUser(QStringLiteral("NQ00013"), QStringLiteral("qiye3"), kUnitB);
    addUser(QStringLiteral("NQ00014"), QStringLiteral("qiye4"), QStringLiteral("144000009999999")); // no unit
    auto form = open<shell::TForm_czy_dc>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("开票单位操作员清册"));
    auto *condition = control<QComboBox>(form.get(), "cbb_tj");
    auto *text = control<QLineEdit>(form.get(), "ed_tj");
    auto *grid = control<platform::ResultGrid>(form.get(), "DBGridEh_czyqc");
    EXPECT_EQ(condition->currentIndex(), -1);

    struct Case
    {
        int condition;
        QString text;
        QStringList logins;
    };
    const Case cases[] = {
        {-1, QString(), {QStringLiteral("qiye1"), QStringLiteral("qiye2"), QStringLiteral("qiye3")}},
        {0, kUnitA, {QStringLiteral("qiye1"), QStringLiteral("qiye2")}},
        {1, QStringLiteral("乙"), {QStringLiteral("qiye3")}},
        {2, QStringLiteral("qiye2"), {QStringLiteral("qiye2")}},
        {2, QString(), {QStringLiteral("qiye1"), QStringLiteral("qiye2"), QStringLiteral("qiye3")}},
        {1, QStringLiteral("' or '1'='1"), {}},
    };
    for (const Case &c : cases) {
        condition->setCurrentIndex(c.condition);
        text->setText(c.text);
        control<QPushButton>(form.get(), "sb_find")->click();
        QStringList logins;
        for (int row = 0; row < grid->rowCount(); ++row)
            logins.append(grid->view()->model()->index(row, 3).data().toString());
        EXPECT_EQ(logins, c.logins) << c.condition << " " << c.text.toStdString();
    }
    EXPECT_EQ(grid->visibleColumns().size(), 6);

    // A stopped user is drawn on teal.
    condition->setCurrentIndex(0);
    text->setText(kUnitA);
    control<QPushButton>(form.get(), "sb_find")->click();
    const QAbstractItemModel *model = grid->view()->model();
    EXPECT_EQ(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 128, 128));
    EXPECT_FALSE(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>().isValid());

    // Leaving the edit completes a short taxpayer number while that condition is chosen.
    typeAndLeave(text, QStringLiteral("11"), condition);
    EXPECT_EQ(text->text(), kUnitA);
    condition->setCurrentIndex(2);
    typeAndLeave(text, QStringLiteral("11"), condition);
    EXPECT_EQ(text->text(), QStringLiteral("11"));
}

} // namespace
