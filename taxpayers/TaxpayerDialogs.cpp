#include "taxpayers/TaxpayerDialogs.h"

#include "shell/DialogRegistry.h"

#include <QtGlobal>

namespace taxpayers {

void registerTaxpayerDialogs(shell::DialogRegistry &registry)
{
    Q_UNUSED(registry);
}

} // namespace taxpayers
