#pragma once

#include <QString>

class QDateEdit;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

// Controls of a dialog made in one manner, each with its object name (tests and the menu find
// controls by name).
QLabel *namedLabel(const QString &text, const QString &name);
QLineEdit *namedEdit(const QString &name);
// A date picker with a calendar pop-up, showing yyyy-MM-dd.
QDateEdit *namedDatePicker(const QString &name);
// A button that Enter in an edit does not press: the dialogs move on with Enter instead.
QPushButton *namedButton(const QString &text, const QString &name);

// Whether `event` is the focus leaving a control for another control of its window, which is
// when a "when the edit is left" handler runs; a message box or pop-up taking the focus for a
// moment does not count.
bool leftForAnotherControl(const QEvent *event);

} // namespace shell
