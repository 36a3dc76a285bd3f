#pragma once

#include "platform/grid/ResultGrid.h"

#include <QTest>

namespace testing_support {

// Lets the window's events run until the grid's footer is counted (the grid itself never waits);
// true when nothing is left to count.
inline bool waitForTotals(const platform::ResultGrid &grid, int msecs = 120000)
{
    return QTest::qWaitFor([&grid] { return !grid.isCounting(); }, msecs);
}

// The same for every grid of `window`.
inline bool waitForWindowTotals(const QWidget *window, int msecs = 120000)
{
    return QTest::qWaitFor(
        [window] {
            for (const platform::ResultGrid *grid : window->findChildren<platform::ResultGrid *>()) {
                if (grid->isCounting())
                    return false;
            }
            return true;
        },
        msecs);
}

} // namespace testing_support
