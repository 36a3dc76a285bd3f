/*
 * Drives two dialogs through their widgets: one records a permission to refund an agreement, the
 * other searches the recorded permissions. The first is used in a fixed order: the developer is
 * confirmed with Return, the agreement is looked up, and the save checks the agreement again
 * before it writes to dy_xxbdc_tfql. The tests read the outcome from the labels, the last prompt
 * and that table, so a refusal has to show a message and also leave the table empty. The query
 * test inserts its own rows and checks filtering, id completion and row colour.
 */
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "taxpayers/RefundPermissions.h"
#include "taxpayers/TForm_fpcx_tfxk.h"
#include "taxpayers/TForm_xxbdc_tfsq.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RealClicks.h"
#include "tests/taxpayers/RealEstateDialogTest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>

namespace {

using platform::DbSession;

class RefundPermissionTest : public testing_support::RealEstateDialogTest
{
protected:
    // Shows the permission dialog active with the focus in the taxpayer id, so that the clicks
    // below move the focus as the operator's mouse does.
    bool showForRealClicks(QWidget *form)
    {
        return testing_support::focusForRealClicks(form, child<QLineEdit>(form, "ed_qyid"));
    }
    // Looks the agreement `number` of the developer up in the permission dialog.
    void lookUp(QWidget *form, const QString &developer, const QString &number)
    {
        // Return has to come before the search: it makes the dialog check the developer, and
        // sb_find is disabled after a developer is refused.
        typeInto(form, "ed_qyid", developer);
        QTest::keyClick(child<QLineEdit>(form, "ed_qyid"), Qt::Key_Return);
        typeInto(form, "ed_hth", number);
        QTest::mouseClick(child<QPushButton>(form, "sb_find"), Qt::LeftButton);
    }
    QString label(QWidget *form, const char *name) { return child<QLabel>(form, name)->text(); }
};

TEST_F(RefundPermissionTest, PermissionIsRecordedForTheLookedUpAgreement)
{
    taxpayers::TForm_xxbdc_tfsq form(*context);
    ASSERT_TRUE(showForRealClicks(&form));
    EXPECT_FALSE(child<QPushButton>(&form, "sb_save")->isEnabled());
    // The number is typed with a blank at both ends; the label values and the stored sfdh below
    // show that it is trimmed before use.
    lookUp(&form, QString::fromLatin1(kDeveloper), QStringLiteral(" HT-2014-001 "));
    EXPECT_EQ(label(&form, "lb_dwmc"), QString::fromUtf8(kDeveloperName));
    EXPECT_EQ(label(&form, "lb_gfr"), QStringLiteral("李四"));
    EXPECT_EQ(label(&form, "lb_zje"), QStringLiteral("300000.00"));
    EXPECT_EQ(label(&form, "lb_yfje"), QStringLiteral("200000.00"));
    EXPECT_EQ(label(&form, "lb_ts"), QString());
    EXPECT_EQ(child<platform::ResultGrid>(&form, "DBGridEh_fp")->rowCount(), 2);
    ASSERT_TRUE(child<QPushButton>(&form, "sb_save")->isEnabled());

    // Taken before the click, because the expected number and both ends of the period are computed
    // from this day.
    const QDate today = QDate::currentDate();
    click(&form, "sb_save");
    EXPECT_EQ(prompter.last(), QStringLiteral("授权数据保存成功！"));
    QSqlQuery row = db().exec(QStringLiteral("select wdh,qy_id,sfdh,yxqq,yxqz,sybz,czy from dy_xxbdc_tfql"));
    ASSERT_TRUE(row.next());
    // The number is the fixed start, the day and a five-digit counter. SetUp put the counter at 1,
    // so the first permission ends in 00001.
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("RDNQ00001") +
                                           today.toString(QStringLiteral("yyyyMMdd")) +
                                           QStringLiteral("00001"));
    EXPECT_EQ(row.value(1).toString(), QString::fromLatin1(kDeveloper));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("HT-2014-001"));
    // With the dates left alone the period runs from today at 0:00 to the last millisecond of the
    // third day after, so a permission given on the 10th holds through the 13th.
    EXPECT_EQ(DbSession::toDateTime(row.value(3)), QDateTime(today, QTime(0, 0)));
    EXPECT_EQ(DbSession::toDateTime(row.value(4)), QDateTime(today.addDays(3), QTime(23, 59, 59, 999)));
    // "01" is the unused state, which the query window marks red.
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("01"));
    EXPECT_EQ(row.value(6).toString(), QString::fromLatin1(kWindowOperator));
    // A single save writes a single row.
    EXPECT_FALSE(row.next());
    // The dialog starts again for the next developer.
    EXPECT_TRUE(child<QLineEdit>(&form, "ed_qyid")->text().isEmpty());
    // The button is off again, so a second click cannot save the same agreement twice.
    EXPECT_FALSE(child<QPushButton>(&form, "sb_save")->isEnabled());
}

TEST_F(RefundPermissionTest, ReturnedAgreementIsShownButRefused)
{
    taxpayers::TForm_xxbdc_tfsq form(*context);
    ASSERT_TRUE(showForRealClicks(&form));
    lookUp(&form, QString::fromLatin1(kDeveloper), QStringLiteral("HT-2014-003"));
    EXPECT_EQ(label(&form, "lb_gfr"), QStringLiteral("孙七"));
    EXPECT_EQ(label(&form, "lb_yfje"), QStringLiteral("0"));
    EXPECT_EQ(label(&form, "lb_ts"), QStringLiteral("该协议已无效,您不能再做退房处理!"));
    // The look-up only warns about a returned agreement and leaves the button enabled; the refusal
    // comes from the save itself, before anything is written.
    ASSERT_TRUE(child<QPushButton>(&form, "sb_save")->isEnabled());
    click(&form, "sb_save");
    EXPECT_EQ(prompter.last(), QStringLiteral("该房产已做退房处理！"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from dy_xxbdc_tfql")), QStringLiteral("0"));

    // An unknown agreement cannot be saved at all.
    lookUp(&form, QString::fromLatin1(kDeveloper), QStringLiteral("HT-1999-999"));
    // The previous look-up had enabled the button, so this also shows that a failed look-up
    // withdraws the earlier confirmation.
    EXPECT_FALSE(child<QPushButton>(&form, "sb_save")->isEnabled());
}

TEST_F(RefundPermissionTest, SaveUsesTheConfirmedAgreementOnly)
{
    taxpayers::TForm_xxbdc_tfsq form(*context);
    ASSERT_TRUE(showForRealClicks(&form));
    lookUp(&form, QString::fromLatin1(kDeveloper), QStringLiteral("HT-2014-001"));
    ASSERT_TRUE(child<QPushButton>(&form, "sb_save")->isEnabled());
    // Editing the agreement number after the look-up drops what the look-up confirmed.
    typeInto(&form, "ed_hth", QStringLiteral("HT-2014-003"));
    EXPECT_FALSE(child<QPushButton>(&form, "sb_save")->isEnabled());

    // A taxpayer outside the operator's jurisdiction cannot be searched.
    context->login().operateOffices = shell::OfficeList({QStringLiteral("14409999999")});
    typeInto(&form, "ed_qyid", QString::fromLatin1(kOtherDeveloper));
    QTest::keyClick(child<QLineEdit>(&form, "ed_qyid"), Qt::Key_Return);
    EXPECT_EQ(prompter.last(), QStringLiteral("您没有该户的操作权限！"));
    EXPECT_FALSE(child<QPushButton>(&form, "sb_find")->isEnabled());
}

// A permission that would end before it begins is refused, and nothing is written.
TEST_F(RefundPermissionTest, AnEndBeforeTheStartIsRefused)
{
    taxpayers::TForm_xxbdc_tfsq form(*context);
    ASSERT_TRUE(showForRealClicks(&form));
    lookUp(&form, QString::fromLatin1(kDeveloper), QStringLiteral("HT-2014-001"));
    const QDate today = QDate::currentDate();
    // The start moves to a week ahead and the end back to today, which puts them in the wrong
    // order by seven days.
    child<QDateEdit>(&form, "dtp_rq1")->setDate(today.addDays(7));
    child<QDateEdit>(&form, "dtp_rq2")->setDate(today);
    click(&form, "sb_save");
    EXPECT_EQ(prompter.last(), QStringLiteral("授权数据保存失败！\n有效期限起不能晚于有效期限止！"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from dy_xxbdc_tfql")), QStringLiteral("0"));

    // One day is a valid period.
    child<QDateEdit>(&form, "dtp_rq2")->setDate(today.addDays(7));
    // Both dates are now today plus seven. The dialog kept the looked-up agreement through the
    // refusal, so the save succeeds without another look-up.
    click(&form, "sb_save");
    EXPECT_EQ(prompter.last(), QStringLiteral("授权数据保存成功！"));
}

// The agreement is returned on another console while this one saves its permission: the save
// waits for the return and then refuses it. No permission for a returned agreement.
TEST_F(RefundPermissionTest, AnAgreementReturnedMeanwhileIsWaitedForAndRefused)
{
    taxpayers::TForm_xxbdc_tfsq form(*context);
    ASSERT_TRUE(showForRealClicks(&form));
    lookUp(&form, QString::fromLatin1(kDeveloper), QStringLiteral("HT-2014-001"));
    ASSERT_TRUE(child<QPushButton>(&form, "sb_save")->isEnabled());
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold([](DbSession &session) {
        // The return is made on the other console's own session, so this dialog's look-up above
        // still saw a valid agreement.
        platform::ScopedTransaction transaction(session);
        // Exactly one row has to change. With a wrong key the update would touch nothing, and the
        // save below would have no return to wait for.
        if (session.execAffected(QStringLiteral("update dy_xxbdc set zt='02' where qy_id=:qyid and sfdh=:dh"),
                                 {{QStringLiteral("qyid"), QString::fromLatin1(kDeveloper)},
                                  {QStringLiteral("dh"), QStringLiteral("HT-2014-001")}}) != 1)
            throw platform::DbError(QStringLiteral("no agreement"));
        transaction.commit();
    })) << other.error().toStdString();
    // Scheduled before the click, because the click does not come back until the save has finished
    // waiting.
    other.commitAfter(std::chrono::milliseconds(400));
    click(&form, "sb_save");
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    // This text begins with the save-failed line, unlike the refusal of an agreement already
    // returned at look-up: here the return is discovered inside the save.
    EXPECT_EQ(prompter.last(), QStringLiteral("授权数据保存失败！\n该房产已做退房处理！"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from dy_xxbdc_tfql")), QStringLiteral("0"));
}

TEST_F(RefundPermissionTest, QueryListsPermissionsAndMarksUnusedOnes)
{
    // The rows share one entry day and one agreement, so they differ just in number, developer and
    // use flag, and those alone explain the counts below.
    const QDate today = QDate::currentDate();
    const struct
    {
        const char *number;
        const char *developer;
        // Goes into sybz: "01" is unused, "02" used.
        const char *used;
    } permissions[] = {{"RD1", kDeveloper, "01"}, {"RD2", kDeveloper, "02"}, {"RD3", kOtherDeveloper, "01"}};
    for (const auto &p : permissions) {
        insertRow(
            QStringLiteral("dy_xxbdc_tfql"),
            {{QStringLiteral("wdh"), QString::fromLatin1(p.number)},
             {QStringLiteral("qy_id"), QString::fromLatin1(p.developer)},
             {QStringLiteral("sfdh"), QStringLiteral("HT-2014-001")},
             {QStringLiteral("yxqq"), DbSession::dateTimeValue(QDateTime(today, QTime(0, 0)))},
             {QStringLiteral("yxqz"), DbSession::dateTimeValue(QDateTime(today, QTime(23, 59, 59, 999)))},
             {QStringLiteral("sybz"), QString::fromLatin1(p.used)},
             {QStringLiteral("lrrq"), DbSession::dateValue(today)}});
    }
    taxpayers::TForm_fpcx_tfxk form(*context);
    show(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("销售不动产退房许可查询")); // the menu's text
    auto *grid = child<platform::ResultGrid>(&form, "DBGridEh_find");
    // The first search runs with the dates and conditions as the window opens, and finds rows
    // entered today.
    click(&form, "bt_find");
    EXPECT_EQ(grid->rowCount(), 3);
    // The flag is fetched but not shown; the operator sees it as the colour of the row.
    EXPECT_TRUE(grid->isColumnHidden(taxpayers::kRefundUseFlagColumn));

    const struct
    {
        // Index in cbb_tj: 0 searches by taxpayer id, 1 by unit name, and -1 is no choice, where
        // the typed text is ignored and the three rows remain.
        int condition;
        const char *text;
        // What ed_lr holds after the search. "101" becomes 144000000000101: the eight digits of
        // the prefix, four zeros, then the three typed digits, fifteen in total.
        const char *shown;
        int rows;
    } cases[] = {
        {0, "101", "144000000000101", 2},              // completed with DefaultIdPrefix
        {0, "144000000000102", "144000000000102", 1},  // 7 characters and more: as typed
        {1, "宏图", "宏图", 1},                        // part of the unit name
        {-1, "144000000000102", "144000000000102", 3}, // no condition chosen
    };
    for (const auto &c : cases) {
        // The same window serves every case, so condition and text are both set again each time
        // and nothing is left over from the case before.
        child<QComboBox>(&form, "cbb_tj")->setCurrentIndex(c.condition);
        typeInto(&form, "ed_lr", QString::fromUtf8(c.text));
        click(&form, "bt_find");
        EXPECT_EQ(child<QLineEdit>(&form, "ed_lr")->text(), QString::fromUtf8(c.shown)) << c.text;
        EXPECT_EQ(grid->rowCount(), c.rows) << c.text;
    }

    // The developer's two permissions in entry order: the unused one red, the used one not.
    child<QComboBox>(&form, "cbb_tj")->setCurrentIndex(0);
    typeInto(&form, "ed_lr", QString::fromLatin1(kDeveloper));
    click(&form, "bt_find");
    // The rows are read by position below, so the test stops here if the count is wrong.
    ASSERT_EQ(grid->rowCount(), 2);
    const QAbstractItemModel *model = grid->view()->model();
    // Row 0 is RD1 with flag "01", row 1 is RD2 with "02".
    EXPECT_EQ(model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_NE(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));

    // A range before the entries finds nothing.
    child<QDateEdit>(&form, "dtp_rq2")->setDate(today.addDays(-1));
    child<QDateEdit>(&form, "dtp_rq1")->setDate(today.addDays(-30));
    click(&form, "bt_find");
    EXPECT_EQ(grid->rowCount(), 0);
}

} // namespace
