#include "shell/ConsoleStartup.h"

#include "shell/AppContext.h"
#include "shell/TForm_login.h"
#include "shell/TForm_tarnserver_main.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace shell {

namespace {

// Runs a step once the widget has been painted the first time, after that paint is done.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *widget, std::function<void()> step) : QObject(widget), m_step(std::move(step))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_step) {
            QTimer::singleShot(0, this, std::move(m_step));
            m_step = nullptr;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_step;
};

} // namespace

ConsoleStartup::ConsoleStartup(AppContext &context, const DialogRegistry &dialogs)
    : m_context(context), m_dialogs(dialogs)
{}

ConsoleStartup::~ConsoleStartup() = default;

bool ConsoleStartup::login()
{
    TForm_login dialog(m_context);
    // The main database opens while the operator types, once the dialog is on screen; a failure
    // is reported over the dialog at once, before any login attempt.
    new AfterFirstPaint(&dialog, [this, &dialog] {
        if (!m_context.connectMainDatabase())
            m_context.prompter().detailedMessage(&dialog, m_context.db().lastError(),
                                                 m_context.db().lastErrorDetail(),
                                                 platform::Prompter::Icon::Critical);
    });
    exitOnFirstPaintWhenMeasuring(&dialog);
    dialog.exec();
    return m_context.login().loginOk;
}

TForm_tarnserver_main &ConsoleStartup::showMainWindow()
{
    if (!m_mainWindow)
        m_mainWindow = std::make_unique<TForm_tarnserver_main>(m_context, m_dialogs);
    m_mainWindow->showMaximized();
    return *m_mainWindow;
}

bool exitOnFirstPaintWhenMeasuring(QWidget *widget)
{
    if (!qEnvironmentVariableIsSet("TARNXT_EXIT_AT_LOGIN"))
        return false;
    // Installed after any other first-paint step, so it runs before them: the measurement ends
    // when the dialog is on screen.
    new AfterFirstPaint(widget, [] {
        std::fflush(nullptr);
        std::_Exit(0);
    });
    return true;
}

} // namespace shell
