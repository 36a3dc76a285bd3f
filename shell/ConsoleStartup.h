#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace shell {

class AppContext;
class DialogRegistry;
class TForm_tarnserver_main;

// The console's start: the main database, the login dialog, and only after a tax operator has
// logged in the main window with its picture and menus. Building the main window first would keep
// the operator waiting for a window that a refused login never shows.
struct ConsoleSettings;

// Why the main database did not open, as the operator reads it: `reason` (Chinese), or, where the
// installation demands an encrypted connection and the driver's text says that failed, that
// demand named with `reason` beneath.
QString mainDatabaseFailure(const ConsoleSettings &settings, const QString &reason,
                            const QString &driverText);

class ConsoleStartup
{
public:
    ConsoleStartup(AppContext &context, const DialogRegistry &dialogs);
    ~ConsoleStartup();
    ConsoleStartup(const ConsoleStartup &) = delete;
    ConsoleStartup &operator=(const ConsoleStartup &) = delete;

    // Shows the login dialog modally and opens the main database as soon as the dialog is on
    // screen (a failure is reported over it, and every login attempt then fails with it).
    // Returns whether an operator logged in; when not, the console ends.
    bool login();

    // Creates the main window and shows it maximised. It lives as long as this object.
    TForm_tarnserver_main &showMainWindow();

    // The main window once shown, null before.
    TForm_tarnserver_main *mainWindow() const { return m_mainWindow.get(); }

private:
    AppContext &m_context;
    const DialogRegistry &m_dialogs;
    std::unique_ptr<TForm_tarnserver_main> m_mainWindow;
};

// For start-up measurements: ends the process as soon as `widget` has been painted the first
// time, when the environment sets TARNXT_EXIT_AT_LOGIN. Returns whether it will.
bool exitOnFirstPaintWhenMeasuring(QWidget *widget);

} // namespace shell
