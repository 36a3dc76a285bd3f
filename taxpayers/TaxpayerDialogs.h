#pragma once

namespace shell {
class DialogRegistry;
}

namespace taxpayers {

// Connects the menu items whose windows belong to taxpayer supervision.
void registerTaxpayerDialogs(shell::DialogRegistry &registry);

} // namespace taxpayers
