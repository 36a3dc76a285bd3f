#include "shell/DialogRoutines.h"
#include "platform/DbSession.h"
#include "shell/AppContext.h"
#include "shell/ReportDisplay.h"
#include "shell/SaveTransaction.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <memory>

namespace {

// A console context on the test database with two offices, one taxpayer in each, and an
// operator who may operate in the first office only.
class DialogRoutinesTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeInstallation(QStringLiteral("[taxpayers]\nDefaultIdPrefix=99990000\n"));
        office(QStringLiteral("24010000001"), QStringLiteral("一分局"), QStringLiteral("01"));
        office(QStringLiteral("24010000002"), QStringLiteral("二分局"), QStringLiteral("01"));
        office(QStringLiteral("24010000003"), QStringLiteral("撤销分局"), QStringLiteral("02"));
        taxpayer(QStringLiteral("240100000000001"), QStringLiteral("24010000001"));
        taxpayer(QStringLiteral("240100000000002"), QStringLiteral("24010000002"));
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase()) << context->db().lastError().toStdString();
        context->login().currentOperatorCode = QStringLiteral("NQ00001");
        context->login().taxUnitCode = QStringLiteral("2401");
        context->login().operateOffices = shell::OfficeList({QStringLiteral("24010000001 ")});
        context->login().queryOffices =
            shell::OfficeList({QStringLiteral("24010000001"), QStringLiteral("24010000003")});
    }
    void TearDown() override
    {
        context.reset();
        DatabaseTest::TearDown();
    }
    void office(const QString &code, const QString &name, const QString &state)
    {
        insertRow(QStringLiteral("dy_swjg"), {{QStringLiteral("swjgbm"), code},
                                              {QStringLiteral("swjgmc"), name},
                                              {QStringLiteral("qybj"), state}});
    }
    void taxpayer(const QString &id, const QString &office)
    {
        insertRow(QStringLiteral("dy_kpdw"), {{QStringLiteral("qy_id"), id},
                                              {QStringLiteral("dwmc"), QStringLiteral("单位") + id.right(1)},
                                              {QStringLiteral("swjgbm"), office}});
    }
    int logRows() { return db().scalar(QStringLiteral("select count(*) from dy_czrz")).toInt(); }
    void insertLogRow(platform::DbSession &session, const QString &wdh)
    {
        session.exec(
            QStringLiteral("insert into dy_czrz (wdh, qy_id) values (:wdh, :qy)"),
            {{QStringLiteral("wdh"), wdh}, {QStringLiteral("qy"), QStringLiteral("240100000000001")}});
    }

    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
};

TEST_F(DialogRoutinesTest, OperateRightOnlyForTaxpayersOfTheOperateOffices)
{
    const QString denied = QStringLiteral("您没有该户的操作权限！");
    EXPECT_TRUE(shell::check_czqx(*context, nullptr, QStringLiteral(" 240100000000001 ")));
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_FALSE(shell::check_czqx(*context, nullptr, QStringLiteral("240100000000002")));
    EXPECT_EQ(prompter.last(), denied);
    prompter.clear();
    EXPECT_FALSE(shell::check_czqx(*context, nullptr, QStringLiteral("240100009999999"))); // not registered
    EXPECT_EQ(prompter.texts, QStringList{denied});
}

TEST_F(DialogRoutinesTest, CompleteTaxpayerIdUsesTheLoginAndTheInstallationPrefix)
{
    QLineEdit edit;
    edit.setText(QStringLiteral("123"));
    shell::CompleteTaxpayerId(&edit, shell::IdCompletion::PrefixBelow15, *context);
    EXPECT_EQ(edit.text(), QStringLiteral("240100000000123"));
    edit.setText(QStringLiteral("123"));
    shell::CompleteTaxpayerId(&edit, shell::IdCompletion::FixedAlways, *context);
    EXPECT_EQ(edit.text(), QStringLiteral("999900000000123"));
}

TEST_F(DialogRoutinesTest, OfficeComboListsActiveOfficesOfTheScope)
{
    struct Case
    {
        shell::OfficeScope scope;
        QStringList names;
    };
    const Case cases[] = {
        {shell::OfficeScope::QueryJurisdiction, {QStringLiteral("一分局")}},
        // A trailing blank of a stored code is ignored, as the shared server always did.
        {shell::OfficeScope::OperateJurisdiction, {QStringLiteral("一分局")}},
        {shell::OfficeScope::Unrestricted, {QStringLiteral("一分局"), QStringLiteral("二分局")}},
    };
    for (const Case &c : cases) {
        QComboBox combo;
        shell::FillOfficeCombo(&combo, *context, c.scope);
        QStringList shown;
        for (int i = 0; i < combo.count(); ++i)
            shown.append(combo.itemText(i));
        EXPECT_EQ(shown, c.names) << static_cast<int>(c.scope);
    }
    context->login().queryOffices = shell::OfficeList();
    QComboBox all;
    shell::FillOfficeCombo(&all, *context, shell::OfficeScope::QueryJurisdiction);
    EXPECT_EQ(all.count(), 2); // an empty jurisdiction does not restrict
}

TEST_F(DialogRoutinesTest, FailingSaveRollsBackEveryStatementAndShowsTheFailureText)
{
    const shell::SaveTexts texts{prompter, nullptr, QStringLiteral("保存成功！"),
                                 QStringLiteral("保存失败！")};
    EXPECT_FALSE(shell::SaveInTransaction(context->db(), texts, [this] {
        insertLogRow(context->db(), QStringLiteral("RZ1"));
        context->db().exec(QStringLiteral("insert into no_such_table values (1)"));
    }));
    // The dialog's text, and beneath it the database's reason.
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.texts[0].startsWith(QStringLiteral("保存失败！\n")))
        << prompter.texts[0].toStdString();
    EXPECT_TRUE(prompter.texts[0].contains(QStringLiteral("no_such_table")))
        << prompter.texts[0].toStdString();
    EXPECT_EQ(logRows(), 0);
    EXPECT_FALSE(context->db().inTransaction());

    EXPECT_TRUE(shell::SaveInTransaction(context->db(), texts,
                                         [this] { insertLogRow(context->db(), QStringLiteral("RZ2")); }));
    EXPECT_EQ(prompter.last(), QStringLiteral("保存成功！"));
    EXPECT_EQ(logRows(), 1);
}

TEST_F(DialogRoutinesTest, RejectedReplyRollsBackTheStatements)
{
    const shell::SaveTexts texts{prompter, nullptr, QStringLiteral("审批成功！"),
                                 QStringLiteral("审批失败！")};
    EXPECT_FALSE(shell::SaveInTransactionOnReply(context->db(), texts, [this] {
        insertLogRow(context->db(), QStringLiteral("HD1"));
        return false;
    }));
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("审批失败！")});
    EXPECT_EQ(logRows(), 0);
}

TEST_F(DialogRoutinesTest, BatchRollsBackAFailedItemSilentlyAndGoesOn)
{
    const int saved = shell::SaveEachInTransaction(context->db(), 3, [this](int i) {
        insertLogRow(context->db(), QStringLiteral("BY%1").arg(i));
        if (i == 1)
            throw platform::DbError(QStringLiteral("reply refused"));
    });
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(logRows(), 2);
    EXPECT_TRUE(prompter.texts.isEmpty());
}

TEST_F(DialogRoutinesTest, SaveWithoutTransactionKeepsWhatRanBeforeTheFailure)
{
    const shell::SaveTexts texts{prompter, nullptr, QString(), QStringLiteral("发送失败！")};
    EXPECT_FALSE(shell::SaveWithoutTransaction(texts, [this] {
        insertLogRow(context->db(), QStringLiteral("SM1"));
        context->db().exec(QStringLiteral("insert into no_such_table values (1)"));
    }));
    EXPECT_EQ(logRows(), 1);
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.texts[0].startsWith(QStringLiteral("发送失败！\n")))
        << prompter.texts[0].toStdString();
}

TEST_F(DialogRoutinesTest, MissingOrBrokenTemplateByVariant)
{
    struct Case
    {
        shell::MissingTemplate variant;
        QString missing;
        QString broken; // empty: the engine's own error text
    };
    const Case cases[] = {
        {shell::MissingTemplate::Silent, QString(), QString()},
        {shell::MissingTemplate::FormatMissing, QStringLiteral("报表格式不存在！"), QString()},
        {shell::MissingTemplate::PrintFormatMissing, QStringLiteral("打印格式文件不存在！"), QString()},
        {shell::MissingTemplate::LoadChecked, QStringLiteral("没有找到打印文件!"),
         QStringLiteral("打印文件加载失败!")},
    };
    QDir(installationDir()).mkpath(QStringLiteral("report"));
    QFile broken(QDir(installationDir()).filePath(QStringLiteral("report/broken.rmf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a template");
    broken.close();
    for (const Case &c : cases) {
        prompter.clear();
        EXPECT_FALSE(shell::ShowReportTemplate(*context, nullptr, QStringLiteral("none.rmf"), {}, c.variant));
        EXPECT_EQ(prompter.texts, c.missing.isEmpty() ? QStringList() : QStringList{c.missing});
        prompter.clear();
        EXPECT_FALSE(
            shell::ShowReportTemplate(*context, nullptr, QStringLiteral("broken.rmf"), {}, c.variant));
        ASSERT_EQ(prompter.texts.size(), 1);
        if (!c.broken.isEmpty()) {
            EXPECT_EQ(prompter.last(), c.broken);
        }
    }
}

} // namespace
