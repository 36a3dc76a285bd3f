/*
 * Fills the dialog registry with one factory per menu item name, each creating the invoice window
 * that belongs to it. Registration creates no window; a factory builds one when it is called, with
 * the application context and owner it is given at that moment. To add a window, include its
 * header and register its class under the menu item's name.
 */
#include "invoices/InvoiceDialogs.h"

#include "invoices/TForm_fpby.h"
#include "invoices/TForm_fpby_hzcy.h"
#include "invoices/TForm_fpby_yphd.h"
#include "invoices/TForm_fpcd_jzaz.h"
#include "invoices/TForm_fpcx_fpkc.h"
#include "invoices/TForm_fpcx_jadk.h"
#include "invoices/TForm_fpcx_jaxm.h"
#include "invoices/TForm_fpcx_jazs.h"
#include "invoices/TForm_fpcx_jzaz.h"
#include "invoices/TForm_fpcx_kpsj.h"
#include "invoices/TForm_fpcx_xxbdcdk.h"
#include "invoices/TForm_fplr.h"
#include "invoices/TForm_fptk_jzaz.h"
#include "invoices/TForm_fptkzf.h"
#include "invoices/TForm_htjk_fpcx.h"
#include "invoices/TForm_jzaz_gcxmcx.h"
#include "invoices/TForm_jzaz_gczllr.h"
#include "invoices/TForm_jzazjs_xg.h"
#include "invoices/TForm_jzazys_xg.h"
#include "invoices/TForm_xxbdc_fpdk.h"
#include "shell/DialogRegistry.h"

#include <QtGlobal>

namespace invoices {

// The lambdas capture nothing, so no local of this function has to outlive the registration. Each
// call of a factory makes a new window and passes the owner on to its constructor.
void registerInvoiceDialogs(shell::DialogRegistry &registry)
{
    // The stock receipt is reached from the invoice menu and from the window menu alike.
    for (const char *item : {"N_7201", "N_7040"}) {
        // The name is a runtime pointer from the loop, so it is converted with fromLatin1;
        // QStringLiteral accepts only a literal. The stated return type makes each factory yield a
        // QWidget pointer instead of its own window class.
        registry.add(QString::fromLatin1(item), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
            return new TForm_fplr(c, owner);
        });
    }
    registry.add(QStringLiteral("N_7230"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpby_yphd(c, owner);
    });
    registry.add(QStringLiteral("N_7090"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_fpkc(c, owner);
    });
    registry.add(QStringLiteral("N_7050"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fptk_jzaz(c, owner);
    });
    // Not to be confused with TForm_fpcx_xxbdcdk, which N_2070 opens.
    registry.add(QStringLiteral("N_7051"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_fpdk(c, owner);
    });
    registry.add(QStringLiteral("N_7060"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcd_jzaz(c, owner);
    });
    // The class name differs from TForm_fptk_jzaz under N_7050 only after the shared start.
    registry.add(QStringLiteral("N_7070"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fptkzf(c, owner);
    });
    registry.add(QStringLiteral("N_7030"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_jzaz_gczllr(c, owner);
    });
    // This class and the next differ by one letter, ys here and js there; swapping them would
    // still compile and open the wrong window.
    registry.add(QStringLiteral("N_8051"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_jzazys_xg(c, owner);
    });
    registry.add(QStringLiteral("N_1019"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_jzazjs_xg(c, owner);
    });
    registry.add(QStringLiteral("N_7080"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_jzaz(c, owner);
    });
    registry.add(QStringLiteral("N_2010"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_kpsj(c, owner);
    });
    registry.add(QStringLiteral("N_2020"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_jzaz_gcxmcx(c, owner);
    });
    registry.add(QStringLiteral("N_2021"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_jazs(c, owner);
    });
    registry.add(QStringLiteral("N_2061"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_jaxm(c, owner);
    });
    // This name starts with a lower-case n, unlike the others here. QString equality is
    // case-sensitive, so "N_2080" would be a different name.
    registry.add(QStringLiteral("n_2080"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_jadk(c, owner);
    });
    registry.add(QStringLiteral("N_2070"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_xxbdcdk(c, owner);
    });
    registry.add(QStringLiteral("N_2090"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_htjk_fpcx(c, owner);
    });
    registry.add(QStringLiteral("N_7221"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpby_hzcy(c, owner);
    });
    // TForm_fpby is the plain class; the longer names TForm_fpby_hzcy and TForm_fpby_yphd belong
    // to N_7221 and N_7230.
    registry.add(QStringLiteral("N_7220"),
                 [](shell::AppContext &c, QWidget *owner) -> QWidget * { return new TForm_fpby(c, owner); });
}

} // namespace invoices
