#include "shell/ShellDialogs.h"

#include "shell/DialogRegistry.h"
#include "shell/TForm_strz.h"

namespace shell {

void registerShellDialogs(DialogRegistry &registry)
{
    registry.add(QStringLiteral("N_4020"), [](AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_strz(context, owner);
    });
}

} // namespace shell
