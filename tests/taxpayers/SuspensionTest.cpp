/*
 * Drives the dialogs that suspend and resume invoice grants against a test database, then reads
 * back the message shown, the grant status in dy_kpzg and the log rows in fp_kpzg_rz. Both
 * fixtures share six taxpayers with a booked comparison month, and each adds grants in the state
 * its dialog works on: 01 to be suspended, 02 to be resumed. The dialog tests look up first,
 * because that fills the tree, then tick nodes and press the save button. Some tests add a second
 * console holding the same grant, or make the database refuse the log write.
 */
#include "platform/grid/ResultGrid.h"
#include "shell/CommonRoutines.h"
#include "taxpayers/ComparisonKinds.h"
#include "taxpayers/QualificationSuspension.h"
#include "taxpayers/TForm_kpzg_hf.h"
#include "taxpayers/TForm_kpzg_zt.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RefusedWrites.h"
#include "tests/taxpayers/GrantTestData.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTreeWidget>

using platform::DbSession;
using testing_support::GrantRow;

namespace {

// The digits decide the tree order: at the fifteenth character this id has 1 and the twin has 0,
// so the longer id sorts first. Cut to 15 characters the twin would read 141010100000000, which
// belongs to no unit here.
const QString kFirst = QStringLiteral("141010100000001");
// Same name as the first, and an id longer than 15 characters.
const QString kTwin = QStringLiteral("141010100000000123");
const QString kSecond = QStringLiteral("141010100000002");
const QString kOverDeclared = QStringLiteral("141010100000003");
const QString kElsewhere = QStringLiteral("141010200000004");
const QString kEven = QStringLiteral("141010100000005"); // declared exactly what its invoices call for
const QString kConstruction = QStringLiteral("建筑安装业窗口发票");
// Taken once at program start, so the booked month, the grant dates and the approval date of a run
// are all counted from one day.
const QDate kToday = QDate::currentDate();

// The units and the comparison rows of a booked month.
template <typename Test> void prepareUnits(Test &test, const shell::YearMonth &period)
{
    test.unit(kFirst, QStringLiteral("甲公司"), Test::kOwnOffice);
    test.unit(kTwin, QStringLiteral("甲公司"), Test::kOwnOffice);
    test.unit(kSecond, QStringLiteral("乙公司"), Test::kOwnOffice);
    test.unit(kOverDeclared, QStringLiteral("丙公司"), Test::kOwnOffice);
    test.unit(kElsewhere, QStringLiteral("丁公司"), Test::kOtherOffice);
    test.unit(kEven, QStringLiteral("戊公司"), Test::kOwnOffice);
    // A negative jg is a shortfall. The suspension dialog is expected to go by this stored value
    // and not to recompute it: the other amounts are the same in every row, and 10000 at 0.03 with
    // nothing declared would give 300 short for each unit, even for the one booked here with 0.
    const struct
    {
        QString id;
        double jg;
    } results[] = {{kFirst, -500},       {kTwin, -300},     {kSecond, -600},
                   {kOverDeclared, 100}, {kElsewhere, -50}, {kEven, 0}};
    // The six rows share one document number, so the line number, running from 1 to 6, is what
    // tells them apart.
    int line = 0;
    for (const auto &r : results)
        test.row(QStringLiteral("fp_kpsjbdmx"),
                 {{QStringLiteral("wdh"), QStringLiteral("BDNQ000012024010100001")},
                  {QStringLiteral("wdxh"), ++line},
                  {QStringLiteral("qy_id"), r.id},
                  {QStringLiteral("nd"), QString::number(period.year)},
                  {QStringLiteral("yf"), taxpayers::twoDigitMonth(period.month)},
                  {QStringLiteral("kpje"), 10000},
                  {QStringLiteral("sbje"), 0},
                  {QStringLiteral("fplxbm"), QStringLiteral("261")},
                  {QStringLiteral("sl"), 0.03},
                  {QStringLiteral("jg"), r.jg}});
}

// Both dialogs need the same data and queries, so the form type is a parameter. The helpers are
// public because prepareUnits() is a free function and calls them from outside. The base class
// depends on Form, which is why its members are reached through this-> and the office constants
// are brought in by using declarations.
template <typename Form> class SuspensionTestBase : public testing_support::TaxpayerDialogTest<Form>
{
public:
    using testing_support::TaxpayerTest::kOtherOffice;
    using testing_support::TaxpayerTest::kOwnOffice;
    void unit(const QString &id, const QString &name, const QString &office)
    {
        this->addUnit(id, name, office);
    }
    void row(const QString &table, const QVariantMap &values) { this->insertRow(table, values); }
    void grant(const QString &no, const QString &id, const QString &kind, const QString &status)
    {
        // The last date lies a year after today, so that the grant does not run out as time
        // passes, which a fixed date would do.
        row(QStringLiteral("dy_kpzg"),
            testing_support::grantValues(GrantRow{no, id, kind, QStringLiteral("01"), QDate(2014, 3, 1),
                                                  QDate(2014, 3, 1), kToday.addYears(1), status}));
    }
    QString status(const QString &grantNo)
    {
        return this->column(QStringLiteral("select syzt from dy_kpzg where rdwdh=:n"),
                            {{QStringLiteral("n"), grantNo}});
    }
    // Log rows as "qy_id|fplxbm|rdwdh|rdlx|ggztbz", in document order.
    QStringList log()
    {
        QStringList rows;
        // The document number gives the order but stays out of the text, so a test can compare
        // rows without knowing generated numbers. A null column turns into an empty string: a row
        // without a grant number shows two bars side by side.
        QSqlQuery q = this->db().exec(
            QStringLiteral("select qy_id,fplxbm,rdwdh,rdlx,ggztbz,wdh from fp_kpzg_rz order by wdh"));
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString()}
                        .join(QLatin1Char('|'));
        return rows;
    }
    QTreeWidgetItem *child(const char *tree, int index)
    {
        // The taxpayers are children of a single heading item, and the index counts within it.
        // Call this after the look-up: topLevelItem(0) returns null for an empty tree.
        return this->template control<QTreeWidget>(tree)->topLevelItem(0)->child(index);
    }

    const shell::YearMonth period = shell::previousMonth(kToday);
};

// Starts with an active grant for each unit of the own office, including the two that are not
// short, so a suspension that reaches too far changes a status a test can see.
class SuspensionTest : public SuspensionTestBase<taxpayers::TForm_kpzg_zt>
{
protected:
    void prepare() override
    {
        // With the query limited to the own office, the unit elsewhere must stay off the list
        // although its jg of -50 is a shortfall.
        context->login().queryOffices = shell::OfficeList({kOwnOffice});
        prepareUnits(*this, period);
        grant(QStringLiteral("RD201"), kFirst, QStringLiteral("261"), QStringLiteral("01"));
        grant(QStringLiteral("RD202"), kTwin, QStringLiteral("261"), QStringLiteral("01"));
        // This grant is of kind 400 while the unit's comparison row is of kind 261. The difference
        // shows which of the two kinds the log takes.
        grant(QStringLiteral("RD203"), kSecond, QStringLiteral("400"), QStringLiteral("01"));
        grant(QStringLiteral("RD204"), kOverDeclared, QStringLiteral("261"), QStringLiteral("01"));
        grant(QStringLiteral("RD205"), kEven, QStringLiteral("261"), QStringLiteral("01"));
    }
};

// The ticked taxpayers lose the active grant, whatever its kind, each logged under that grant's
// kind with the approval date; a taxpayer that shares another's name is found by its own id. A
// taxpayer whose declaration meets its invoices exactly (a difference of 0) is not listed.
TEST_F(SuspensionTest, SuspendsTheGrantsOfTheTickedTaxpayers)
{
    EXPECT_FALSE(button("sb_apply")->isEnabled());
    EXPECT_EQ(edit("ed_czy")->text(), QStringLiteral("张三"));
    EXPECT_EQ(control<QSpinBox>("se_month")->value(), period.month);
    button("sb_find")->click();
    auto *grid = control<platform::ResultGrid>("DBGridEh_qc");
    // Of the six booked rows -500, -300 and -600 remain; 100 and 0 are no shortfall and -50
    // belongs to the other office. The test stops here on a wrong count, since the nodes are used
    // by index below.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_TRUE(button("sb_apply")->isEnabled());
    auto *tree = control<QTreeWidget>("crt_qyid");
    ASSERT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("企业名称"));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 3);
    // Ordered by id: the twin's 18-character id sorts first.
    EXPECT_EQ(child("crt_qyid", 0)->text(0), QStringLiteral("甲公司"));
    EXPECT_EQ(child("crt_qyid", 2)->text(0), QStringLiteral("乙公司"));

    // Index 1, left unticked, is the first unit, which has the same name as the twin at index 0. A
    // search by name could suspend its grant RD201 instead of RD202.
    child("crt_qyid", 0)->setCheckState(0, Qt::Checked);
    child("crt_qyid", 2)->setCheckState(0, Qt::Checked);
    // Two days back, so that the logged date can be told apart from a date taken from today.
    const QDate approval = kToday.addDays(-2);
    control<QDateEdit>("dtp_pzrq")->setDate(approval);
    button("sb_apply")->click();

    EXPECT_EQ(prompter.last(), QStringLiteral("更改开票资格成功！"));
    EXPECT_EQ(status(QStringLiteral("RD202")), QStringLiteral("02"));
    EXPECT_EQ(status(QStringLiteral("RD203")), QStringLiteral("02"));
    EXPECT_EQ(status(QStringLiteral("RD201")), QStringLiteral("01"));
    EXPECT_EQ(status(QStringLiteral("RD204")), QStringLiteral("01"));
    // The second row carries 400 from grant RD203, not the 261 of the comparison row. The rows
    // follow the order of the ticked nodes.
    const QStringList expected = {
        kTwin + QStringLiteral("|261|RD202|01|实申报金额小于应申报金额数据！"),
        kSecond + QStringLiteral("|400|RD203|01|实申报金额小于应申报金额数据！"),
    };
    EXPECT_EQ(log(), expected);
    EXPECT_EQ(column(QStringLiteral("select count(*) from fp_kpzg_rz where rdrq=:d and wdh like 'BD%'"),
                     {{QStringLiteral("d"), DbSession::dateValue(approval)}}),
              QStringLiteral("2"));

    // Ticked again, the taxpayers have no active grant left and are passed over.
    button("sb_apply")->click();
    // The message is the same as after a real change, so the log still holding two rows is what
    // proves that nothing was written again.
    EXPECT_EQ(prompter.last(), QStringLiteral("更改开票资格成功！"));
    EXPECT_EQ(log().size(), 2);
}

// Another console suspends the same taxpayer and holds its save open: this one waits for it and
// then finds no active grant left. One suspension and one log row, never two.
TEST_F(SuspensionTest, AnotherConsoleSuspendingTheSameGrantIsWaitedFor)
{
    button("sb_find")->click();
    child("crt_qyid", 0)->setCheckState(0, Qt::Checked); // the twin, grant RD202
    testing_support::AnotherConsole other(params());
    const shell::YearMonth month = period;
    // A false result means the other console found nothing to suspend. Throwing turns that into a
    // failed hold and ends the test, which would otherwise run without the conflict it is about.
    ASSERT_TRUE(other.hold([&](DbSession &session) {
        platform::ScopedTransaction transaction(session);
        if (!taxpayers::suspendTaxpayer(session, kTwin, month.year, month.month, QString(), kToday,
                                        kOperator))
            throw platform::DbError(QStringLiteral("nothing suspended"));
        transaction.commit();
    })) << other.error().toStdString();
    // Must come before the click: the click blocks this thread until the other save is released,
    // so the release has to be arranged beforehand.
    other.commitAfter(std::chrono::milliseconds(400));
    button("sb_apply")->click();
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_EQ(prompter.last(), QStringLiteral("更改开票资格成功！"));
    EXPECT_EQ(status(QStringLiteral("RD202")), QStringLiteral("02"));
    // The status alone would read 02 after two suspensions as well; the single log row shows that
    // this console added none.
    EXPECT_EQ(log().size(), 1);
}

// The suspension itself refuses a grant that is no longer active, and logs nothing.
TEST_F(SuspensionTest, AGrantNoLongerActiveIsNotSuspendedAgain)
{
    // Changes the status behind the dialog's back, then calls the suspension directly with data
    // that still takes the grant for active.
    db().exec(QStringLiteral("update dy_kpzg set syzt='02' where rdwdh='RD202'"));
    platform::ScopedTransaction transaction(db());
    EXPECT_THROW(taxpayers::suspendGrant(db(), {QStringLiteral("RD202"), kTwin, QStringLiteral("261"),
                                                QStringLiteral("BDX"), kToday, kOperator}),
                 platform::DbError);
    // Committed in spite of the exception, so that a log row written before the refusal would be
    // kept and found by the next check. A rollback would hide it.
    transaction.commit();
    EXPECT_TRUE(log().isEmpty());
}

// Starts with suspended grants plus one row for each reason to leave a grant out of the list:
// RD303 is of another kind, RD304 is active and RD305 belongs to the other office. RD304 has the
// same taxpayer as the suspended RD301, so the status has to be judged per grant and not per
// taxpayer.
class ResumptionTest : public SuspensionTestBase<taxpayers::TForm_kpzg_hf>
{
protected:
    void prepare() override
    {
        prepareUnits(*this, period);
        grant(QStringLiteral("RD301"), kFirst, QStringLiteral("261"), QStringLiteral("02"));
        grant(QStringLiteral("RD302"), kTwin, QStringLiteral("261"), QStringLiteral("02"));
        grant(QStringLiteral("RD303"), kSecond, QStringLiteral("400"), QStringLiteral("02"));
        grant(QStringLiteral("RD304"), kFirst, QStringLiteral("261"), QStringLiteral("01"));
        grant(QStringLiteral("RD305"), kElsewhere, QStringLiteral("261"), QStringLiteral("02"));
        // The suspension log row of RD302. Its rdlx of 01 keeps it apart from the 02 that a
        // resumption writes, which lets the tests count resumptions on their own.
        row(QStringLiteral("fp_kpzg_rz"),
            {{QStringLiteral("wdh"), QStringLiteral("BD0001")},
             {QStringLiteral("qy_id"), kTwin},
             {QStringLiteral("fplxbm"), QStringLiteral("261")},
             {QStringLiteral("ggztbz"), QStringLiteral("实申报金额小于应申报金额数据！")},
             {QStringLiteral("rdrq"), DbSession::dateValue(kToday)},
             {QStringLiteral("rdwdh"), QStringLiteral("RD302")},
             {QStringLiteral("rdlx"), QStringLiteral("01")}});
    }
};

// Only the ticked suspended grant comes back, found by the whole id its node carries.
TEST_F(ResumptionTest, ResumesTheTickedSuspendedGrants)
{
    auto *kinds = control<QComboBox>("cbb_fplx");
    kinds->setCurrentIndex(kinds->findText(kConstruction));
    button("sb_find")->click();
    // A finished look-up is not enough to enable the button; it takes a ticked node, as the check
    // after the tick below shows.
    EXPECT_FALSE(button("sb_hf")->isEnabled());
    auto *tree = control<QTreeWidget>("ctr_qyid");
    ASSERT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("暂停企业名称"));
    // RD301 and RD302 are the two grants that are suspended, of the chosen kind and in the own
    // office.
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(child("ctr_qyid", 0)->text(0), kTwin + QStringLiteral("|甲公司"));
    EXPECT_EQ(child("ctr_qyid", 1)->text(0), kFirst + QStringLiteral("|甲公司"));
    // One row although the tree lists two taxpayers: prepare() logs a suspension for RD302 and
    // none for RD301.
    EXPECT_EQ(control<platform::ResultGrid>("DBGridEh_rdqc")->rowCount(), 1);

    child("ctr_qyid", 0)->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(button("sb_hf")->isEnabled());
    button("sb_hf")->click();

    // A successful resumption shows no message at all, unlike a suspension. The text after the
    // check is evaluated only when the check fails.
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
    EXPECT_EQ(status(QStringLiteral("RD302")), QStringLiteral("01"));
    EXPECT_EQ(status(QStringLiteral("RD301")), QStringLiteral("02"));
    EXPECT_EQ(status(QStringLiteral("RD303")), QStringLiteral("02"));
    EXPECT_EQ(status(QStringLiteral("RD305")), QStringLiteral("02"));
    // Cut to ten characters to compare the day alone, whatever time part the column returns.
    EXPECT_EQ(column(QStringLiteral("select hfrq from dy_kpzg where rdwdh='RD302'")).left(10),
              kToday.toString(QStringLiteral("yyyy-MM-dd")));
    // The seeded suspension row comes first. The new row has an empty grant number, hence the two
    // bars after 261, and rdlx 02.
    const QStringList expected = {
        kTwin + QStringLiteral("|261|RD302|01|实申报金额小于应申报金额数据！"),
        kTwin + QStringLiteral("|261||02|恢复开票资格!"),
    };
    EXPECT_EQ(log(), expected);
    // The kind list was read again and lost its choice.
    EXPECT_EQ(kinds->currentIndex(), -1);
    EXPECT_FALSE(button("sb_hf")->isEnabled());
}

// Another console resumes the same grant and holds its save open: this one waits for it and is
// refused, naming the taxpayer. One resumption logged, never two.
TEST_F(ResumptionTest, AnotherConsoleResumingTheSameGrantIsWaitedForAndWins)
{
    auto *kinds = control<QComboBox>("cbb_fplx");
    kinds->setCurrentIndex(kinds->findText(kConstruction));
    button("sb_find")->click();
    child("ctr_qyid", 0)->setCheckState(0, Qt::Checked); // the twin, grant RD302
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold([&](DbSession &session) {
        platform::ScopedTransaction transaction(session);
        taxpayers::resumeGrant(
            session, {kTwin, QStringLiteral("甲公司"), QStringLiteral("261"), QStringLiteral("RD302")},
            kOperator);
        transaction.commit();
    })) << other.error().toStdString();
    other.commitAfter(std::chrono::milliseconds(400));
    button("sb_hf")->click();
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    // The first line lists the taxpayers that failed, and the next gives the reason for this one.
    EXPECT_EQ(prompter.last(), QStringLiteral("恢复开票资格失败：甲公司\n甲公司：开票资格已不是暂停状态"));
    EXPECT_EQ(status(QStringLiteral("RD302")), QStringLiteral("01"));
    // Counts rdlx 02 alone, because the seeded suspension row would make the whole log two rows
    // long.
    EXPECT_EQ(column(QStringLiteral("select count(*) from fp_kpzg_rz where rdlx='02'")), QStringLiteral("1"));
}

// A suspension the database refuses names the taxpayer and says why; its grant stays active.
TEST_F(SuspensionTest, ASuspensionTheDatabaseRefusesShowsTheTaxpayerAndTheReason)
{
    button("sb_find")->click();
    child("crt_qyid", 2)->setCheckState(0, Qt::Checked);
    {
        // Refuses writes to the log table, not to the grant table, and only within this block, so
        // the checks below run with the refusal lifted.
        const testing_support::RefusedWrites refused(db(), QStringLiteral("fp_kpzg_rz"));
        button("sb_apply")->click();
    }
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("更改开票资格失败！\n未能暂停：乙公司\n乙公司：")))
        << prompter.last().toStdString();
    EXPECT_TRUE(prompter.last().contains(testing_support::RefusedWrites::shownReason()));
    // The refused write was the log row, so a status still at 01 shows that the grant change does
    // not outlive a failed log entry.
    EXPECT_EQ(status(QStringLiteral("RD203")), QStringLiteral("01"));
}

// A resumption the database refuses names the taxpayer and says why; its grant stays suspended.
TEST_F(ResumptionTest, AResumptionTheDatabaseRefusesShowsTheTaxpayerAndTheReason)
{
    auto *kinds = control<QComboBox>("cbb_fplx");
    kinds->setCurrentIndex(kinds->findText(kConstruction));
    button("sb_find")->click();
    child("ctr_qyid", 0)->setCheckState(0, Qt::Checked);
    {
        // The log table is refused here too: the grant must not become active again without its
        // log row, so RD302 has to stay at 02.
        const testing_support::RefusedWrites refused(db(), QStringLiteral("fp_kpzg_rz"));
        button("sb_hf")->click();
    }
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("恢复开票资格失败：甲公司\n甲公司：")))
        << prompter.last().toStdString();
    EXPECT_TRUE(prompter.last().contains(testing_support::RefusedWrites::shownReason()));
    EXPECT_EQ(status(QStringLiteral("RD302")), QStringLiteral("02"));
}

} // namespace
