/*
 * Tests the dialog that updates a unit's tax registration from an outside service, replaced here
 * by a stub with selectable scenarios. A look-up first checks the unit in the local register, then
 * asks the service, and shows the stored values in labels beside the new ones in edit fields.
 * Saving writes the new values to dy_kpdw and is enabled only while a successful look-up matches
 * the id in the field.
 */
#include "taxpayers/TForm_djgl_chswdj.h"

#include "tests/support/RefusedWrites.h"
#include "tests/taxpayers/TaxpayerTestSupport.h"

#include <QLabel>
#include <QTest>

namespace {

const QString kUnit = QStringLiteral("410101000012345");

class TForm_djgl_chswdjTest : public testing_support::TaxpayerDialogTest<taxpayers::TForm_djgl_chswdj>
{
protected:
    void prepare() override
    {
        addUnit(kUnit, QStringLiteral("旧名称"), kOwnOffice);
        addUnit(QStringLiteral("410101000099999"), QStringLiteral("乙公司"), kOtherOffice);
    }
    QLabel *label(const char *name) { return control<QLabel>(name); }
    // The column name is joined into the statement because SQL cannot bind an identifier; the id
    // is bound as a value. Pass column names of dy_kpdw only.
    QString stored(const char *name)
    {
        return column(QStringLiteral("select ") + QString::fromLatin1(name) +
                          QStringLiteral(" from dy_kpdw where qy_id=:id"),
                      {{QStringLiteral("id"), kUnit}});
    }
};

} // namespace

TEST_F(TForm_djgl_chswdjTest, LookUpThenSaveChangesTheRegisterRow)
{
    EXPECT_FALSE(button("sb_save")->isEnabled());
    EXPECT_TRUE(edit("ed_qymc")->isReadOnly());
    // The trailing blank checks that the id is trimmed before it is looked up.
    edit("ed_qyid")->setText(kUnit + QStringLiteral(" "));
    button("sb_find")->click();
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
    EXPECT_EQ(label("lb_nsrmc")->text(), QStringLiteral("旧名称"));
    EXPECT_EQ(label("lb_swdjh")->text(), QStringLiteral("旧登记号"));
    EXPECT_EQ(label("lb_fr")->text(), QStringLiteral("旧法人"));
    // Stops the test when no request was made, since first() needs a list that is not empty.
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_TRUE(stub.requests().first().envelope.contains(QStringLiteral("L0GKRN")));
    EXPECT_EQ(edit("ed_qymc")->text(), QStringLiteral("某某建筑安装有限公司"));
    ASSERT_TRUE(button("sb_save")->isEnabled());

    button("sb_save")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("税务登记变更成功！"));
    EXPECT_EQ(stored("dwmc"), QStringLiteral("某某建筑安装有限公司"));
    // The ampersand must arrive in the register as a plain character, not as an escape sequence.
    EXPECT_EQ(stored("dwdz"), QStringLiteral("某某路1号 A&B座"));
    EXPECT_EQ(stored("swjgbm"), QStringLiteral("14101010000"));
    // This column still holds its old value after the save, so the update must leave it alone.
    EXPECT_EQ(stored("fy"), QStringLiteral("旧副营"));
    EXPECT_EQ(stored("zt"), QStringLiteral("02"));
    EXPECT_TRUE(edit("ed_qyid")->text().isEmpty());
    EXPECT_TRUE(label("lb_nsrmc")->text().isEmpty());
    EXPECT_FALSE(button("sb_save")->isEnabled());
}

TEST_F(TForm_djgl_chswdjTest, RefusedOrFailedLookUpsLeaveTheSaveDisabled)
{
    // The first two ids, one of another office and one not registered, get the same message and
    // are refused before the service is asked, hence 0 requests. The last two pass that check, so
    // the service is asked once and its answer is what fails.
    const struct
    {
        const char *id;
        const char *scenario;
        const char *message;
        int requests;
    } cases[] = {
        {"410101000099999", "ok", "您没有该户的操作权限！", 0},
        {"410101000077777", "ok", "您没有该户的操作权限！", 0},
        {"410101000012345", "nodata", "查询无数据1", 1},
        {"410101000012345", "status1", "查询出现异常！", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.scenario);
        // An earlier successful look-up of another unit must not be saved under this id.
        stub.setScenario(QStringLiteral("ok"));
        edit("ed_qyid")->setText(kUnit);
        button("sb_find")->click();
        ASSERT_TRUE(button("sb_save")->isEnabled());
        // Drops the request of the successful look-up, so that the count below covers the second
        // look-up alone.
        stub.clearRequests();
        prompter.clear();
        stub.setScenario(QString::fromLatin1(c.scenario));
        edit("ed_qyid")->setText(QString::fromLatin1(c.id));
        button("sb_find")->click();
        // Compares the whole list, so a second message would fail the test too.
        EXPECT_EQ(prompter.texts, QStringList(QString::fromUtf8(c.message)));
        EXPECT_EQ(stub.requests().size(), c.requests);
        EXPECT_FALSE(button("sb_save")->isEnabled());
    }
    EXPECT_EQ(stored("dwmc"), QStringLiteral("旧名称"));
}

TEST_F(TForm_djgl_chswdjTest, EditingTheIdAfterTheLookUpDisablesTheSave)
{
    edit("ed_qyid")->setText(kUnit);
    button("sb_find")->click();
    ASSERT_TRUE(button("sb_save")->isEnabled());
    // A key press is needed because QLineEdit emits textEdited for typing but not for setText().
    // The id loses its last digit and no longer names the unit that was looked up.
    QTest::keyClick(edit("ed_qyid"), Qt::Key_Backspace);
    EXPECT_FALSE(button("sb_save")->isEnabled());
}

TEST_F(TForm_djgl_chswdjTest, AChangeTheDatabaseRefusesShowsTheFailureWithItsReason)
{
    edit("ed_qyid")->setText(kUnit);
    button("sb_find")->click();
    ASSERT_TRUE(button("sb_save")->isEnabled());
    // Messages of the look-up are dropped, so the single message expected below is the one from
    // the save.
    prompter.clear();
    {
        const testing_support::RefusedWrites refused(db(), QStringLiteral("dy_kpdw"));
        button("sb_save")->click();
    }
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("税务登记变更失败！\n")));
    EXPECT_TRUE(prompter.last().contains(testing_support::RefusedWrites::shownReason()));
    EXPECT_EQ(stored("dwmc"), QStringLiteral("旧名称"));
}
