#include "shell/ShellDialogs.h"

#include "shell/DialogRegistry.h"

#include <QtGlobal>

namespace shell {

void registerShellDialogs(DialogRegistry &registry)
{
    Q_UNUSED(registry);
}

} // namespace shell
