#include "tests/support/TestDatabase.h"

#include "platform/PostgresKeywords.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace testing_support {

namespace {

platform::ConnectionParams postgresServer()
{
    return platform::postgresParamsFromKeywords(qEnvironmentVariable("TARNXT_TEST_PG"));
}

// One PostgreSQL database per test process, so that test binaries can run in parallel; each
// test case empties it and creates the schema anew.
QString processDatabaseName()
{
    return QStringLiteral("tarnxt_test_%1").arg(QCoreApplication::applicationPid());
}

bool g_processDatabaseCreated = false;

void runOnServer(const QString &sql)
{
    platform::DbSession server(QStringLiteral("test_server_maintenance"));
    server.configure(postgresServer());
    if (!server.open())
        throw platform::DbError(server.lastError());
    server.exec(sql);
}

class DropProcessDatabase : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (!g_processDatabaseCreated)
            return;
        try {
            runOnServer(QStringLiteral("drop database if exists %1").arg(processDatabaseName()));
        } catch (const platform::DbError &) {
            // A leftover test database is harmless; the server is thrown away after the run.
        }
    }
};

[[maybe_unused]] const auto *g_dropEnvironment = ::testing::AddGlobalTestEnvironment(new DropProcessDatabase);

} // namespace

bool postgresRequested()
{
    return qEnvironmentVariable("TARNXT_TEST_BACKEND") == QLatin1String("postgres");
}

bool postgresConfigured()
{
    return !qEnvironmentVariable("TARNXT_TEST_PG").isEmpty();
}

void DatabaseTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    if (postgresRequested()) {
        if (!postgresConfigured())
            GTEST_SKIP() << "TARNXT_TEST_PG names no PostgreSQL server";
        if (!g_processDatabaseCreated) {
            runOnServer(QStringLiteral("drop database if exists %1").arg(processDatabaseName()));
            runOnServer(QStringLiteral("create database %1 encoding 'UTF8'").arg(processDatabaseName()));
            g_processDatabaseCreated = true;
        }
        m_params = postgresServer();
        m_params.database = processDatabaseName();
    } else {
        m_params.driver = QStringLiteral("QSQLITE");
        m_params.database = QDir(m_home.path()).filePath(QStringLiteral("kelo_sever.db"));
    }
    m_db = std::make_unique<platform::DbSession>(QStringLiteral("test_main"));
    m_db->configure(m_params);
    ASSERT_TRUE(m_db->open()) << m_db->lastError().toStdString();
    try {
        if (postgresRequested()) {
            m_db->exec(QStringLiteral("drop schema if exists public cascade"));
            m_db->exec(QStringLiteral("create schema public"));
        }
        if (wantsSchema())
            schema::createSchema(*m_db);
    } catch (const platform::DbError &e) {
        FAIL() << "schema: " << e.message().toStdString();
    }
    writeInstallation();
}

void DatabaseTest::TearDown()
{
    m_db.reset();
}

std::unique_ptr<platform::DbSession> DatabaseTest::openSecondSession(const QString &name)
{
    auto session = std::make_unique<platform::DbSession>(name);
    session->configure(m_params);
    EXPECT_TRUE(session->open()) << session->lastError().toStdString();
    return session;
}

void DatabaseTest::insertRow(const QString &table, const QVariantMap &values)
{
    QStringList columns;
    QStringList placeholders;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns.append(it.key());
        placeholders.append(QLatin1Char(':') + it.key());
    }
    try {
        m_db->exec(QStringLiteral("insert into %1 (%2) values (%3)")
                       .arg(table, columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))),
                   values);
    } catch (const platform::DbError &e) {
        ADD_FAILURE() << "insert into " << table.toStdString() << ": " << e.message().toStdString();
    }
}

void DatabaseTest::writeInstallation(const QString &extra)
{
    writeInstallation(m_params, extra);
}

void DatabaseTest::writeInstallation(const platform::ConnectionParams &params, const QString &extra)
{
    const QDir dir(m_home.path());
    QFile server(dir.filePath(QStringLiteral("server.ini")));
    ASSERT_TRUE(server.open(QIODevice::WriteOnly | QIODevice::Truncate));
    server.write(QStringLiteral("[connect]\nip=%1\n\n[wsdl]\nwsdl=\n").arg(params.host).toUtf8());
    server.close();

    QString ini = QStringLiteral("[database]\ndriver=%1\n").arg(params.driver);
    if (params.driver == QLatin1String("QSQLITE")) {
        ini += QStringLiteral("file=%1\n").arg(params.database);
    } else {
        ini += QStringLiteral("port=%1\ncatalogue=%2\nlogin=%3\npassword=%4\n")
                   .arg(params.port)
                   .arg(params.database, params.user, params.password);
    }
    ini += QStringLiteral("\n[administrators]\ncode1=GL00001\ncode2=GL00002\n\n");
    ini += QString::fromLatin1(kTestPasswordSection);
    ini += QStringLiteral("\n[texts]\nowner=测试地方税务局\n\n");
    ini += extra;
    QFile installation(dir.filePath(QStringLiteral("installation.ini")));
    ASSERT_TRUE(installation.open(QIODevice::WriteOnly | QIODevice::Truncate));
    installation.write(ini.toUtf8());
}

} // namespace testing_support
