/*
 * Fills the one dialog registry by handing it in turn to the shell, taxpayer, invoice and
 * real-estate subsystems, each adding its own dialogs.
 */
#include "app/ConsoleDialogs.h"

#include "invoices/InvoiceDialogs.h"
#include "realestate/RealEstateDialogs.h"
#include "shell/DialogRegistry.h"
#include "shell/ShellDialogs.h"
#include "taxpayers/TaxpayerDialogs.h"

namespace app {

void registerConsoleDialogs(shell::DialogRegistry &dialogs)
{
    shell::registerShellDialogs(dialogs);
    taxpayers::registerTaxpayerDialogs(dialogs);
    invoices::registerInvoiceDialogs(dialogs);
    realestate::registerRealEstateDialogs(dialogs);
}

} // namespace app
