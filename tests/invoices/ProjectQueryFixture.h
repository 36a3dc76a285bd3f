/*
 * Fills the test database with rows placed just inside or just outside the limits a query can draw
 * (moment, office, issuer, state), so that a shifted limit changes a visible list or sum. The row
 * helpers take what varies between rows, fill the other columns with constants and go through one
 * insert. The window fixture builds on those rows: it needs the database first, then a connected
 * context with a signed-in operator, and only then can a window be opened and its controls looked
 * up by name. Teardown runs the other way round.
 */
#pragma once

#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "shell/AppContext.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WindowChecks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

namespace project_queries {

// The literals hold Chinese text as UTF-8 bytes; converting them as Latin-1, as add() does with
// its plain ASCII names, would give one wrong character per byte.
inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}

inline const QString kOffice1 = QStringLiteral("24010000001");
inline const QString kOffice2 = QStringLiteral("24010000002");
inline const QString kTaxpayer1 = QStringLiteral("240100000000001");
inline const QString kTaxpayer2 = QStringLiteral("240100000000002");
// Same value as kOffice1: the unit that issues window invoices has an office code in qy_id, where
// the other issuers have their 15-digit id.
inline const QString kWindowUnit = QStringLiteral("24010000001");

// Two offices with one construction taxpayer each; the window unit with two operators; March 2014
// holds projects, final accounts and window invoices at the edges of the month. Each row's code
// names it (projects P001..P004, invoices 00000001..).
class ProjectQueryTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked here before rows are inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        add("dy_swjg", {{"swjgbm", kOffice1}, {"swjgmc", u("一分局")}});
        add("dy_swjg", {{"swjgbm", kOffice2}, {"swjgmc", u("二分局")}});
        // swjgbm ties each taxpayer to its office, and through the taxpayer its projects: office 1
        // has P001, P003 and P004, office 2 has P002.
        add("dy_kpdw", {{"qy_id", kTaxpayer1}, {"dwmc", u("甲建筑公司")}, {"swjgbm", kOffice1}});
        add("dy_kpdw", {{"qy_id", kTaxpayer2}, {"dwmc", u("乙建筑公司")}, {"swjgbm", kOffice2}});
        add("dy_czy", {{"czybm", "NQ00001"}, {"czydlm", "zs"}, {"czymc", u("张三")}, {"qy_id", kWindowUnit}});
        add("dy_czy", {{"czybm", "NQ00002"}, {"czydlm", "ls"}, {"czymc", u("李四")}, {"qy_id", kWindowUnit}});
        // This operator belongs to a taxpayer, not to the window unit, so the operator tree of the
        // window list must leave it out and show two names.
        add("dy_czy", {{"czybm", "NQ00003"}, {"czydlm", "ww"}, {"czymc", u("王五")}, {"qy_id", kTaxpayer2}});
        add("dy_jzxmfl", {{"xmbm", "K1"}, {"xmjc", u("住宅")}, {"qybj", "1"}});
        add("dy_jzxmfl", {{"xmbm", "K2"}, {"xmjc", u("厂房")}, {"qybj", "1"}});
        add("dy_jzxmfl", {{"xmbm", "K3"}, {"xmjc", u("停用类")}, {"qybj", "0"}});

        // P001 entered at the office (no project kind), P002 by the taxpayer at the last moment the
        // project list takes, P003 nine seconds before midnight, P004 in April.
        project("JA1", kTaxpayer1, "P001", u("阳光大厦"), u("丙置业"), 5000, "02", "01",
                at(2014, 3, 1, 0, 0, 0), {}, 3000);
        // The half in the budget makes the decimals of the sum visible: 5000 + 8000.5 + 1000 + 300
        // is shown as 14300.50.
        project("JA2", kTaxpayer2, "P002", u("滨江花园"), u("丁地产"), 8000.5, "01", "02",
                at(2014, 3, 31, 23, 59, 50, 999), QStringLiteral("K1"), 7000);
        project("JA3", kTaxpayer1, "P003", u("阳光二期"), u("丙置业"), 1000, "01", "02",
                at(2014, 3, 31, 23, 59, 55), QStringLiteral("K2"), 0);
        // Entered exactly at midnight, so a range ending on 1 April finds it.
        project("JA4", kTaxpayer1, "P004", u("四月工程"), u("戊公司"), 300, "02", "01",
                at(2014, 4, 1, 0, 0, 0), {}, 0);
        // Two of the four projects have final accounts; P001 and P004 must therefore be missing
        // from that list.
        accounts("JA2", kTaxpayer2, "P002", 900, 8100.25, at(2014, 3, 15, 9, 0, 0));
        accounts("JA3", kTaxpayer1, "P003", 80, 1000, at(2014, 3, 31, 23, 59, 55));

        // Window invoices of the window unit for P001: one per operator, one voided, one at the last
        // millisecond of March, one in April; and an invoice of P002 issued by the taxpayer itself.
        invoice("FP1", kWindowUnit, "00000001", 1000, at(2014, 3, 5, 10, 0, 0), "NQ00001", "01", "JA1");
        // The lines of an invoice add up to its head amount, here 600 + 400 = 1000. Nothing
        // enforces this, so keep it when changing either side.
        line("FP1", 1, u("土方工程"), 600);
        line("FP1", 2, u("主体工程"), 400);
        // The last millisecond of 31 March must still count as March when the end date is the
        // 31st.
        invoice("FP2", kWindowUnit, "00000002", 2000, at(2014, 3, 31, 23, 59, 59, 999), "NQ00002", "01",
                "JA1");
        line("FP2", 1, u("装修工程"), 2000);
        invoice("FP3", kWindowUnit, "00000003", 500, at(2014, 3, 10, 8, 0, 0), "NQ00001", "02", "JA1");
        line("FP3", 1, u("零星工程"), 500);
        // Outside a March query, yet part of P001's invoices when no period is asked for.
        invoice("FP4", kWindowUnit, "00000004", 700, at(2014, 4, 1, 8, 0, 0), "NQ00001", "01", "JA1");
        line("FP4", 1, u("四月工程款"), 700);
        // Dated in March and valid, so its issuer is what keeps it out of the window unit's list.
        invoice("FP5", kTaxpayer2, "00000009", 900, at(2014, 3, 6, 8, 0, 0), "NQ00003", "01", "JA2");
        line("FP5", 1, u("桩基工程"), 900);
    }

    static QDateTime at(int y, int m, int d, int h, int min, int s, int ms = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
    }

    // Column names become map keys, so a name given twice keeps its last value. A
    // default-constructed QVariant stands for a null column.
    void add(const char *table, const std::initializer_list<std::pair<const char *, QVariant>> &values)
    {
        QVariantMap row;
        for (const auto &v : values)
            row.insert(QString::fromLatin1(v.first), v.second);
        insertRow(QString::fromLatin1(table), row);
    }

    // The owner fills both jsdw and fkdw, and the address is made from the code, as in 滨河路P001. An
    // empty kind is stored as null rather than as empty text, which gives the windows a project
    // without a kind to show. The invoiced sum is written as given and is not computed from the
    // invoice rows.
    void project(const char *wdh, const QString &taxpayer, const char *code, const QString &name,
                 const QString &owner, double budget, const char *origin, const char *settled,
                 const QDateTime &entered, const QString &kind, double invoiced)
    {
        add("dy_jzazgc", {{"wdh", wdh},
                          {"gcxmbm", code},
                          {"qy_id", taxpayer},
                          {"gcxmmc", name},
                          {"gcdz", u("滨河路") + QString::fromLatin1(code)},
                          {"jsdw", owner},
                          {"cjdw", u("建工集团")},
                          {"xmjl", u("赵经理")},
                          {"gcys", budget},
                          {"jzmj", 1200.5},
                          {"kpje", invoiced},
                          {"gcly", origin},
                          {"sfjs", settled},
                          {"lrrq", platform::DbSession::dateTimeValue(entered)},
                          {"qdrq", platform::DbSession::dateValue(QDate(2014, 2, 1))},
                          {"xmfl", kind.isEmpty() ? QVariant() : QVariant(kind)},
                          {"fkdw", owner},
                          {"skdw", u("建工集团")},
                          {"zcbr", "1"},
                          {"fcbr", "0"}});
    }

    // wdh is the key of the project row the accounts belong to, stored here as lrwdh; it is not a
    // key of their own.
    void accounts(const char *wdh, const QString &taxpayer, const char *code, double area, double amount,
                  const QDateTime &when)
    {
        add("dy_jzazgc_js", {{"lrwdh", wdh},
                             {"qy_id", taxpayer},
                             {"gcxmbm", code},
                             {"kpje", 100},
                             {"jsmj", area},
                             {"jsje", amount},
                             {"czrq", platform::DbSession::dateTimeValue(when)}});
    }

    // Writes two rows under the same key: the invoice head, with kpwdh, and its construction part,
    // with wdh. Lines are added separately through line() with that key. The last parameter is the
    // project's row key, such as JA1, not its code.
    void invoice(const char *wdh, const QString &issuer, const char *number, double amount,
                 const QDateTime &when, const char *operatorCode, const char *state, const char *project)
    {
        add("fp_fptkzb", {{"kpwdh", wdh},
                          {"qy_id", issuer},
                          {"fkdw", u("丙置业")},
                          {"skdwmc", u("建工集团")},
                          {"fplxbm", "261"},
                          {"fpdm", "261000001"},
                          {"fphm", number},
                          {"jdph", 1},
                          {"kpje", amount},
                          {"kprq", platform::DbSession::dateTimeValue(when)},
                          {"czybm", operatorCode},
                          {"fpztbj", state},
                          {"fwdh", project}});
        // Code and name are chosen by the project key: JA1 gives P001, whatever else gives P002.
        // An invoice for another project needs this choice extended.
        add("fp_jzazfp", {{"wdh", wdh},
                          {"fkdw", u("丙置业")},
                          {"gcxmbm", qstrcmp(project, "JA1") == 0 ? "P001" : "P002"},
                          {"gcmc", qstrcmp(project, "JA1") == 0 ? u("阳光大厦") : u("滨江花园")},
                          {"jzmj", "1200"},
                          {"cjdw", u("建工集团")}});
    }

    void line(const char *wdh, int n, const QString &item, double amount)
    {
        add("fp_fptkmx", {{"kpwdh", wdh}, {"wdxh", n}, {"kpxm", item}, {"kpje", amount}});
    }

    // Static, so that lambdas without a captured this can call it from a timer.
    static QStringList shownColumn(const platform::ResultGrid *grid, int column)
    {
        return testing_support::shownColumn(grid, column);
    }
};

// The query windows on the offscreen platform, with a context whose query jurisdiction holds both
// offices and whose installation carries the shipped templates named.
class QueryWindowTest : public ProjectQueryTest
{
protected:
    void SetUp() override
    {
        ProjectQueryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        // If the connection fails, the assertion ends SetUp and the test body is not run, but
        // TearDown still is; its resets accept null pointers.
        ASSERT_TRUE(context->connectMainDatabase());
        context->login().currentOperatorCode = QStringLiteral("NQ00001");
        // The signed-in operator NQ00001 belongs to this unit in the operator table too; change
        // both together.
        context->login().currentOperatorUnit = kWindowUnit;
        context->login().taxUnitCode = QStringLiteral("2401");
        context->login().queryOffices = shell::OfficeList({kOffice1, kOffice2});
    }
    void TearDown() override
    {
        // The window was built on *context, so it has to go before the context does.
        window.reset();
        context.reset();
        ProjectQueryTest::TearDown();
    }
    // The fixture owns the window from the moment it is built; the returned pointer is only for
    // typed access. Opening a second window destroys the first. Making it active lets later
    // setFocus calls really move the focus, which some fields react to.
    template <typename Window> Window *open()
    {
        auto *w = new Window(*context);
        window.reset(w);
        w->show();
        QApplication::setActiveWindow(w);
        return w;
    }
    // Needs an open window. ASSERT_NE cannot be used in a function that returns a value, so a
    // missing control is recorded as a failure and null is returned.
    template <typename T> T *control(const char *name)
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString printedText() { return testing_support::printedText(window.get()); }
    static void doubleClickRow(platform::ResultGrid *grid, int row, int column = 0)
    {
        testing_support::doubleClickRow(grid, row, column);
    }

    // Members are destroyed in reverse order, so window, context and prompter go in the same order
    // as in TearDown even if that did not run to its end.
    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<QWidget> window;
};

} // namespace project_queries
