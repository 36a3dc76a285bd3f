/*
 * Covers the correction of a project's budget or final-accounts figures on two levels: straight
 * through findCorrectedProject and saveProjectCorrection, and through the two dialogs worked by
 * key and mouse. The first fixture seeds operator, taxpayers and projects; the second builds on it
 * with a logged-in context and a prompter that collects the messages shown. A look-up has to come
 * before a save, because the save takes the project found and is expected to check it again.
 * Several tests therefore change the data from another session in between. Outcomes are judged by
 * the messages together with the stored rows, where a refusal must leave the log empty.
 */
#include "invoices/ProjectCorrection.h"
#include "invoices/TForm_jzazjs_xg.h"
#include "invoices/TForm_jzazys_xg.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/RefusedWrites.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using invoices::ProjectCorrection;
using platform::DbSession;

// Chinese text goes through here because its bytes are UTF-8. fromLatin1, used elsewhere in these
// tests for plain codes and figures, would turn each byte into a character of its own.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kOffice = QStringLiteral("24010000001");
const QString kOtherOffice = QStringLiteral("24010000002");
// With tax unit code 2401 in the login, the short entry "7" typed in the dialog is expected to
// come back as this full number.
const QString kTaxpayer = QStringLiteral("240100000000007");
const QString kForeign = QStringLiteral("240100000000008"); // in an office outside the operate right
const QString kOperator = QStringLiteral("NQ00012");

// One taxpayer with an open project (OPEN1: budget 5000, 1000 invoiced, 1200.5 m²), a settled
// one with its final accounts (DONE1: 8000 over 900 m², 3000 invoiced), a settled one without a
// final-accounts record (DONE2), and a taxpayer of another office with an open project.
class ProjectCorrectionTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it is
        // tested for here before rows are written to a database that may not be there.
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        insertRow(QStringLiteral("dy_czy"), {{QStringLiteral("czybm"), kOperator},
                                             {QStringLiteral("czydlm"), QStringLiteral("ww")},
                                             {QStringLiteral("czymc"), u("王五")},
                                             {QStringLiteral("czybh"), 7}});
        insertRow(QStringLiteral("dy_kpdw"), {{QStringLiteral("qy_id"), kTaxpayer},
                                              {QStringLiteral("dwmc"), u("甲建筑公司")},
                                              {QStringLiteral("swjgbm"), kOffice}});
        insertRow(QStringLiteral("dy_kpdw"), {{QStringLiteral("qy_id"), kForeign},
                                              {QStringLiteral("dwmc"), u("乙建筑公司")},
                                              {QStringLiteral("swjgbm"), kOtherOffice}});
        project(QStringLiteral("JA1"), kTaxpayer, QStringLiteral("OPEN1"), QStringLiteral("01"), 5000, 1200.5,
                1000);
        project(QStringLiteral("JA2"), kTaxpayer, QStringLiteral("DONE1"), QStringLiteral("02"), 8000, 950,
                3000);
        project(QStringLiteral("JA3"), kTaxpayer, QStringLiteral("DONE2"), QStringLiteral("02"), 100, 10, 0);
        project(QStringLiteral("JA4"), kForeign, QStringLiteral("OPEN2"), QStringLiteral("01"), 100, 10, 0);
        // The record's figures differ on purpose from those of project row JA2 (900 against 950,
        // 8000.5 against 8000), which lets a test tell which table a dialog shows. lrwdh carries
        // the project's wdh. JA3 gets no such record.
        insertRow(
            QStringLiteral("dy_jzazgc_js"),
            {{QStringLiteral("lrwdh"), QStringLiteral("JA2")},
             {QStringLiteral("qy_id"), kTaxpayer},
             {QStringLiteral("gcxmbm"), QStringLiteral("DONE1")},
             {QStringLiteral("kpje"), 3000},
             {QStringLiteral("jsmj"), 900},
             {QStringLiteral("jsje"), 8000.5},
             {QStringLiteral("czrq"), DbSession::dateTimeValue(QDateTime(QDate(2014, 5, 6), QTime(10, 0)))}});
    }
    // jsje and jsmj are not set here, which is why projectRow is expected to give 0.0 for both
    // until final accounts are saved. Budget, area and invoiced amount are all doubles in a row,
    // so a swapped pair would still compile.
    void project(const QString &wdh, const QString &taxpayer, const QString &code, const QString &state,
                 double budget, double area, double invoiced)
    {
        insertRow(QStringLiteral("dy_jzazgc"),
                  {{QStringLiteral("wdh"), wdh},
                   {QStringLiteral("gcxmbm"), code},
                   {QStringLiteral("qy_id"), taxpayer},
                   {QStringLiteral("gcxmmc"), u("综合楼") + code},
                   {QStringLiteral("jsdw"), u("丙置业")},
                   {QStringLiteral("jsgq"), u("两年")},
                   {QStringLiteral("gcys"), budget},
                   {QStringLiteral("jzmj"), area},
                   {QStringLiteral("kpje"), invoiced},
                   {QStringLiteral("sfjs"), state},
                   {QStringLiteral("kgrq"), DbSession::dateValue(QDate(2013, 3, 1))}});
    }
    // The result is ordered amount before area in both pairs: budget, area, final amount, final
    // area, state. An SQL null reads as 0.0. A missing row is reported as a failure, but the
    // function still returns its list, since ASSERT macros cannot be used in a function with a
    // return value.
    QVariantList projectRow(const QString &wdh)
    {
        QSqlQuery q = db().exec(QStringLiteral("select gcys,jzmj,jsje,jsmj,sfjs from dy_jzazgc where wdh=:w"),
                                {{QStringLiteral("w"), wdh}});
        EXPECT_TRUE(q.next());
        return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                q.value(4).toString()};
    }
    int logRows() { return db().scalar(QStringLiteral("select count(*) from dy_czrz")).toInt(); }
};

// The save itself, against what other consoles may have done since "查询".
TEST_F(ProjectCorrectionTest, SaveRefusesWhatChangedSinceTheLookUp)
{
    using invoices::CorrectionOutcome;
    // The right covers kOffice alone, so the case that moves the taxpayer to 24010000002 takes it
    // outside this list.
    const shell::OfficeList offices({kOffice});
    struct Case
    {
        const char *what;
        ProjectCorrection kind;
        const char *code;
        const char *amount;
        // Runs on a second session between look-up and save. An empty function means that nobody
        // interferes.
        std::function<void(DbSession &)> meanwhile;
        CorrectionOutcome expected;
    };
    // The limit is inclusive: with 1000 invoiced, 1000 is saved and 999.99 is not. The cases with
    // a concurrent change use amounts that would pass against the rows as looked up, for example
    // 1500 against 1000 invoiced, so the refusal can only come from reading the current row, where
    // 1500.01 is now invoiced.
    const Case cases[] = {
        {"budget equal to the amount invoiced",
         ProjectCorrection::Budget,
         "OPEN1",
         "1000",
         {},
         CorrectionOutcome::Saved},
        {"budget one cent below",
         ProjectCorrection::Budget,
         "OPEN1",
         "999.99",
         {},
         CorrectionOutcome::BelowInvoiced},
        {"invoiced meanwhile", ProjectCorrection::Budget, "OPEN1", "1500",
         [](DbSession &s) { s.exec(QStringLiteral("update dy_jzazgc set kpje=1500.01 where wdh='JA1'")); },
         CorrectionOutcome::BelowInvoiced},
        {"settled meanwhile", ProjectCorrection::Budget, "OPEN1", "6000",
         [](DbSession &s) { s.exec(QStringLiteral("update dy_jzazgc set sfjs='02' where wdh='JA1'")); },
         CorrectionOutcome::WrongSettlement},
        {"final accounts reopened meanwhile", ProjectCorrection::FinalAccounts, "DONE1", "9000",
         [](DbSession &s) { s.exec(QStringLiteral("update dy_jzazgc set sfjs='01' where wdh='JA2'")); },
         CorrectionOutcome::WrongSettlement},
        {"taxpayer moved to another office meanwhile", ProjectCorrection::Budget, "OPEN1", "6000",
         [](DbSession &s) { s.exec(QStringLiteral("update dy_kpdw set swjgbm='24010000002'")); },
         CorrectionOutcome::NoOperateRight},
        {"project gone", ProjectCorrection::Budget, "OPEN1", "6000",
         [](DbSession &s) { s.exec(QStringLiteral("delete from dy_jzazgc where wdh='JA1'")); },
         CorrectionOutcome::Failed},
        {"final-accounts record gone", ProjectCorrection::FinalAccounts, "DONE1", "9000",
         [](DbSession &s) { s.exec(QStringLiteral("delete from dy_jzazgc_js")); }, CorrectionOutcome::Failed},
        {"amount its column cannot hold",
         ProjectCorrection::Budget,
         "OPEN1",
         "1e17",
         {},
         CorrectionOutcome::Failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cases change or delete the project rows, so both are rebuilt each time. The
        // final-accounts record is not put back, so a case that needs it has to stand before the
        // one that deletes it.
        db().exec(QStringLiteral("delete from dy_jzazgc"));
        // An emptied log makes the count at the end of the loop belong to this case alone.
        db().exec(QStringLiteral("delete from dy_czrz"));
        // Takes back the move to the other office, which would otherwise turn later cases into
        // NoOperateRight.
        db().exec(QStringLiteral("update dy_kpdw set swjgbm=:o where qy_id=:q"),
                  {{QStringLiteral("o"), kOffice}, {QStringLiteral("q"), kTaxpayer}});
        project(QStringLiteral("JA1"), kTaxpayer, QStringLiteral("OPEN1"), QStringLiteral("01"), 5000, 1200.5,
                1000);
        project(QStringLiteral("JA2"), kTaxpayer, QStringLiteral("DONE1"), QStringLiteral("02"), 8000, 950,
                3000);
        // The look-up happens before the interference, so what it returns is out of date by the
        // time of the save, just as on a console left open.
        const auto found =
            invoices::findCorrectedProject(db(), c.kind, kTaxpayer, QString::fromLatin1(c.code));
        // Fatal, because the result is dereferenced below.
        ASSERT_TRUE(found);
        if (c.meanwhile) {
            const auto other = openSecondSession(QStringLiteral("other"));
            c.meanwhile(*other);
        }
        // The area is a valid 1300 in every case, which leaves the amount and the concurrent
        // change to decide the outcome. Both figures are handed over as text, so "1e17" reaches
        // the save unparsed.
        invoices::CorrectionInput input{*found, u("甲建筑公司"), QStringLiteral("1300"),
                                        QString::fromLatin1(c.amount), kOperator};
        // The caller opens the transaction, after the other session has done its work. No commit
        // is called here: logRows reads through the same session inside the transaction and so
        // sees the log row without one.
        platform::ScopedTransaction transaction(db());
        EXPECT_EQ(invoices::saveProjectCorrection(db(), c.kind, input, offices, QDateTime::currentDateTime()),
                  c.expected);
        EXPECT_EQ(logRows(), c.expected == CorrectionOutcome::Saved ? 1 : 0);
    }
}

// The two dialogs on the offscreen platform, driven by their controls' names.
class CorrectionDialogTest : public ProjectCorrectionTest
{
protected:
    void SetUp() override
    {
        // The rows have to be seeded before the context connects and a dialog looks anything up.
        // The skip check is repeated because returning from the parent's SetUp does not end this
        // one.
        ProjectCorrectionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase());
        // The login is filled in by hand and must be complete before a dialog is opened on the
        // context. With kOffice as the one operate office, kForeign becomes a taxpayer the
        // operator may not touch.
        context->login().currentOperatorCode = kOperator;
        context->login().taxUnitCode = QStringLiteral("2401");
        context->login().operateOffices = shell::OfficeList({kOffice});
    }
    void TearDown() override
    {
        // The dialog is built on *context, so it goes first, and the context goes before the base
        // class takes down the database.
        form.reset();
        context.reset();
        ProjectCorrectionTest::TearDown();
    }
    // May be called repeatedly within a test. Each call gives a fresh dialog with empty fields and
    // destroys the one before it, while the prompter keeps its messages until cleared.
    void open(ProjectCorrection kind)
    {
        if (kind == ProjectCorrection::Budget)
            form = std::make_unique<invoices::TForm_jzazys_xg>(*context);
        else
            form = std::make_unique<invoices::TForm_jzazjs_xg>(*context);
        form->show();
        // Qt gives keyboard focus to widgets of the active window, and type() depends on setFocus
        // taking effect.
        QApplication::setActiveWindow(form.get());
    }
    template <typename T> T *control(const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        // The name is added to the message because a failed look-up would otherwise not say which
        // control is missing. The check is not fatal, as the function has to return a value.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit *edit(const char *name) { return control<QLineEdit>(name); }
    QString label(const char *name) { return control<QLabel>(name)->text(); }
    // Sends single key presses, so input filters and handlers that react to editing run as they do
    // for a user. Taking the focus also makes the field left behind finish its editing. Selecting
    // everything first lets the new text replace the old; an empty text presses no key and leaves
    // the old content standing.
    void type(const char *name, const QString &text)
    {
        QLineEdit *e = edit(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Types the taxpayer number and the project code and presses "查询" with the mouse.
    void find(const QString &taxpayer, const QString &code)
    {
        // The taxpayer comes first, since moving on to the project code is what brings up the
        // check of the operate right. When that check fails the button is disabled and the click
        // has no effect.
        type("ed_qyid", taxpayer);
        type("ed_hth", code);
        QTest::mouseClick(control<QPushButton>("sb_find"), Qt::LeftButton);
    }
    // setText bypasses the keyboard and any validator. That is how "inf", "NaN" or "1e17" can get
    // into fields that drop such characters when they are typed. The area comes first here,
    // whereas projectRow lists the amount first.
    void setFigures(const QString &area, const QString &amount)
    {
        edit("ed_jsmj")->setText(area);
        edit("ed_jsje")->setText(amount);
    }
    // The click is handled before this returns, so messages and rows can be checked straight
    // afterwards. On a disabled button it does nothing.
    void save() { QTest::mouseClick(control<QPushButton>("sb_save"), Qt::LeftButton); }

    // The order of these three members matters: the context is constructed with the prompter and
    // the dialog with the context, and members are destroyed in reverse order.
    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<QDialog> form;
};

TEST_F(CorrectionDialogTest, BudgetChangeWritesTheProjectAndItsLog)
{
    open(ProjectCorrection::Budget);
    EXPECT_EQ(form->windowTitle(), u("建筑安装预算数据修改"));
    // There is nothing to save before a look-up has succeeded.
    EXPECT_FALSE(control<QPushButton>("sb_save")->isEnabled());
    find(QStringLiteral("7"), QStringLiteral("OPEN1"));
    EXPECT_EQ(edit("ed_qyid")->text(), kTaxpayer);
    EXPECT_EQ(edit("ed_dwmc")->text(), u("甲建筑公司"));
    EXPECT_EQ(label("lb_xmmc"), u("综合楼OPEN1"));
    EXPECT_EQ(label("lb_gcys"), QStringLiteral("5000.00"));
    EXPECT_EQ(label("lb_jzmj"), QStringLiteral("1200.50"));
    EXPECT_EQ(label("lb_kpje"), QStringLiteral("1000.00"));
    EXPECT_EQ(label("lb_kgrq"), QStringLiteral("2013-03-01"));
    EXPECT_EQ(label("lb_zt"), QStringLiteral("01"));
    // The labels show the stored figures with two decimals, while the edit fields get them
    // unpadded: 5000.00 beside 5000, 1200.50 beside 1200.5.
    EXPECT_EQ(edit("ed_jsje")->text(), QStringLiteral("5000"));
    EXPECT_EQ(edit("ed_jsmj")->text(), QStringLiteral("1200.5"));
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join(QLatin1Char('|')).toStdString();

    // One cent below what is invoiced is refused before the question; the amount invoiced passes.
    setFigures(QStringLiteral("1300.0"), QStringLiteral("999.99"));
    save();
    // One message and no question shows that the dialog stopped before asking. The limit is the
    // 1000 already invoiced.
    EXPECT_EQ(prompter.texts, QStringList{u("预算金额不能小于开票金额")});
    prompter.clear();
    setFigures(QStringLiteral("1300.0"), QStringLiteral("1000"));
    save();
    EXPECT_EQ(prompter.texts, (QStringList{u("您要保存所做的修改吗？"), u("数据保存成功！")}));
    // Budget 1000 and area 1300 have replaced 5000 and 1200.5. The final figures stay 0 and the
    // state stays 01, as a budget correction must not touch them.
    EXPECT_EQ(projectRow(QStringLiteral("JA1")),
              (QVariantList{1000.0, 1300.0, 0.0, 0.0, QStringLiteral("01")}));

    QSqlQuery log =
        db().exec(QStringLiteral("select wdh,qy_id,dwmc,czrz,czybm,xmbm,xmmc,xmlx,czcd from dy_czrz"));
    ASSERT_TRUE(log.next());
    EXPECT_TRUE(log.value(0).toString().startsWith(QStringLiteral("RZ") + kOperator));
    EXPECT_TRUE(log.value(0).toString().endsWith(QStringLiteral("00007")));
    EXPECT_EQ(log.value(1).toString(), kTaxpayer);
    EXPECT_EQ(log.value(2).toString(), u("甲建筑公司"));
    // The new figures are logged as typed, so "1300.0" keeps its zero although the column holds a
    // number. The old ones appear in the unpadded form the edit fields had.
    EXPECT_EQ(log.value(3).toString(),
              u("原预算面积为：1200.5  现预算面积：1300.0  原预算金额为：5000  现预算金额：1000"));
    EXPECT_EQ(log.value(4).toString(), kOperator);
    EXPECT_EQ(log.value(5).toString(), QStringLiteral("OPEN1"));
    EXPECT_EQ(log.value(6).toString(), u("综合楼OPEN1"));
    EXPECT_EQ(log.value(7).toString(), QStringLiteral("261"));
    EXPECT_EQ(log.value(8).toString(), u("修改建筑安装预算数据"));
    // Exactly one row: the refused attempt at 999.99 has left no trace in the log.
    EXPECT_FALSE(log.next());

    // A successful save starts the dialog over.
    EXPECT_TRUE(edit("ed_qyid")->text().isEmpty());
    EXPECT_TRUE(label("lb_xmmc").isEmpty());
    EXPECT_FALSE(control<QPushButton>("sb_save")->isEnabled());
}

TEST_F(CorrectionDialogTest, FinalAccountsWriteTheRecordTheProjectAndTheLog)
{
    open(ProjectCorrection::FinalAccounts);
    EXPECT_EQ(form->windowTitle(), u("修改建筑安装决算数据"));
    find(kTaxpayer, QStringLiteral("DONE1"));
    // 900 and 8000.5 come from the final-accounts record; the project row would have given 950 and
    // 8000.
    EXPECT_EQ(label("lb_jsmj"), QStringLiteral("900"));
    EXPECT_EQ(label("lb_jsje"), QStringLiteral("8000.5"));
    EXPECT_EQ(label("lb_jsrq"), QStringLiteral("2014-05-06"));
    EXPECT_EQ(label("lb_zt"), QStringLiteral("02"));
    EXPECT_EQ(edit("ed_jsje")->text(), QStringLiteral("8000.5"));

    // The final figures take only digits and the point.
    edit("ed_jsmj")->clear();
    type("ed_jsmj", QStringLiteral("9a1-0.5"));
    // The letter and the minus sign are dropped key by key, which leaves 910.5 of "9a1-0.5".
    EXPECT_EQ(edit("ed_jsmj")->text(), QStringLiteral("910.5"));
    setFigures(QStringLiteral("910.5"), QStringLiteral("2999.99"));
    save();
    // DONE1 has 3000 invoiced, so 2999.99 is one cent short.
    EXPECT_EQ(prompter.texts, QStringList{u("决算金额不能小于开票金额")});
    prompter.clear();
    setFigures(QStringLiteral("910.5"), QStringLiteral("9100"));
    save();
    EXPECT_EQ(prompter.last(), u("数据保存成功！"));
    // The final figures are written to the project row as well as to the record checked next, and
    // both must agree. Budget 8000 and building area 950 keep their values.
    EXPECT_EQ(projectRow(QStringLiteral("JA2")),
              (QVariantList{8000.0, 950.0, 9100.0, 910.5, QStringLiteral("02")}));
    QSqlQuery record = db().exec(QStringLiteral("select jsmj,jsje from dy_jzazgc_js where lrwdh='JA2'"));
    ASSERT_TRUE(record.next());
    EXPECT_DOUBLE_EQ(record.value(0).toDouble(), 910.5);
    EXPECT_DOUBLE_EQ(record.value(1).toDouble(), 9100.0);
    QSqlQuery log = db().exec(QStringLiteral("select czrz,czcd,xmbm from dy_czrz"));
    ASSERT_TRUE(log.next());
    EXPECT_EQ(log.value(0).toString(),
              u("原决算面积为：900  现决算面积：910.5  原决算金额为：8000.5  现决算金额：9100"));
    EXPECT_EQ(log.value(1).toString(), u("修改建筑安装决算数据"));
    EXPECT_EQ(log.value(2).toString(), QStringLiteral("DONE1"));
}

TEST_F(CorrectionDialogTest, EachDialogRefusesAProjectInTheWrongState)
{
    // A code that does not exist gets the same message from the budget dialog as a settled
    // project. An empty message list stands for a look-up that ends silently.
    const struct
    {
        ProjectCorrection kind;
        const char *code;
        QStringList messages;
    } cases[] = {
        {ProjectCorrection::Budget, "DONE1", {u("该项目已做决算处理，请在决算项目中修改！")}},
        {ProjectCorrection::Budget, "NONE", {u("该项目已做决算处理，请在决算项目中修改！")}},
        {ProjectCorrection::FinalAccounts, "OPEN1", {u("该项目还未决算处理！")}},
        // Settled, but without a final-accounts record: nothing is shown.
        {ProjectCorrection::FinalAccounts, "DONE2", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The prompter outlives the dialogs, so messages of the case before would be counted
        // again.
        prompter.clear();
        open(c.kind);
        find(kTaxpayer, QString::fromLatin1(c.code));
        EXPECT_EQ(prompter.texts, c.messages);
        // A refused look-up must leave no project on display and nothing that could be saved.
        EXPECT_TRUE(label("lb_xmmc").isEmpty());
        EXPECT_FALSE(control<QPushButton>("sb_save")->isEnabled());
    }
}

TEST_F(CorrectionDialogTest, ProjectSettledByAnotherConsoleIsRefusedByTheBudgetSave)
{
    open(ProjectCorrection::Budget);
    find(kTaxpayer, QStringLiteral("OPEN1"));
    setFigures(QStringLiteral("1300"), QStringLiteral("6000"));
    // Settles the project after the look-up has accepted it as open, so the dialog itself still
    // holds the old state.
    openSecondSession(QStringLiteral("other"))
        ->exec(QStringLiteral("update dy_jzazgc set sfjs='02' where wdh='JA1'"));
    save();
    // The question comes first: the dialog's own checks pass on what it looked up, and the refusal
    // follows from the save reading the row again.
    EXPECT_EQ(prompter.texts,
              (QStringList{u("您要保存所做的修改吗？"), u("该项目已做决算处理，请在决算项目中修改！")}));
    // State 02 is the other console's work; the figures are those from before the attempted save.
    EXPECT_EQ(projectRow(QStringLiteral("JA1")),
              (QVariantList{5000.0, 1200.5, 0.0, 0.0, QStringLiteral("02")}));
    EXPECT_EQ(logRows(), 0);
}

// Another console invoices on the project and holds its save open, uncommitted, while this one
// lowers the budget: the correction waits on the project's row, then sees the amount invoiced
// meanwhile and is refused, so the budget never falls below what is invoiced.
TEST_F(CorrectionDialogTest, InvoicingAnotherConsoleHoldsOpenIsWaitedForBeforeTheBudgetSave)
{
    open(ProjectCorrection::Budget);
    find(kTaxpayer, QStringLiteral("OPEN1"));
    // 2000 is enough for the 1000 invoiced at look-up time but not for the 2500 that stand once
    // the other console has committed. A save that did not wait, or trusted its look-up, would go
    // through.
    setFigures(QStringLiteral("1300"), QStringLiteral("2000"));
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold([](DbSession &s) {
        platform::ScopedTransaction t(s);
        // The condition lets the invoice through only while budget is left: 5000 - 1000 = 4000
        // covers 1500, so one row is changed. Zero rows would mean a wrong starting state, and the
        // exception reports it.
        if (s.execAffected(
                QStringLiteral("update dy_jzazgc set kpje=kpje+:je where wdh='JA1' and gcys-kpje>=:je"),
                {{QStringLiteral("je"), 1500}}) != 1)
            throw platform::DbError(QStringLiteral("no budget left"));
        t.commit();
    })) << other.error().toStdString();
    // Has to be started before save(), which blocks this thread on the locked row. Asked for
    // afterwards, the commit would never be reached while the save waits for it.
    other.commitAfter(std::chrono::milliseconds(400));
    save();
    // The other console must have ended without error before the rows are judged, or a failed
    // invoice could pass for a correct refusal.
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_EQ(prompter.texts, (QStringList{u("您要保存所做的修改吗？"), u("预算金额不能小于开票金额")}));
    EXPECT_EQ(projectRow(QStringLiteral("JA1")),
              (QVariantList{5000.0, 1200.5, 0.0, 0.0, QStringLiteral("01")}));
    // 1000 + 1500: the other console's invoice stands in full, and the refused correction has not
    // disturbed it.
    EXPECT_EQ(db().scalar(QStringLiteral("select kpje from dy_jzazgc where wdh='JA1'")).toDouble(), 2500.0);
    EXPECT_EQ(logRows(), 0);
}

TEST_F(CorrectionDialogTest, SavesOnlyTheProjectTheLookUpConfirmed)
{
    open(ProjectCorrection::Budget);
    // Without the operate right on the taxpayer nothing can be looked up.
    type("ed_qyid", kForeign);
    // Leaving the taxpayer field is enough to bring up the refusal; the look-up button is not
    // pressed.
    type("ed_hth", QStringLiteral("OPEN2"));
    EXPECT_EQ(prompter.texts, QStringList{u("您没有该户的操作权限！")});
    EXPECT_FALSE(control<QPushButton>("sb_find")->isEnabled());

    prompter.clear();
    // A permitted taxpayer makes the same dialog usable again.
    find(kTaxpayer, QStringLiteral("OPEN1"));
    EXPECT_TRUE(control<QPushButton>("sb_find")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("sb_save")->isEnabled());
    // Another project code typed after "查询" is not what the save would write.
    type("ed_hth", QStringLiteral("OPEN2"));
    EXPECT_FALSE(control<QPushButton>("sb_save")->isEnabled());

    // A figure that is no number stops the save before the question.
    find(kTaxpayer, QStringLiteral("OPEN1"));
    setFigures(QStringLiteral("1300"), QStringLiteral("12a"));
    save();
    // The single message also shows that the look-ups since the last clear were silent. The bad
    // text is quoted as entered.
    EXPECT_EQ(prompter.texts, QStringList{u("数据保存失败！\n工程预算金额：'12a' 不是有效的数字！")});
    EXPECT_EQ(logRows(), 0);
    EXPECT_EQ(projectRow(QStringLiteral("JA1")),
              (QVariantList{5000.0, 1200.5, 0.0, 0.0, QStringLiteral("01")}));
}

// A figure is stored only when its column holds it: finite, at most sixteen whole digits, and
// never negative. Anything else is refused with the failure text and its reason before the
// question, and nothing is written.
TEST_F(CorrectionDialogTest, FiguresTheColumnCannotHoldAreRefusedBeforeAnythingIsWritten)
{
    // The limit counts whole digits: 1e16 already has seventeen and is refused, as are 9.3e16 and
    // 1e17. Each row has one bad figure beside a good one, so the reason expected is tied to that
    // field.
    const struct
    {
        ProjectCorrection kind;
        const char *code;
        const char *area;
        const char *amount;
        const char *reason;
    } cases[] = {
        {ProjectCorrection::Budget, "OPEN1", "1300", "1e17",
         "工程预算金额超出了允许的范围：整数部分最多16位！"},
        {ProjectCorrection::Budget, "OPEN1", "1300", "9.3e16",
         "工程预算金额超出了允许的范围：整数部分最多16位！"},
        {ProjectCorrection::Budget, "OPEN1", "NaN", "6000", "工程预算面积：'NaN' 不是有效的数字！"},
        {ProjectCorrection::Budget, "OPEN1", "-5", "6000", "工程预算面积不能为负数！"},
        {ProjectCorrection::Budget, "OPEN1", "1300", "", "工程预算金额不能为空！"},
        {ProjectCorrection::FinalAccounts, "DONE1", "inf", "9100", "工程决算面积：'inf' 不是有效的数字！"},
        {ProjectCorrection::FinalAccounts, "DONE1", "910.5", "1e17",
         "工程决算金额超出了允许的范围：整数部分最多16位！"},
        {ProjectCorrection::FinalAccounts, "DONE1", "1e16", "9100",
         "工程决算面积超出了允许的范围：整数部分最多16位！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.area) + " / " + c.amount);
        prompter.clear();
        open(c.kind);
        find(kTaxpayer, QString::fromLatin1(c.code));
        setFigures(QString::fromLatin1(c.area), QString::fromLatin1(c.amount));
        save();
        EXPECT_EQ(prompter.texts, QStringList{u("数据保存失败！\n") + u(c.reason)});
        EXPECT_EQ(logRows(), 0);
        // Both projects and the record are compared after each case, whichever dialog was used. As
        // nothing may have been written, the cases need no reset between them.
        EXPECT_EQ(projectRow(QStringLiteral("JA1")),
                  (QVariantList{5000.0, 1200.5, 0.0, 0.0, QStringLiteral("01")}));
        EXPECT_EQ(projectRow(QStringLiteral("JA2")),
                  (QVariantList{8000.0, 950.0, 0.0, 0.0, QStringLiteral("02")}));
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select jsje from dy_jzazgc_js")).toDouble(), 8000.5);
    }

    // The largest budget the column holds is stored as typed.
    prompter.clear();
    open(ProjectCorrection::Budget);
    find(kTaxpayer, QStringLiteral("OPEN1"));
    // At this size a double can hold even numbers only. 9999999999999998 is therefore exact,
    // whereas 9999999999999999 would round to 10000000000000000, which has seventeen digits.
    setFigures(QStringLiteral("1300"), QStringLiteral("9999999999999998"));
    save();
    EXPECT_EQ(prompter.last(), u("数据保存成功！"));
    EXPECT_EQ(projectRow(QStringLiteral("JA1")),
              (QVariantList{9999999999999998.0, 1300.0, 0.0, 0.0, QStringLiteral("01")}));
}

// A correction the database refuses says so with the reason beneath, in either dialog, and
// leaves the project as it was.
TEST_F(CorrectionDialogTest, ACorrectionTheDatabaseRefusesShowsTheFailureWithItsReason)
{
    // The log table is refused in both dialogs as well, although the figures themselves could be
    // stored: a correction that cannot be logged must fail as a whole.
    const struct
    {
        ProjectCorrection kind;
        const char *code;
        const char *table;
    } cases[] = {
        {ProjectCorrection::Budget, "OPEN1", "dy_jzazgc"},
        {ProjectCorrection::Budget, "OPEN1", "dy_czrz"},
        {ProjectCorrection::FinalAccounts, "DONE1", "dy_jzazgc_js"},
        {ProjectCorrection::FinalAccounts, "DONE1", "dy_czrz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        open(c.kind);
        find(kTaxpayer, QString::fromLatin1(c.code));
        // 9100 lies above the amount invoiced on either project (1000 and 3000), so the dialog's
        // own checks pass and the database has the last word.
        setFigures(QStringLiteral("1300"), QStringLiteral("9100"));
        // Cleared after the look-up, so what is counted below belongs to the save.
        prompter.clear();
        {
            // The inner block keeps the object alive for this one save; the next case looks up and
            // saves with its own.
            const testing_support::RefusedWrites refused(db(), QString::fromLatin1(c.table));
            save();
        }
        // The question and then the failure. Fatal, because the checks below rely on there being a
        // last message.
        ASSERT_EQ(prompter.texts.size(), 2);
        EXPECT_TRUE(prompter.last().startsWith(u("数据保存失败！\n"))) << prompter.last().toStdString();
        EXPECT_TRUE(prompter.last().contains(testing_support::RefusedWrites::shownReason()));
        EXPECT_EQ(logRows(), 0);
    }
}

} // namespace
