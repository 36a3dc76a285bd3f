#include "realestate/RealEstateDialogs.h"

#include "realestate/TForm_fpcx_xxbdcht.h"
#include "realestate/TForm_fpcx_xxbdczc.h"
#include "shell/DialogRegistry.h"

namespace realestate {

void registerRealEstateDialogs(shell::DialogRegistry &registry)
{
    registry.add(QStringLiteral("N_2026"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_xxbdcht(c, owner);
    });
    registry.add(QStringLiteral("N_2029"), [](shell::AppContext &c, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_xxbdczc(c, owner);
    });
}

} // namespace realestate
