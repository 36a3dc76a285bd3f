#include "shell/ConsoleStartup.h"

#include "shell/AppContext.h"
#include "shell/SaveTransaction.h"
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

// Why the main database did not open, as the operator reads it. A server refused because the
// installation demands an encrypted connection is named as such, the reason in Chinese beneath;
// the driver's own words (`driverText`) tell whether it was the encryption.
QString mainDatabaseFailure(const ConsoleSettings &settings, const QString &reason, const QString &driverText)
{
    static const QStringList demanding = {QStringLiteral("require"), QStringLiteral("verify-ca"),
                                          QStringLiteral("verify-full")};
    const bool aboutTls = driverText.contains(QLatin1String("SSL"), Qt::CaseInsensitive) ||
                          driverText.contains(QLatin1String("certificate"), Qt::CaseInsensitive) ||
                          driverText.contains(QStringLiteral("证书"));
    if (settings.mainDatabase.driver != QLatin1String("QPSQL") || !demanding.contains(settings.sslMode) ||
        !aboutTls)
        return reason;
    return failureText(QStringLiteral("无法与数据库服务器建立加密连接：安装设置要求加密连接"
                                      "（installation.ini [database] sslmode=%1），"
                                      "而服务器不支持加密连接，或其证书未通过验证。")
                           .arg(settings.sslMode),
                       reason);
}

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
            m_context.prompter().detailedMessage(
                &dialog,
                mainDatabaseFailure(m_context.settings(), m_context.db().lastError(),
                                    m_context.db().lastErrorDetail()),
                m_context.db().lastErrorDetail(), platform::Prompter::Icon::Critical);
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
