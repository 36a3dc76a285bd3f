#include "tests/support/FreezingProxy.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <functional>

using platform::DbError;
using platform::DbSession;
using platform::ScopedTransaction;

namespace {

// A failure as the operator reads it: its class's Chinese reason, with the driver's own words kept
// apart for the box's details and the log.
class DbSessionFailureTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(
            QStringLiteral("create table t_rule (k varchar(4) primary key, n integer not null check (n > 0),"
                           " amount numeric(18,2))"));
        db().exec(QStringLiteral("insert into t_rule (k, n) values ('a', 1)"));
    }

    bool postgres() { return db().backend() == platform::DbBackend::Postgres; }

    // Runs `action` and returns the error it threw; fails the test when it threw none.
    static DbError failureOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const DbError &e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        return DbError(QString());
    }

    static void expectReadable(const DbError &e, DbError::Kind kind)
    {
        EXPECT_EQ(e.kind(), kind) << e.message().toStdString() << " / " << e.detail().toStdString();
        EXPECT_EQ(e.message(), DbError::reason(kind));
        EXPECT_FALSE(e.message().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << e.message().toStdString();
        EXPECT_FALSE(e.detail().isEmpty());
        EXPECT_NE(e.detail(), e.message());
    }
};

struct FailureCase
{
    const char *name;
    DbError::Kind kind;
    bool onSqlite;
    bool onPostgres;
    // Makes the session fail in the way of its class.
    std::function<void(DbSession &session, const platform::ConnectionParams &params)> provoke;
};

const QString kInsert = QStringLiteral("insert into t_rule (k, n, amount) values (:k, :n, :amount)");

QVariantMap row(const char *k, const QVariant &n, const QVariant &amount = QVariant())
{
    return {{QStringLiteral("k"), QString::fromLatin1(k)},
            {QStringLiteral("n"), n},
            {QStringLiteral("amount"), amount}};
}

const FailureCase kCases[] = {
    {"a duplicate key", DbError::Kind::DuplicateKey, true, true,
     [](DbSession &s, const platform::ConnectionParams &) {
         s.exec(kInsert, row("a", 1));
     }},
    {"a check or not-null constraint", DbError::Kind::Constraint, true, true,
     [](DbSession &s, const platform::ConnectionParams &) {
         s.exec(kInsert, row("b", QVariant()));
     }},
    {"an amount beyond its column", DbError::Kind::OutOfRange, false, true,
     [](DbSession &s, const platform::ConnectionParams &) {
         s.exec(kInsert, row("c", 1, QStringLiteral("1e20")));
     }},
    {"a text longer than its column", DbError::Kind::OutOfRange, false, true,
     [](DbSession &s, const platform::ConnectionParams &) {
         s.exec(kInsert, row("longer", 1));
     }},
    {"a login without the right", DbError::Kind::Permission, false, true,
     [](DbSession &s, const platform::ConnectionParams &) {
         s.exec(QStringLiteral(
             "do $$ begin if not exists (select 1 from pg_roles where rolname='tarnxt_no_rights')"
             " then create role tarnxt_no_rights nologin; end if; end $$"));
         s.exec(QStringLiteral("grant tarnxt_no_rights to current_user"));
         // The role sees the catalogue's tables but holds no right on them.
         s.exec(QStringLiteral("grant usage on schema %1 to tarnxt_no_rights")
                    .arg(s.scalar(QStringLiteral("select current_schema()")).toString()));
         ScopedTransaction t(s);
         s.exec(QStringLiteral("set local role tarnxt_no_rights"));
         s.exec(kInsert, row("d", 1));
     }},
    {"a read-only database", DbError::Kind::NotWritable, true, true,
     [](DbSession &s, const platform::ConnectionParams &params) {
         if (s.backend() == platform::DbBackend::Postgres) {
             ScopedTransaction t(s);
             s.exec(QStringLiteral("set transaction read only"));
             s.exec(kInsert, row("e", 1));
             return;
         }
         // The file as a console whose account may only read it opens it.
         platform::ConnectionParams readOnly = params;
         readOnly.options = QStringLiteral("QSQLITE_OPEN_READONLY");
         DbSession reader(QStringLiteral("read_only"));
         reader.configure(readOnly);
         if (!reader.open())
             throw DbError(reader.lastError());
         reader.exec(kInsert, row("e", 1));
     }},
    {"a full disk", DbError::Kind::NotWritable, true, false,
     [](DbSession &s, const platform::ConnectionParams &) {
         // The file may grow no further, as on a disk with no room left.
         const int pages = s.scalar(QStringLiteral("pragma page_count")).toInt();
         s.exec(QStringLiteral("pragma max_page_count = %1").arg(pages));
         s.exec(QStringLiteral("create table t_filler (v text)"));
         for (int i = 0; i < 100; ++i)
             s.exec(QStringLiteral("insert into t_filler (v) values (:v)"),
                    {{QStringLiteral("v"), QString(4096, QLatin1Char('x'))}});
     }},
    {"a server that ends the connection", DbError::Kind::ShuttingDown, false, true,
     [](DbSession &s, const platform::ConnectionParams &params) {
         DbSession administrator(QStringLiteral("administrator"));
         administrator.configure(params);
         administrator.open();
         ScopedTransaction t(s);
         s.exec(kInsert, row("f", 1));
         administrator.exec(QStringLiteral("select pg_terminate_backend(:pid)"),
                            {{QStringLiteral("pid"), s.scalar(QStringLiteral("select pg_backend_pid()"))}});
         QThread::msleep(100);
         s.exec(kInsert, row("g", 1));
     }},
    {"a connection lost under a save", DbError::Kind::Connection, false, true,
     [](DbSession &, const platform::ConnectionParams &params) {
         // The network path to the server drops: the server says nothing, the socket closes.
         platform::ConnectionParams proxied = params;
         const auto proxy = testing_support::routeThroughFreezingProxy(proxied);
         DbSession behindProxy(QStringLiteral("behind_proxy"));
         behindProxy.configure(proxied);
         behindProxy.open();
         ScopedTransaction t(behindProxy);
         behindProxy.exec(kInsert, row("h", 1));
         proxy->cut();
         QThread::msleep(100);
         behindProxy.exec(kInsert, row("i", 1));
     }},
    {"a statement after the server ended the connection", DbError::Kind::Connection, false, true,
     [](DbSession &s, const platform::ConnectionParams &params) {
         DbSession administrator(QStringLiteral("administrator"));
         administrator.configure(params);
         administrator.open();
         ScopedTransaction t(s);
         s.exec(kInsert, row("j", 1));
         administrator.exec(QStringLiteral("select pg_terminate_backend(:pid)"),
                            {{QStringLiteral("pid"), s.scalar(QStringLiteral("select pg_backend_pid()"))}});
         QThread::msleep(100);
         try {
             s.exec(kInsert, row("k", 1));
         } catch (const DbError &) {
             // The server's farewell (above); the save's next statement finds the connection gone.
         }
         s.exec(kInsert, row("l", 1));
     }},
};

TEST_F(DbSessionFailureTest, EachClassOfFailureHasItsChineseReasonAndKeepsTheDriversText)
{
    for (const FailureCase &c : kCases) {
        SCOPED_TRACE(c.name);
        if (!(postgres() ? c.onPostgres : c.onSqlite))
            continue;
        DbSession session(QStringLiteral("failing"));
        session.configure(params());
        ASSERT_TRUE(session.open()) << session.lastError().toStdString();
        expectReadable(failureOf([&] { c.provoke(session, params()); }), c.kind);
        EXPECT_FALSE(session.inTransaction());
    }
    // Nothing of the refused saves was written.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_rule")).toInt(), 1);
}

// A server that is not there (nothing listens on the port) or a file that cannot be opened is
// said in Chinese, the driver's words kept as the detail.
TEST_F(DbSessionFailureTest, UnreachableServerOrFileSaysSoInChinese)
{
    platform::ConnectionParams nowhere = params();
    if (postgres()) {
        nowhere.host = QStringLiteral("127.0.0.1");
        nowhere.port = 1;
    } else {
        nowhere.database = installationDir() + QStringLiteral("/no_such_dir/kelo.db");
    }
    DbSession session(QStringLiteral("nowhere"));
    session.configure(nowhere);
    ASSERT_FALSE(session.open());
    EXPECT_FALSE(session.lastError().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))) && postgres())
        << session.lastError().toStdString();
    if (postgres()) {
        EXPECT_EQ(session.lastError(), DbError::reason(DbError::Kind::Unreachable));
    } else {
        EXPECT_TRUE(session.lastError().startsWith(QStringLiteral("无法打开数据库文件")))
            << session.lastError().toStdString();
    }
    EXPECT_FALSE(session.lastErrorDetail().isEmpty());
    EXPECT_NE(session.lastErrorDetail(), session.lastError());
}

// A statement that fails inside a transaction on the shared server cannot be freed until the
// transaction has ended; a long run of refused saves must not pile prepared statements up on the
// server for the life of the connection.
TEST_F(DbSessionFailureTest, RefusedSavesLeaveTheServersPreparedStatementsBounded)
{
    if (!postgres())
        GTEST_SKIP() << "the embedded database keeps no statements on a server";
    const auto prepared = [&] {
        return db().scalar(QStringLiteral("select count(*) from pg_prepared_statements")).toInt();
    };
    for (int i = 0; i < 60; ++i) {
        try {
            ScopedTransaction t(db());
            db().exec(QStringLiteral("select k from t_rule where k=:k for update"),
                      {{QStringLiteral("k"), "a"}});
            // Another console's row, as in a race for the same key, or a value the rule refuses.
            db().exec(kInsert, row(i % 2 ? "a" : "z", i % 2 ? QVariant(1) : QVariant(-1)));
            t.commit();
            ADD_FAILURE() << "saved";
        } catch (const DbError &) {
        }
        // A grid's statement planned for its values, refused inside a save as well.
        try {
            ScopedTransaction t(db());
            db().execPlanned(QStringLiteral("select 1/(n-:n) from t_rule"), {{QStringLiteral("n"), 1}});
        } catch (const DbError &) {
        }
    }
    EXPECT_LE(prepared(), 6);
    // The session goes on working.
    EXPECT_EQ(
        db().scalar(QStringLiteral("select n from t_rule where k=:k"), {{QStringLiteral("k"), "a"}}).toInt(),
        1);
}

} // namespace
