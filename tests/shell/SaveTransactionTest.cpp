#include "shell/SaveTransaction.h"
#include "platform/db/DbSession.h"
#include "tests/support/FreezingProxy.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>

#include <memory>

namespace {

class SaveTransactionTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral("create table t_parent (k varchar(10) primary key)"));
        // The reference to the parent is checked only when the transaction commits.
        db().exec(QStringLiteral("create table t_child (k varchar(10) primary key, p varchar(10)"
                                 " references t_parent (k) deferrable initially deferred)"));
    }

    int children() { return db().scalar(QStringLiteral("select count(*) from t_child")).toInt(); }

    testing_support::RecordingPrompter prompter;
    const QString success = QStringLiteral("保存成功！");
    const QString failure = QStringLiteral("保存失败！");
};

// Every statement is accepted and the database refuses only the commit: the save is a failure
// with the database's reason, in Chinese, beneath the dialog's text and the driver's own words in
// the box's details, and nothing is stored.
TEST_F(SaveTransactionTest, RefusedCommitIsAFailedSaveWithNothingStored)
{
    const shell::SaveTexts texts{prompter, nullptr, success, failure};
    EXPECT_FALSE(shell::SaveInTransaction(db(), texts, [this] {
        db().exec(
            QStringLiteral("insert into t_child (k, p) values (:k, :p)"),
            {{QStringLiteral("k"), QStringLiteral("c1")}, {QStringLiteral("p"), QStringLiteral("none")}});
    }));
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_EQ(prompter.texts[0],
              failure + QLatin1Char('\n') + platform::DbError::reason(platform::DbError::Kind::Constraint));
    EXPECT_TRUE(prompter.lastDetails().contains(QStringLiteral("foreign key"), Qt::CaseInsensitive))
        << prompter.lastDetails().toStdString();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(children(), 0);

    prompter.clear();
    EXPECT_TRUE(shell::SaveInTransaction(db(), texts, [this] {
        db().exec(QStringLiteral("insert into t_child (k, p) values ('c2', 'p2')"));
        db().exec(QStringLiteral("insert into t_parent (k) values ('p2')"));
    }));
    EXPECT_EQ(prompter.texts, QStringList{success});
    EXPECT_EQ(children(), 1);
}

// A save that runs out of time is a failure that says so beneath the dialog's text, rolled back.
TEST_F(SaveTransactionTest, TimedOutSaveShowsTheTimeOutBeneathTheFailureText)
{
    platform::ConnectionParams shortLimits = params();
    shortLimits.statementTimeout = 1;
    shortLimits.busyTimeout = 1;
    platform::DbSession console(QStringLiteral("impatient"));
    console.configure(shortLimits);
    ASSERT_TRUE(console.open()) << console.lastError().toStdString();
    const bool postgres = db().backend() == platform::DbBackend::Postgres;
    if (!postgres) {
        // Another console holds the embedded file's write lock for longer than the busy time-out.
        db().begin();
        db().exec(QStringLiteral("insert into t_parent (k) values ('held')"));
    }

    const shell::SaveTexts texts{prompter, nullptr, success, failure};
    EXPECT_FALSE(shell::SaveInTransaction(console, texts, [&] {
        console.exec(QStringLiteral("insert into t_parent (k) values ('p1')"));
        if (postgres)
            console.exec(QStringLiteral("select pg_sleep(:s)"), {{QStringLiteral("s"), 5}});
    }));
    if (!postgres)
        db().rollback();
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.texts[0].startsWith(failure + QLatin1Char('\n'))) << prompter.texts[0].toStdString();
    EXPECT_TRUE(prompter.texts[0].contains(QStringLiteral("1 秒"))) << prompter.texts[0].toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_parent")).toInt(), 0);
}

// A server that stops answering in the middle of a save (paused, or a dead network path) costs that
// save within the statement time-out and a margin, with the time-out beneath the failure text and
// nothing of it stored; once the server answers again, the next save reopens the connection and
// goes through. On the embedded file the wait is another console's write lock, bounded by the busy
// time-out.
TEST_F(SaveTransactionTest, ServerThatStopsAnsweringCostsTheSaveAndTheNextSaveGoesThrough)
{
    const bool postgres = db().backend() == platform::DbBackend::Postgres;
    platform::ConnectionParams limits = params();
    const std::unique_ptr<testing_support::FreezingProxy> proxy =
        testing_support::routeThroughFreezingProxy(limits);
    if (postgres) {
        ASSERT_GT(proxy->port(), 0);
    }
    platform::DbSession console(QStringLiteral("behind_proxy"));
    console.configure(limits);
    ASSERT_TRUE(console.open()) << console.lastError().toStdString();

    const QString insert = QStringLiteral("insert into t_parent (k) values (:k)");
    const shell::SaveTexts texts{prompter, nullptr, success, failure};
    if (!postgres) {
        db().begin();
        db().exec(QStringLiteral("insert into t_parent (k) values ('held')"));
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(shell::SaveInTransaction(console, texts, [&] {
        console.exec(insert, {{QStringLiteral("k"), QStringLiteral("p1")}});
        if (postgres)
            proxy->freeze();
        console.exec(insert, {{QStringLiteral("k"), QStringLiteral("p2")}});
    }));
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.texts[0].startsWith(failure + QLatin1Char('\n'))) << prompter.texts[0].toStdString();
    EXPECT_TRUE(prompter.texts[0].contains(QStringLiteral(" 秒"))) << prompter.texts[0].toStdString();

    if (postgres)
        proxy->thaw();
    else
        db().rollback();
    prompter.clear();
    EXPECT_TRUE(shell::SaveInTransaction(console, texts, [&] {
        console.exec(insert, {{QStringLiteral("k"), QStringLiteral("p3")}});
    }));
    EXPECT_EQ(prompter.texts, QStringList{success});
    QStringList stored;
    QSqlQuery rows = db().exec(QStringLiteral("select k from t_parent order by k"));
    while (rows.next())
        stored.append(rows.value(0).toString());
    EXPECT_EQ(stored, QStringList{QStringLiteral("p3")});
}

} // namespace
