#include "shell/ShellDialogs.h"

#include "shell/DialogRegistry.h"
#include "shell/TForm_menu.h"
#include "shell/TForm_strz.h"
#include "shell/TForm_sw_czygl.h"

namespace shell {

void registerShellDialogs(DialogRegistry &registry)
{
    registry.add(QStringLiteral("N_4020"), [](AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_strz(context, owner);
    });
    registry.add(QStringLiteral("N_3002"), [](AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_sw_czygl(context, owner);
    });
    registry.add(QStringLiteral("N_3003"), [](AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_menu(context, owner);
    });
}

} // namespace shell
