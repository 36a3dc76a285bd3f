#pragma once

#include <vector>

namespace shell {

// One entry of the console's main menu. Names are the tokens of the menu rights and of the
// menu table, compared exactly (the lower-case n_2006, n_2080 and n_4006 stay as they are).
struct MenuEntry
{
    enum Kind
    {
        TopMenu,
        Submenu,
        Item,
        Separator
    };

    int level; // 0 top menu, 1 its item, 2 item of a submenu
    const char *name;
    const char *caption;
    Kind kind;
    bool hidden;      // present but not visible in the delivered menu
    const char *form; // class of the dialog it opens; empty when it has no handler
    bool nonModal;    // shown without waiting (query windows)
};

// The whole menu, top level in order, each entry followed by its items.
const std::vector<MenuEntry> &mainMenuEntries();

} // namespace shell
