#pragma once

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "shell/ConsoleSettings.h"
#include "shell/LoginState.h"

#include <memory>

namespace shell {

// What every dialog of the console works with: the settings, the main database session
// (ADOConnection_tarnserver), the tax-collection connection (SQLConnection1, opened only by
// the dialogs that read it), the prompter and the login state.
class AppContext
{
public:
    AppContext(const QString &installationDir, platform::Prompter &prompter);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    const ConsoleSettings &settings() const { return m_settings; }
    platform::DbSession &db() { return *m_db; }
    // Made at the first call: only the dialogs that read the tax-collection system need its
    // driver, so the console does not load it at start-up.
    platform::DbSession &taxCollection();
    platform::Prompter &prompter() { return m_prompter; }
    LoginState &login() { return m_login; }
    const LoginState &login() const { return m_login; }

    // Opens the main database the settings name. On failure the error text
    // is kept by the session, so every later statement reports it.
    bool connectMainDatabase();
    void closeConnections();

private:
    ConsoleSettings m_settings;
    platform::Prompter &m_prompter;
    std::unique_ptr<platform::DbSession> m_db;
    std::unique_ptr<platform::DbSession> m_taxCollection;
    LoginState m_login;
};

} // namespace shell
