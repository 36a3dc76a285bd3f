/*
 * Exercises database sessions against a test database: bound values, errors, transactions, date
 * comparison and key text. The fixture creates t_probe before each of its tests, and those that
 * need rows write through db() and read back what was really stored. The last test uses no fixture
 * and builds its own session on a file that does not exist.
 */
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>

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
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be checked here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The primary key on k makes a repeated insert fail, which the rollback test relies on;
        // timestamp(3) keeps the milliseconds that the date test compares.
        db().exec(QStringLiteral(
            "create table t_probe (k varchar(20) primary key, v varchar(50), d timestamp(3))"));
    }

    int count() { return db().scalar(QStringLiteral("select count(*) from t_probe")).toInt(); }
};

TEST_F(DbSessionTest, BoundValuesAreNeverSqlText)
{
    // Pasted into the SQL, the quote and bracket would end the insert early and the rest would
    // drop the table. Bound, the text comes back unchanged and the one row is still there.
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

    // The second insert throws before commit() is reached, so unwinding destroys t and takes the
    // first, valid row with it: the count stays 0.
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
    // The keys become '0', '1' and '2' in list order, so k='0' below is the morning row.
    for (const QDateTime &at : {morning, evening, nextDay})
        db().exec(QStringLiteral("insert into t_probe (k, d) values (:k, :d)"),
                  {{QStringLiteral("k"), QString::number(n++)},
                   {QStringLiteral("d"), DbSession::dateTimeValue(at)}});

    // The lower bound is a bare date and the upper one equals the evening row to the millisecond.
    // Morning and evening match, while midnight of 2 March falls outside, which gives 2.
    const QVariantMap day{{QStringLiteral("a"), DbSession::dateValue(QDate(2026, 3, 1))},
                          {QStringLiteral("b"), DbSession::dateTimeValue(evening)}};
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_probe where d>=:a and d<=:b"), day).toInt(),
              2);
    EXPECT_EQ(DbSession::toDateTime(db().scalar(QStringLiteral("select d from t_probe where k='0'"))),
              morning);
    EXPECT_TRUE(DbSession::toDateTime(QVariant()).isNull());
}

TEST_F(DbSessionTest, KeyTextDropsOnlyTrailingBlanks)
{
    // The leading blank is part of the key and stays; a key of blanks alone becomes empty.
    EXPECT_EQ(DbSession::keyText(QStringLiteral(" N_1001  ")), QStringLiteral(" N_1001"));
    EXPECT_EQ(DbSession::keyText(QStringLiteral("   ")), QString());
}

TEST_F(DbSessionTest, TwoSessionsSeeCommittedRowsOnly)
{
    // Opened before the insert, so the count of 1 shows that a commit reaches a session that
    // already exists.
    auto other = openSecondSession(QStringLiteral("second"));
    ScopedTransaction t(db());
    db().exec(QStringLiteral("insert into t_probe (k) values ('a')"));
    t.commit();
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from t_probe")).toInt(), 1);
}

TEST(DbSessionOpen, MissingEmbeddedFileIsNotCreated)
{
    QTemporaryDir dir;
    platform::ConnectionParams p;
    p.driver = QStringLiteral("QSQLITE");
    p.database = dir.filePath(QStringLiteral("none.db"));
    // SQLite by default creates a missing file on opening, which would turn a wrong path into an
    // empty database.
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
