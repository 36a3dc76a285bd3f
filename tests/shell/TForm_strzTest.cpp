/*
 * Checks the operation log, first as a query and then through its window. The base fixture inserts
 * offices, units, operators and six log rows, and listed runs the query and returns the project
 * codes it finds. The window fixture builds on the same rows, signs a session in for both offices
 * and opens the form, so counts seen in the grid can be traced to the rows X1 to X6. In the window
 * tests a search must come before printing, since the print button stays disabled until rows are
 * listed.
 */
#include "shell/TForm_strz.h"
#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "platform/report/ReportPreview.h"
#include "shell/AppContext.h"
#include "shell/OperationLog.h"
#include "tests/support/RealClicks.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WindowChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

using platform::DbSession;

namespace {

// Office codes shared by the office rows, the unit rows and the jurisdiction lists; a row is found
// through its unit's office, so these must agree.
const QString kOffice1 = QStringLiteral("24010000001");
const QString kOffice2 = QStringLiteral("24010000002");

// Two offices with one unit each, two operators, and log rows around the edges of March 2014;
// each row's project code (xmbm) names it.
class OperationLogTest : public testing_support::DatabaseTest
{
protected:
    // X1 and X3 lie on the first and last millisecond of March and X4 on the first of April, so a
    // limit that is off by one moment changes the result. X5 and X6 fall well inside March and are
    // left out for the unregistered unit or operator alone. Offices, operators and units go in
    // ahead of the log rows that refer to them.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        insertRow(QStringLiteral("dy_swjg"), {{QStringLiteral("swjgbm"), kOffice1},
                                              {QStringLiteral("swjgmc"), QStringLiteral("一分局")}});
        insertRow(QStringLiteral("dy_swjg"), {{QStringLiteral("swjgbm"), kOffice2},
                                              {QStringLiteral("swjgmc"), QStringLiteral("二分局")}});
        insertRow(QStringLiteral("dy_czy"), {{QStringLiteral("czybm"), QStringLiteral("NQ00001")},
                                             {QStringLiteral("czydlm"), QStringLiteral("zs")},
                                             {QStringLiteral("czymc"), QStringLiteral("张三")}});
        insertRow(QStringLiteral("dy_czy"), {{QStringLiteral("czybm"), QStringLiteral("NQ00002")},
                                             {QStringLiteral("czydlm"), QStringLiteral("ls")},
                                             {QStringLiteral("czymc"), QStringLiteral("李四")}});
        insertRow(QStringLiteral("dy_kpdw"), {{QStringLiteral("qy_id"), QStringLiteral("240100000000001")},
                                              {QStringLiteral("dwmc"), QStringLiteral("甲公司")},
                                              {QStringLiteral("swjgbm"), kOffice1}});
        insertRow(QStringLiteral("dy_kpdw"), {{QStringLiteral("qy_id"), QStringLiteral("240100000000002")},
                                              {QStringLiteral("dwmc"), QStringLiteral("乙公司")},
                                              {QStringLiteral("swjgbm"), kOffice2}});
        logRow(QStringLiteral("X1"), QStringLiteral("240100000000001"),
               QDateTime(QDate(2014, 3, 1), QTime(0, 0)), QStringLiteral("NQ00001"), QStringLiteral("大楼"));
        logRow(QStringLiteral("X2"), QStringLiteral("240100000000002"),
               QDateTime(QDate(2014, 3, 10), QTime(12, 0)), QStringLiteral("NQ00002"),
               QStringLiteral("桥梁"));
        logRow(QStringLiteral("X3"), QStringLiteral("240100000000001"),
               QDateTime(QDate(2014, 3, 31), QTime(23, 59, 59, 999)), QStringLiteral("NQ00001"),
               QStringLiteral("道路"));
        logRow(QStringLiteral("X4"), QStringLiteral("240100000000001"),
               QDateTime(QDate(2014, 4, 1), QTime(0, 0)), QStringLiteral("NQ00001"), QStringLiteral("大桥"));
        logRow(QStringLiteral("X5"), QStringLiteral("240100009999999"),
               QDateTime(QDate(2014, 3, 5), QTime(8, 0)), QStringLiteral("NQ00001"),
               QStringLiteral("大厦")); // unit not registered
        logRow(QStringLiteral("X6"), QStringLiteral("240100000000001"),
               QDateTime(QDate(2014, 3, 6), QTime(8, 0)), QStringLiteral("NQ09999"),
               QStringLiteral("大坝")); // operator not registered
    }
    // Inserts one log row. The key wdh is derived from the project code, X1 giving RZX1, so each
    // code can be used once per test. Unit name, log text and menu entry are the same in each row,
    // so they cannot tell rows apart.
    void logRow(const QString &xmbm, const QString &qyId, const QDateTime &when, const QString &operatorCode,
                const QString &project)
    {
        insertRow(QStringLiteral("dy_czrz"),
                  {{QStringLiteral("wdh"), QStringLiteral("RZ") + xmbm},
                   {QStringLiteral("qy_id"), qyId},
                   {QStringLiteral("dwmc"), QStringLiteral("单位")},
                   {QStringLiteral("czrq"), DbSession::dateTimeValue(when)},
                   {QStringLiteral("czrz"), QStringLiteral("预算 1 改为 2")},
                   {QStringLiteral("czybm"), operatorCode},
                   {QStringLiteral("xmbm"), xmbm},
                   {QStringLiteral("xmmc"), project},
                   {QStringLiteral("czcd"), QStringLiteral("修改建筑安装预算数据")}});
    }
    // The statement and its bound values come from the same query object and must be passed
    // together. Column 5, counted from zero, carries the project code. The codes keep the order of
    // the result, so a comparison with an expected list checks the sorting as well.
    QStringList listed(const shell::OperationLogFilter &filter, const shell::OfficeList &offices)
    {
        const platform::QueryBuilder query = shell::operationLogQuery(filter, offices);
        QSqlQuery rows = db().exec(query.statement(shell::operationLogOrder()), query.binds());
        QStringList codes;
        while (rows.next())
            codes.append(rows.value(5).toString());
        return codes;
    }
};

TEST_F(OperationLogTest, ConditionsNarrowTheListedRows)
{
    const shell::OfficeList both({kOffice1, kOffice2});
    struct Case
    {
        const char *what;
        // Receives both the filter and the office list, since a case may narrow either the
        // operator's choice or the jurisdiction.
        std::function<void(shell::OperationLogFilter &, shell::OfficeList &)> change;
        QStringList expected;
    };
    const Case cases[] = {
        {"whole month, end day up to 23:59:59.999; unregistered unit or operator never",
         [](auto &, auto &) {},
         {"X1", "X2", "X3"}},
        {"end day before the last row", [](auto &f, auto &) { f.to = QDate(2014, 3, 30); }, {"X1", "X2"}},
        {"one office by name",
         [](auto &f, auto &) {
             // The office name takes effect once allOffices is off; the unchanged filter covers
             // both offices, as the first case shows.
             f.allOffices = false;
             f.officeName = QStringLiteral("二分局");
         },
         {"X2"}},
        {"query jurisdiction", [](auto &, auto &o) { o = shell::OfficeList({kOffice1}); }, {"X1", "X3"}},
        {"fuzzy operator name",
         [](auto &f, auto &) {
             f.fuzzyIndex = 2;
             f.fuzzyText = QStringLiteral("李");
         },
         {"X2"}},
        {"fuzzy project name",
         [](auto &f, auto &) {
             // X4, X5 and X6 have project names with 大 too, but the date range and the
             // unregistered unit and operator still exclude them, leaving X1.
             f.fuzzyIndex = 1;
             f.fuzzyText = QStringLiteral("大");
         },
         {"X1"}},
        {"fuzzy condition without text", [](auto &f, auto &) { f.fuzzyIndex = 0; }, {"X1", "X2", "X3"}},
        {"exact taxpayer id",
         [](auto &f, auto &) {
             // An exact condition and a fuzzy one differ when left empty: an exact taxpayer id
             // without text matches no row, while a fuzzy condition without text is ignored and
             // lists all three.
             f.exactIndex = 0;
             f.exactText = QStringLiteral("240100000000002");
         },
         {"X2"}},
        {"exact taxpayer id left empty", [](auto &f, auto &) { f.exactIndex = 0; }, {}},
        {"exact project code with trailing blank",
         [](auto &f, auto &) {
             // The blank after X3 must not prevent the match, as such blanks easily come along
             // when a code is pasted.
             f.exactIndex = 1;
             f.exactText = QStringLiteral("X3 ");
         },
         {"X3"}},
        {"value with a quote stays a value",
         [](auto &f, auto &) {
             // Pasted into the SQL as text, this value would make the condition true for every
             // row. As a bound value it is searched for literally and matches nothing.
             f.fuzzyIndex = 0;
             f.fuzzyText = QStringLiteral("' or '1'='1");
         },
         {}},
    };
    for (const Case &c : cases) {
        // Filter and offices are built anew for each case, so a change made by one case does not
        // reach the next.
        shell::OperationLogFilter filter;
        filter.from = QDate(2014, 3, 1);
        filter.to = QDate(2014, 3, 31);
        shell::OfficeList offices = both;
        c.change(filter, offices);
        EXPECT_EQ(listed(filter, offices), c.expected) << c.what;
    }
}

// The viewer on the offscreen platform, driven by its controls' names.
class TForm_strzTest : public OperationLogTest
{
protected:
    // The session's offices and unit code are set before the form is created, because the form
    // fills its office box from them when it opens. The unit code 2401 is also the prefix for
    // completed taxpayer ids.
    void SetUp() override
    {
        OperationLogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase());
        context->login().queryOffices = shell::OfficeList({kOffice1, kOffice2});
        context->login().taxUnitCode = QStringLiteral("2401");
        form = std::make_unique<shell::TForm_strz>(*context);
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    // The form refers to the context and the context to the database, so they are released in that
    // order, ahead of the base class.
    void TearDown() override
    {
        form.reset();
        context.reset();
        OperationLogTest::TearDown();
    }
    // Finds a control by both type and object name. A miss is recorded with the name but does not
    // stop the test, and the caller gets a null pointer.
    template <typename T> T *control(const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Copies the real print template from the source tree named by TARNXT_SOURCE_DIR. The
    // directory is created first because QFile::copy does not create it. Nor does it overwrite, so
    // a second call for the same installation would fail.
    void copyTemplate()
    {
        QDir(installationDir()).mkpath(QStringLiteral("report"));
        ASSERT_TRUE(
            QFile::copy(qEnvironmentVariable("TARNXT_SOURCE_DIR") + QStringLiteral("/report/report_strz.rmf"),
                        QDir(installationDir()).filePath(QStringLiteral("report/report_strz.rmf"))));
    }

    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<shell::TForm_strz> form;
};

TEST_F(TForm_strzTest, OpensWithAllOfficesAndTheCurrentMonth)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("系统操作日志"));
    EXPECT_TRUE(control<QCheckBox>("cb_all")->isChecked());
    auto *office = control<QComboBox>("cbb_swjg");
    EXPECT_FALSE(office->isEnabled());
    // No office is chosen while all offices are included, although the box is already filled with
    // both.
    EXPECT_EQ(office->currentIndex(), -1);
    EXPECT_EQ(office->count(), 2);
    EXPECT_EQ(control<QComboBox>("cbb_mhcx")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>("cbb_jqcx")->currentIndex(), -1);
    const QDate today = QDate::currentDate();
    // The range runs from the first of the month to today and not to the month's end; opened on 17
    // March, it would show 1 to 17 March.
    EXPECT_EQ(control<QDateEdit>("dtp_rq1")->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(control<QDateEdit>("dtp_rq2")->date(), today);
    EXPECT_FALSE(control<QPushButton>("sb_print")->isEnabled());
    // Clears the check mark, which must make the office box available.
    control<QCheckBox>("cb_all")->click();
    EXPECT_TRUE(office->isEnabled());
}

TEST_F(TForm_strzTest, FindShowsRowsWithFooterAndPrintsThem)
{
    control<QDateEdit>("dtp_rq1")->setDate(QDate(2014, 3, 1));
    control<QDateEdit>("dtp_rq2")->setDate(QDate(2014, 3, 31));
    control<QPushButton>("sb_find")->click();
    auto *grid = control<platform::ResultGrid>("DBGridEh_rz");
    // X1, X2 and X3, the same rows the unchanged filter lists for March.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->view()->model()->rowCount(), 3);
    // The third row is X3, stored with 999 milliseconds; the grid shows whole seconds and does not
    // round up into April.
    EXPECT_EQ(grid->view()->model()->index(2, 4).data().toString(), QStringLiteral("2014-03-31 23:59:59"));
    // The log row holds just the operator's code NQ00001; the name shown comes from the operator
    // table.
    EXPECT_EQ(grid->view()->model()->index(0, 7).data().toString(), QStringLiteral("张三"));
    EXPECT_TRUE(grid->isFooterShown());
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(grid->footerText(1), QStringLiteral("3"));
    auto *print = control<QPushButton>("sb_print");
    EXPECT_TRUE(print->isEnabled());

    print->click(); // no template installed
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("打印格式文件不存在！")});

    copyTemplate();
    // The same window prints once the template is there, so the file is looked for at each click
    // and not when the form opens.
    print->click();
    auto *preview = testing_support::openedPreview(form);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->document().rowCount(), 3);
    EXPECT_EQ(preview->document().columnTitles().size(), 8);
    preview->close();

    // An exact taxpayer-id condition left empty lists nothing: no footer, nothing to print.
    control<QComboBox>("cbb_jqcx")->setCurrentIndex(0);
    control<QPushButton>("sb_find")->click();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->view()->model()->rowCount(), 0);
    EXPECT_FALSE(grid->isFooterShown());
    // The button was enabled by the earlier search, so an empty result has to disable it again.
    EXPECT_FALSE(print->isEnabled());
}

// Completion depends on which exact condition is chosen and happens when the edit loses the focus.
// That is why the focus is moved to ed_mhcx each time instead of reading the text straight after
// typing.
TEST_F(TForm_strzTest, LeavingTheExactEditCompletesATaxpayerNumber)
{
    auto *exact = control<QComboBox>("cbb_jqcx");
    auto *edit = control<QLineEdit>("ed_jqcx");
    exact->setCurrentIndex(1); // 项目编号: left as typed
    edit->setFocus();
    edit->setText(QStringLiteral("2"));
    control<QLineEdit>("ed_mhcx")->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("2"));

    exact->setCurrentIndex(0); // 微机编码
    edit->setFocus();
    control<QLineEdit>("ed_mhcx")->setFocus();
    // The 2 left over from the first half becomes 2401 plus 00000000002, 15 digits in all.
    EXPECT_EQ(edit->text(), QStringLiteral("240100000000002"));
}

// A taxpayer number shorter than a full id is completed when the operator clicks "查询"; a full
// id is searched as typed.
TEST_F(TForm_strzTest, FindsAFullIdAsTypedAndCompletesOnlyAShorterNumber)
{
    control<QDateEdit>("dtp_rq1")->setDate(QDate(2014, 3, 1));
    control<QDateEdit>("dtp_rq2")->setDate(QDate(2014, 3, 31));
    control<QComboBox>("cbb_jqcx")->setCurrentIndex(0); // 微机编码
    auto *edit = control<QLineEdit>("ed_jqcx");
    auto *grid = control<platform::ResultGrid>("DBGridEh_rz");
    // The unit 240100000000001 has four log rows, but X4 lies in April and X6 has an unregistered
    // operator, which leaves two. The full ids make sure that no second prefix is put in front of
    // a number that already has one.
    const struct
    {
        const char *typed;
        const char *searched;
        int rows;
    } cases[] = {
        {"2", "240100000000002", 1},
        {"240100000000001", "240100000000001", 2},
        {"240100000000002", "240100000000002", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Real key and mouse events need the edit to hold the focus first, and a failure here
        // would make the remaining checks meaningless.
        ASSERT_TRUE(testing_support::focusForRealClicks(form.get(), edit));
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        // Sends a press and a release as the operator's mouse would, whereas click() just triggers
        // the button.
        QTest::mouseClick(control<QPushButton>("sb_find"), Qt::LeftButton);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.searched));
        EXPECT_EQ(grid->rowCount(), c.rows);
    }
    // Neither completing a number nor searching for it may bring up a message in any of the cases.
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join(QLatin1Char('|')).toStdString();
}

} // namespace
