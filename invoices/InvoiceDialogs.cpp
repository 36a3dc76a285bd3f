#include "invoices/InvoiceDialogs.h"

#include "shell/DialogRegistry.h"

#include <QtGlobal>

namespace invoices {

void registerInvoiceDialogs(shell::DialogRegistry &registry)
{
    Q_UNUSED(registry);
}

} // namespace invoices
