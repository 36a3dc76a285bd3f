/*
 * Runs the console's start as an operator meets it: the login dialog, the main database opening
 * behind it, then the main window with its menus set by rights and settings. The fixture stores a
 * clerk with a few rights and an administrator with none, and the tests log in as one of them
 * through startAndLogin. The order is fixed: settings are written first, then context and startup
 * are built, then the login runs, and the main window is made after it succeeds. What the console
 * says is read from the recording prompter, and what a menu item opens is supplied by the dialog
 * registry.
 */
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/ConsoleStartup.h"
#include "shell/DialogRegistry.h"
#include "shell/TForm_login.h"
#include "shell/TForm_tarnserver_main.h"
#include "tests/shell/ShellDatabaseTest.h"
#include "tests/support/RecordingPrompter.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class ConsoleStartTest : public testing_support::ShellDatabaseTest
{
protected:
    void SetUp() override
    {
        ShellDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rights are one text of item codes separated by commas, with a comma at the end. The
        // codes are spelled like the menu actions, so "n_2006" keeps its small letter.
        const Operator clerk = wang(QStringLiteral("pw1"), QStringLiteral("N_1001,n_2006,N_2031,N_2030,"));
        addOperator(clerk);

        // The copy keeps the clerk's password, so both log in with "pw1". With the rights cleared,
        // whatever the administrator may do has to come from the operator code.
        Operator admin = clerk;
        admin.code = QStringLiteral("GL00001");
        admin.login = QStringLiteral("admin");
        admin.rights.clear();
        addOperator(admin);
    }

    // Filled in while the login dialog is up. The defaults are the failing values, so if the
    // dialog is never found the checks on shown and mainWindowExists fail instead of passing
    // unnoticed.
    struct StartupLogin
    {
        bool shown = false;           // the login dialog came up
        bool mainWindowExists = true; // a main window existed while it was up
        QStringList textsBefore;      // what was said before the first login attempt
    };

    // Starts the console as the program does and logs in through its modal login dialog once
    // the main database has opened (or failed to) behind it; a refused login is then cancelled,
    // which ends the start.
    bool startAndLogin(shell::AppContext &context, shell::ConsoleStartup &startup, const QString &login,
                       const QString &password, StartupLogin *seen = nullptr)
    {
        // A caller that does not want the observations passes null, and they go into this local
        // instead.
        StartupLogin local;
        StartupLogin &s = seen ? *seen : local;
        // login() blocks in the dialog's own event loop, so the typing is queued beforehand and
        // runs inside that loop. The lambda refers to locals of this function and relies on firing
        // before login() returns.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<shell::TForm_login *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            s.shown = true;
            // The wait ends at an open database or at the first text, whichever comes first, so a
            // failed connection does not use up the whole timeout. Events go on being handled
            // meanwhile.
            EXPECT_TRUE(QTest::qWaitFor([&] { return context.db().isOpen() || !prompter.texts.isEmpty(); }));
            // Copied before anything is typed, so texts caused by the login attempt itself stay
            // out.
            s.textsBefore = prompter.texts;
            // Starts from false and turns true if one of the top-level widgets is a main window.
            s.mainWindowExists = false;
            for (QWidget *top : QApplication::topLevelWidgets())
                s.mainWindowExists = s.mainWindowExists || qobject_cast<shell::TForm_tarnserver_main *>(top);
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("ed_username")), login);
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("me_password")), password);
            dialog->findChild<QPushButton *>(QStringLiteral("sb_log"))->click();
            // An accepted login has closed the dialog by now. A refused one leaves it open, and
            // without this click login() would not return.
            if (dialog->isVisible())
                dialog->findChild<QPushButton *>(QStringLiteral("sb_close"))->click();
        });
        const bool ok = startup.login();
        EXPECT_TRUE(s.shown);
        return ok;
    }

    // Gives null when the window has no action of that name. Object names are compared with case,
    // so "n_2006" and "N_2006" are different items.
    static QAction *action(QWidget &window, const char *name)
    {
        return window.findChild<QAction *>(QString::fromLatin1(name));
    }

    // The prompter and the registry belong to the fixture, so they outlive the contexts and
    // startups that the tests make as locals.
    testing_support::RecordingPrompter prompter;
    shell::DialogRegistry dialogs;
};

// The clerk's rights name N_1001 and n_2006 but not N_1002 or N_5010, which gives both outcomes on
// the same window.
TEST_F(ConsoleStartTest, OperatorLogsInAndSeesOnlyTheirItems)
{
    shell::AppContext context(installationDir(), prompter);
    shell::ConsoleStartup startup(context, dialogs);
    StartupLogin seen;
    ASSERT_TRUE(startAndLogin(context, startup, QStringLiteral("wang"), QStringLiteral("pw1"), &seen))
        << prompter.last().toStdString();
    EXPECT_TRUE(seen.textsBefore.isEmpty());
    EXPECT_EQ(context.login().currentOperatorCode, QStringLiteral("NQ00002"));
    // The main window, its picture and menus are made after the login, not before it.
    EXPECT_FALSE(seen.mainWindowExists);
    // The window does not exist until showMainWindow() is called; a successful login alone does
    // not make it.
    EXPECT_EQ(startup.mainWindow(), nullptr);

    shell::TForm_tarnserver_main &window = startup.showMainWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvane管理系统"));
    EXPECT_TRUE(action(window, "N_1001")->isEnabled());
    EXPECT_TRUE(action(window, "n_2006")->isEnabled());
    EXPECT_FALSE(action(window, "N_1002")->isEnabled());
    EXPECT_FALSE(action(window, "N_5010")->isEnabled());
    EXPECT_TRUE(action(window, "N_1000")->isEnabled()); // top-level menus are never disabled
    // Items of the real-estate submenu follow the submenu, whatever the rights say of them.
    EXPECT_TRUE(action(window, "N_2030")->isEnabled());
    // Hidden items are present but not visible.
    EXPECT_FALSE(action(window, "N_7100")->isVisible());
    EXPECT_FALSE(action(window, "N_7220")->isVisible());
    EXPECT_TRUE(action(window, "N_7201")->isVisible());

    auto *panel = window.findChild<QLabel *>(QStringLiteral("sb_show_panel1"));
    ASSERT_TRUE(panel);
    // The panel shows the operator's name, not the login "wang" that was typed.
    EXPECT_EQ(panel->text(), QStringLiteral("操作员：王五"));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("sb_show_panel2"))->text(),
              QStringLiteral("测试地方税务局"));
}

TEST_F(ConsoleStartTest, AdministratorCodeGetsEverySecondLevelItem)
{
    shell::AppContext context(installationDir(), prompter);
    shell::ConsoleStartup startup(context, dialogs);
    ASSERT_TRUE(startAndLogin(context, startup, QStringLiteral("admin"), QStringLiteral("pw1")));
    shell::TForm_tarnserver_main &window = startup.showMainWindow();
    // N_1002 and N_5010 are refused to the clerk in the test above; here they are enabled although
    // the operator's rights are empty.
    for (const char *name : {"N_1001", "N_1002", "N_3002", "N_4020", "N_5010", "N_2030", "N_7050"})
        EXPECT_TRUE(action(window, name)->isEnabled()) << name;
}

TEST_F(ConsoleStartTest, RefusedLoginKeepsTheDialogOpenWithItsTexts)
{
    shell::AppContext context(installationDir(), prompter);
    // The dialog is used here without ConsoleStartup, so the test opens the database itself.
    ASSERT_TRUE(context.connectMainDatabase()) << context.db().lastError().toStdString();
    shell::TForm_login dialog(context);
    // show() returns at once, unlike the modal start, so the test can look at the dialog after
    // each click without a timer.
    dialog.show();
    auto *user = dialog.findChild<QLineEdit *>(QStringLiteral("ed_username"));
    auto *pass = dialog.findChild<QLineEdit *>(QStringLiteral("me_password"));
    QTest::keyClicks(user, QStringLiteral("wang"));
    QTest::keyClicks(pass, QStringLiteral("bad"));
    dialog.findChild<QPushButton *>(QStringLiteral("sb_log"))->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("用户口令错误！"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(user->text(), QStringLiteral("wang"));
    EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(context.login().loginOk);

    // Cancelling ends the login without success, so the console never shows its window.
    dialog.findChild<QPushButton *>(QStringLiteral("sb_close"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(context.login().loginOk);

    shell::ConsoleStartup startup(context, dialogs);
    // The same refusal again through the real start. The context is already connected, so the wait
    // in startAndLogin ends immediately.
    EXPECT_FALSE(startAndLogin(context, startup, QStringLiteral("wang"), QStringLiteral("bad")));
    EXPECT_EQ(startup.mainWindow(), nullptr);
}

TEST_F(ConsoleStartTest, EnterMovesFromNameToPasswordToLoginButton)
{
    // The database is left unopened because moving between the fields must not attempt a login.
    shell::AppContext context(installationDir(), prompter);
    shell::TForm_login dialog(context);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto *user = dialog.findChild<QLineEdit *>(QStringLiteral("ed_username"));
    auto *pass = dialog.findChild<QLineEdit *>(QStringLiteral("me_password"));
    user->setFocus();
    QTest::keyClick(user, Qt::Key_Return);
    // focusWidget() asks the dialog which of its children holds the focus, so the answer does not
    // depend on the dialog being the active window.
    EXPECT_EQ(dialog.focusWidget(), pass);
    QTest::keyClick(pass, Qt::Key_Return);
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QPushButton *>(QStringLiteral("sb_log")));
    EXPECT_TRUE(prompter.texts.isEmpty()); // Enter in the fields never logs in
}

TEST_F(ConsoleStartTest, MenuItemsOpenTheirWindowsOrNothing)
{
    int created = 0;
    // The counter goes into the object name, so the windows can be told apart as "query1" and
    // "query2".
    dialogs.add(QStringLiteral("N_2020"), [&created](shell::AppContext &, QWidget *owner) {
        ++created;
        // With Qt::Window the widget is a window of its own but still a child of its owner, so
        // findChild() on the main window reaches it and the owner deletes it.
        auto *w = new QWidget(owner, Qt::Window);
        w->setObjectName(QStringLiteral("query%1").arg(created));
        return w;
    });
    shell::AppContext context(installationDir(), prompter);
    shell::ConsoleStartup startup(context, dialogs);
    ASSERT_TRUE(startAndLogin(context, startup, QStringLiteral("admin"), QStringLiteral("pw1")));
    shell::TForm_tarnserver_main &window = startup.showMainWindow();

    // A non-modal query item clicked twice opens two independent windows.
    action(window, "N_2020")->trigger();
    action(window, "N_2020")->trigger();
    EXPECT_EQ(created, 2);
    EXPECT_TRUE(window.findChild<QWidget *>(QStringLiteral("query1"))->isVisible());
    EXPECT_TRUE(window.findChild<QWidget *>(QStringLiteral("query2"))->isVisible());

    // Items without a handler do nothing.
    for (const char *name : {"N_7061", "N_8100", "N_2040", "N_4050"}) {
        action(window, name)->trigger();
        // The last opened window is still "query2", so none of these items has opened one in its
        // place.
        EXPECT_EQ(window.lastOpened()->objectName(), QStringLiteral("query2")) << name;
    }

    // The about box opens modally and its button closes it.
    QString aboutTitle;
    // Triggering the item blocks until the box is closed, so the closing click is queued first.
    // The title is kept in a variable outside because the check comes after the box has gone.
    QTimer::singleShot(0, [&aboutTitle] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        aboutTitle = modal->windowTitle();
        modal->findChild<QPushButton *>(QStringLiteral("bsSkinButton1"))->click();
    });
    action(window, "N_5001")->trigger();
    EXPECT_EQ(aboutTitle, QStringLiteral("关于"));
}

// A window opened from the menu opens wide enough to show its grid's columns.
TEST_F(ConsoleStartTest, AWindowOpensWideEnoughForItsColumns)
{
    dialogs.add(QStringLiteral("N_2020"), [](shell::AppContext &, QWidget *owner) {
        auto *w = new QWidget(owner, Qt::Window);
        w->setObjectName(QStringLiteral("narrow"));
        auto *grid = new platform::ResultGrid;
        // The columns need 180 + 200 + 150 = 530 pixels, while the window asks for a width of 300,
        // so it has to be widened on opening.
        grid->setColumns({{QStringLiteral("纳税人识别号"), 180},
                          {QStringLiteral("名称"), 200},
                          {QStringLiteral("金额"), 150}});
        (new QVBoxLayout(w))->addWidget(grid);
        w->resize(300, 200);
        return w;
    });
    shell::AppContext context(installationDir(), prompter);
    shell::ConsoleStartup startup(context, dialogs);
    ASSERT_TRUE(startAndLogin(context, startup, QStringLiteral("admin"), QStringLiteral("pw1")));
    shell::TForm_tarnserver_main &window = startup.showMainWindow();
    action(window, "N_2020")->trigger();
    QWidget *opened = window.findChild<QWidget *>(QStringLiteral("narrow"));
    ASSERT_NE(opened, nullptr);
    auto *grid = opened->findChild<platform::ResultGrid *>();
    // Measured on the viewport, since margins, frame and row header take part of the window's
    // width. The height must stay as the window set it.
    EXPECT_GE(grid->view()->viewport()->width(), 530) << opened->width();
    EXPECT_EQ(opened->height(), 200);
}

// Two kinds of failure go through the same steps: a server port that refuses the connection and a
// database file that does not exist.
TEST_F(ConsoleStartTest, UnreachableDatabaseIsReportedAndEveryLoginFailsWithIt)
{
    platform::ConnectionParams unreachable;
    unreachable.driver = QStringLiteral("QPSQL");
    unreachable.host = QStringLiteral("127.0.0.1");
    unreachable.port = 1; // nothing listens there
    unreachable.database = QStringLiteral("kelo_sever");
    unreachable.user = QStringLiteral("nobody");

    platform::ConnectionParams missingFile;
    missingFile.driver = QStringLiteral("QSQLITE");
    // SQLite normally creates a missing file when it opens it. The check at the end of the loop
    // makes sure that the start did not leave such an empty database behind.
    missingFile.database = installationDir() + QStringLiteral("/gone.db");

    for (const auto &params : {unreachable, missingFile}) {
        writeInstallation(params);
        // The prompter is shared by both passes; cleared, its first entries belong to the current
        // one.
        prompter.clear();
        shell::AppContext context(installationDir(), prompter);
        shell::ConsoleStartup startup(context, dialogs);
        StartupLogin seen;
        EXPECT_FALSE(startAndLogin(context, startup, QStringLiteral("wang"), QStringLiteral("pw1"), &seen));
        // Reported as the login dialog comes up, before any attempt; every login then fails with it.
        ASSERT_EQ(seen.textsBefore.size(), 1) << params.driver.toStdString();
        const QString openError = seen.textsBefore.first();
        EXPECT_EQ(prompter.icons.first(), platform::Prompter::Icon::Critical);
        // The login attempt after the failed opening must repeat the text of that opening, not
        // speak of a wrong password.
        EXPECT_EQ(prompter.last(), openError);
        // The wording and the driver's details are compared for the server alone; for the missing
        // file it is enough that one text came and was repeated.
        if (params.driver == QLatin1String("QPSQL")) {
            // Said in Chinese; the driver's words are behind the box's details button.
            EXPECT_EQ(openError, platform::DbError::reason(platform::DbError::Kind::Unreachable));
            EXPECT_TRUE(prompter.details.first().contains(QStringLiteral("Connection refused")))
                << prompter.details.first().toStdString();
        }
        EXPECT_FALSE(context.login().loginOk);
        EXPECT_EQ(startup.mainWindow(), nullptr);
        EXPECT_FALSE(QFile::exists(missingFile.database));
    }
}

// An installation that demands an encrypted connection to the shared server refuses a server
// without TLS (the test server has none) and says so; the embedded file has no such connection.
TEST_F(ConsoleStartTest, RequiredEncryptionRefusesAServerWithoutIt)
{
    writeInstallation(QStringLiteral("[database]\nsslmode=require\n"));
    shell::AppContext context(installationDir(), prompter);
    shell::ConsoleStartup startup(context, dialogs);
    StartupLogin seen;
    // The result is kept instead of asserted at once, because the right answer depends on the
    // driver.
    const bool loggedIn =
        startAndLogin(context, startup, QStringLiteral("wang"), QStringLiteral("pw1"), &seen);
    // With the embedded file the setting has nothing to act on, so the login must succeed and the
    // rest of the test does not apply.
    if (params().driver == QLatin1String("QSQLITE")) {
        EXPECT_TRUE(loggedIn) << prompter.texts.join(QLatin1Char(' ')).toStdString();
        return;
    }
    EXPECT_FALSE(loggedIn);
    ASSERT_EQ(seen.textsBefore.size(), 1);
    // The message has the general statement on its first line and the reason below it, so the
    // lines are checked separately.
    const QStringList lines = seen.textsBefore.first().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("无法与数据库服务器建立加密连接：安装设置要求加密连接"
                                            "（installation.ini [database] sslmode=require），"
                                            "而服务器不支持加密连接，或其证书未通过验证。"));
    // The reason beneath in Chinese, the driver's own words behind the box's details.
    EXPECT_GT(lines.size(), 1);
    ASSERT_FALSE(prompter.details.isEmpty());
    EXPECT_TRUE(prompter.details.first().contains(QLatin1String("SSL")))
        << prompter.details.first().toStdString();
    EXPECT_EQ(prompter.icons.first(), platform::Prompter::Icon::Critical);
    EXPECT_FALSE(context.login().loginOk);
}

TEST_F(ConsoleStartTest, TaxCollectionConnectionIsMadeOnlyWhenADialogAsksForIt)
{
    // Qt keeps its connection names for the whole process, so the test compares with the number
    // found at the beginning and does not expect zero.
    const auto taxCollectionConnections = [] {
        return QSqlDatabase::connectionNames().filter(QStringLiteral("SQLConnection1")).size();
    };
    const qsizetype before = taxCollectionConnections();
    shell::AppContext context(installationDir(), prompter);
    shell::ConsoleStartup startup(context, dialogs);
    ASSERT_TRUE(startAndLogin(context, startup, QStringLiteral("wang"), QStringLiteral("pw1")));
    startup.showMainWindow();
    EXPECT_EQ(taxCollectionConnections(), before);
    // The first request makes the connection. The unchanged count before it shows that neither the
    // login nor the main window had needed it.
    context.taxCollection();
    EXPECT_EQ(taxCollectionConnections(), before + 1);
}

// Menus hidden as delivered stay hidden unless installation.ini shows them; an item opens its
// window only when it is shown and the operator holds its right.
TEST_F(ConsoleStartTest, HiddenMenusOpenNothingUnlessShownAndGranted)
{
    // One row gives the setting, the operator and the item, then whether the item can be seen and
    // whether triggering it opens a window. The two results are separate because an item can be
    // visible and still be refused.
    struct Case
    {
        const char *menuSetting; // [menu] show, or null for the delivered menu
        const char *login;
        const char *item;
        bool menuVisible;
        bool opens;
    };
    // The clerk's rights do not name N_7050, so that item is shown to "wang" but opens nothing.
    // The row with blanks checks that spaces around the codes are ignored and that a second code
    // in the list is found.
    const Case cases[] = {
        {nullptr, "admin", "N_7050", false, false},
        {"N_7100", "admin", "N_7050", true, true},
        {" N22 , N_7100 ", "admin", "N_7050", true, true},
        {"N_7100", "wang", "N_7050", true, false},        // no right to window issuing
        {"N_7100", "admin", "N_7220", false, false},      // a menu shows none of its hidden items
        {"N_7100,N_7220", "admin", "N_7220", true, true}, // an item hidden on its own is shown by its code
        {"N_2050", "admin", "N_2050", true, true},
    };
    for (const Case &c : cases) {
        // A null setting is replaced by a word here because a std::string must not be built from a
        // null pointer. The trace names the row in failures reported inside startAndLogin as well.
        SCOPED_TRACE(std::string(c.menuSetting ? c.menuSetting : "delivered") + " " + c.login + " " + c.item);
        writeInstallation(c.menuSetting
                              ? QStringLiteral("[menu]\nshow=%1\n").arg(QString::fromLatin1(c.menuSetting))
                              : QString());
        // A registry of its own for each row, so the counter belongs to this item and no factory
        // from an earlier row remains.
        shell::DialogRegistry registry;
        int opened = 0;
        registry.add(QString::fromLatin1(c.item), [&opened](shell::AppContext &, QWidget *owner) {
            ++opened;
            return new QWidget(owner, Qt::Window);
        });
        shell::AppContext context(installationDir(), prompter);
        shell::ConsoleStartup startup(context, registry);
        ASSERT_TRUE(startAndLogin(context, startup, QString::fromLatin1(c.login), QStringLiteral("pw1")));
        shell::TForm_tarnserver_main &window = startup.showMainWindow();
        // Finds the menu that holds the item from the start of its code: N_7220 belongs to N_7200
        // and N_2050 to N_2000, while N_7050 fits neither prefix and falls to N_7100.
        const char *menu = QByteArray(c.item).startsWith("N_72")   ? "N_7200"
                           : QByteArray(c.item).startsWith("N_20") ? "N_2000"
                                                                   : "N_7100";
        // Menu and item each have their own visible flag, and the item can be reached only if both
        // are set.
        EXPECT_EQ(action(window, menu)->isVisible() && action(window, c.item)->isVisible(), c.menuVisible);
        // Triggered even when hidden, so the test shows that opening itself is barred and not
        // merely that the item is out of sight.
        action(window, c.item)->trigger();
        EXPECT_EQ(opened, c.opens ? 1 : 0);
    }
}

} // namespace
