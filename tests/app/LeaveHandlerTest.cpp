#include "shell/AppContext.h"
#include "shell/DialogRegistry.h"
#include "shell/MainMenu.h"
#include "tests/app/MenuWindowsTest.h"
#include "tests/support/RealClicks.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// The "when the edit is left" handlers of every window run only when the operator moves to another
// control: never while the window is being closed or destroyed with an edit holding the focus
// (a handler then reaches into controls already gone). Each edit gets a typed key first, so
// that a handler which would run looks it up and says it is not found.
class LeaveHandlerTest : public testing_support::MenuWindowsTest
{
protected:
    // The edits of a fresh window of `menuName` an operator can type into, by object name.
    QStringList typableEdits(const shell::DialogFactory &factory)
    {
        const std::unique_ptr<QWidget> window(factory(*context, nullptr));
        window->show();
        QStringList names;
        for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
            if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() &&
                !edit->objectName().isEmpty() && edit->focusPolicy() != Qt::NoFocus)
                names.append(edit->objectName());
        }
        return names;
    }
};

TEST_F(LeaveHandlerTest, NoHandlerRunsWhileAWindowIsClosedOrDestroyedFromItsEdit)
{
    const struct
    {
        const char *what;
        std::function<void(std::unique_ptr<QWidget> &)> end;
    } endings[] = {
        {"destroyed",
         [](std::unique_ptr<QWidget> &window) {
             window.reset();
         }},
        // What a window's teardown does to the edit that holds the focus where the window
        // system tells of the hidden window only later: the focus goes, and to no other control.
        {"the focus taken by no other control, then destroyed",
         [](std::unique_ptr<QWidget> &window) {
             QApplication::focusWidget()->clearFocus();
             window.reset();
         }},
        {"closed, then destroyed",
         [](std::unique_ptr<QWidget> &window) {
             window->setAttribute(Qt::WA_DeleteOnClose, false);
             window->close();
             QCoreApplication::processEvents();
             window.reset();
         }},
    };
    int windows = 0;
    for (const shell::MenuEntry &entry : shell::mainMenuEntries()) {
        const QString menuName = QString::fromLatin1(entry.name);
        const shell::DialogFactory factory = registry.find(menuName);
        if (!factory)
            continue;
        ++windows;
        for (const QString &editName : typableEdits(factory)) {
            for (const auto &ending : endings) {
                SCOPED_TRACE(menuName.toStdString() + " " + editName.toStdString() + " " + ending.what);
                prompter.clear();
                std::unique_ptr<QWidget> window(factory(*context, nullptr));
                // A window that deletes itself on close must not be deleted twice here.
                window->setAttribute(Qt::WA_DeleteOnClose, false);
                auto *edit = window->findChild<QLineEdit *>(editName);
                ASSERT_TRUE(edit);
                ASSERT_TRUE(testing_support::focusForRealClicks(window.get(), edit));
                QTest::keyClicks(edit, QStringLiteral("9"));
                prompter.clear();
                ending.end(window);
                EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join(QLatin1Char('|')).toStdString();
            }
        }
    }
    EXPECT_GT(windows, 0);
}

} // namespace
