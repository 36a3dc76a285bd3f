#include "invoices/InvoiceStock.h"
#include "invoices/WindowIssuing.h"
#include "shell/LoginState.h"
#include "tests/invoices/WindowIssuingFixture.h"
#include "tests/support/AnotherConsole.h"

#include <functional>
#include <mutex>
#include <thread>

using invoices::IssueRequest;
using invoices::IssueStatus;
using platform::DbSession;

// Saves of the window that meet another console's save: at the same moment, or held open while
// this one saves.

namespace {

// One fixture for the cases of both files: gtest requires a suite to have one fixture class.
using WindowIssuingTest = testing_support::WindowIssuingDatabaseTest;

// Runs `work` at the same moment on two consoles of their own, signed on as NQ00001 and NQ00002;
// a console that cannot connect says why in `errors` (under `mutex`, which `work` shares).
void onTwoConsoles(const platform::ConnectionParams &params, std::mutex &mutex, QStringList &errors,
                   const std::function<void(DbSession &session, const QString &operatorCode)> &work)
{
    const auto console = [&](const QString &name, const QString &operatorCode) {
        DbSession session(name);
        session.configure(params);
        if (!session.open()) {
            std::lock_guard lock(mutex);
            errors << session.lastError();
            return;
        }
        work(session, operatorCode);
    };
    std::thread first(console, QStringLiteral("console_a"), QStringLiteral("NQ00001"));
    std::thread second(console, QStringLiteral("console_b"), QStringLiteral("NQ00002"));
    first.join();
    second.join();
}

// Two consoles whose windows both showed a remainder of 7999.50 issue 5000.00 each, each on the
// number its stock shows when it saves: one invoice is saved, the other refused on the budget.
TEST_F(WindowIssuingTest, TwoConsolesCannotBothSpendTheSameRemainder)
{
    IssueRequest base = request();
    base.items[0].amount = QStringLiteral("5000");
    base.items[2].amount.clear();
    base.fee.clear();
    base.permission.limitYuan = 10000;
    db().exec(QStringLiteral("update dy_kpxe set xkje=10000"));
    ASSERT_EQ(invoices::checkIssue(db(), base), QString());

    std::mutex mutex;
    QList<IssueStatus> outcomes;
    QStringList refusals;
    QStringList errors;
    onTwoConsoles(params(), mutex, errors, [&](DbSession &session, const QString &operatorCode) {
        shell::LoginState login;
        // A number taken by the other console is shown anew and saved again, as the window does.
        for (int attempt = 0; attempt < 5; ++attempt) {
            try {
                const auto roll = invoices::currentStockRoll(session, kUnit, QStringLiteral("261"));
                IssueRequest r = base;
                r.operatorCode = operatorCode;
                r.invoiceNumber = roll ? roll->currentNumber : QString();
                const invoices::IssueResult result = invoices::issueInvoice(session, r, login);
                if (result.status == IssueStatus::NumberTaken)
                    continue;
                std::lock_guard lock(mutex);
                outcomes << result.status;
                refusals << result.refusal;
                if (result.status == IssueStatus::Failed)
                    errors << result.error;
                return;
            } catch (const platform::DbError &e) {
                std::lock_guard lock(mutex);
                errors << e.message();
                return;
            }
        }
    });

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(outcomes.size(), 2);
    EXPECT_EQ(outcomes.count(IssueStatus::Saved), 1);
    EXPECT_EQ(outcomes.count(IssueStatus::Refused), 1);
    EXPECT_TRUE(refusals.contains(invoices::kOverBudget));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkzb")).toInt(), 1);
    EXPECT_EQ(rows(QStringLiteral("select kpje from dy_jzazgc")).size(), 1);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select kpje from dy_jzazgc")).toDouble(), 7000.5);
    EXPECT_EQ(rows(QStringLiteral("select fpdqhm from fp_fpkc")), QStringList{QStringLiteral("00000121")});
}

TEST_F(WindowIssuingTest, ANumberIssuedByAnotherConsoleIsNotIssuedAgain)
{
    // Both consoles show 00000120; the second one saves first.
    auto other = openSecondSession(QStringLiteral("second_console"));
    shell::LoginState loginA;
    shell::LoginState loginB;
    IssueRequest r = request();
    r.operatorCode = QStringLiteral("NQ00008");
    ASSERT_EQ(invoices::issueInvoice(*other, r, loginB).status, IssueStatus::Saved);
    EXPECT_EQ(invoices::issueInvoice(db(), request(), loginA).status, IssueStatus::NumberTaken);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkzb")).toInt(), 1);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select kpje from dy_jzazgc")).toDouble(), 3350.5);
    EXPECT_TRUE(loginA.selectedInvoiceNumber.isEmpty());
}

// Another console holds open, uncommitted, a save that takes what this console's save relies on:
// the number shown, the window's permission or the project's remainder. This save waits for that
// commit and then sees it, so no number is issued twice, on a suspended permission or beyond the
// budget. The request's total is 1350.00 against a remainder of 7999.50.
struct HeldSave
{
    const char *name;
    const char *sql; // the other console's save; none: it issues the same number
    IssueStatus status;
    const char *refusal;
    int invoices; // issued by both consoles together
};

class WindowIssuingHeldSaveTest : public testing_support::WindowIssuingDatabaseTest,
                                  public testing::WithParamInterface<HeldSave>
{};

TEST_P(WindowIssuingHeldSaveTest, IsWaitedForAndSeen)
{
    const HeldSave &c = GetParam();
    IssueRequest theirs = request();
    theirs.operatorCode = QStringLiteral("NQ00008");
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold([&](DbSession &s) {
        if (!c.sql) {
            shell::LoginState login;
            const invoices::IssueResult result = invoices::issueInvoice(s, theirs, login);
            if (result.status != IssueStatus::Saved)
                throw platform::DbError(result.error);
            return;
        }
        platform::ScopedTransaction t(s);
        s.exec(QString::fromLatin1(c.sql));
        t.commit();
    })) << other.error().toStdString();
    other.commitAfter(std::chrono::milliseconds(300));

    shell::LoginState login;
    const invoices::IssueResult result = invoices::issueInvoice(db(), request(), login);
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_EQ(result.status, c.status) << result.error.toStdString();
    EXPECT_EQ(result.refusal.toStdString(), c.refusal);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkzb")).toInt(), c.invoices);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fptkzb where czybm=:op"),
                          {{QStringLiteral("op"), kOperator}})
                  .toInt(),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    AnotherConsole, WindowIssuingHeldSaveTest,
    testing::Values(
        HeldSave{"SameNumberIssued", nullptr, IssueStatus::NumberTaken, "", 1},
        HeldSave{"PermissionSuspended", "update dy_kpzg set syzt='02'", IssueStatus::Refused,
                 "开票期限：2014年02月03日--2014年04月04日\n当前状态：暂停开票。您需要税务机关重新授权！", 0},
        HeldSave{"RemainderSpent", "update dy_jzazgc set kpje=kpje+7000", IssueStatus::Refused,
                 "您的开票金额已超过工程预算,请补充协议后再开票!", 0}),
    [](const testing::TestParamInfo<HeldSave> &info) { return std::string(info.param.name); });

// Two consoles issue from the one window roll at the same moment, each re-reading the stock
// after a number was taken from under it: every number is issued once, in order, and the roll
// ends where the count of invoices says.
TEST_F(WindowIssuingTest, ConcurrentConsolesNeverIssueTheSameNumber)
{
    db().exec(QStringLiteral("update dy_jzazgc set gcys=1000000"));
    constexpr int kInvoicesEach = 8;
    std::mutex mutex;
    QStringList issued;
    QStringList errors;
    const IssueRequest base = request();
    onTwoConsoles(params(), mutex, errors, [&](DbSession &session, const QString &operatorCode) {
        shell::LoginState login;
        int saved = 0;
        for (int attempt = 0; saved < kInvoicesEach && attempt < 10 * kInvoicesEach; ++attempt) {
            try {
                const auto roll = invoices::currentStockRoll(session, kUnit, QStringLiteral("261"));
                if (!roll)
                    break;
                IssueRequest r = base;
                r.operatorCode = operatorCode;
                r.invoiceCode = roll->invoiceCode;
                r.invoiceNumber = roll->currentNumber;
                const invoices::IssueResult result = invoices::issueInvoice(session, r, login);
                std::lock_guard lock(mutex);
                if (result.status == IssueStatus::Saved) {
                    issued << r.invoiceNumber;
                    ++saved;
                } else if (result.status == IssueStatus::Failed) {
                    errors << result.error;
                }
            } catch (const platform::DbError &e) {
                std::lock_guard lock(mutex);
                errors << e.message();
            }
        }
    });

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    QStringList expected;
    for (int n = 120; n < 120 + 2 * kInvoicesEach; ++n)
        expected << QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    issued.sort();
    EXPECT_EQ(issued, expected);
    EXPECT_EQ(rows(QStringLiteral("select fphm from fp_fptkzb order by fphm")), expected);
    EXPECT_EQ(rows(QStringLiteral("select fpdqhm,kcfs from fp_fpkc")),
              QStringList{QStringLiteral("%1|%2")
                              .arg(120 + 2 * kInvoicesEach, 8, 10, QLatin1Char('0'))
                              .arg(150 - 120 - 2 * kInvoicesEach + 1)});
    EXPECT_EQ(db().scalar(QStringLiteral("select jdh from dy_jddm")).toInt(), 731 + 2 * kInvoicesEach);
}

} // namespace
