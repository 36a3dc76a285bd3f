/*
 * Drives a complete working day through the real dialogs against a database that the installation
 * tool has just made. The fixture starts a local service-bus stub, writes settings that point at
 * it and at the test database, runs the tool as a separate process and then opens the application
 * context on the result. The single test logs in with the printed password and goes from
 * registering a taxpayer to issuing, reprinting and voiding an invoice. Its steps build on each
 * other through the database, so their order is fixed. Messages are collected by a recording
 * prompter, which also supplies the answers to questions.
 */
#include "busstub/BusStub.h"
#include "invoices/InvoiceDialogs.h"
#include "invoices/TForm_fptk_jzaz_design.h"
#include "platform/IniFile.h"
#include "platform/report/ReportDocument.h"
#include "shell/AppContext.h"
#include "shell/DialogRegistry.h"
#include "shell/ShellDialogs.h"
#include "shell/TForm_login.h"
#include "shell/TForm_tarnserver_main.h"
#include "taxpayers/TaxpayerDialogs.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <ostream>

// Messages show as text when a step fails.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Eleven characters, not 15 or 18: the window unit goes by its office code, which the dialogs
// below must accept as an id.
const QString kOffice = QStringLiteral("14101010000");
const QString kTaxpayer = QStringLiteral("410101000012345"); // the stand-in's taxpayer
const QString kInvoiceCode = QStringLiteral("241010900111"); // the stand-in's purchase record

// A new bureau's first day: the installation tool makes the database from the delivered
// settings, the local service-bus stand-in answers from its fixtures, and the printed
// administrator walks the typical request through the real dialogs. No row comes from the test.
class FirstDayTest : public testing_support::DatabaseTest
{
protected:
    // The installation tool has to create the tables itself; a schema made by the fixture would
    // hide a gap in what it delivers.
    bool wantsSchema() const override { return false; }

    // The order matters: the stub must listen before its port can go into the settings, the tool
    // needs those settings, and the context comes after the tool has finished.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or a fatal failure in the base class returns only from its own SetUp, so it has
        // to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(stub.listen());
        writeDeliveredSettings();
        copyReportTemplates();
        // An ASSERT inside a helper leaves just that helper. This wrapper stops SetUp as well, so
        // no context is opened on a half-made installation.
        ASSERT_NO_FATAL_FAILURE(install());
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        shell::registerShellDialogs(registry);
        taxpayers::registerTaxpayerDialogs(registry);
        invoices::registerInvoiceDialogs(registry);
    }
    void TearDown() override
    {
        // The form and the main window were built on *context, so they go before it. The base
        // class takes down its part last.
        form.reset();
        window.reset();
        context.reset();
        DatabaseTest::TearDown();
    }

    // The delivered installation.ini, pointed at the test database and the stand-in.
    void writeDeliveredSettings()
    {
        // The delivered file is read from the source tree, but the changed settings are saved into
        // the installation directory, so the test runs on the real defaults apart from the values
        // set here.
        platform::IniFile ini(qEnvironmentVariable("TARNXT_SOURCE_DIR") +
                              QStringLiteral("/tools/installation.ini"));
        ASSERT_TRUE(ini.exists());
        const platform::ConnectionParams &p = params();
        const QString db = QStringLiteral("database");
        ini.setValue(db, QStringLiteral("driver"), p.driver);
        // SQLite needs just a file; the server drivers get port, catalogue and login instead. The
        // host is not set here and stays as delivered.
        if (p.driver == QLatin1String("QSQLITE")) {
            ini.setValue(db, QStringLiteral("file"), p.database);
        } else {
            ini.setValue(db, QStringLiteral("port"), QString::number(p.port));
            ini.setValue(db, QStringLiteral("catalogue"), p.database);
            ini.setValue(db, QStringLiteral("login"), p.user);
            ini.setValue(db, QStringLiteral("password"), p.password);
        }
        ini.setValue(QStringLiteral("servicebus"), QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        // The port is asked from the running stub and not fixed in the test.
        ini.setValue(QStringLiteral("servicebus"), QStringLiteral("port"), QString::number(stub.port()));
        ASSERT_TRUE(ini.save(QDir(installationDir()).filePath(QStringLiteral("installation.ini"))));
    }

    // The build installs the printout templates beside the console.
    void copyReportTemplates()
    {
        const QDir built(qEnvironmentVariable("TARNXT_BIN_DIR") + QStringLiteral("/report"));
        const QDir home(installationDir());
        ASSERT_TRUE(home.mkpath(QStringLiteral("report")));
        const QStringList templates = built.entryList(QDir::Files);
        // An empty list would make the copy loop pass without copying anything and the printing
        // steps fail much later, so it is caught here with the path.
        ASSERT_FALSE(templates.isEmpty()) << built.path().toStdString();
        for (const QString &name : templates)
            ASSERT_TRUE(QFile::copy(built.filePath(name), home.filePath(QStringLiteral("report/") + name)));
    }

    // Runs the installation tool as the README does, with the bureau's short-message check number,
    // and keeps the password it prints.
    void install()
    {
        QProcess tool;
        tool.start(qEnvironmentVariable("TARNXT_BIN_DIR") + QStringLiteral("/tarnxt_install"),
                   {QStringLiteral("--home"), installationDir(), QStringLiteral("--sms-check-number"),
                    QStringLiteral("10669588")});
        // The limit is in milliseconds, so the tool has two minutes. A tool that never started
        // fails here too.
        ASSERT_TRUE(tool.waitForFinished(120000));
        const QString output = QString::fromUtf8(tool.readAllStandardOutput());
        ASSERT_EQ(tool.exitCode(), 0) << output.toStdString() << tool.readAllStandardError().toStdString();
        // The credentials are known only from the tool's output. The pattern takes the first run
        // of non-blank characters after the label, so "login: abc" gives "abc"; a change in that
        // wording breaks the test here.
        const QRegularExpressionMatch login =
            QRegularExpression(QStringLiteral("login: +(\\S+)")).match(output);
        const QRegularExpressionMatch password =
            QRegularExpression(QStringLiteral("password: +(\\S+)")).match(output);
        ASSERT_TRUE(login.hasMatch() && password.hasMatch()) << output.toStdString();
        adminLogin = login.captured(1);
        adminPassword = password.captured(1);
    }

    void logIn()
    {
        // The console opens the main database while the login dialog is up, and makes the main
        // window only after the login.
        ASSERT_TRUE(context->connectMainDatabase()) << context->db().lastError().toStdString();
        // The dialog is shown without exec(), so the test goes on at once and can type into it.
        // The click runs its handler before returning, and result() can be read straight after.
        shell::TForm_login dialog(*context);
        dialog.show();
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("ed_username")), adminLogin);
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("me_password")), adminPassword);
        dialog.findChild<QPushButton *>(QStringLiteral("sb_log"))->click();
        // On a refusal the last recorded message is printed, which tells why the login failed.
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << prompter.last().toStdString();
        window = std::make_unique<shell::TForm_tarnserver_main>(*context, registry);
        window->show(); // loads the operator's jurisdictions
    }

    // Opens the window of a menu item as the main window does.
    void open(const char *menuItem)
    {
        // The former window is destroyed before the next one is made, so just one form exists at a
        // time and control() cannot find a field of an earlier step.
        form.reset();
        const shell::DialogFactory factory = registry.find(QString::fromLatin1(menuItem));
        ASSERT_TRUE(factory) << menuItem;
        // No owner is passed, so the unique_ptr is the one that deletes the window.
        form.reset(factory(*context, nullptr));
        form->show();
        // A widget can get the keyboard focus only in the active window; typeAndLeave relies on
        // this when it calls setFocus().
        QApplication::setActiveWindow(form.get());
        // Messages from opening are dropped, so a later comparison of prompter.texts sees just
        // what the step itself brought up.
        prompter.clear();
    }
    template <typename T = QLineEdit> T *control(const char *name)
    {
        // The name is searched in the current form, so open() must have run. An EXPECT is used
        // because a function that returns a value cannot contain an ASSERT.
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // setText replaces the content at once and sends no focus event. Fields whose dialog reacts
    // when they are left need typeAndLeave instead.
    void type(const char *name, const QString &text) { control(name)->setText(text); }
    void click(const char *name) { control<QPushButton>(name)->click(); }
    // Types into a field and leaves it, as the operator does with Tab.
    void typeAndLeave(const char *name, const QString &text)
    {
        QLineEdit *edit = control(name);
        edit->setFocus();
        edit->setText(text);
        // The focus event is sent by hand, so the reaction to leaving the field runs at once,
        // without a second widget to tab to.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }

    // Clicks a print button and returns the text of the printout the modal print window shows.
    QString printThrough(const char *buttonName)
    {
        QString text;
        // The timer is set before the click because the click does not return while the modal
        // window is open. The window's own event loop then runs this function, which finds the
        // window as the active modal widget.
        QTimer::singleShot(0, [&text] {
            auto *print = qobject_cast<invoices::TForm_fptk_jzaz_design *>(QApplication::activeModalWidget());
            if (!print)
                return;
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("printout.pdf"));
            // The text is read back from an exported PDF, so the check covers what the printout
            // really contains. If the window is missing or the export fails, the text stays empty
            // and the caller's checks fail.
            if (print->document().exportPdf(pdf))
                text = report_test::pdfText(pdf);
            // Closing ends the modal loop and lets the click below return; without it the test
            // would hang.
            print->close();
        });
        control<QPushButton>(buttonName)->click();
        return text;
    }

    // Reads through the fixture's own connection and not the application's, so it sees what the
    // dialogs have committed.
    QString scalar(const QString &sql) { return db().scalar(sql).toString(); }

    busstub::BusStub stub{qEnvironmentVariable("TARNXT_SOURCE_DIR") +
                          QStringLiteral("/tests/fixtures/servicebus")};
    testing_support::RecordingPrompter prompter;
    shell::DialogRegistry registry;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<shell::TForm_tarnserver_main> window;
    std::unique_ptr<QWidget> form;
    QString adminLogin;
    QString adminPassword;
};

// One long test on purpose of the data: the project needs the registered taxpayer, the invoice
// needs the received stock, and the void needs the invoice. ASSERT guards results that later steps
// build on.
TEST_F(FirstDayTest, TheTypicalRequestWorksFromAFreshInstallation)
{
    ASSERT_NO_FATAL_FAILURE(logIn());
    EXPECT_TRUE(context->login().operateOffices.contains(kOffice));

    // Register the stand-in's taxpayer; the seeded code tables name its type and industry.
    open("N_1001");
    // The look-up goes over the bus to the stub. Type and industry names come from tables that the
    // tool has seeded, and the office name is that of the operator's own unit.
    type("ed_qyid", kTaxpayer);
    click("sb_find");
    EXPECT_EQ(control("ed_qymc")->text(), QStringLiteral("某某建筑安装有限公司"));
    EXPECT_EQ(control("ed_zclx")->text(), QStringLiteral("私营有限责任公司"));
    EXPECT_EQ(control("ed_hymx")->text(), QStringLiteral("房屋建筑业"));
    EXPECT_EQ(control("ed_swjg")->text(), QStringLiteral("Dalmor地方税务局"));
    click("sb_save");
    // The list is compared whole, so a successful look-up must have shown no message before this
    // one.
    ASSERT_EQ(prompter.texts, QStringList{QStringLiteral("数据录入成功！")});

    // Grant the window unit its construction invoices with a single-invoice limit.
    open("N_1010");
    type("ed_qyid", kOffice);
    click("sb_find");
    EXPECT_EQ(control("ed_kprmc")->text(), QStringLiteral("Dalmor地方税务局"));
    auto *kinds = control<QTreeWidget>("tv_fplx");
    // The kinds form a tree, so the search is recursive. The size check makes sure the name is
    // unique before first() is used.
    const QList<QTreeWidgetItem *> construction =
        kinds->findItems(QStringLiteral("建筑安装业窗口发票"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(construction.size(), 1);
    kinds->setCurrentItem(construction.first());
    auto *limits = control<QComboBox>("cbb_kpxe");
    EXPECT_EQ(limits->count(), 6);
    // Chosen by its text, so the order of the list does not matter; a missing text would give
    // index -1 and clear the choice.
    limits->setCurrentIndex(limits->findText(QStringLiteral("100000")));
    type("ed_kpfs", QStringLiteral("50"));
    control<QDateEdit>("dtp_rq2")->setDate(QDate::currentDate().addYears(1));
    click("sb_save");
    ASSERT_EQ(prompter.texts, QStringList{QStringLiteral("数据保存成功！")});
    // The grant stores the limit as a code, so the choice "100000" is found in the row as "05".
    EXPECT_EQ(scalar(QStringLiteral("select kpxebm from dy_kpzg where fplxbm='261'")), QStringLiteral("05"));

    // Receive window stock from the stand-in's purchase record.
    open("N_7040");
    type("ed_nsrsbh", kOffice);
    click("sb_find");
    EXPECT_EQ(control<QLabel>("lb_ts")->text(), QStringLiteral("该户可以正常供票"));
    type("ed_lgfpdm", QStringLiteral("000261"));
    type("ed_lgfphm", QStringLiteral("00000001"));
    click("sb_fpsq");
    // The invoice code is not typed anywhere: it must come from the purchase record that the stub
    // returned for the two values above.
    EXPECT_EQ(control("ed_fplrdm")->text(), kInvoiceCode);
    EXPECT_EQ(control<QComboBox>("cbb_fplx")->currentText(), QStringLiteral("建筑安装业窗口发票"));
    EXPECT_EQ(control<QComboBox>("cbb_kpczy")->currentText(), QStringLiteral("系统管理员"));
    click("sb_save");
    ASSERT_EQ(prompter.texts, QStringList{QStringLiteral("数据保存成功！")});
    // The first number in stock is read now, because the invoice issued below must take exactly
    // this one.
    const QString firstNumber = scalar(QStringLiteral("select fpdqhm from fp_fpkc"));
    ASSERT_EQ(firstNumber.size(), 8);

    // Register the taxpayer's construction project.
    open("N_7030");
    // Leaving the id field is what brings up the name; no find button is clicked in this step.
    typeAndLeave("ed_qyid", kTaxpayer);
    EXPECT_EQ(control<QLabel>("lb_dwmc")->text(), QStringLiteral("某某建筑安装有限公司"));
    typeAndLeave("ed_xmbm", QStringLiteral("XM0001"));
    typeAndLeave("ed_gcmc", QStringLiteral("滨河综合楼"));
    typeAndLeave("ed_gcdz", QStringLiteral("滨河路8号"));
    typeAndLeave("ed_gclb", QStringLiteral("土建"));
    typeAndLeave("ed_jzmj", QStringLiteral("1200"));
    typeAndLeave("ed_gcys", QStringLiteral("300000"));
    typeAndLeave("ed_xmjl", QStringLiteral("赵六"));
    typeAndLeave("ed_lxdh", QStringLiteral("1234567"));
    typeAndLeave("ed_mobile", QStringLiteral("13900000000"));
    typeAndLeave("ed_jsgq", QStringLiteral("18个月"));
    typeAndLeave("ed_jzdw", QStringLiteral("乙置业公司"));
    // The answer has to be queued before the click, since the question is asked while the save
    // runs.
    prompter.answers = {platform::Prompter::Answer::Yes};
    click("sb_save");
    ASSERT_EQ(prompter.texts,
              (QStringList{QStringLiteral("您输入的数据准确吗?"), QStringLiteral("数据保存成功!")}));

    // Issue a window invoice to the project and print it.
    open("N_7050");
    type("ed_qyid", kTaxpayer);
    click("sb_findqyid");
    type("ed_xmbm", QStringLiteral("XM0001"));
    click("sb_find");
    typeAndLeave("ed_xm1", QStringLiteral("土方工程"));
    // Quantity times price gives the amount looked for below: 100 * 12.5 = 1250.00, printed in
    // figures and in Chinese numerals.
    typeAndLeave("ed_sl1", QStringLiteral("100"));
    typeAndLeave("ed_dj1", QStringLiteral("12.5"));
    click("sb_save");
    ASSERT_EQ(prompter.texts, QStringList{QStringLiteral("发票保存成功！")});
    // The new invoice must bear the number that was first in stock, which shows that the stock
    // received earlier was used.
    EXPECT_EQ(scalar(QStringLiteral("select fphm from fp_fptkzb")), firstNumber);

    // The same list serves the first print and the reprint, so both must show the same content.
    // The query sentence joins the invoice code and the number without a gap.
    const QStringList printedParts{QStringLiteral("某某建筑安装有限公司"), QStringLiteral("滨河综合楼"),
                                   QStringLiteral("土方工程"), QStringLiteral("壹仟贰佰伍拾元整"),
                                   QStringLiteral("￥1250.00"),
                                   // The check number the installation tool wrote, in the whole sentence.
                                   QStringLiteral("编辑短信:tarn#") + kInvoiceCode + firstNumber +
                                       QStringLiteral("发送到10669588,可查询发票真伪!")};
    const QString issued = printThrough("sb_print");
    for (const QString &part : printedParts)
        EXPECT_TRUE(issued.contains(part)) << part.toStdString() << "\n" << issued.toStdString();

    // Reprint it.
    open("N_7060");
    type("ed_fpdm", kInvoiceCode);
    typeAndLeave("ed_fphm", firstNumber);
    click("sb_find");
    EXPECT_EQ(control<QLabel>("lb_ts")->text(), QStringLiteral("提示：已找到一条开票信息！"));
    // This window is loaded from the stored invoice, not from the entry form, so it shows that
    // what was saved is enough to print again.
    const QString reprinted = printThrough("sb_print");
    for (const QString &part : printedParts)
        EXPECT_TRUE(reprinted.contains(part)) << part.toStdString() << "\n" << reprinted.toStdString();

    // Void it: the project can be invoiced again.
    open("N_7070");
    type("ed_fpdm", kInvoiceCode);
    typeAndLeave("ed_fphm", firstNumber);
    click("sb_find");
    EXPECT_EQ(control<QLabel>("lb_kpje")->text(), QStringLiteral("开票金额：1250.00"));
    prompter.answers = {platform::Prompter::Answer::Yes};
    click("sb_zf");
    EXPECT_EQ(prompter.texts, (QStringList{QStringLiteral("发票作废后不能恢复，您真的要继续吗？"),
                                           QStringLiteral("数据作废成功！")}));
    // The voided invoice keeps its row and is marked "02"; it is not deleted.
    EXPECT_EQ(scalar(QStringLiteral("select fpztbj from fp_fptkzb")), QStringLiteral("02"));
    // The invoiced amount of the project is back to 0 after the 1250.00 has been taken off. It is
    // compared as a number because the text form of a decimal differs between database drivers.
    EXPECT_EQ(db().scalar(QStringLiteral("select kpje from dy_jzazgc")).toDouble(), 0.0);
}

} // namespace
