#pragma once

#include "shell/CommonRoutines.h"

#include <QDate>
#include <QList>
#include <QObject>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

namespace shell {

class AppContext;

// check_czqx: whether the logged-in operator may change the taxpayer `taxpayerId`. Without the
// right it shows "您没有该户的操作权限！" over `parent` and returns false; the caller stops.
// A failing query throws DbError to the caller.
bool check_czqx(AppContext &context, QWidget *parent, const QString &taxpayerId);

// CompleteTaxpayerId: rewrites the edit's text with the completed id (nothing for an empty edit).
void CompleteTaxpayerId(QLineEdit *edit, IdCompletion variant, const AppContext &context);

// FillOfficeCombo: appends the office names of `scope` to the combo's items (a dialog that
// fills it again clears it first). Throws DbError.
void FillOfficeCombo(QComboBox *combo, AppContext &context, OfficeScope scope);

// DefaultPreviousMonth: sets the year and month controls (QSpinBox or QComboBox with the
// numbers as items) to the month before `today`.
void DefaultPreviousMonth(QWidget *yearControl, QWidget *monthControl,
                          const QDate &today = QDate::currentDate());

// EnterToNext: Enter in `edit` moves the focus to `next`.
void EnterToNext(QWidget *edit, QWidget *next);

// WhenLeft: the "when the edit is left" handler of `edit`, run when the focus leaves it for
// another control of its window (leftForAnotherControl). `lookUpButtons` are buttons whose click
// does the edit's work itself, such as the look-up of the typed key: when the focus leaves the
// edit for one of them the handler waits, the button's click drops it, and the focus leaving the
// button without a click runs it then. So a mouse click on a look-up button looks up once.
// Call it before connecting the buttons' own actions. No write may depend on the handler
// having run.
void WhenLeft(QWidget *edit, std::function<void()> handler,
              const QList<QAbstractButton *> &lookUpButtons = {});

// EnterPressesButton: Enter on `button`, when it has the focus, presses it as Space does, so an
// operator who moves from an edit to the button with Enter presses it with the next Enter.
// Every button made by namedButton has it.
void EnterPressesButton(QAbstractButton *button);

// FitToColumns: widens `window` (not yet shown) so that each of its result grids and tables shows
// all its shown columns side by side, but never wider than `widest` (the screen's width): a
// window opens at a size that shows its columns, and only grids wider than the screen scroll.
void FitToColumns(QWidget *window, int widest);

// Keys a numeric edit accepts besides Enter and Backspace.
enum class NumericKeys
{
    Digits,    // "0"-"9", line feed
    Decimal,   // "0"-"9", "."
    DecimalLf, // "0"-"9", ".", line feed
};

// NumericKeyFilter: typed characters outside the accepted set are discarded; Enter moves to
// `next` when given. Only typing is filtered: pasted text reaches the edit, and the dialog
// converts the text when it uses it.
void NumericKeyFilter(QWidget *edit, NumericKeys keys, QWidget *next = nullptr);

// The event filter behind EnterToNext and NumericKeyFilter, owned by the edit.
class KeyFilter : public QObject
{
    Q_OBJECT

public:
    KeyFilter(QWidget *edit, QWidget *next, bool numeric, NumericKeys keys);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool accepts(QChar c) const;

    QWidget *m_next;
    bool m_numeric;
    NumericKeys m_keys;
};

} // namespace shell
