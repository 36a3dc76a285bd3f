#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace testing_support {

// Shows `window` as the active window and gives `control` the focus, as the operator's typing
// would, so that a following QTest::mouseClick moves the focus the way a real click does (a
// button's click() never moves it). Returns whether `control` has the focus.
inline bool focusForRealClicks(QWidget *window, QWidget *control)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return control->hasFocus();
}

} // namespace testing_support
