#include "realestate/WarningValues.h"
#include "platform/db/DbSession.h"
#include "realestate/TForm_cssz_fdcyj.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "tests/realestate/RealEstateConsole.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RecordingPrompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// The warning-value dialog on the shared code tables: cost items 01 and 02 enabled (09 not),
// structures 01 and 02 (03 not), auxiliary kinds 01 and 02.
class WarningValuesTest : public testing_support::RealEstateConsoleTest
{
protected:
    void SetUp() override
    {
        RealEstateConsoleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        show(new realestate::TForm_cssz_fdcyj(*context));
    }
    void click(const char *name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    // The rows of a grid, each as its cells joined by "|".
    QStringList gridRows(const char *name)
    {
        QStringList rows;
        QTableWidget *grid = control<QTableWidget>(name);
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < grid->columnCount(); ++c)
                cells.append(grid->item(r, c)->text());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }
    QStringList stored(const char *sql)
    {
        QStringList rows;
        QSqlQuery q = db().exec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList cells;
            // The last column is the warning value, shown in the general number form.
            const int last = q.record().count() - 1;
            for (int c = 0; c < last; ++c)
                cells.append(q.value(c).toString());
            cells.append(shell::generalNumber(q.value(last)));
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }
};

TEST_F(WarningValuesTest, GeneratesAYearOnceForTheEnabledCombinations)
{
    EXPECT_EQ(window->windowTitle(), u("房地产开发成本----预警值设定"));
    EXPECT_EQ(control<QTabWidget>("pc_main")->currentWidget()->objectName(), QStringLiteral("ts_3"));
    EXPECT_FALSE(control<QPushButton>("sb_s1")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("sb_fsgcsave")->isEnabled());

    control<QLineEdit>("ed_yy")->setText(QStringLiteral("2012"));
    click("sb_ztgccs");
    EXPECT_EQ(prompter.texts, QStringList({u("数据生成成功！")}));
    EXPECT_EQ(stored("select cbxmbm,fwjgbm,nd,yjcs from dy_xxbdc_jayjz order by cbxmbm,fwjgbm"),
              QStringList({"01|01|2012|1", "01|02|2012|1", "02|01|2012|1", "02|02|2012|1"}));
    EXPECT_EQ(gridRows("DBGridEh_yjz"), QStringList({u("土建工程|框架|2012|1"), u("土建工程|砖混|2012|1"),
                                                     u("安装工程|框架|2012|1"), u("安装工程|砖混|2012|1")}));

    // A year that exists is refused and still listed with every other year.
    control<QLineEdit>("ed_yy")->setText(QStringLiteral("2013"));
    click("sb_ztgccs");
    prompter.clear();
    control<QLineEdit>("ed_yy")->setText(QStringLiteral("2012"));
    click("sb_ztgccs");
    EXPECT_EQ(prompter.texts, QStringList({u("2012年的预警参数已存在！")}));
    EXPECT_EQ(gridRows("DBGridEh_yjz").size(), 8);

    prompter.clear();
    control<QLineEdit>("ed_fsyy")->setText(QStringLiteral("2014"));
    click("sb_fsgccs");
    click("sb_fsgccs");
    EXPECT_EQ(prompter.texts, QStringList({u("数据生成成功！"), u("2014年的预警参数已存在！")}));
    EXPECT_EQ(gridRows("DBGridEh_fsgc"), QStringList({u("小区道路|2014|1"), u("绿化工程|2014|1")}));
}

// A year that is not four digits is refused; nothing is generated.
TEST_F(WarningValuesTest, OnlyAFourDigitYearIsGenerated)
{
    for (const char *year : {"abcd", "", "201", "20123", "2o12"}) {
        SCOPED_TRACE(year);
        prompter.clear();
        control<QLineEdit>("ed_yy")->setText(QString::fromLatin1(year));
        click("sb_ztgccs");
        control<QLineEdit>("ed_fsyy")->setText(QString::fromLatin1(year));
        click("sb_fsgccs");
        const QString refused =
            QStringLiteral("'%1' 不是有效的年度，请输入四位数字的年份！").arg(QString::fromLatin1(year));
        EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
                  QStringList({refused, refused}).join(QLatin1Char('|')).toStdString());
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_xxbdc_jayjz")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_xxbdc_fsyjz")).toInt(), 0);
}

// Another console generates the same year and holds its save open: this console's generation waits
// for it and then reports the year as existing; the year holds one set.
TEST_F(WarningValuesTest, TwoConsolesGenerateAYearOnce)
{
    const struct
    {
        realestate::WarningWorks works;
        const char *year;
        const char *generate;
        const char *table;
        int rows;
    } cases[] = {
        {realestate::WarningWorks::Main, "ed_yy", "sb_ztgccs", "dy_xxbdc_jayjz", 4},
        {realestate::WarningWorks::Auxiliary, "ed_fsyy", "sb_fsgccs", "dy_xxbdc_fsyjz", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        prompter.clear();
        testing_support::AnotherConsole other(params());
        ASSERT_TRUE(other.hold([&](platform::DbSession &session) {
            if (realestate::generateWarningYear(session, c.works, QStringLiteral("2012")) !=
                realestate::WarningGeneration::Generated)
                throw platform::DbError(QStringLiteral("not generated"));
        })) << other.error().toStdString();
        other.commitAfter(std::chrono::milliseconds(300));
        control<QLineEdit>(c.year)->setText(QStringLiteral("2012"));
        click(c.generate);
        EXPECT_TRUE(other.finish()) << other.error().toStdString();
        EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
                  u("2012年的预警参数已存在！").toStdString());
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(c.table)).toInt(),
                  c.rows);
    }
}

// A failure half-way leaves the year as it was, so it can be generated again.
TEST_F(WarningValuesTest, AFailedGenerationLeavesTheYearEmpty)
{
    // The second kind's row breaks a rule the test adds: one value per year.
    db().exec(QStringLiteral("create unique index ux_test_fsyjz on dy_xxbdc_fsyjz (nd, yjcs)"));
    control<QLineEdit>("ed_fsyy")->setText(QStringLiteral("2014"));
    click("sb_fsgccs");
    EXPECT_EQ(prompter.icons.value(0), platform::Prompter::Icon::Critical);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_xxbdc_fsyjz")).toInt(), 0);
}

TEST_F(WarningValuesTest, TheGridEditsOnlyTheWarningValue)
{
    control<QLineEdit>("ed_yy")->setText(QStringLiteral("2011"));
    click("sb_ztgccs");
    control<QTabWidget>("pc_main")->setCurrentIndex(1);
    click("bsSkinButton5");
    ASSERT_TRUE(control<QPushButton>("sb_s1")->isEnabled());
    QTableWidget *grid = control<QTableWidget>("DBGridEh_2");
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_FALSE(grid->item(0, 3)->flags() & Qt::ItemIsEditable);
    ASSERT_TRUE(grid->item(0, 4)->flags() & Qt::ItemIsEditable);
    grid->setCurrentCell(0, 4);
    grid->item(0, 4)->setText(QStringLiteral("1000"));
    // Moving to another row writes the changed one; "保存" writes the current row.
    grid->setCurrentCell(1, 4);
    grid->item(1, 4)->setText(QStringLiteral("1250.5"));
    prompter.clear();
    click("sb_s1");
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
    EXPECT_EQ(stored("select cbxmbm,fwjgbm,yjcs from dy_xxbdc_jayjz order by wdh"),
              QStringList({"01|01|1000", "01|02|1250.5", "02|01|1", "02|02|1"}));

    // A value the column cannot hold is refused with its reason and not written; the row stays
    // changed until the operator corrects it.
    const struct
    {
        const char *typed;
        const char *reason;
    } refused[] = {
        {"abc", "预警值：'abc' 不是有效的数字！"},
        {"NaN", "预警值：'NaN' 不是有效的数字！"},
        {"inf", "预警值：'inf' 不是有效的数字！"},
        {"-5", "预警值不能为负数！"},
        {"92233720368547758.08", "预警值超出了允许的范围：整数部分最多16位！"},
        {"1e17", "预警值超出了允许的范围：整数部分最多16位！"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed);
        prompter.clear();
        grid->item(2, 4)->setText(QString::fromLatin1(r.typed));
        click("sb_s1");
        EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
                  (u("数据保存失败！\n") + u(r.reason)).toStdString());
        EXPECT_EQ(
            db().scalar(QStringLiteral("select yjcs from dy_xxbdc_jayjz where cbxmbm='02' and fwjgbm='01'"))
                .toDouble(),
            1.0);
    }
    prompter.clear();
    grid->item(2, 4)->setText(QStringLiteral("800"));
    click("sb_s1");
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select yjcs from dy_xxbdc_jayjz where cbxmbm='02' and fwjgbm='01'"))
                  .toDouble(),
              800.0);
}

} // namespace
