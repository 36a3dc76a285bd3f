/*
 * Ties menu item names to factories that create the matching window. Registration creates no
 * window; a factory does so when it is called with the application context and an owner widget.
 * The factories capture nothing, so they stay usable after the registering function has returned.
 * A new window needs its header included above and one more entry here.
 */
#include "realestate/RealEstateDialogs.h"

#include "realestate/CostLedgerWindow.h"
#include "realestate/TForm_cssz_fdcyj.h"
#include "realestate/TForm_dj_jjsyf.h"
#include "realestate/TForm_fpcx_fccfp.h"
#include "realestate/TForm_fpcx_fcxx.h"
#include "realestate/TForm_fpcx_jjsyf.h"
#include "realestate/TForm_fpcx_xxbdc.h"
#include "realestate/TForm_fpcx_xxbdcht.h"
#include "realestate/TForm_fpcx_xxbdcxm.h"
#include "realestate/TForm_fpcx_xxbdczc.h"
#include "realestate/TForm_xxbdc_djtz.h"
#include "realestate/TForm_xxbdc_esfjy.h"
#include "realestate/TForm_xxbdc_fckfcx.h"
#include "realestate/TForm_xxbdc_htsc.h"
#include "realestate/TForm_xxbdc_pg.h"
#include "realestate/TForm_xxbdc_plsc.h"
#include "realestate/TForm_xxbdc_tdsycx.h"
#include "realestate/TForm_xxbdc_tzje.h"
#include "realestate/TForm_xxbdc_xght.h"
#include "realestate/TForm_xxbdc_zfcx.h"
#include "realestate/TForm_xxbdc_zytdcx.h"
#include "shell/DialogRegistry.h"

namespace realestate {

// The names used as keys are all different, so the order of the entries carries no meaning. Each
// must match its menu item's name exactly, since a mistyped key still compiles.
void registerRealEstateDialogs(shell::DialogRegistry &registry)
{
    // The return type is spelled out because the lambda would otherwise return a pointer to its
    // own window class; this way all factories share one signature. The owner becomes the window's
    // parent.
    registry.add(QStringLiteral("N_1018"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_xght(c, owner);
    });
    registry.add(QStringLiteral("N_8020"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_tzje(c, owner);
    });
    registry.add(QStringLiteral("N_8041"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_htsc(c, owner);
    });
    // This window sets Qt::WA_DeleteOnClose in its constructor, so it frees itself when closed.
    // Code that receives the pointer must not use or delete it after that.
    registry.add(QStringLiteral("N_4040"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_cssz_fdcyj(c, owner);
    });
    // This entry and the next two create classes that have no header of their own name among the
    // includes, so look beyond the file names when searching for their declarations.
    registry.add(QStringLiteral("N_8061"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_tdcbcx(c, owner);
    });
    registry.add(QStringLiteral("N_8062"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_jacbcx(c, owner);
    });
    registry.add(QStringLiteral("N_8064"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_fscbcx(c, owner);
    });
    registry.add(QStringLiteral("N_8042"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_plsc(c, owner);
    });
    registry.add(QStringLiteral("N_8066"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_pg(c, owner);
    });
    registry.add(QStringLiteral("N_2026"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_xxbdcht(c, owner);
    });
    registry.add(QStringLiteral("N_2029"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_xxbdczc(c, owner);
    });
    registry.add(QStringLiteral("N_2012"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_xxbdc(c, owner);
    });
    registry.add(QStringLiteral("N_2013"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_zfcx(c, owner);
    });
    registry.add(QStringLiteral("N_2060"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_fcxx(c, owner);
    });
    registry.add(QStringLiteral("N_2062"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_fccfp(c, owner);
    });
    // The classes of this entry and the next two match the object names that namesOf() in
    // MasterDataQueryWindow.cpp gives for land, project and house unit. Renaming one side means
    // checking the other.
    registry.add(QStringLiteral("N_2031"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_zytdcx(c, owner);
    });
    registry.add(QStringLiteral("N_2032"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_tdsycx(c, owner);
    });
    registry.add(QStringLiteral("N_2033"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_fckfcx(c, owner);
    });
    registry.add(QStringLiteral("N_8050"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_djtz(c, owner);
    });
    registry.add(QStringLiteral("N_2050"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_esfjy(c, owner);
    });
    registry.add(QStringLiteral("N_2016"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_xxbdcxm(c, owner);
    });
    registry.add(QStringLiteral("N_8010"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_dj_jjsyf(c, owner);
    });
    registry.add(QStringLiteral("N_2027"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_jjsyf(c, owner);
    });
}

} // namespace realestate
