#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/EnterpriseUsers.h"
#include "shell/LoginCheck.h"
#include "shell/OperatorStartup.h"
#include "shell/TForm_czy_dc.h"
#include "shell/TForm_czygl.h"
#include "shell/TForm_init_czymm.h"
#include "tests/support/RealClicks.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"
#include "tools/Installer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

using testing_support::typeAndLeave;

// A bureau as the installation tool leaves it: the office, its window unit registered under
// the office code, and the first administrator, a tax operator who carries that same code in
// qy_id; a console logged in as that administrator.
class InstalledBureauTest : public testing_support::DatabaseTest
{
protected:
    bool wantsSchema() const override { return false; }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeInstallation(QStringLiteral("[enterpriseusers]\nresetpassword=11\n"));
        const shell::ConsoleSettings settings = shell::ConsoleSettings::load(installationDir());
        const tools::InstallResult installed =
            tools::installDatabase(db(), settings, tools::FirstAdministrator());
        adminLogin = installed.login;
        adminPassword = installed.password;
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase()) << context->db().lastError().toStdString();
        ASSERT_TRUE(logIn(adminLogin, adminPassword));
    }
    void TearDown() override
    {
        context.reset();
        DatabaseTest::TearDown();
    }

    bool logIn(const QString &login, const QString &password)
    {
        const shell::LoginResult result =
            shell::checkLogin(context->db(), context->settings().passwordKey, login, password);
        shell::applyLogin(result, context->login());
        if (result.ok)
            shell::loadOperatorStartup(context->db(), context->login());
        return result.ok;
    }

    template <typename T> static T *control(QWidget *form, const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    template <typename Form> std::unique_ptr<Form> open()
    {
        return testing_support::openActive<Form>(*context);
    }
    // The logins the register lists for a condition (-1: none) and its text.
    QStringList listed(int condition, const QString &text)
    {
        auto form = open<shell::TForm_czy_dc>();
        control<QComboBox>(form.get(), "cbb_tj")->setCurrentIndex(condition);
        control<QLineEdit>(form.get(), "ed_tj")->setText(text);
        control<QPushButton>(form.get(), "sb_find")->click();
        auto *grid = control<platform::ResultGrid>(form.get(), "DBGridEh_czyqc");
        QStringList logins;
        for (int row = 0; row < grid->rowCount(); ++row)
            logins.append(grid->view()->model()->index(row, 3).data().toString().trimmed());
        return logins;
    }
    QString storedAdminPassword()
    {
        return db()
            .scalar(QStringLiteral("select czymm from dy_czy where czydlm=:dlm"),
                    {{QStringLiteral("dlm"), adminLogin}})
            .toString();
    }

    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    QString adminLogin;
    QString adminPassword;
};

// The administrator carries the office code in qy_id like an enterprise user of the window unit
// would: the enterprise-user dialogs never find, list or reset it.
TEST_F(InstalledBureauTest, EnterpriseUserDialogsNeverTouchTheBureausTaxOperators)
{
    const QString office = QString::fromLatin1(tools::kDefaultOfficeCode);
    const QString storedBefore = storedAdminPassword();

    {
        auto reset = open<shell::TForm_init_czymm>();
        QTest::keyClicks(control<QLineEdit>(reset.get(), "ed_qyid"), office);
        control<QPushButton>(reset.get(), "sb_find")->click();
        EXPECT_TRUE(control<QLineEdit>(reset.get(), "ed_dlm")->text().isEmpty());
        EXPECT_TRUE(control<QLabel>(reset.get(), "lb_qymc")->text().isEmpty());
        EXPECT_FALSE(control<QPushButton>(reset.get(), "sb_save")->isEnabled());
    }
    // The reset itself finds no enterprise user of the window unit either.
    {
        platform::ScopedTransaction transaction(db());
        EXPECT_THROW(shell::resetUnitPasswords(db(), context->settings().passwordKey,
                                               context->login().operateOffices, office, QStringLiteral("11")),
                     platform::DbError);
    }
    EXPECT_TRUE(listed(-1, QString()).isEmpty());
    EXPECT_TRUE(listed(0, office).isEmpty());
    EXPECT_TRUE(listed(2, adminLogin).isEmpty());

    // The window unit has no user yet, so its first one is saved without the question.
    {
        auto users = open<shell::TForm_czygl>();
        QTest::keyClicks(control<QLineEdit>(users.get(), "ed_qyid"), office);
        control<QPushButton>(users.get(), "sb_find")->click();
        EXPECT_EQ(control<QLabel>(users.get(), "lb_kpdw")->text(),
                  QString::fromUtf8(tools::kDefaultOfficeName));
        auto *login = control<QLineEdit>(users.get(), "ed_dlm");
        auto *password = control<QLineEdit>(users.get(), "me_password");
        EXPECT_TRUE(login->text().isEmpty());
        typeAndLeave(login, QStringLiteral("chuangkou"), password);
        QTest::keyClicks(password, QStringLiteral("init1"));
        prompter.clear();
        QTest::mouseClick(control<QPushButton>(users.get(), "sb_save"), Qt::LeftButton);
        EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("操作员保存成功!")});
    }
    EXPECT_EQ(listed(-1, QString()), QStringList{QStringLiteral("chuangkou")});
    EXPECT_EQ(listed(0, office), QStringList{QStringLiteral("chuangkou")});

    // Now the reset finds that user alone and resets only it.
    {
        auto reset = open<shell::TForm_init_czymm>();
        QTest::keyClicks(control<QLineEdit>(reset.get(), "ed_qyid"), office);
        control<QPushButton>(reset.get(), "sb_find")->click();
        auto *login = control<QLineEdit>(reset.get(), "ed_dlm");
        EXPECT_EQ(login->text(), QStringLiteral("chuangkou"));
        EXPECT_TRUE(login->isReadOnly()) << "one user only";
        prompter.clear();
        control<QPushButton>(reset.get(), "sb_save")->click();
        EXPECT_EQ(prompter.last(), QStringLiteral("用户密码已初始为 11"));
    }
    EXPECT_EQ(storedAdminPassword(), storedBefore);
    EXPECT_TRUE(logIn(adminLogin, adminPassword));
    EXPECT_FALSE(logIn(adminLogin, QStringLiteral("11")));
}

} // namespace
