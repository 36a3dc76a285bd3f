#include "app/ConsoleDialogs.h"

#include "invoices/InvoiceDialogs.h"
#include "shell/DialogRegistry.h"
#include "shell/ShellDialogs.h"
#include "taxpayers/TaxpayerDialogs.h"

namespace app {

void registerConsoleDialogs(shell::DialogRegistry &dialogs)
{
    shell::registerShellDialogs(dialogs);
    taxpayers::registerTaxpayerDialogs(dialogs);
    invoices::registerInvoiceDialogs(dialogs);
}

} // namespace app
