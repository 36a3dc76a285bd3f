#pragma once

namespace shell {
class DialogRegistry;
}

namespace realestate {

// Connects the menu items whose windows belong to the real-estate sales data.
void registerRealEstateDialogs(shell::DialogRegistry &registry);

} // namespace realestate
