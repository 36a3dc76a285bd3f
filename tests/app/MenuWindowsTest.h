#pragma once

#include "app/ConsoleDialogs.h"
#include "shell/AppContext.h"
#include "shell/DialogRegistry.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <memory>

namespace testing_support {

// The windows the menu opens, each made by its registered factory for an administrator logged
// in at the test office.
class MenuWindowsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase()) << context->db().lastError().toStdString();
        context->login().currentOperatorCode = QStringLiteral("GL00001");
        context->login().currentOperatorUnit = QStringLiteral("14401000000");
        context->login().taxUnitCode = QStringLiteral("1440");
        app::registerConsoleDialogs(registry);
    }
    void TearDown() override
    {
        context.reset();
        DatabaseTest::TearDown();
    }

    RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    shell::DialogRegistry registry;
};

} // namespace testing_support
