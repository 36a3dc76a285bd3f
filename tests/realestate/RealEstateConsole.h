#pragma once

#include "shell/AppContext.h"
#include "tests/realestate/RealEstateFixture.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/WindowChecks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <memory>

namespace testing_support {

// A console over the shared developer's database, logged in as the window operator, with one
// real-estate window or dialog shown offscreen. Each fixture grants the rights its window needs
// after this SetUp.
class RealEstateConsoleTest : public RealEstateTest
{
protected:
    static QString u(const char *text) { return QString::fromUtf8(text); }

    void SetUp() override
    {
        RealEstateTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase());
        context->login().currentOperatorCode = QString::fromLatin1(kWindowOperator);
    }
    void TearDown() override
    {
        window.reset();
        context.reset();
        RealEstateTest::TearDown();
    }
    // Shows `shown` as the window under test; it outlives its closing, so the checks can still
    // read what it showed.
    template <typename Window> Window *show(Window *shown)
    {
        window.reset(shown);
        shown->setAttribute(Qt::WA_DeleteOnClose, false);
        shown->show();
        QApplication::setActiveWindow(shown);
        return shown;
    }
    template <typename T> T *control(const char *name, QWidget *in = nullptr)
    {
        T *found = (in ? in : window.get())->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Copies the shipped printout template `name` into the installation, as setup does.
    bool installTemplate(const char *name)
    {
        const QString file = QString::fromLatin1(name);
        const QDir shipped(qEnvironmentVariable("TARNXT_SOURCE_DIR") + QStringLiteral("/report"));
        const QDir installed(installationDir());
        return installed.mkpath(QStringLiteral("report")) &&
               QFile::copy(shipped.filePath(file), installed.filePath(QStringLiteral("report/") + file));
    }
    // The text of the printout the last print opened, as a PDF shows it; the preview is closed.
    QString printedText() { return testing_support::printedText(window.get()); }

    RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<QWidget> window;
};

} // namespace testing_support
