/*
 * Puts a logged-in application context on top of the real-estate fixture, for tests that open
 * dialogs. SetUp writes the installation's settings and the operator's row, then connects and
 * fills in the login; dialogs read both through context, and column reads back what they stored.
 */
#pragma once

#include "shell/AppContext.h"
#include "tests/realestate/RealEstateFixture.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/WindowChecks.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace testing_support {

// The real-estate developer of the shared fixture, with the window operator logged in (operate
// right on the developer's office, document counter at 1) and DefaultIdPrefix "14400000".
class RealEstateDialogTest : public RealEstateTest, public FormControls
{
protected:
    void SetUp() override
    {
        RealEstateTest::SetUp();
        // A skipped or failed base leaves nothing to connect to, so context stays null.
        if (IsSkipped() || HasFatalFailure())
            return;
        writeInstallation(QStringLiteral("[taxpayers]\nDefaultIdPrefix=14400000\n"));
        db().exec(QStringLiteral("update dy_czy set czybh=1 where czybm=:bm"),
                  {{QStringLiteral("bm"), QString::fromLatin1(kWindowOperator)}});
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase()) << context->db().lastError().toStdString();
        context->login().currentOperatorCode = QString::fromLatin1(kWindowOperator);
        context->login().currentOperatorUnit = QString::fromLatin1(kWindowUnit);
        context->login().taxUnitCode = QStringLiteral("1440");
        context->login().operateOffices = shell::OfficeList({QString::fromLatin1(kOffice)});
        context->login().queryOffices = shell::OfficeList({QString::fromLatin1(kOffice)});
    }
    void TearDown() override
    {
        // The context goes first, while the fixture beneath it is still up.
        context.reset();
        RealEstateTest::TearDown();
    }

    static void show(QWidget *form)
    {
        form->show();
        QApplication::setActiveWindow(form);
    }
    QString column(const QString &sql, const QVariantMap &binds = {})
    {
        const QVariant value = db().scalar(sql, binds);
        return value.isValid() ? value.toString() : QStringLiteral("<none>");
    }

    // Declared before context, which is constructed with it, so it is destroyed later.
    RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
};

} // namespace testing_support
