/*
 * Puts operator and tax-office rows into the test database for shell tests. A test fills an
 * Operator, through wang or by hand, and passes it to addOperator, which scrambles the password
 * under the key from the installation's console settings and inserts the row. A test that sets its
 * own key must do so before adding operators, since rows already inserted keep their old scrambled
 * form.
 */
#pragma once

#include "shell/ConsoleSettings.h"
#include "shell/PasswordScrambler.h"
#include "tests/support/TestDatabase.h"

namespace testing_support {

// A test database with helpers for the operator and tax-office rows the shell reads.
class ShellDatabaseTest : public DatabaseTest
{
protected:
    // Code, login, password, rights and the three office lists start as null strings; the other
    // fields have defaults, so a test sets just what it is about. The password is plain text here.
    struct Operator
    {
        QString code;
        QString login;
        QString password;
        QString name = QStringLiteral("操作员");
        QString unit = QStringLiteral("14401000000");
        QString status = QStringLiteral("01");
        QString taxOperator = QStringLiteral("1");
        QString rights;
        QString canOperate = QStringLiteral("01");
        QString canQuery = QStringLiteral("00");
        QString queryOffices;
        QString operateOffices;
        QString bookOffices;
    };

    // 王五 (NQ00002, login "wang"), the tax operator the login tests sign in as, with his own
    // password and rights.
    static Operator wang(const QString &password, const QString &rights)
    {
        Operator wang;
        wang.code = QStringLiteral("NQ00002");
        wang.login = QStringLiteral("wang");
        wang.password = password;
        wang.name = QStringLiteral("王五");
        wang.rights = rights;
        return wang;
    }

    // Takes the key from the installation instead of repeating it, so the stored passwords match
    // whatever key that installation is set up with.
    shell::PasswordKey passwordKey() const
    {
        return shell::ConsoleSettings::load(installationDir()).passwordKey;
    }

    // The password is scrambled on its way into czymm, so callers must pass plain text; czybh is 1
    // for each operator added.
    void addOperator(const Operator &op)
    {
        insertRow(QStringLiteral("dy_czy"),
                  {{QStringLiteral("czybm"), op.code},
                   {QStringLiteral("czydlm"), op.login},
                   {QStringLiteral("czymc"), op.name},
                   {QStringLiteral("czymm"), shell::scramblePasswordText(op.password, passwordKey())},
                   {QStringLiteral("qy_id"), op.unit},
                   {QStringLiteral("czybh"), 1},
                   {QStringLiteral("czyzt"), op.status},
                   {QStringLiteral("swczy"), op.taxOperator},
                   {QStringLiteral("czyqx"), op.rights},
                   {QStringLiteral("czyczqx"), op.canOperate},
                   {QStringLiteral("czycxqx"), op.canQuery},
                   {QStringLiteral("cxswjg"), op.queryOffices},
                   {QStringLiteral("czswjg"), op.operateOffices},
                   {QStringLiteral("jzswjg"), op.bookOffices}});
    }

    // Parent and level are stored as given, with no check here that they agree; qybj is "01" for
    // each office.
    void addOffice(const QString &code, const QString &name, const QString &parent, int level)
    {
        insertRow(QStringLiteral("dy_swjg"), {{QStringLiteral("swjgbm"), code},
                                              {QStringLiteral("swjgmc"), name},
                                              {QStringLiteral("sjswjg"), parent},
                                              {QStringLiteral("swjgjb"), level},
                                              {QStringLiteral("qybj"), QStringLiteral("01")}});
    }
};

} // namespace testing_support
