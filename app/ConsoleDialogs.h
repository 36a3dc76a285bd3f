#pragma once

namespace shell {
class DialogRegistry;
}

namespace app {

// Adds every subsystem's dialogs to the registry the main menu opens them from.
void registerConsoleDialogs(shell::DialogRegistry &dialogs);

} // namespace app
