#include "tests/support/AnotherConsole.h"
#include "tests/support/FreezingProxy.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <thread>

using platform::DbError;
using platform::DbSession;
using platform::ScopedTransaction;

namespace {

class DbSessionTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral(
            "create table t_probe (k varchar(20) primary key, v varchar(50), d timestamp(3))"));
    }

    int count() { return db().scalar(QStringLiteral("select count(*) from t_probe")).toInt(); }
};

TEST_F(DbSessionTest, BoundValuesAreNeverSqlText)
{
    const QString hostile = QStringLiteral("x'); drop table t_probe; --");
    db().exec(QStringLiteral("insert into t_probe (k, v) values (:k, :v)"),
              {{QStringLiteral("k"), QStringLiteral("a")}, {QStringLiteral("v"), hostile}});
    EXPECT_EQ(db().scalar(QStringLiteral("select v from t_probe where k=:k"),
                          {{QStringLiteral("k"), QStringLiteral("a")}})
                  .toString(),
              hostile);
    EXPECT_EQ(count(), 1);
}

TEST_F(DbSessionTest, MissingPlaceholderValueIsAnErrorAndExtraValuesAreIgnored)
{
    EXPECT_THROW(db().exec(QStringLiteral("select v from t_probe where k=:k")), DbError);
    EXPECT_NO_THROW(db().exec(QStringLiteral("select v from t_probe where k=:k"),
                              {{QStringLiteral("k"), QStringLiteral("a")}, {QStringLiteral("unused"), 1}}));
    // A colon inside a literal is no placeholder.
    EXPECT_NO_THROW(db().exec(QStringLiteral("select v from t_probe where v='12:30'")));
}

TEST_F(DbSessionTest, FailedStatementThrowsWithDriverText)
{
    try {
        db().exec(QStringLiteral("select nothing from no_such_table"));
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST_F(DbSessionTest, ScopedTransactionRollsBackUnlessCommitted)
{
    {
        ScopedTransaction t(db());
        db().exec(QStringLiteral("insert into t_probe (k) values ('a')"));
    }
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(db().inTransaction());

    try {
        ScopedTransaction t(db());
        db().exec(QStringLiteral("insert into t_probe (k) values ('a')"));
        db().exec(QStringLiteral("insert into t_probe (k) values ('a')")); // duplicate key
        t.commit();
    } catch (const DbError &) {
    }
    EXPECT_EQ(count(), 0);

    {
        ScopedTransaction t(db());
        db().exec(QStringLiteral("insert into t_probe (k) values ('b')"));
        t.commit();
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(DbSessionTest, DateTimesCompareAsTimeOnEveryBackend)
{
    const QDateTime morning(QDate(2026, 3, 1), QTime(9, 5, 7, 120));
    const QDateTime evening(QDate(2026, 3, 1), QTime(23, 59, 50, 999));
    const QDateTime nextDay(QDate(2026, 3, 2), QTime(0, 0));
    int n = 0;
    for (const QDateTime &at : {morning, evening, nextDay})
        db().exec(QStringLiteral("insert into t_probe (k, d) values (:k, :d)"),
                  {{QStringLiteral("k"), QString::number(n++)},
                   {QStringLiteral("d"), DbSession::dateTimeValue(at)}});

    const QVariantMap day{{QStringLiteral("a"), DbSession::dateValue(QDate(2026, 3, 1))},
                          {QStringLiteral("b"), DbSession::dateTimeValue(evening)}};
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_probe where d>=:a and d<=:b"), day).toInt(),
              2);
    EXPECT_EQ(DbSession::toDateTime(db().scalar(QStringLiteral("select d from t_probe where k='0'"))),
              morning);
    EXPECT_TRUE(DbSession::toDateTime(QVariant()).isNull());
}

// Grids read every stored date-time back for display: the stored form, the ISO forms and nothing
// else, the calendar checked.
TEST(DbSessionDates, StoredTextsReadBackAsTheDateTimesTheyName)
{
    const struct
    {
        const char *stored;
        QDateTime expected;
    } cases[] = {
        {"2026-03-01 09:05:07.120", QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 120))},
        {"1999-12-31 23:59:59.999", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999))},
        {"2024-02-29 00:00:00.000", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"2026-03-01T09:05:07", QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7))},
        {"2026-03-01T09:05:07.120", QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 120))},
        // The shared server's spelling: no trailing zeros in the fraction, none on a whole second,
        // microseconds rounded to the nearest millisecond.
        {"2026-03-01 09:05:07", QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7))},
        {"2026-03-01 09:05:07.1", QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 100))},
        {"2026-03-01 09:05:07.12", QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 120))},
        {"2026-03-01 09:05:07.123456", QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 123))},
        {"2026-03-01 09:05:07.9996", QDateTime(QDate(2026, 3, 1), QTime(9, 5, 8))},
        {"2026-03-01 09:05:07.", QDateTime()},
        {"2026-02-29 00:00:00.000", QDateTime()}, // no such day
        {"2026-03-01 25:00:00.000", QDateTime()},
        {"2026-3-01 09:05:07.1200", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto &c : cases) {
        const QDateTime read = DbSession::toDateTime(QString::fromLatin1(c.stored));
        EXPECT_EQ(read.isValid(), c.expected.isValid()) << c.stored;
        if (c.expected.isValid())
            EXPECT_EQ(read, c.expected) << c.stored;
    }
}

TEST_F(DbSessionTest, KeyTextDropsOnlyTrailingBlanks)
{
    EXPECT_EQ(DbSession::keyText(QStringLiteral(" N_1001  ")), QStringLiteral(" N_1001"));
    EXPECT_EQ(DbSession::keyText(QStringLiteral("   ")), QString());
}

// The parts are stored in neither their order nor its reverse; a key without parts, and one
// whose parts come to no text, give null.
TEST_F(DbSessionTest, OrderedConcatFollowsTheOrderAndIsNullForNothing)
{
    db().exec(QStringLiteral("create table t_part (k varchar(20), n integer, v varchar(50))"));
    for (const char *k : {"a", "b", "c"})
        db().exec(QStringLiteral("insert into t_probe (k) values (:k)"),
                  {{QStringLiteral("k"), QString::fromLatin1(k)}});
    const struct
    {
        const char *k;
        int n;
        const char *v;
    } parts[] = {{"a", 2, "乙"}, {"a", 1, "甲"}, {"a", 3, "丙"}, {"c", 1, ""}};
    for (const auto &part : parts) {
        db().exec(QStringLiteral("insert into t_part (k, n, v) values (:k, :n, :v)"),
                  {{QStringLiteral("k"), QString::fromLatin1(part.k)},
                   {QStringLiteral("n"), part.n},
                   {QStringLiteral("v"), QString::fromUtf8(part.v)}});
    }
    QSqlQuery q = db().exec(
        QStringLiteral("select k,%1,%2 from t_probe order by k")
            .arg(db().orderedConcat(QStringLiteral("p.v"), QStringLiteral("t_part p where p.k=t_probe.k"),
                                    QStringLiteral("p.n desc")),
                 db().orderedConcat(QStringLiteral("p.v"), QStringLiteral("t_part p where p.k=t_probe.k"),
                                    QStringLiteral("p.n"))));
    QStringList rows;
    while (q.next()) {
        rows << q.value(0).toString() + QLatin1Char('|') +
                    (q.value(1).isNull() ? QStringLiteral("null") : q.value(1).toString()) +
                    QLatin1Char('|') + (q.value(2).isNull() ? QStringLiteral("null") : q.value(2).toString());
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("a|丙乙甲|甲乙丙"), QStringLiteral("b|null|null"),
                                 QStringLiteral("c|null|null")}));
}

TEST_F(DbSessionTest, TwoSessionsSeeCommittedRowsOnly)
{
    auto other = openSecondSession(QStringLiteral("second"));
    ScopedTransaction t(db());
    db().exec(QStringLiteral("insert into t_probe (k) values ('a')"));
    t.commit();
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from t_probe")).toInt(), 1);
}

// Another console saves meanwhile: a save that reads before it writes waits for that save to end
// and then goes through, instead of failing when it comes to write.
TEST_F(DbSessionTest, WriteTransactionWaitsForAnotherConsolesSave)
{
    db().begin();
    db().exec(QStringLiteral("insert into t_probe (k) values ('first')"));

    QString failure;
    int seen = -1;
    std::thread console([&] {
        DbSession session(QStringLiteral("second_console"));
        session.configure(params());
        if (!session.open()) {
            failure = session.lastError();
            return;
        }
        try {
            ScopedTransaction t(session);
            seen = session.scalar(QStringLiteral("select count(*) from t_probe")).toInt();
            session.exec(QStringLiteral("insert into t_probe (k, v) values ('second', :v)"),
                         {{QStringLiteral("v"), seen}});
            t.commit();
        } catch (const DbError &e) {
            failure = e.message();
        }
    });
    QThread::msleep(500);
    db().commit();
    console.join();

    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(count(), 2);
    // On the embedded file the second save began only when the first had ended.
    if (db().backend() == platform::DbBackend::Sqlite) {
        EXPECT_EQ(seen, 1);
    }
}

// Another console holds the same insert open while this one saves it: this one waits for that
// commit and is then refused by the key, so the row is recorded once, by the console that began
// first.
TEST_F(DbSessionTest, AnotherConsoleHoldingTheSameSaveOpenIsWaitedForAndWins)
{
    const auto save = [](DbSession &session) {
        ScopedTransaction t(session);
        session.exec(QStringLiteral("insert into t_probe (k, v) values ('once', :v)"),
                     {{QStringLiteral("v"), session.connectionName()}});
        t.commit();
    };
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold(save)) << other.error().toStdString();
    EXPECT_EQ(count(), 0) << "the other console's save is still uncommitted";

    QElapsedTimer waited;
    waited.start();
    other.commitAfter(std::chrono::milliseconds(400));
    try {
        save(db());
        ADD_FAILURE() << "the second save was recorded too";
    } catch (const DbError &e) {
        // Told apart from other failures, so that a dialog can say its own text for it.
        EXPECT_EQ(e.kind(), DbError::Kind::DuplicateKey) << e.message().toStdString();
    }
    EXPECT_GE(waited.elapsed(), 300);
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(db().inTransaction());
}

// A check that is not a key (a remainder, an overlap) is held by locking its owning row first:
// the second console waits for the first one's save and then sees its row.
TEST_F(DbSessionTest, LockedOwnerRowMakesTheSecondConsoleSeeTheFirstOnesRow)
{
    db().exec(QStringLiteral("insert into t_probe (k, v) values ('owner', '0')"));
    const auto save = [](DbSession &session) {
        ScopedTransaction t(session);
        if (!session.lockRows(QStringLiteral("select k from t_probe where k=:k"),
                              {{QStringLiteral("k"), "owner"}}))
            throw DbError(QStringLiteral("no owner"));
        if (session.exists(QStringLiteral("select 1 from t_probe where k='claimed'")))
            throw DbError(QStringLiteral("already claimed"));
        session.exec(QStringLiteral("insert into t_probe (k, v) values ('claimed', :v)"),
                     {{QStringLiteral("v"), session.connectionName()}});
        t.commit();
    };
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold(save)) << other.error().toStdString();
    other.commitAfter(std::chrono::milliseconds(300));
    try {
        save(db());
        ADD_FAILURE() << "the second claim was recorded";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("already claimed"));
    }
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_EQ(count(), 2);
}

// A statement run again is executed on its prepared statement. A reader that stopped early
// leaves nothing behind for the next run of the same text, and one still reading keeps its rows.
TEST_F(DbSessionTest, RepeatedStatementsReuseTheirPreparationWithoutDisturbingAReader)
{
    const QString insert = QStringLiteral("insert into t_probe (k, v) values (:k, :v)");
    for (const char *k : {"a", "b", "c", "d"})
        db().exec(insert, {{QStringLiteral("k"), QString::fromLatin1(k)}, {QStringLiteral("v"), 1}});

    const QString select = QStringLiteral("select k from t_probe where k>=:k order by k");
    const auto rowsFrom = [&](const char *from, int limit) {
        QSqlQuery q = db().exec(select, {{QStringLiteral("k"), QString::fromLatin1(from)}});
        QStringList rows;
        while (rows.size() < limit && q.next())
            rows.append(q.value(0).toString());
        return rows;
    };
    EXPECT_EQ(rowsFrom("a", 1), QStringList({"a"}));
    EXPECT_EQ(rowsFrom("b", 9), QStringList({"b", "c", "d"}));
    EXPECT_EQ(
        db().scalar(QStringLiteral("select count(*) from t_probe where k>=:k"), {{QStringLiteral("k"), "c"}})
            .toInt(),
        2);
    EXPECT_EQ(db().execAffected(QStringLiteral("update t_probe set v=:v where k>=:k"),
                                {{QStringLiteral("v"), 2}, {QStringLiteral("k"), QStringLiteral("c")}}),
              2);
    EXPECT_EQ(
        db().scalar(QStringLiteral("select count(*) from t_probe where k>=:k"), {{QStringLiteral("k"), "a"}})
            .toInt(),
        4);

    QSqlQuery outer = db().exec(select, {{QStringLiteral("k"), QStringLiteral("a")}});
    QStringList outerRows;
    ASSERT_TRUE(outer.next());
    outerRows.append(outer.value(0).toString());
    EXPECT_EQ(rowsFrom("c", 9), QStringList({"c", "d"}));
    while (outer.next())
        outerRows.append(outer.value(0).toString());
    // The server's driver reads one result at a time per connection, so only the embedded
    // database can go on with the first reader.
    if (db().backend() == platform::DbBackend::Sqlite) {
        EXPECT_EQ(outerRows, QStringList({"a", "b", "c", "d"}));
    }

    if (db().backend() == platform::DbBackend::Postgres) {
        EXPECT_EQ(
            db().scalar(QStringLiteral("select count(*) from pg_prepared_statements where statement like "
                                       "'%insert into t_probe%'"))
                .toInt(),
            1);
    }
}

// How a test cuts a session off its database: on the shared server another session ends its
// server process; the embedded file's connection is closed under it.
void cutOff(DbSession &session, DbSession &other)
{
    if (session.backend() == platform::DbBackend::Postgres) {
        const QVariant pid = session.scalar(QStringLiteral("select pg_backend_pid()"));
        other.exec(QStringLiteral("select pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), pid}});
        QThread::msleep(100);
    } else {
        session.database().close();
    }
}

TEST_F(DbSessionTest, LostConnectionIsReopenedByTheNextStatementOutsideATransaction)
{
    auto other = openSecondSession(QStringLiteral("administrator"));
    const QString insert = QStringLiteral("insert into t_probe (k) values (:k)");
    db().exec(insert, {{QStringLiteral("k"), QStringLiteral("before")}});

    cutOff(db(), *other);
    EXPECT_NO_THROW(db().exec(insert, {{QStringLiteral("k"), QStringLiteral("after")}}));
    EXPECT_EQ(count(), 2);

    // Inside a transaction the loss is the transaction's failure; the next save reconnects.
    db().begin();
    db().exec(insert, {{QStringLiteral("k"), QStringLiteral("lost")}});
    cutOff(db(), *other);
    EXPECT_THROW(db().exec(insert, {{QStringLiteral("k"), QStringLiteral("in")}}), DbError);
    db().rollback();
    {
        ScopedTransaction t(db());
        db().exec(insert, {{QStringLiteral("k"), QStringLiteral("again")}});
        t.commit();
    }
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from t_probe")).toInt(), 3);
}

TEST_F(DbSessionTest, ConnectionThatCannotBeReopenedSaysSo)
{
    auto other = openSecondSession(QStringLiteral("administrator"));
    platform::ConnectionParams gone = params();
    const bool postgres = db().backend() == platform::DbBackend::Postgres;
    if (postgres) {
        gone.database = QStringLiteral("tarnxt_gone_%1").arg(QCoreApplication::applicationPid());
        other->exec(QStringLiteral("drop database if exists %1").arg(gone.database));
        other->exec(QStringLiteral("create database %1").arg(gone.database));
    } else {
        gone.database = params().database + QStringLiteral(".gone");
        gone.mustExist = false;
    }
    DbSession session(QStringLiteral("gone"));
    session.configure(gone);
    ASSERT_TRUE(session.open()) << session.lastError().toStdString();
    EXPECT_EQ(session.scalar(QStringLiteral("select 1")).toInt(), 1);

    if (postgres) {
        other->exec(QStringLiteral("drop database %1 with (force)").arg(gone.database));
    } else {
        session.database().close();
        // The console never creates the embedded file: reopening needs it in place.
        platform::ConnectionParams mustExist = gone;
        mustExist.mustExist = true;
        session.configure(mustExist);
        ASSERT_TRUE(session.open());
        session.database().close();
        ASSERT_TRUE(QFile::remove(gone.database));
    }
    try {
        session.scalar(QStringLiteral("select 1"));
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Connection);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("与数据库的连接已断开，重新连接失败：")))
            << e.message().toStdString();
    }
}

// A statement that runs past the statement time-out (shared server), or waits past the busy
// time-out for another console's write lock (embedded file), fails with a clear text.
TEST_F(DbSessionTest, TimeOutIsAFailureWithAClearText)
{
    platform::ConnectionParams shortLimits = params();
    shortLimits.statementTimeout = 1;
    shortLimits.busyTimeout = 1;
    DbSession session(QStringLiteral("impatient"));
    session.configure(shortLimits);
    ASSERT_TRUE(session.open()) << session.lastError().toStdString();

    const bool postgres = db().backend() == platform::DbBackend::Postgres;
    if (!postgres) {
        db().begin();
        db().exec(QStringLiteral("insert into t_probe (k) values ('holder')"));
    }
    QElapsedTimer timer;
    timer.start();
    try {
        ScopedTransaction t(session);
        session.exec(QStringLiteral("insert into t_probe (k) values (:k)"), {{QStringLiteral("k"), "late"}});
        if (postgres)
            session.exec(QStringLiteral("select pg_sleep(:s)"), {{QStringLiteral("s"), 5}});
        t.commit();
        ADD_FAILURE() << "no time-out";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Timeout) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("1 秒"))) << e.message().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 4000);
    if (!postgres)
        db().rollback();
    EXPECT_FALSE(session.inTransaction());
    EXPECT_EQ(count(), 0);
    // The session goes on working after the time-out.
    EXPECT_EQ(session.scalar(QStringLiteral("select count(*) from t_probe")).toInt(), 0);
}

// The console's own deadline comes after the server's statement time-out, counted in seconds: a
// statement of a few seconds, well inside the default time-out, runs to its end.
TEST_F(DbSessionTest, AStatementOfSecondsRunsUnderTheDefaultTimeOut)
{
    if (db().backend() != platform::DbBackend::Postgres)
        GTEST_SKIP() << "the embedded database has no statement time-out";
    platform::ConnectionParams defaults = params();
    defaults.statementTimeout = platform::ConnectionParams().statementTimeout;
    DbSession session(QStringLiteral("patient"));
    session.configure(defaults);
    ASSERT_TRUE(session.open()) << session.lastError().toStdString();
    try {
        ScopedTransaction t(session);
        session.exec(QStringLiteral("insert into t_probe (k) values (:k)"), {{QStringLiteral("k"), "slow"}});
        session.exec(QStringLiteral("select pg_sleep(:s)"), {{QStringLiteral("s"), 3}});
        t.commit();
    } catch (const DbError &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(session.isOpen());
}

// A statement that the shared server does not answer (paused, or a dead network path) ends at the
// console's own deadline with a time-out and drops the connection; the next statement reopens it.
// On the embedded file the wait is another console's write lock, bounded by the busy time-out.
TEST_F(DbSessionTest, UnansweredStatementEndsAtTheDeadlineAndTheNextOneReconnects)
{
    const bool postgres = db().backend() == platform::DbBackend::Postgres;
    platform::ConnectionParams limits = params();
    const std::unique_ptr<testing_support::FreezingProxy> proxy =
        testing_support::routeThroughFreezingProxy(limits);
    if (postgres) {
        ASSERT_GT(proxy->port(), 0);
    }
    DbSession session(QStringLiteral("behind_proxy"));
    session.configure(limits);
    ASSERT_TRUE(session.open()) << session.lastError().toStdString();
    const QString insert = QStringLiteral("insert into t_probe (k) values (:k)");
    session.exec(insert, {{QStringLiteral("k"), QStringLiteral("before")}});

    if (postgres) {
        proxy->freeze();
    } else {
        db().begin();
        db().exec(QStringLiteral("insert into t_probe (k) values ('holder')"));
    }
    QElapsedTimer timer;
    timer.start();
    try {
        session.exec(insert, {{QStringLiteral("k"), QStringLiteral("frozen")}});
        ADD_FAILURE() << "no time-out";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Timeout) << e.message().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 5000);

    if (postgres)
        proxy->thaw();
    else
        db().rollback();
    EXPECT_NO_THROW(session.exec(insert, {{QStringLiteral("k"), QStringLiteral("after")}}));
    EXPECT_TRUE(session.isOpen());
    // What a paused server had received before it stopped it may still run when it resumes.
    EXPECT_EQ(
        db().scalar(QStringLiteral("select count(*) from t_probe where k in ('before','after')")).toInt(), 2);
}

TEST(DbSessionOpen, MissingEmbeddedFileIsNotCreated)
{
    QTemporaryDir dir;
    platform::ConnectionParams p;
    p.driver = QStringLiteral("QSQLITE");
    p.database = dir.filePath(QStringLiteral("none.db"));
    p.mustExist = true;
    DbSession session(QStringLiteral("missing"));
    session.configure(p);
    EXPECT_FALSE(session.open());
    EXPECT_TRUE(session.lastError().contains(p.database));
    EXPECT_FALSE(QFile::exists(p.database));
    // Every statement then reports the reason the connection failed.
    try {
        session.exec(QStringLiteral("select 1"));
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), session.lastError());
    }
}

} // namespace
