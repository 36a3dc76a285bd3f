/*
 * Exercises granting a taxpayer an extra invoicing amount for one month, first through
 * saveMonthlyExtra and monthTotals directly, then through the entry dialog and the query dialog.
 * The three fixtures start from the rows of prepareExtras: units in two offices and four grants,
 * so a refusal can be traced to the taxpayer, the kind, the grant or the office. Saves end in
 * dy_kpzgmx, and the tests read that table back to see what was or was not written. The dialog
 * tests drive widgets by name and read the last prompt, and the query tests list rows that were
 * saved through the same function.
 */
#include "taxpayers/MonthlyExtra.h"
#include "platform/grid/ResultGrid.h"
#include "platform/report/ReportPreview.h"
#include "shell/DocumentNumbers.h"
#include "taxpayers/TForm_fpcx_tzxk.h"
#include "taxpayers/TForm_tz_kpje.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/WindowChecks.h"
#include "tests/taxpayers/GrantTestData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <functional>

using platform::DbSession;
using testing_support::GrantRow;

namespace {

const QString kUnitA = QStringLiteral("141010100000001"); // one grant, construction window kind
const QString kUnitD = QStringLiteral("141010100000004"); // two grants of two kinds
const QString kUnitB = QStringLiteral("141010200000002"); // another office
// Taken once when the program loads, and kFirst is computed from it, so kToday has to stay above
// kFirst: constants in one source file are initialized in order of definition.
const QDate kToday = QDate::currentDate();
const QDate kFirst(kToday.year(), kToday.month(), 1);

// The units and their grants; every extra test starts from these.
template <typename Test> void prepareExtras(Test &test)
{
    // Units A and D belong to the operator's own office and B to the other one. B's grant is
    // otherwise in order, so its refusals come from jurisdiction alone.
    test.addUnitRow(kUnitA, QStringLiteral("甲公司"), Test::kOwnOffice);
    test.addUnitRow(kUnitD, QStringLiteral("丁服务公司"), Test::kOwnOffice);
    test.addUnitRow(kUnitB, QStringLiteral("乙建筑公司"), Test::kOtherOffice);
    test.addLimitRows();
    // D holds one grant of kind 261 and one of kind 400, which gives both a taxpayer with a choice
    // of kinds and a grant that belongs to the right taxpayer but the wrong kind. The last date of
    // each row is a year ahead, well past the next month that one test saves for.
    const GrantRow grants[] = {
        {QStringLiteral("RD101"), kUnitA, QStringLiteral("261"), QStringLiteral("01"), QDate(2014, 3, 1),
         QDate(2014, 3, 1), kToday.addYears(1)},
        {QStringLiteral("RD102"), kUnitD, QStringLiteral("261"), QStringLiteral("01"), QDate(2014, 3, 2),
         QDate(2014, 3, 2), kToday.addYears(1)},
        {QStringLiteral("RD103"), kUnitD, QStringLiteral("400"), QStringLiteral("02"), QDate(2014, 3, 3),
         QDate(2014, 3, 3), kToday.addYears(1)},
        {QStringLiteral("RD104"), kUnitB, QStringLiteral("261"), QStringLiteral("01"), QDate(2014, 3, 4),
         QDate(2014, 3, 4), kToday.addYears(1)},
    };
    for (const GrantRow &g : grants)
        test.insert(QStringLiteral("dy_kpzg"), testing_support::grantValues(g));
}

// Fixture for the logic without a dialog. input() builds a request that differs between tests only
// in taxpayer, kind and grant number, and save() sends it with the login's operate offices and the
// fixed operator.
class MonthlyExtraTest : public testing_support::SharedRowsTest<testing_support::TaxpayerTest>
{
protected:
    void SetUp() override
    {
        TaxpayerTest::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so it is
        // checked again here before rows are inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        prepareExtras(*this);
    }
    taxpayers::ExtraInput input(const QString &id, const QString &kind, const QString &grantNo) const
    {
        taxpayers::ExtraInput in;
        in.confirmedId = id;
        in.kindName = kind;
        in.grantNo = grantNo;
        in.extraAmount = QStringLiteral("1000");
        in.extraVoidAmount = QStringLiteral("0");
        in.opinion = QStringLiteral("同意追加");
        return in;
    }
    // The day selects the month being granted. It defaults to today, and a test passes another one
    // to reach a different month.
    taxpayers::Outcome save(const taxpayers::ExtraInput &in, const QDate &day = kToday)
    {
        return taxpayers::saveMonthlyExtra(db(), context->login().operateOffices, kOperator, in, day);
    }
};

// Requests carry the kind by name while the tables hold a code: extras saved under this name get
// 261, those under kService get 400.
const QString kConstruction = QStringLiteral("建筑安装业窗口发票");
const QString kService = QStringLiteral("社会服务业发票");

TEST_F(MonthlyExtraTest, TheMonthEndsOnItsLastCalendarDay)
{
    // 2024 and 2000 are leap years, but 2100 is not, being divisible by 100 and not by 400. The
    // other cases cover a day that is already the last, a 30-day month and December, which must
    // not run into the next year.
    const std::pair<QDate, QDate> cases[] = {
        {QDate(2014, 1, 31), QDate(2014, 1, 31)}, {QDate(2024, 2, 10), QDate(2024, 2, 29)},
        {QDate(2100, 2, 1), QDate(2100, 2, 28)},  {QDate(2000, 2, 1), QDate(2000, 2, 29)},
        {QDate(2014, 4, 15), QDate(2014, 4, 30)}, {QDate(2014, 12, 1), QDate(2014, 12, 31)},
    };
    for (const auto &[day, last] : cases)
        EXPECT_EQ(taxpayers::lastDayOfMonth(day), last) << day.toString(Qt::ISODate).toStdString();
}

TEST_F(MonthlyExtraTest, MonthTotalsCountInvoicesAndVoidsUpToTheEndOfToday)
{
    // With no rows the two totals differ: issued reads "0" while voided is an empty string.
    EXPECT_EQ(taxpayers::monthTotals(db(), kUnitA, QStringLiteral("261")).issued, QStringLiteral("0"));
    EXPECT_TRUE(taxpayers::monthTotals(db(), kUnitA, QStringLiteral("261")).voided.isEmpty());
    // Each amount fills its own decimal place, so a wrong sum shows which row was missed or
    // wrongly counted. On the first of a month K1 and K2 fall on the same instant, and the
    // expected sums still hold.
    const struct
    {
        const char *key;
        QDateTime when;
        int amount;
    } invoices[] = {
        {"K1", QDateTime(kFirst, QTime(0, 0)), 100},
        {"K2", QDateTime(kToday, QTime(0, 0)), 20},
        {"K3", QDateTime(kToday, QTime(23, 59, 59)), 4000},         // late today
        {"K4", QDateTime(kFirst.addDays(-1), QTime(12, 0)), 50000}, // the month before
    };
    for (const auto &i : invoices) {
        insertRow(QStringLiteral("fp_fptkzb"), {{QStringLiteral("kpwdh"), QString::fromLatin1(i.key)},
                                                {QStringLiteral("qy_id"), kUnitA},
                                                {QStringLiteral("fplxbm"), QStringLiteral("261")},
                                                {QStringLiteral("kprq"), DbSession::dateTimeValue(i.when)},
                                                {QStringLiteral("kpje"), i.amount}});
        // The void gets the invoice's amount plus 0.5, so a total read from the wrong table cannot
        // pass.
        insertRow(QStringLiteral("fp_fptkzf"), {{QStringLiteral("zfwdh"), QString::fromLatin1(i.key)},
                                                {QStringLiteral("qy_id"), kUnitA},
                                                {QStringLiteral("kpwdh"), QString::fromLatin1(i.key)},
                                                {QStringLiteral("fplxbm"), QStringLiteral("261")},
                                                {QStringLiteral("zfrq"), DbSession::dateTimeValue(i.when)},
                                                {QStringLiteral("kpje"), i.amount + 0.5}});
    }
    const taxpayers::MonthTotals totals = taxpayers::monthTotals(db(), kUnitA, QStringLiteral("261"));
    // 100 + 20 + 4000 = 4120; K4's 50000 lies in the month before. The voids give 100.5 + 20.5 +
    // 4000.5 = 4121.5, so fractions are kept.
    EXPECT_EQ(totals.issued, QStringLiteral("4120"));
    EXPECT_EQ(totals.voided, QStringLiteral("4121.5"));
    // The same taxpayer has no invoices of kind 400, so the total is kept per kind.
    EXPECT_EQ(taxpayers::monthTotals(db(), kUnitA, QStringLiteral("400")).issued, QStringLiteral("0"));
}

TEST_F(MonthlyExtraTest, AnExtraNeedsTheGrantOfItsTaxpayerAndKindAndIsGrantedOncePerMonth)
{
    const QString noGrant = QStringLiteral("数据保存失败！\n没有载入该纳税人该发票类型的认定资格");
    struct Case
    {
        const char *what;
        taxpayers::ExtraInput in;
        QString message;
    };
    // Taxpayer, kind and grant fit together here, which leaves the fraction as the sole reason to
    // refuse.
    taxpayers::ExtraInput fraction = input(kUnitA, kConstruction, QStringLiteral("RD101"));
    fraction.extraAmount = QStringLiteral("12.5");
    // A missing grant, a foreign one, a wrong kind, an unknown kind and an empty taxpayer id all
    // end in the same message. RD103 does belong to D but is of kind 400, so matching the taxpayer
    // alone is not enough. RD104 fits B and its kind, yet the office check still refuses it.
    const Case refused[] = {
        {"no grant loaded", input(kUnitA, kConstruction, QString()), noGrant},
        {"grant of another taxpayer", input(kUnitA, kConstruction, QStringLiteral("RD102")), noGrant},
        {"grant of another kind", input(kUnitD, kConstruction, QStringLiteral("RD103")), noGrant},
        {"kind that names no kind", input(kUnitA, QStringLiteral("无此类型"), QStringLiteral("RD101")),
         noGrant},
        {"no confirmed taxpayer", input(QString(), kConstruction, QStringLiteral("RD101")), noGrant},
        {"amount with a fraction", fraction, QStringLiteral("数据保存失败！\n追加金额须为整数")},
        {"taxpayer outside the operate jurisdiction", input(kUnitB, kConstruction, QStringLiteral("RD104")),
         QStringLiteral("您没有该户的操作权限！")},
    };
    for (const Case &c : refused) {
        const taxpayers::Outcome outcome = save(c.in);
        EXPECT_FALSE(outcome.ok) << c.what;
        EXPECT_EQ(outcome.message, c.message) << c.what;
    }
    EXPECT_EQ(count(QStringLiteral("dy_kpzgmx")), 0);
    // The counter still stands at 7 after the refusals, so a refused save uses up no document
    // number. The first successful save below gets that 7.
    EXPECT_EQ(column(QStringLiteral("select czybh from dy_czy")), QStringLiteral("7"));

    taxpayers::ExtraInput ok = input(kUnitA, kConstruction, QStringLiteral("RD101"));
    // A decimal point alone is no ground for refusal: "200.00" is a whole amount and is stored as
    // 200, unlike "12.5" above.
    ok.extraVoidAmount = QStringLiteral("200.00");
    const taxpayers::Outcome saved = save(ok);
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(saved.message, QStringLiteral("数据保存成功！"));
    QSqlQuery row =
        db().exec(QStringLiteral("select wdh,qy_id,fwdh,yxrqq,yxrqz,kpje,zfje,fplxbm,bz,lrrq,czybm "
                                 "from dy_kpzgmx"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(),
              shell::formatDocumentNumber(QStringLiteral("RD"), kOperator, kToday, 7));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("RD101"));
    // The extra covers the whole calendar month whatever day it is granted on: from midnight on
    // the first to the last day.
    EXPECT_EQ(DbSession::toDateTime(row.value(3)), QDateTime(kFirst, QTime(0, 0)));
    EXPECT_EQ(DbSession::toDateTime(row.value(4)).date(), taxpayers::lastDayOfMonth(kToday));
    EXPECT_EQ(row.value(5).toInt(), 1000);
    EXPECT_EQ(row.value(6).toInt(), 200);
    EXPECT_EQ(row.value(7).toString(), QStringLiteral("261"));
    EXPECT_EQ(row.value(8).toString(), QStringLiteral("同意追加"));
    EXPECT_EQ(DbSession::toDateTime(row.value(9)).date(), kToday);
    EXPECT_EQ(row.value(10).toString(), kOperator);

    // Once per taxpayer, kind and month; the next month is free again, and so is another kind.
    const taxpayers::Outcome again = save(ok);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, QStringLiteral("该月数据已存在！"));
    EXPECT_TRUE(save(ok, kFirst.addMonths(1)).ok);
    EXPECT_TRUE(save(input(kUnitD, kService, QStringLiteral("RD103"))).ok);
    EXPECT_TRUE(save(input(kUnitD, kConstruction, QStringLiteral("RD102"))).ok);
    // Four rows: A this month, A next month and D once for each kind. The refused repeat added
    // none.
    EXPECT_EQ(count(QStringLiteral("dy_kpzgmx")), 4);
}

TEST_F(MonthlyExtraTest, TwoConsolesGrantingOneMonthGrantItOnce)
{
    // The two saves run one after the other on separate sessions, so the refusal must come from
    // the stored row and not from anything the first session remembers. Overlapping saves are
    // covered by the dialog test with AnotherConsole.
    std::unique_ptr<DbSession> second = openSecondSession(QStringLiteral("second_console"));
    const taxpayers::ExtraInput in = input(kUnitA, kConstruction, QStringLiteral("RD101"));
    // The second console checked the month before the first one saved: its own save re-checks.
    ASSERT_TRUE(save(in).ok);
    const taxpayers::Outcome late =
        taxpayers::saveMonthlyExtra(*second, context->login().operateOffices, kOperator, in, kToday);
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.message, QStringLiteral("该月数据已存在！"));
    EXPECT_EQ(count(QStringLiteral("dy_kpzgmx")), 1);
}

// The extra dialog, offscreen.
class TForm_tz_kpjeTest
    : public testing_support::SharedRowsTest<testing_support::TaxpayerDialogTest<taxpayers::TForm_tz_kpje>>
{
protected:
    void prepare() override { prepareExtras(*this); }
    QComboBox *kinds() { return control<QComboBox>("cbb_fplx"); }
    // Types the id and leaves the field by clicking into the extra amount.
    void enterId(const QString &id)
    {
        edit("ed_qyid")->setFocus();
        // Selecting first makes the typed keys replace an earlier id, which tests that enter A and
        // then D depend on. The tests expect the name and kinds to be filled in as soon as this
        // helper returns.
        edit("ed_qyid")->selectAll();
        QTest::keyClicks(edit("ed_qyid"), id);
        QTest::mouseClick(edit("ed_zjkpje"), Qt::LeftButton);
    }
    // Sets the text without key presses, so the key filter is not exercised here, and leaves the
    // extra void amount as the dialog has it.
    void typeExtra(const QString &amount)
    {
        edit("ed_zjkpje")->setText(amount);
        control<QPlainTextEdit>("Memo_bz")->setPlainText(QStringLiteral("同意"));
    }
};

TEST_F(TForm_tz_kpjeTest, OneGrantShowsAtOnceAndItsExtraIsGrantedOncePerMonth)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("调整许可金额"));
    EXPECT_EQ(edit("ed_kpje")->text(), QStringLiteral("0"));
    EXPECT_TRUE(edit("ed_rdkpje")->isReadOnly());

    enterId(kUnitA);
    EXPECT_EQ(edit("ed_nsrmc")->text(), QStringLiteral("甲公司"));
    // With a single grant the kind is selected and the grant's amounts are shown without pressing
    // sb_find.
    ASSERT_EQ(kinds()->count(), 1);
    EXPECT_EQ(kinds()->currentText(), kConstruction);
    EXPECT_EQ(edit("ed_rdkpje")->text(), QStringLiteral("50000"));
    EXPECT_EQ(edit("ed_rdzfje")->text(), QStringLiteral("2000"));
    EXPECT_EQ(edit("ed_kpje")->text(), QStringLiteral("0"));

    // Leaving an emptied extra amount sets it to 0; the key filter drops letters.
    edit("ed_zjzfje")->setFocus();
    edit("ed_zjzfje")->clear();
    QTest::mouseClick(edit("ed_zjkpje"), Qt::LeftButton);
    EXPECT_EQ(edit("ed_zjzfje")->text(), QStringLiteral("0"));
    edit("ed_zjkpje")->clear();
    // The letter is dropped and the digits around it are kept: "3a00" becomes 300, the amount the
    // save below stores.
    QTest::keyClicks(edit("ed_zjkpje"), QStringLiteral("3a00"));
    EXPECT_EQ(edit("ed_zjkpje")->text(), QStringLiteral("300"));

    button("sb_edit")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(column(QStringLiteral("select kpje from dy_kpzgmx where fwdh='RD101'")), QStringLiteral("300"));
    EXPECT_TRUE(edit("ed_qyid")->text().isEmpty()); // reset
    EXPECT_EQ(kinds()->count(), 0);

    // The successful save cleared the form, so the id has to be entered again to reload the grant
    // before the repeat can be tried.
    enterId(kUnitA);
    typeExtra(QStringLiteral("500"));
    button("sb_edit")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("该月数据已存在！"));
    EXPECT_EQ(count(QStringLiteral("dy_kpzgmx")), 1);
}

// "本月已开具金额" includes what the taxpayer issued earlier today.
TEST_F(TForm_tz_kpjeTest, TheMonthsIssuedAmountCountsTodaysInvoices)
{
    // One second past midnight is already today, so a total that stopped at the start of today
    // would miss the row. It is inserted before the id is entered because the amount is read
    // during that lookup.
    insert(
        QStringLiteral("fp_fptkzb"),
        {{QStringLiteral("kpwdh"), QStringLiteral("T1")},
         {QStringLiteral("qy_id"), kUnitA},
         {QStringLiteral("fplxbm"), QStringLiteral("261")},
         {QStringLiteral("kprq"), DbSession::dateTimeValue(QDateTime(QDate::currentDate(), QTime(0, 0, 1)))},
         {QStringLiteral("kpje"), 700}});
    enterId(kUnitA);
    EXPECT_EQ(edit("ed_kpje")->text(), QStringLiteral("700"));
}

// Another console grants the same month's extra and holds its save open: this one waits for it,
// then refuses the month. One extra, never two.
TEST_F(TForm_tz_kpjeTest, AnotherConsoleGrantingTheSameMonthIsWaitedForAndWins)
{
    // The grant is loaded while the month is still free, so the refusal can only arise at the
    // moment of saving.
    enterId(kUnitA);
    typeExtra(QStringLiteral("300"));
    testing_support::AnotherConsole other(params());
    const shell::OfficeList offices = context->login().operateOffices;
    ASSERT_TRUE(other.hold([&](DbSession &session) {
        taxpayers::ExtraInput in;
        in.confirmedId = kUnitA;
        in.kindName = kConstruction;
        in.grantNo = QStringLiteral("RD101");
        in.extraAmount = QStringLiteral("900");
        in.extraVoidAmount = QStringLiteral("0");
        const taxpayers::Outcome saved = taxpayers::saveMonthlyExtra(session, offices, kOperator, in, kToday);
        // saveMonthlyExtra reports a refusal through its return value; throwing carries the
        // message out of the callback, so a refused save is not mistaken for a held one.
        if (!saved.ok)
            throw platform::DbError(saved.message);
    })) << other.error().toStdString();
    // Must be arranged before the click, because the click waits inside its own save until the
    // other console commits.
    other.commitAfter(std::chrono::milliseconds(400));
    button("sb_edit")->click();
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_EQ(prompter.last(), QStringLiteral("该月数据已存在！"));
    EXPECT_EQ(count(QStringLiteral("dy_kpzgmx")), 1);
    // The amounts differ on purpose: 900 is the other console's extra, 300 would be the one typed
    // here.
    EXPECT_EQ(column(QStringLiteral("select kpje from dy_kpzgmx")), QStringLiteral("900"));
}

TEST_F(TForm_tz_kpjeTest, TheLoadedGrantIsForgottenWhenTheIdOrKindChanges)
{
    const QString noGrant = QStringLiteral("数据保存失败！\n没有载入该纳税人该发票类型的认定资格");
    // A's grant loaded, then D typed: D holds two grants, so none is loaded yet.
    enterId(kUnitA);
    ASSERT_EQ(edit("ed_rdkpje")->text(), QStringLiteral("50000"));
    enterId(kUnitD);
    ASSERT_EQ(kinds()->count(), 2);
    EXPECT_EQ(kinds()->currentIndex(), -1);
    // Choosing a kind does not load its grant; that takes sb_find, so the save below is refused.
    kinds()->setCurrentIndex(0);
    typeExtra(QStringLiteral("100"));
    button("sb_edit")->click();
    EXPECT_EQ(prompter.last(), noGrant);

    // Loaded for the construction kind, then the kind changed: forgotten again.
    QTest::mouseClick(button("sb_find"), Qt::LeftButton);
    // The grant just loaded was for index 0. Keeping it would pair one kind's grant with another
    // kind's name.
    kinds()->setCurrentIndex(1);
    button("sb_edit")->click();
    EXPECT_EQ(prompter.last(), noGrant);
    EXPECT_EQ(count(QStringLiteral("dy_kpzgmx")), 0);

    QTest::mouseClick(button("sb_find"), Qt::LeftButton);
    button("sb_edit")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("数据保存成功！"));
    // Querying again loads the grant of the kind now chosen, so number and kind code in the saved
    // row both belong to RD103.
    EXPECT_EQ(column(QStringLiteral("select fwdh from dy_kpzgmx")), QStringLiteral("RD103"));
    EXPECT_EQ(column(QStringLiteral("select fplxbm from dy_kpzgmx")), QStringLiteral("400"));
}

TEST_F(TForm_tz_kpjeTest, ATaxpayerOutsideTheJurisdictionDisablesTheQuery)
{
    enterId(kUnitB);
    // Compares the whole list of prompts, so the refusal must appear exactly once and nothing else
    // with it.
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("您没有该户的操作权限！")});
    EXPECT_FALSE(button("sb_find")->isEnabled());
    EXPECT_EQ(kinds()->count(), 0);
    typeExtra(QStringLiteral("100"));
    button("sb_edit")->click();
    // Leaves the wording of the refusal open; what counts is that no success is reported and no
    // row is written.
    EXPECT_FALSE(prompter.last() == QStringLiteral("数据保存成功！"));
    EXPECT_EQ(count(QStringLiteral("dy_kpzgmx")), 0);
}

// The extras query, offscreen, over extras granted through the logic.
class TForm_fpcx_tzxkTest
    : public testing_support::SharedRowsTest<testing_support::TaxpayerDialogTest<taxpayers::TForm_fpcx_tzxk>>
{
protected:
    void prepare() override
    {
        prepareExtras(*this);
        // Both offices are needed in both lists: without the other one among the operate offices
        // the extra for B could not be saved, and without it among the query offices B would not
        // be listed. The test narrows the query list later.
        context->login().queryOffices = shell::OfficeList({kOwnOffice, kOtherOffice});
        context->login().operateOffices = shell::OfficeList({kOwnOffice, kOtherOffice});
        const struct
        {
            QString id;
            QString kind;
            QString grant;
        } extras[] = {{kUnitA, kConstruction, QStringLiteral("RD101")},
                      {kUnitD, kService, QStringLiteral("RD103")},
                      {kUnitB, kConstruction, QStringLiteral("RD104")}};
        for (const auto &e : extras) {
            taxpayers::ExtraInput in;
            in.confirmedId = e.id;
            in.kindName = e.kind;
            in.grantNo = e.grant;
            in.extraAmount = QStringLiteral("800");
            in.extraVoidAmount = QStringLiteral("90");
            ASSERT_TRUE(
                taxpayers::saveMonthlyExtra(db(), context->login().operateOffices, kOperator, in, kToday).ok);
        }
    }
};

TEST_F(TForm_fpcx_tzxkTest, ListsTheExtrasByConditionAndJurisdictionAndPrintsThem)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("调整限额数据查询"));
    EXPECT_FALSE(button("sb_print")->isEnabled());
    EXPECT_FALSE(control<QComboBox>("cbb_swjg")->isEnabled());
    auto *grid = control<platform::ResultGrid>("DBGridEh_zgrd");
    const auto listedIds = [&] {
        QStringList ids;
        for (int r = 0; r < grid->view()->model()->rowCount(); ++r)
            ids.append(grid->view()->model()->index(r, 0).data().toString());
        // Sorting makes the comparison independent of the order of the rows. Expected lists are
        // therefore written in ascending id order: A, D, B.
        ids.sort();
        return ids;
    };

    button("sb_find")->click();
    EXPECT_EQ(listedIds(), (QStringList{kUnitA, kUnitD, kUnitB}));
    EXPECT_EQ(grid->footerText(1), QStringLiteral("3"));
    // Row 0 may be any of the three extras; they share amount and operator, so the check does not
    // depend on the order.
    EXPECT_EQ(grid->view()->model()->index(0, 6).data().toString(), QStringLiteral("800"));
    EXPECT_EQ(grid->view()->model()->index(0, 10).data().toString(), QStringLiteral("张三"));

    control<QComboBox>("cbb_fplx")->setCurrentText(kService);
    button("sb_find")->click();
    EXPECT_EQ(listedIds(), QStringList{kUnitD});
    button("bsSkinButton1")->click(); // 复位
    control<QComboBox>("cbb_tj")->setCurrentIndex(1);
    // Only B has this text in its name. A's kind name contains it too, yet A is not listed, so the
    // condition applies to the taxpayer's name and not to the kind.
    edit("ed_tj")->setText(QStringLiteral("建筑"));
    button("sb_find")->click();
    EXPECT_EQ(listedIds(), QStringList{kUnitB});
    button("bsSkinButton1")->click();
    // Changed while the dialog is open: the next query already follows the new list, so the
    // offices are read at query time.
    context->login().queryOffices = shell::OfficeList({kOwnOffice});
    button("sb_find")->click();
    EXPECT_EQ(listedIds(), (QStringList{kUnitA, kUnitD}));
    // The extras were all granted today, so an end date of yesterday leaves the grid empty, and
    // printing is disabled again.
    control<QDateEdit>("dtp_rq2")->setDate(kToday.addDays(-1));
    button("sb_find")->click();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(button("sb_print")->isEnabled());

    control<QDateEdit>("dtp_rq2")->setDate(kToday);
    // Printing needs a result with rows, so the query is repeated before sb_print is clicked. It
    // now lists A and D.
    button("sb_find")->click();
    testing_support::installTemplate(installationDir(), QStringLiteral("report_zgtz.rmf"));
    button("sb_print")->click();
    auto *preview = testing_support::openedPreview(form);
    ASSERT_NE(preview, nullptr);
    const QString pdf = QDir(installationDir()).filePath(QStringLiteral("zgtz.pdf"));
    QString error;
    ASSERT_TRUE(preview->exportPdf(pdf, &error)) << error.toStdString();
    const QString text = report_test::pdfText(pdf);
    for (const char *expected : {"调整限额数据查询", "甲公司", "丁服务公司", "追加开票额", "张三"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // B has an extra too but is outside the query offices, so the printout must follow the listed
    // rows and not the whole table.
    EXPECT_FALSE(text.contains(QStringLiteral("乙建筑公司")));
    preview->close();
}

} // namespace
