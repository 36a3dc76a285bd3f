#include "shell/ConsoleStartup.h"

#include "shell/AppContext.h"
#include "shell/TForm_login.h"
#include "shell/TForm_tarnserver_main.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace shell {

namespace {

// Waits for the widget's first paint, then ends the process once that paint is done.
class ExitOnFirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

ConsoleStartup::ConsoleStartup(AppContext &context, const DialogRegistry &dialogs)
    : m_context(context), m_dialogs(dialogs)
{}

ConsoleStartup::~ConsoleStartup() = default;

bool ConsoleStartup::login()
{
    if (!m_context.connectMainDatabase())
        m_context.prompter().error(nullptr, m_context.db().lastError());
    TForm_login dialog(m_context);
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
    widget->installEventFilter(new ExitOnFirstPaint(widget));
    return true;
}

} // namespace shell
