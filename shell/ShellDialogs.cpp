/*
 * Fills the DialogRegistry with one factory per menu item code, so that a window can be opened by
 * its code without the caller knowing its class. Registration builds no window: a factory runs
 * `new` when it is called and hands the dialog back as a plain QWidget pointer. The AppContext and
 * the owner are arguments of that later call, so neither is needed at registration time.
 */
#include "shell/ShellDialogs.h"

#include "shell/DialogRegistry.h"
#include "shell/TForm_chpass.h"
#include "shell/TForm_cssz_system.h"
#include "shell/TForm_czy_dc.h"
#include "shell/TForm_czygl.h"
#include "shell/TForm_database.h"
#include "shell/TForm_dwsz.h"
#include "shell/TForm_init_czymm.h"
#include "shell/TForm_kptxsz.h"
#include "shell/TForm_menu.h"
#include "shell/TForm_strz.h"
#include "shell/TForm_sw_czygl.h"

namespace shell {

// The lambdas capture nothing, so they stay valid after this function returns and hold no
// reference to the registry.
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
    registry.add(QStringLiteral("N_1020"), [](AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_czygl(context, owner);
    });
    registry.add(QStringLiteral("N_3010"), [](AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_czy_dc(context, owner);
    });
    registry.add(QStringLiteral("N_3020"), [](AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_init_czymm(context, owner);
    });
    // The owner becomes the Qt parent of the new dialog, which is destroyed together with that
    // parent unless it is deleted earlier.
    registry.add(QStringLiteral("N_5002"), [](AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_chpass(context, owner);
    });
    registry.add(QStringLiteral("N_4007"), [](AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_cssz_system(context, owner);
    });
    registry.add(QStringLiteral("n_4006"), [](AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_dwsz(context, owner);
    });
    registry.add(QStringLiteral("N_4001"), [](AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_kptxsz(context, owner);
    });
    registry.add(QStringLiteral("N_4005"), [](AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_database(context, owner);
    });
}

} // namespace shell
