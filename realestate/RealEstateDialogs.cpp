#include "realestate/RealEstateDialogs.h"

#include "realestate/CostLedgerWindow.h"
#include "realestate/TForm_cssz_fdcyj.h"
#include "realestate/TForm_xxbdc_pg.h"
#include "realestate/TForm_xxbdc_tzje.h"
#include "realestate/TForm_xxbdc_xght.h"
#include "shell/DialogRegistry.h"

namespace realestate {

void registerRealEstateDialogs(shell::DialogRegistry &registry)
{
    registry.add(QStringLiteral("N_1018"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_xght(c, owner);
    });
    registry.add(QStringLiteral("N_8020"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_tzje(c, owner);
    });
    registry.add(QStringLiteral("N_4040"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_cssz_fdcyj(c, owner);
    });
    registry.add(QStringLiteral("N_8061"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_tdcbcx(c, owner);
    });
    registry.add(QStringLiteral("N_8062"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_jacbcx(c, owner);
    });
    registry.add(QStringLiteral("N_8064"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_fscbcx(c, owner);
    });
    registry.add(QStringLiteral("N_8066"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_pg(c, owner);
    });
}

} // namespace realestate
