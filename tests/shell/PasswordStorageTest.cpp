/*
 * Drives the login, new-operator and change-password dialogs against a real table and reads the
 * stored password column after each step. Tax operators must end up with argon2id hashes, whether
 * newly created, changed, or upgraded at login from the scrambled form, while enterprise users
 * keep the scrambled form. The dialogs write through consoles of their own and the tests read
 * through the fixture's session. All consoles share the fixture's prompter, so it has to be
 * cleared before a step whose messages are compared as a whole list.
 */
#include "shell/EnterpriseUsers.h"
#include "shell/PasswordScrambler.h"
#include "shell/TForm_chpass.h"
#include "shell/TForm_login.h"
#include "shell/TForm_sw_addczy.h"
#include "tests/shell/OperatorsTestSupport.h"
#include "tests/support/RealClicks.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The tests compare this prefix alone, because the salt makes the rest of a hash unpredictable.
const QString kHashPrefix = QStringLiteral("$argon2id$");

class PasswordStorageTest : public testing_support::OperatorsTest
{
protected:
    QString stored(const QString &login)
    {
        return db()
            .scalar(QStringLiteral("select czymm from dy_czy where czydlm=:dlm"),
                    {{QStringLiteral("dlm"), login}})
            .toString();
    }

    // Logs in through the login dialog of a console of its own; what it said is in the prompter.
    bool logInThroughDialog(const QString &login, const QString &password)
    {
        // A fresh context for each attempt keeps an earlier login from counting as this one's
        // success and leaves the administrator's context untouched.
        shell::AppContext console(installationDir(), prompter);
        EXPECT_TRUE(console.connectMainDatabase()) << console.db().lastError().toStdString();
        shell::TForm_login dialog(console);
        dialog.show();
        QTest::keyClicks(control<QLineEdit>(&dialog, "ed_username"), login);
        QTest::keyClicks(control<QLineEdit>(&dialog, "me_password"), password);
        // Cleared just before the click, so a caller can compare the whole list of texts with what
        // this attempt said.
        prompter.clear();
        QTest::mouseClick(control<QPushButton>(&dialog, "sb_log"), Qt::LeftButton);
        return console.login().loginOk;
    }

    // Creates a tax operator through the dialog, as the logged-in administrator. The password is
    // typed twice because the dialog has a confirmation field, and a refused save shows up here as
    // a failed expectation.
    void create(const QString &login, const QString &password)
    {
        shell::TForm_sw_addczy add(*context);
        add.show();
        QTest::keyClicks(control<QLineEdit>(&add, "ed_dlm"), login);
        QTest::keyClicks(control<QLineEdit>(&add, "me_yhmm"), password);
        QTest::keyClicks(control<QLineEdit>(&add, "me_yhmm1"), password);
        control<QComboBox>(&add, "cbb_dw")->setCurrentText(QStringLiteral("东区分局"));
        QTest::mouseClick(control<QPushButton>(&add, "sb_save"), Qt::LeftButton);
        EXPECT_EQ(prompter.last(), QStringLiteral("操作员保存成功!"));
    }
};

// Follows one operator from creation through logins to a password change. Two operators get the
// same password so that their stored values can be compared.
TEST_F(PasswordStorageTest, NewTaxOperatorsAndChangedPasswordsAreStoredAsSaltedHashes)
{
    create(QStringLiteral("zhang"), QStringLiteral("same pw"));
    create(QStringLiteral("li"), QStringLiteral("same pw"));
    const QString zhang = stored(QStringLiteral("zhang"));
    EXPECT_TRUE(zhang.startsWith(kHashPrefix)) << zhang.toStdString();
    EXPECT_LE(zhang.size(), shell::kStoredPasswordCapacity);
    // Salted: the same password is stored differently, and nothing of the scrambled form is kept.
    EXPECT_NE(stored(QStringLiteral("li")), zhang);
    EXPECT_FALSE(zhang.contains(shell::scramblePasswordText(QStringLiteral("same pw"), passwordKey())));

    EXPECT_TRUE(logInThroughDialog(QStringLiteral("zhang"), QStringLiteral("same pw")));
    EXPECT_FALSE(logInThroughDialog(QStringLiteral("zhang"), QStringLiteral("same")));
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("用户口令错误！")});
    // Neither the accepted nor the refused login may rewrite a value that is already a hash.
    EXPECT_EQ(stored(QStringLiteral("zhang")), zhang);

    // The operator's own change: the old password is checked against the hash, the new one hashed.
    shell::AppContext console(installationDir(), prompter);
    ASSERT_TRUE(console.connectMainDatabase());
    // The change dialog works on the operator logged in to its console, so the login state has to
    // be set before the form opens.
    ASSERT_TRUE(logIn(console, QStringLiteral("zhang"), QStringLiteral("same pw")).ok);
    auto form = testing_support::openActive<shell::TForm_chpass>(console);
    auto *newPass = control<QLineEdit>(form.get(), "me_newpass");
    auto *save = control<QPushButton>(form.get(), "sb_save");
    prompter.clear();
    // Leaving the old-password field is what triggers its check, so the message appears before
    // anything is saved.
    testing_support::typeAndLeave(control<QLineEdit>(form.get(), "me_oldpass"), QStringLiteral("same"),
                                  newPass);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("用户密码输入错误！")});
    testing_support::typeAndLeave(control<QLineEdit>(form.get(), "me_oldpass"), QStringLiteral("same pw"),
                                  newPass);
    // A click on a disabled button does nothing, so the test stops here rather than fail later on
    // an unchanged password.
    ASSERT_TRUE(save->isEnabled());
    newPass->setText(QStringLiteral("new pw"));
    control<QLineEdit>(form.get(), "me_newpass1")->setText(QStringLiteral("new pw"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(prompter.last(), QStringLiteral("密码更改成功！"));
    const QString changed = stored(QStringLiteral("zhang"));
    EXPECT_TRUE(changed.startsWith(kHashPrefix)) << changed.toStdString();
    EXPECT_NE(changed, zhang);
    EXPECT_TRUE(logInThroughDialog(QStringLiteral("zhang"), QStringLiteral("new pw")));
    EXPECT_FALSE(logInThroughDialog(QStringLiteral("zhang"), QStringLiteral("same pw")));
}

// Rows stored before: a tax operator's scrambled form lets the operator in once and is replaced by
// a hash at that login; an enterprise user's keeps the form its invoicing client reads.
TEST_F(PasswordStorageTest, AScrambledFormLogsInOnceAndIsThenReplacedByAHash)
{
    // Scrambling has no salt: the same password and key give the same text, so stored values can
    // be compared exactly.
    const QString scrambled = shell::scramblePasswordText(QStringLiteral("pw"), passwordKey());
    Operator zhang;
    zhang.code = QStringLiteral("NQ00001");
    zhang.login = QStringLiteral("zhang");
    zhang.password = QStringLiteral("pw");
    addOperator(zhang);
    // The copy keeps the password, so both rows start with the same scrambled text and differ in
    // code, login, unit and the tax operator flag.
    Operator enterprise = zhang;
    enterprise.code = QStringLiteral("NQ00002");
    enterprise.login = QStringLiteral("qiye");
    enterprise.unit = QStringLiteral("144000000000011");
    enterprise.taxOperator = QStringLiteral("0");
    addOperator(enterprise);
    // Makes sure the row really starts in the scrambled form; otherwise the replacement below
    // would prove nothing.
    ASSERT_EQ(stored(QStringLiteral("zhang")), scrambled);

    EXPECT_FALSE(logInThroughDialog(QStringLiteral("zhang"), QStringLiteral("px")));
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("用户口令错误！")});
    // A wrong password must leave the scrambled form in place, since replacement belongs to a
    // successful login.
    EXPECT_EQ(stored(QStringLiteral("zhang")), scrambled);

    EXPECT_TRUE(logInThroughDialog(QStringLiteral("zhang"), QStringLiteral("pw")));
    const QString hashed = stored(QStringLiteral("zhang"));
    EXPECT_TRUE(hashed.startsWith(kHashPrefix)) << hashed.toStdString();
    // This second login is checked against the hash, and the stored value must stay the same
    // afterwards.
    EXPECT_TRUE(logInThroughDialog(QStringLiteral("zhang"), QStringLiteral("pw")));
    EXPECT_EQ(stored(QStringLiteral("zhang")), hashed);

    // The password is right, yet this dialog refuses an enterprise user, with a different text
    // from the one for a wrong password, and the row stays as it was.
    EXPECT_FALSE(logInThroughDialog(QStringLiteral("qiye"), QStringLiteral("pw")));
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("用户登录名或密码不正确！")});
    EXPECT_EQ(stored(QStringLiteral("qiye")).toLatin1(), scrambled.toLatin1());
    // A change of an enterprise user's password keeps its kind of stored form.
    {
        platform::ScopedTransaction transaction(db());
        // Called directly because this user cannot log in to a console here; the caller supplies
        // the transaction and commits it.
        shell::changeOwnPassword(db(), passwordKey(), enterprise.code, QStringLiteral("pw"),
                                 QStringLiteral("new"));
        transaction.commit();
    }
    EXPECT_EQ(stored(QStringLiteral("qiye")),
              shell::scramblePasswordText(QStringLiteral("new"), passwordKey()));
}

} // namespace
