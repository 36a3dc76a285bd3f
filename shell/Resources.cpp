/*
 * Registers the shell's Qt resource once per run, however often ensureResources is called.
 */
#include "shell/Resources.h"

#include <QtCore/qglobal.h>

// Outside the namespace because Q_INIT_RESOURCE declares a function that must be global.
static void registerShellResources()
{
    Q_INIT_RESOURCE(shell);
}

namespace shell {

void ensureResources()
{
    static const bool registered = (registerShellResources(), true);
    Q_UNUSED(registered);
}

} // namespace shell
