/*
 * Tests the dialog that grants a taxpayer the right to issue one kind of invoice for a period. A
 * look-up by id enables saving; the kind comes from a tree, the limit from an editable list, and
 * the counts, amounts and dates from fields. Saving checks these values and any grant already
 * covering the period, then writes one row to dy_kpzg or shows why it did not. The tests read the
 * message and count the rows, also with a second console granting at the same time and with a
 * database that refuses the write.
 */
#include "taxpayers/TForm_zgrd.h"

#include "taxpayers/QualificationGrant.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RefusedWrites.h"
#include "tests/taxpayers/TaxpayerTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kUnit = QStringLiteral("410101000012345");

class TForm_zgrdTest : public testing_support::TaxpayerDialogTest<taxpayers::TForm_zgrd>
{
protected:
    void prepare() override
    {
        addUnit(kUnit, QStringLiteral("甲公司"), kOwnOffice);
        addLimits();
    }
    QTreeWidget *tree() { return control<QTreeWidget>("tv_fplx"); }
    // Returns void because the ASSERT macros require it. A failed ASSERT leaves this helper only,
    // and the calling test goes on with the kind unchanged.
    void selectKind(const QString &name)
    {
        // The kinds sit below a root item, so a search without the recursive flag would not reach
        // them.
        const QList<QTreeWidgetItem *> items = tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        tree()->setCurrentItem(items.first());
    }
    // Looks the unit up and fills a grant of the real-estate kind for the next 30 days.
    void fillGrant(const QString &limit, const QString &count)
    {
        // The look-up comes first because the save button stays disabled without it. The start
        // date is not touched and keeps today, which the dialog sets on opening.
        edit("ed_qyid")->setText(kUnit);
        button("sb_find")->click();
        selectKind(QStringLiteral("销售不动产发票"));
        // Typed and not picked from the list, so that a test can also enter a limit the list does
        // not contain.
        control<QComboBox>("cbb_kpxe")->setEditText(limit);
        edit("ed_kpfs")->setText(count);
        edit("ed_ykpje")->setText(QStringLiteral("0"));
        edit("ed_yzfje")->setText(QStringLiteral("0"));
        control<QDateEdit>("dtp_rq2")->setDate(QDate::currentDate().addDays(30));
    }
};

} // namespace

TEST_F(TForm_zgrdTest, OpensWithTheKindTreeAndTheLimits)
{
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("发票类型"));
    ASSERT_EQ(root->childCount(), 5);
    EXPECT_EQ(root->child(4)->text(0), QStringLiteral("社会服务业发票"));
    EXPECT_TRUE(root->isExpanded());
    auto *limits = control<QComboBox>("cbb_kpxe");
    // The two limits added by prepare() are offered, but none is preselected.
    EXPECT_EQ(limits->count(), 2);
    EXPECT_TRUE(limits->currentText().isEmpty());
    EXPECT_EQ(edit("ed_ykpje")->text(), QStringLiteral("0"));
    EXPECT_TRUE(edit("ed_kprmc")->isReadOnly());
    EXPECT_EQ(control<QDateEdit>("dtp_rq1")->date(), QDate::currentDate());
    EXPECT_FALSE(button("sb_save")->isEnabled());

    // The box goes with the social services kind alone, so it must appear when that kind is
    // selected and disappear again with the next one. isVisible() is true only while the dialog
    // itself is shown.
    auto *barred = control<QCheckBox>("cb_fwy");
    EXPECT_FALSE(barred->isVisible());
    selectKind(QStringLiteral("社会服务业发票"));
    EXPECT_TRUE(barred->isVisible());
    selectKind(QStringLiteral("销售不动产发票"));
    EXPECT_FALSE(barred->isVisible());
}

TEST_F(TForm_zgrdTest, LookUpThenSaveGrantsAndResets)
{
    edit("ed_qyid")->setText(kUnit);
    button("sb_find")->click();
    EXPECT_EQ(edit("ed_kprmc")->text(), QStringLiteral("甲公司"));
    ASSERT_TRUE(button("sb_save")->isEnabled());

    selectKind(QStringLiteral("社会服务业发票"));
    control<QCheckBox>("cb_fwy")->setChecked(true);
    // The second entry of the list; it is stored as code 02 below.
    control<QComboBox>("cbb_kpxe")->setCurrentIndex(1);
    // Sent as key presses because setText() would bypass the key filter: 2 and 5 get through and x
    // does not, which leaves 25.
    QTest::keyClicks(edit("ed_kpfs"), QStringLiteral("2x5")); // the key filter drops the letter
    EXPECT_EQ(edit("ed_kpfs")->text(), QStringLiteral("25"));
    edit("ed_ykpje")->clear(); // an empty amount counts as no limit, whether or not the field was left
    control<QDateEdit>("dtp_rq2")->setDate(QDate::currentDate().addDays(30));
    button("sb_save")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(count(QStringLiteral("dy_kpzg")), 1);
    EXPECT_EQ(column(QStringLiteral("select fplxbm from dy_kpzg")), QStringLiteral("400"));
    EXPECT_EQ(column(QStringLiteral("select kpxebm from dy_kpzg")), QStringLiteral("02"));
    EXPECT_EQ(column(QStringLiteral("select syfwybj from dy_kpzg")), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("select mkpfs from dy_kpzg")), QStringLiteral("25"));
    EXPECT_TRUE(column(QStringLiteral("select rdwdh from dy_kpzg")).startsWith(QStringLiteral("RDNQ00001")));

    // Reset: the limits once each, the fields empty, saving disabled; the tree stays.
    EXPECT_EQ(control<QComboBox>("cbb_kpxe")->count(), 2);
    EXPECT_TRUE(edit("ed_qyid")->text().isEmpty());
    EXPECT_TRUE(edit("ed_kpfs")->text().isEmpty());
    EXPECT_EQ(edit("ed_ykpje")->text(), QStringLiteral("0"));
    EXPECT_FALSE(button("sb_save")->isEnabled());
    EXPECT_EQ(tree()->currentItem()->text(0), QStringLiteral("社会服务业发票"));

    // The same period again is refused.
    edit("ed_qyid")->setText(kUnit);
    button("sb_find")->click();
    // The kind is not selected again, since the tree kept its choice through the reset. The limit
    // and the count differ from the first grant, so neither can be what causes the refusal.
    control<QComboBox>("cbb_kpxe")->setEditText(QStringLiteral("10000"));
    edit("ed_kpfs")->setText(QStringLiteral("1"));
    button("sb_save")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("该期限已有认定文书！"));
    EXPECT_EQ(count(QStringLiteral("dy_kpzg")), 1);
}

TEST_F(TForm_zgrdTest, RefusedLookUpOrEditedIdLeavesTheSaveDisabled)
{
    addUnit(QStringLiteral("410101000099999"), QStringLiteral("乙公司"), kOtherOffice);
    edit("ed_qyid")->setText(QStringLiteral("410101000099999"));
    button("sb_find")->click();
    EXPECT_EQ(prompter.texts, QStringList(QStringLiteral("您没有该户的操作权限！")));
    EXPECT_FALSE(button("sb_save")->isEnabled());

    edit("ed_qyid")->setText(kUnit);
    button("sb_find")->click();
    ASSERT_TRUE(button("sb_save")->isEnabled());
    // Removes the last digit by a key press, as a user would. The unit found before no longer
    // matches the field, so it must not be saved under the changed id.
    QTest::keyClick(edit("ed_qyid"), Qt::Key_Backspace);
    EXPECT_FALSE(button("sb_save")->isEnabled());
}

TEST_F(TForm_zgrdTest, LeavingAnEmptyAmountFieldSetsZero)
{
    for (const char *name : {"ed_ykpje", "ed_yzfje"}) {
        SCOPED_TRACE(name);
        // The field needs the focus first, because the correction happens on leaving it. Two
        // blanks count as empty, and moving to another field must turn them into 0.
        edit(name)->setFocus();
        edit(name)->setText(QStringLiteral("  "));
        edit("ed_skzzh")->setFocus();
        EXPECT_EQ(edit(name)->text(), QStringLiteral("0"));
    }
}

// Typed values that would store a grant no issuing can use, or that its columns cannot hold, are
// refused with the reason, and nothing is written. Pasted text passes the key filter, so a sign can reach the
// save.
TEST_F(TForm_zgrdTest, NegativeOrOversizedCountsAndUnknownLimitsAreRefused)
{
    // Each case spoils one value of an otherwise valid grant. 3000000000 has ten digits before the
    // point where nine are allowed, and 1000000 has one zero more than the limit 100000 that
    // another test grants.
    const struct
    {
        const char *field;
        const char *value;
        const char *limit;
        const char *message;
    } cases[] = {
        {"ed_kpfs", "-1", "10000", "数据保存失败！\n发票份数不能为负数"},
        {"ed_ykpje", "-1", "10000", "数据保存失败！\n月开票金额不能为负数"},
        {"ed_yzfje", "-20", "10000", "数据保存失败！\n月作废金额不能为负数"},
        {"ed_ykpje", "3000000000", "10000", "数据保存失败！\n月开票金额超出了允许的范围：整数部分最多9位！"},
        {"ed_kpfs", "5", "12345", "数据保存失败！\n单张开票限额12345不是启用的限额"},
        {"ed_kpfs", "5", "1000000", "数据保存失败！\n单张开票限额1000000不是启用的限额"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value + " " + c.limit);
        prompter.clear();
        // Fills the whole form anew in each round, so a bad value from the round before cannot
        // cause the refusal. The start count of 5 is then overwritten if the case is about the
        // count.
        fillGrant(QString::fromLatin1(c.limit), QStringLiteral("5"));
        // In the two limit cases this puts in the same 5 again, which leaves the limit as the only
        // wrong value.
        edit(c.field)->setText(QString::fromLatin1(c.value));
        button("sb_save")->click();
        EXPECT_EQ(prompter.last(), QString::fromUtf8(c.message));
        EXPECT_EQ(count(QStringLiteral("dy_kpzg")), 0);
    }
}

// Another console grants the same taxpayer the same period and holds its save open: this one
// waits for it, then sees its grant and refuses. One grant, never two.
TEST_F(TForm_zgrdTest, AnotherConsoleGrantingTheSamePeriodIsWaitedForAndWins)
{
    fillGrant(QStringLiteral("10000"), QStringLiteral("5"));
    testing_support::AnotherConsole other(params());
    const shell::OfficeList offices = context->login().operateOffices;
    ASSERT_TRUE(other.hold([&](platform::DbSession &session) {
        taxpayers::GrantInput in;
        in.kindName = QStringLiteral("销售不动产发票");
        in.limitText = QStringLiteral("100000");
        // Day 10 to day 20 lies inside the span of day 0 to day 30 entered in the dialog. The
        // periods overlap without being equal, and that must be enough for a refusal.
        in.rdrq = in.yxrqq = QDate::currentDate().addDays(10);
        in.yxrqz = QDate::currentDate().addDays(20);
        in.kpfs = QStringLiteral("1");
        // saveGrant() reports a refusal in its result. It is turned into an exception here so that
        // the hold fails and the test stops with the message.
        const taxpayers::Outcome saved = taxpayers::saveGrant(session, offices, kOperator, kUnit, in);
        if (!saved.ok)
            throw platform::DbError(saved.message);
    })) << other.error().toStdString();

    // Arranged before the click, because the click waits for the other save and this thread could
    // not release it meanwhile.
    other.commitAfter(std::chrono::milliseconds(400));
    button("sb_save")->click();
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_EQ(prompter.last(), QStringLiteral("该期限已有认定文书！"));
    EXPECT_EQ(count(QStringLiteral("dy_kpzg")), 1);
    // Code 02 belongs to the limit of 100000 the other console used, while the dialog asked for
    // 10000. The row that remains is therefore the other console's.
    EXPECT_EQ(column(QStringLiteral("select kpxebm from dy_kpzg")), QStringLiteral("02"));
}

TEST_F(TForm_zgrdTest, AGrantTheDatabaseRefusesShowsTheFailureWithItsReason)
{
    edit("ed_qyid")->setText(kUnit);
    button("sb_find")->click();
    ASSERT_TRUE(button("sb_save")->isEnabled());
    selectKind(QStringLiteral("销售不动产发票"));
    // The amount fields are left as the dialog opened them, so the grant is complete and the
    // refusal by the database is the only reason to fail.
    control<QComboBox>("cbb_kpxe")->setCurrentIndex(1);
    edit("ed_kpfs")->setText(QStringLiteral("5"));
    control<QDateEdit>("dtp_rq2")->setDate(QDate::currentDate().addDays(30));
    prompter.clear();
    {
        // Writes to dy_kpzg are refused until the end of this block; the count at the end is read
        // after that.
        const testing_support::RefusedWrites refused(db(), QStringLiteral("dy_kpzg"));
        button("sb_save")->click();
    }
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("数据保存失败！\n")));
    // The reason is looked for anywhere after the fixed first line, so the test does not depend on
    // the text around it.
    EXPECT_TRUE(prompter.last().contains(testing_support::RefusedWrites::shownReason()));
    EXPECT_EQ(count(QStringLiteral("dy_kpzg")), 0);
}
