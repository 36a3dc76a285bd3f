#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>
#include <utility>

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

// Types `text` into `edit` and leaves it by a real click on `next`, as the operator does, so the
// edit's leave handler runs before `next` acts.
inline void typeAndLeave(QLineEdit *edit, const QString &text, QWidget *next)
{
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::mouseClick(next, Qt::LeftButton);
}

// A window of `Form` made from `args`, shown and active, so that the focus moves as a person's
// clicks move it.
template <typename Form, typename... Args> std::unique_ptr<Form> openActive(Args &&...args)
{
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    form->show();
    QApplication::setActiveWindow(form.get());
    return form;
}

} // namespace testing_support
