#pragma once

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace shell {

// Controls of a dialog made in one manner, each with its object name (tests and the menu find
// controls by name).
QLabel *namedLabel(const QString &text, const QString &name);
// An edit that refuses control characters (see refuseControlCharacters).
QLineEdit *namedEdit(const QString &name);
// An edit whose text is written to the text column `table`.`column`: it accepts no more
// characters than the column holds, so that both databases store what the operator sees.
QLineEdit *namedEdit(const QString &name, const char *table, const char *column);
// An edit of a password: it shows stars and takes no more characters than the stored form holds.
QLineEdit *namedPasswordEdit(const QString &name);
// A combo holding `items`, nothing chosen.
QComboBox *namedCombo(const QString &name, const QStringList &items = {});
QCheckBox *namedCheck(const QString &text, const QString &name);
// A date picker with a calendar pop-up, showing yyyy-MM-dd.
QDateEdit *namedDatePicker(const QString &name);
// A button that Enter in an edit does not press (the dialogs move on with Enter instead), and
// that Enter presses once it has the focus.
QPushButton *namedButton(const QString &text, const QString &name);

// A text box whose text is written to `table`.`column` keeps to the column's width in the same
// manner: what is typed or pasted beyond it is cut off. It refuses control characters too.
void limitToColumn(QPlainTextEdit *box, const char *table, const char *column);

// The edit or text box refuses control characters (NUL, tabs, escapes; a text box keeps its
// line breaks): whatever way they come in, typed, pasted or set, they are dropped at once. The
// embedded database would store them and the server refuses some of them, so both databases
// see the same text only when neither gets them.
void refuseControlCharacters(QLineEdit *edit);
void refuseControlCharacters(QPlainTextEdit *box);

// The number of characters the text column `table`.`column` of the schema holds. Throws
// std::invalid_argument for a name that is no text column of the schema.
int columnWidth(const char *table, const char *column);

// Whether `event` is the focus leaving a control for another control of its window, which is
// when a "when the edit is left" handler runs; a message box or pop-up taking the focus for a
// moment does not count, nor the focus taken with no control to hold it (a window closing or
// being destroyed), so no handler runs on a window that is going.
bool leftForAnotherControl(const QEvent *event);

} // namespace shell
