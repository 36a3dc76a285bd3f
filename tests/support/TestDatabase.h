#pragma once

#include "platform/db/DbSession.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

// The backend a test binary runs on: TARNXT_TEST_BACKEND=sqlite|postgres. PostgreSQL needs a
// server named by TARNXT_TEST_PG ("host=... port=... user=... password=...").
bool postgresRequested();
bool postgresConfigured();

// The password constants every test installation uses ([password] of installation.ini).
inline constexpr const char *kTestPasswordSection =
    "[password]\nkey=0x5A3C\nmultiplier=52845\naddend=22719\n";

// Creates in an empty database the schema as the installation tool of the release before schema
// versions made it (tests/fixtures/schema/version0-*.sql), in one transaction.
void createPreviousReleaseSchema(platform::DbSession &session);

// A database with the real schema and only its reference rows for every test case (the schema
// is created once per test program; cases get a copy or emptied tables; with
// TARNXT_TEST_SCHEMA=upgraded it is the previous release's schema upgraded by the console), and an
// installation directory (server.ini, installation.ini) whose settings point the console at it.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A test of the installation itself starts from an empty database.
    virtual bool wantsSchema() const { return true; }

    platform::DbSession &db() { return *m_db; }
    // Parameters of the test database, to open further sessions on it.
    const platform::ConnectionParams &params() const { return m_params; }
    QString installationDir() const { return m_home.path(); }
    // Opens another session on the same database (a second console).
    std::unique_ptr<platform::DbSession> openSecondSession(const QString &name);

    // Copies the shipped printout templates `names` into the installation's report/ folder, where
    // the console looks them up.
    void installTemplates(const QStringList &names);

    // Inserts one row; fails the test on error.
    void insertRow(const QString &table, const QVariantMap &values);

    // Writes server.ini and installation.ini pointing at `params` (the test database unless
    // given); `extra` is appended to installation.ini. The password key is kTestPasswordKey.
    void writeInstallation(const QString &extra = QString());
    void writeInstallation(const platform::ConnectionParams &params, const QString &extra = QString());

private:
    QTemporaryDir m_home;
    platform::ConnectionParams m_params;
    std::unique_ptr<platform::DbSession> m_db;
};

} // namespace testing_support
