/*
 * Checks the cost assessment of developer projects from ticking them in the dialog to the stored
 * records and the printout. The fixture adds the warning values to the shared data and opens the
 * dialog; the tests then tick a developer, which fills the project tree, tick projects and press
 * the assess button. Success is judged by the message boxes, by the head and detail tables
 * jk_xxbdc_zb and jk_xxbdc_mx, and by the flags on the source rows. Failing cases must leave all
 * of these as they were, and a second console shows that two simultaneous assessments store only
 * one result.
 */
#include "realestate/CostAssessment.h"
#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "platform/report/ReportPreview.h"
#include "realestate/TForm_xxbdc_pg.h"
#include "shell/AppContext.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/realestate/RealEstateConsole.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/WindowChecks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// The assessment dialog on the shared developer: project CB0001 (not assessed) has the main-works
// rows 土建工程框架 (2013, budget 18000000, final 18240000, average 1200) and 安装工程砖混 (2013,
// 3000000, 2960000, 200) and the auxiliary row 小区道路 (2014, 600000, 580000, 290); CB0002 is
// assessed already. The warning values are set here.
class CostAssessmentTest : public testing_support::RealEstateConsoleTest
{
protected:
    void SetUp() override
    {
        RealEstateConsoleTest::SetUp();
        // An assertion or skip in the base SetUp returns only from that method. Without this check
        // the inserts below would run on a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Chosen so that averages lie on both sides of their warning values: 1200 against 1000,
        // 200 against 250, and 290 against 200 for the auxiliary row.
        mainWarning("01", "01", "2013", 1000);
        mainWarning("02", "02", "2013", 250);
        insertRow(QStringLiteral("dy_xxbdc_fsyjz"), {{QStringLiteral("fsxmcb"), QStringLiteral("01")},
                                                     {QStringLiteral("nd"), QStringLiteral("2014")},
                                                     {QStringLiteral("yjcs"), 200.0}});
        // Jurisdiction and template are put in place before the dialog is created, so it finds
        // them whenever it reads them.
        context->login().bookOffices = shell::OfficeList({QString::fromLatin1(kOffice)});
        ASSERT_TRUE(installTemplate("report_xxbdc_pg.rmf"));
        show(new realestate::TForm_xxbdc_pg(*context));
    }
    // A warning value belongs to a cost item, a structure and a year together. An assessment finds
    // it only if the year equals that of the cost row.
    void mainWarning(const char *item, const char *structure, const char *year, double value)
    {
        insertRow(QStringLiteral("dy_xxbdc_jayjz"),
                  {{QStringLiteral("cbxmbm"), QString::fromLatin1(item)},
                   {QStringLiteral("fwjgbm"), QString::fromLatin1(structure)},
                   {QStringLiteral("nd"), QString::fromLatin1(year)},
                   {QStringLiteral("yjcs"), value}});
    }
    void click(const char *name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    // Checks the developer (listing its projects) and then the named projects.
    QTreeWidgetItem *checkProjects(const QStringList &names)
    {
        // The first top-level item is a heading and the developers are its children. They are
        // found by the id kept in the user role, not by the name shown.
        QTreeWidgetItem *root = control<QTreeWidget>("ctr_qyid")->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            if (root->child(i)->data(0, Qt::UserRole).toString() == QString::fromLatin1(kDeveloper))
                root->child(i)->setCheckState(0, Qt::Checked);
        }
        // Fetched only after the developer has been ticked, because that is what fills the project
        // tree.
        QTreeWidgetItem *projects = control<QTreeWidget>("ctr_xmmc")->topLevelItem(0);
        // A method that returns a value cannot use a fatal assertion, so the loop below tests the
        // pointer again.
        EXPECT_NE(projects, nullptr);
        QTreeWidgetItem *last = nullptr;
        for (int i = 0; projects && i < projects->childCount(); ++i) {
            if (names.contains(projects->child(i)->text(0))) {
                projects->child(i)->setCheckState(0, Qt::Checked);
                last = projects->child(i);
            }
        }
        // The last match in tree order, whatever the order of the names, or null if none matched.
        return last;
    }
    // The assessed flag of the project: "1" once it is assessed, "0" while it is open.
    QString pgbz(const char *key)
    {
        return db()
            .scalar(QStringLiteral("select pgbz from hs_tdcb where wdh=:k"),
                    {{QStringLiteral("k"), QString::fromLatin1(key)}})
            .toString();
    }
    // A table name cannot be bound as a parameter, so it is joined into the statement; callers
    // pass literals.
    int count(const char *table)
    {
        return db().scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(table)).toInt();
    }
};

TEST_F(CostAssessmentTest, AssessesAProjectWithTheHandCheckedAmountsAndRates)
{
    EXPECT_EQ(window->windowTitle(), u("房地产开发企业项目成本评估"));
    QTreeWidgetItem *developers = control<QTreeWidget>("ctr_qyid")->topLevelItem(0);
    EXPECT_EQ(developers->text(0), u("企业名称"));
    ASSERT_EQ(developers->childCount(), 2); // each developer once
    EXPECT_EQ(developers->child(0)->text(0), u(kDeveloperName));
    EXPECT_EQ(developers->child(0)->childCount(), 2);

    // The assessed project is refused; the open one is assessed, and one box names it.
    checkProjects({u("阳光花园二期"), u("阳光花园一期")});
    click("sb_pg");
    // Joining the boxes fixes their number, order and text in one comparison. The refusal comes
    // first, and the success box names only the project that was assessed.
    EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
              u("该项目已做评估|数据保存成功！\n已评估项目：阳光花园一期").toStdString());

    // ysjscy is final minus budget, but ysjscyl is budget minus final as a percentage of the
    // budget, so the two have opposite signs: 18240000 - 18000000 = 240000, with a rate of about
    // -1.33. jsjjcy is average minus warning value and jsjjcyl its percentage of the warning
    // value: 1200 - 1000 = 200, which is 20 percent. xmbz is "1" for main works and "0" for
    // auxiliary works.
    struct Row
    {
        int wdxh;
        const char *jklr;
        const char *xmbz;
        double ysjscy, ysjscyl, jsjjcy, jsjjcyl;
    };
    const Row expected[] = {
        {1, "土建工程框架", "1", 240000, -240000.0 / 18000000 * 100, 200, 20},
        {2, "安装工程砖混", "1", -40000, 40000.0 / 3000000 * 100, -50, -20},
        {3, "小区道路", "0", -20000, 20000.0 / 600000 * 100, 90, 45},
    };
    // There is no filter on the project, so rows stored for the refused one would turn up here as
    // well. The sort by wdxh lines the rows up with the expected array.
    QSqlQuery q = db().exec(QStringLiteral("select wdxh,jklr,xmbz,ysjscy,ysjscyl,jsjjcy,jsjjcyl,b.xmmc,b.tdjk"
                                           " from jk_xxbdc_mx a,jk_xxbdc_zb b where a.wdh_cbjk=b.wdh_cbjk"
                                           " order by wdxh"));
    for (const Row &r : expected) {
        SCOPED_TRACE(r.wdxh);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), r.wdxh);
        EXPECT_EQ(q.value(1).toString(), u(r.jklr));
        EXPECT_EQ(q.value(2).toString(), QString::fromLatin1(r.xmbz));
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), r.ysjscy);
        // The rates are repeating fractions, so they are compared within a tolerance, unlike the
        // whole amounts.
        EXPECT_NEAR(q.value(4).toDouble(), r.ysjscyl, 1e-9);
        EXPECT_DOUBLE_EQ(q.value(5).toDouble(), r.jsjjcy);
        EXPECT_NEAR(q.value(6).toDouble(), r.jsjjcyl, 1e-9);
        EXPECT_EQ(q.value(7).toString(), u("阳光花园一期"));
        EXPECT_DOUBLE_EQ(q.value(8).toDouble(), 24000000.0);
    }
    // A fourth row would mean that the refused project had been stored too.
    EXPECT_FALSE(q.next());
    EXPECT_EQ(pgbz(kCostProjectOpen), QStringLiteral("1"));
    // The assessment also marks the cost rows it used: two main-works rows and one auxiliary row.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from hs_jagcmx where wdh_xm='CB0001' and sybz='1'"))
                  .toInt(),
              2);
    EXPECT_EQ(
        db().scalar(QStringLiteral("select count(*) from hs_fsgcmx where wdh_xmbm='CB0001' and sybz='1'"))
            .toInt(),
        1);
    // The key of the assessment begins with "pg" followed by the operator.
    EXPECT_TRUE(db().scalar(QStringLiteral("select wdh_cbjk from jk_xxbdc_zb"))
                    .toString()
                    .startsWith(QStringLiteral("pg") + QString::fromLatin1(kWindowOperator)));

    // Shown and printed.
    prompter.clear();
    // Showing an assessment goes by the tree's current item, so ticking the project is not enough.
    // checkProjects returns the item to make current.
    window->findChild<QTreeWidget *>(QStringLiteral("ctr_xmmc"))
        ->setCurrentItem(checkProjects({u("阳光花园一期")}));
    click("bsSkinButton3");
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_EQ(control<QLineEdit>("ed_tdjk")->text(), QStringLiteral("24000000"));
    EXPECT_EQ(control<platform::ResultGrid>("DBGridEh_pgmx")->rowCount(), 3);
    ASSERT_TRUE(control<QPushButton>("sb_print")->isEnabled());
    click("sb_print");
    auto *preview = testing_support::openedPreview(window);
    ASSERT_NE(preview, nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pg.pdf"));
    QString error;
    // The preview is exported to a PDF in a temporary directory, and the checks below read the
    // text back from that file.
    ASSERT_TRUE(preview->exportPdf(pdf, &error)) << error.toStdString();
    preview->close();
    delete preview;
    const QString printed = report_test::pdfText(pdf);
    EXPECT_TRUE(printed.contains(u("房地产开发企业项目成本评估"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(u("阳光花园一期"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(u("小区道路"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("240000"))) << printed.toStdString();
    // The group headings tell the two 差异额/差异率 pairs apart on paper as on screen.
    for (const char *heading : {"决算预算差异", "决算与警戒值差异"})
        EXPECT_TRUE(printed.contains(u(heading))) << heading << "\n" << printed.toStdString();
}

// A stored area or land price that is no finite number (PostgreSQL's numeric takes 'NaN'; SQLite
// keeps the text) is refused by name, and nothing is printed.
TEST_F(CostAssessmentTest, AnAreaOrLandPriceThatIsNoNumberIsNotPrinted)
{
    checkProjects({u("阳光花园一期")});
    click("sb_pg");
    // The rounds below alter the stored head record, so exactly one has to exist first.
    ASSERT_EQ(count("jk_xxbdc_zb"), 1);
    const struct
    {
        const char *column;
        const char *reason;
    } cases[] = {{"zdmj", "占地面积"}, {"jzmj", "建筑面积"}, {"tdjk", "土地价款"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        const QString column = QString::fromLatin1(c.column);
        // The original value is kept and put back at the end of the round. Otherwise the next
        // round could be refused for this column instead of its own.
        const QVariant stored = db().scalar(QStringLiteral("select %1 from jk_xxbdc_zb").arg(column));
        db().exec(QStringLiteral("update jk_xxbdc_zb set %1='NaN'").arg(column));
        window->findChild<QTreeWidget *>(QStringLiteral("ctr_xmmc"))
            ->setCurrentItem(checkProjects({u("阳光花园一期")}));
        prompter.clear();
        click("bsSkinButton3");
        // Showing still works with the bad value and leaves printing enabled; the refusal comes
        // only when print is pressed.
        ASSERT_TRUE(control<QPushButton>("sb_print")->isEnabled());
        click("sb_print");
        ASSERT_EQ(prompter.texts.size(), 1);
        EXPECT_TRUE(prompter.last().startsWith(u(c.reason))) << prompter.last().toStdString();
        EXPECT_TRUE(prompter.last().contains(u("不是有效的数字"))) << prompter.last().toStdString();
        // The check has to stop the print before a preview is created, so none may exist below the
        // window.
        EXPECT_EQ(window->findChild<platform::ReportPreview *>(), nullptr);
        db().exec(QStringLiteral("update jk_xxbdc_zb set %1=:v").arg(column),
                  {{QStringLiteral("v"), stored}});
    }
}

// A division by zero fails the project's assessment as a whole.
TEST_F(CostAssessmentTest, AZeroBudgetOrAMissingWarningValueStoresNothing)
{
    struct Case
    {
        const char *name;
        const char *change;
        // Takes the change back, so that each case fails for its own reason and not for an earlier
        // one.
        const char *undo;
        const char *reason;
    };
    // A warning value of zero is reported in the same words as a missing one. In the second case
    // the value is moved to 2015, which leaves none for the 2014 row.
    const Case cases[] = {
        {"zero budget", "update hs_jagcmx set ysje=0 where wdh_xm='CB0001' and cbxmbm='02'",
         "update hs_jagcmx set ysje=3000000 where wdh_xm='CB0001' and cbxmbm='02'",
         "安装工程砖混的预算金额为0"},
        {"no warning year", "update dy_xxbdc_fsyjz set nd='2015'", "update dy_xxbdc_fsyjz set nd='2014'",
         "小区道路没有2014年的预警值"},
        {"zero warning value", "update dy_xxbdc_jayjz set yjcs=0 where cbxmbm='01'",
         "update dy_xxbdc_jayjz set yjcs=1000 where cbxmbm='01'", "土建工程框架没有2013年的预警值"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QString::fromUtf8(c.change));
        prompter.clear();
        checkProjects({u("阳光花园一期")});
        click("sb_pg");
        EXPECT_EQ(prompter.texts, QStringList({u("数据保存失败！\n") + u(c.reason)}));
        // The project has other rows that could be assessed, but one failing row must discard the
        // head, the details and the flags together.
        EXPECT_EQ(count("jk_xxbdc_zb"), 0);
        EXPECT_EQ(count("jk_xxbdc_mx"), 0);
        EXPECT_EQ(pgbz(kCostProjectOpen), QStringLiteral("0"));
        // Counted over all projects and unchanged at one; a completed assessment would mark two
        // rows of CB0001 alone.
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from hs_jagcmx where sybz='1'")).toInt(), 1);
        db().exec(QString::fromUtf8(c.undo));
    }
}

// Nothing checked, or a developer without projects: each is told, nothing is stored.
TEST_F(CostAssessmentTest, AssessingNeedsAProjectOfTheDeveloper)
{
    click("sb_pg");
    EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
              u("请选择开发项目，再进行评估！").toStdString());

    QTreeWidgetItem *developers = control<QTreeWidget>("ctr_qyid")->topLevelItem(0);
    for (int i = 0; i < developers->childCount(); ++i) {
        if (developers->child(i)->data(0, Qt::UserRole).toString() == QString::fromLatin1(kOtherDeveloper))
            developers->child(i)->setCheckState(0, Qt::Checked);
    }
    // A developer without projects still gets the heading item, so the message below is caused by
    // the empty list under it.
    ASSERT_NE(control<QTreeWidget>("ctr_xmmc")->topLevelItem(0), nullptr);
    prompter.clear();
    // The wording differs from the case with nothing ticked: here a developer is chosen but has no
    // project to assess.
    click("sb_pg");
    EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(), u("该单位暂无评估项目！").toStdString());

    // The developer with projects, none checked.
    prompter.clear();
    // An empty list of names ticks the developer alone, which brings back the first message.
    checkProjects({});
    click("sb_pg");
    EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
              u("请选择开发项目，再进行评估！").toStdString());
    EXPECT_EQ(count("jk_xxbdc_zb"), 0);
}

// Another console assesses the same project and holds its save open: this console's assessment
// waits for it on the project's claim and is then refused; the project is assessed once.
TEST_F(CostAssessmentTest, AProjectIsAssessedOnceAcrossConsoles)
{
    // Ticked while the project is still open, so this dialog starts from a state that is out of
    // date by the time it saves.
    checkProjects({u("阳光花园一期")});
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold([](platform::DbSession &session) {
        platform::ScopedTransaction t(session);
        realestate::assessProject(session, QString::fromLatin1(kCostProjectOpen),
                                  QString::fromLatin1(kWindowOperator));
        t.commit();
    })) << other.error().toStdString();
    // Arranged before the click, because the click blocks until the other console commits. Without
    // the delayed commit neither side could go on.
    other.commitAfter(std::chrono::milliseconds(300));
    click("sb_pg");
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    // The refusal arrives inside the save-failed box, unlike the plain box for a project already
    // known to be assessed. The state is thus checked again during the save, after the wait.
    EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
              u("数据保存失败！\n该项目已做评估").toStdString());
    EXPECT_EQ(count("jk_xxbdc_zb"), 1);
    // The project has three cost rows; a second assessment would have made six.
    EXPECT_EQ(count("jk_xxbdc_mx"), 3);
    EXPECT_EQ(pgbz(kCostProjectOpen), QStringLiteral("1"));
}

} // namespace
