#include "tests/support/TestDatabase.h"

#include "platform/db/PostgresKeywords.h"
#include "schema/Schema.h"
#include "schema/Upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlQuery>

namespace testing_support {

namespace {

platform::ConnectionParams postgresServer()
{
    return platform::postgresParamsFromKeywords(qEnvironmentVariable("TARNXT_TEST_PG"));
}

// One PostgreSQL database per test process, so that test binaries can run in parallel. The
// schema is created once per process; each test case then gets its tables emptied and the
// reference rows written again.
QString processDatabaseName()
{
    return QStringLiteral("tarnxt_test_%1").arg(QCoreApplication::applicationPid());
}

bool g_processDatabaseCreated = false;

// The tables of the schema as created, while the process database holds them; empty when the
// schema must be created (first case, or a case that wanted an empty database).
QStringList g_postgresTables;

// The embedded schema is created once per process into this file; each case gets a copy.
std::unique_ptr<QTemporaryDir> g_sqliteTemplateDir;

QString sqliteTemplatePath()
{
    return QDir(g_sqliteTemplateDir->path()).filePath(QStringLiteral("template.db"));
}

// The schema a test program works on: a new installation's, or the previous release's as the
// console upgrades it at its start, so that the same tests show the upgraded database works alike.
void createTestSchema(platform::DbSession &session)
{
    if (qEnvironmentVariable("TARNXT_TEST_SCHEMA") == QLatin1String("upgraded")) {
        createPreviousReleaseSchema(session);
        schema::upgradeSchema(session);
    } else {
        schema::createSchema(session);
    }
}

// The reference rows the schema writes when it is created.
QStringList seedStatements(bool postgres)
{
    QStringList seeds;
    for (const schema::Module &module : schema::modules()) {
        QStringList statements = module.statements;
        if (postgres)
            statements += module.postgresStatements;
        for (const QString &statement : std::as_const(statements)) {
            if (statement.trimmed().startsWith(QLatin1String("insert"), Qt::CaseInsensitive))
                seeds.append(statement);
        }
    }
    return seeds;
}

QStringList publicTables(platform::DbSession &db)
{
    QStringList tables;
    QSqlQuery rows = db.exec(
        QStringLiteral("select tablename from pg_tables where schemaname='public' order by tablename"));
    while (rows.next())
        tables.append(rows.value(0).toString());
    return tables;
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void emptyPostgres(platform::DbSession &db)
{
    g_postgresTables.clear();
    db.exec(QStringLiteral("drop schema if exists public cascade"));
    db.exec(QStringLiteral("create schema public"));
}

// Leaves the process database with the schema and only its reference rows: tables a case
// created are dropped, every table of the schema is emptied and the reference rows written
// again. A case that dropped or renamed a table of the schema has the schema created anew.
void cleanPostgres(platform::DbSession &db)
{
    if (!g_postgresTables.isEmpty()) {
        const QStringList present = publicTables(db);
        const QSet<QString> known(g_postgresTables.cbegin(), g_postgresTables.cend());
        const QSet<QString> now(present.cbegin(), present.cend());
        if (now.contains(known)) {
            for (const QString &table : present) {
                if (!known.contains(table))
                    db.exec(QStringLiteral("drop table if exists %1 cascade").arg(quotedName(table)));
            }
            // Emptying a table costs the server new files, so only tables that hold rows are
            // emptied; those with reference rows always are, and get them again.
            const QStringList seeds = seedStatements(true);
            QStringList probes;
            for (const QString &table : std::as_const(g_postgresTables))
                probes.append(QStringLiteral("select '%1' where exists (select 1 from %2)")
                                  .arg(table, quotedName(table)));
            QStringList names;
            QSqlQuery filled = db.exec(probes.join(QStringLiteral(" union all ")));
            while (filled.next())
                names.append(filled.value(0).toString());
            filled.finish();
            for (const QString &table : std::as_const(g_postgresTables)) {
                for (const QString &seed : seeds) {
                    if (seed.contains(QStringLiteral("into ") + table + QLatin1Char(' ')) &&
                        !names.contains(table))
                        names.append(table);
                }
            }
            if (!names.isEmpty()) {
                for (QString &name : names)
                    name = quotedName(name);
                db.exec(QStringLiteral("truncate table %1 restart identity cascade")
                            .arg(names.join(QLatin1Char(','))));
            }
            for (const QString &seed : seeds)
                db.exec(seed);
            return;
        }
    }
    emptyPostgres(db);
    createTestSchema(db);
    g_postgresTables = publicTables(db);
}

// Copies a database with the schema into `path`, creating the process's template first.
void copySqliteSchema(const QString &path)
{
    if (!g_sqliteTemplateDir) {
        auto dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            throw platform::DbError(QStringLiteral("no directory for the schema template"));
        g_sqliteTemplateDir = std::move(dir);
        platform::ConnectionParams params;
        params.driver = QStringLiteral("QSQLITE");
        params.database = sqliteTemplatePath();
        platform::DbSession session(QStringLiteral("test_template"));
        session.configure(params);
        if (!session.open())
            throw platform::DbError(session.lastError());
        createTestSchema(session);
        // A plain journal leaves the whole template in its one file when it is closed.
        session.exec(QStringLiteral("pragma journal_mode = delete"));
    }
    if (!QFile::copy(sqliteTemplatePath(), path))
        throw platform::DbError(QStringLiteral("cannot copy the schema template to %1").arg(path));
}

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

void createPreviousReleaseSchema(platform::DbSession &session)
{
    const bool postgres = session.backend() == platform::DbBackend::Postgres;
    QFile fixture(qEnvironmentVariable("TARNXT_SOURCE_DIR") +
                  QStringLiteral("/tests/fixtures/schema/version0-%1.sql")
                      .arg(postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite")));
    if (!fixture.open(QIODevice::ReadOnly))
        throw platform::DbError(QStringLiteral("cannot read %1").arg(fixture.fileName()));
    const QString text = QString::fromUtf8(fixture.readAll());
    platform::ScopedTransaction transaction(session);
    for (const QString &paragraph : text.split(QStringLiteral("\n;\n"))) {
        QStringList lines = paragraph.split(QLatin1Char('\n'));
        while (!lines.isEmpty() && (lines.first().startsWith(QLatin1String("--")) || lines.first().isEmpty()))
            lines.removeFirst();
        if (!lines.isEmpty())
            session.exec(lines.join(QLatin1Char('\n')));
    }
    transaction.commit();
}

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
    try {
        if (!postgresRequested() && wantsSchema())
            copySqliteSchema(m_params.database);
    } catch (const platform::DbError &e) {
        FAIL() << "schema: " << e.message().toStdString();
    }
    m_db = std::make_unique<platform::DbSession>(QStringLiteral("test_main"));
    m_db->configure(m_params);
    ASSERT_TRUE(m_db->open()) << m_db->lastError().toStdString();
    try {
        if (postgresRequested()) {
            if (wantsSchema())
                cleanPostgres(*m_db);
            else
                emptyPostgres(*m_db);
        }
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

void DatabaseTest::installTemplates(const QStringList &names)
{
    const QDir shipped(qEnvironmentVariable("TARNXT_SOURCE_DIR") + QStringLiteral("/report"));
    const QDir installed(installationDir());
    ASSERT_TRUE(installed.mkpath(QStringLiteral("report")));
    for (const QString &name : names)
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), installed.filePath(QStringLiteral("report/") + name)))
            << name.toStdString();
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
