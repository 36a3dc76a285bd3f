#pragma once

namespace shell {

class DialogRegistry;

// Connects the menu items whose windows belong to the shell and administration.
void registerShellDialogs(DialogRegistry &registry);

} // namespace shell
