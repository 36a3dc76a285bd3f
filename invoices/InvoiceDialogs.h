#pragma once

namespace shell {
class DialogRegistry;
}

namespace invoices {

// Connects the menu items whose windows belong to invoice handling.
void registerInvoiceDialogs(shell::DialogRegistry &registry);

} // namespace invoices
