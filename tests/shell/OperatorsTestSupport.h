#pragma once

#include "shell/AppContext.h"
#include "shell/LoginCheck.h"
#include "tests/shell/ShellDatabaseTest.h"
#include "tests/support/RecordingPrompter.h"

#include <QApplication>
#include <QWidget>

#include <memory>

namespace testing_support {

// A city office (level 0) with two districts (level 1) and a station (level 2) under the
// first; the administrator GL00001 of the city office, whose operate jurisdiction is all four;
// and a console context logged in as that administrator.
class OperatorsTest : public ShellDatabaseTest
{
protected:
    static constexpr const char *kCity = "14401000000";
    static constexpr const char *kEast = "14401010000";
    static constexpr const char *kStation = "14401010100";
    static constexpr const char *kWest = "14401020000";

    void SetUp() override
    {
        ShellDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addOffice(code(kCity), QStringLiteral("市局"), QString(), 0);
        addOffice(code(kEast), QStringLiteral("东区分局"), code(kCity), 1);
        addOffice(code(kStation), QStringLiteral("东区税务所"), code(kEast), 2);
        addOffice(code(kWest), QStringLiteral("西区分局"), code(kCity), 1);
        Operator admin;
        admin.code = QStringLiteral("GL00001");
        admin.login = QStringLiteral("admin");
        admin.password = QStringLiteral("adm");
        admin.name = QStringLiteral("管理员");
        admin.unit = code(kCity);
        admin.operateOffices = allOffices();
        admin.queryOffices = allOffices();
        addOperator(admin);
        context = makeContext();
    }
    void TearDown() override
    {
        context.reset();
        ShellDatabaseTest::TearDown();
    }

    static QString code(const char *c) { return QString::fromLatin1(c); }
    static QString allOffices()
    {
        return code(kCity) + QLatin1Char(',') + code(kEast) + QLatin1Char(',') + code(kStation) +
               QLatin1Char(',') + code(kWest) + QLatin1Char(',');
    }

    // A console logged in as the administrator, its login state loaded as at start-up.
    std::unique_ptr<shell::AppContext> makeContext()
    {
        auto made = std::make_unique<shell::AppContext>(installationDir(), prompter);
        EXPECT_TRUE(made->connectMainDatabase()) << made->db().lastError().toStdString();
        logIn(*made, QStringLiteral("admin"), QStringLiteral("adm"));
        return made;
    }

    // Logs in as the login dialog does and loads the login state as the main window does.
    shell::LoginResult logIn(shell::AppContext &ctx, const QString &login, const QString &password);

    template <typename T> static T *control(QWidget *form, const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
};

} // namespace testing_support
