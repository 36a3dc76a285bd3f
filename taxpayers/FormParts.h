#pragma once

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace taxpayers {

// Controls with their object names, so that tests find them by name.
inline QLineEdit *namedEdit(const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

inline QLabel *namedLabel(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

// Buttons never act as the dialog's default: Enter in an edit moves the focus instead.
inline QPushButton *namedButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Whether `event` is the focus leaving a control for another control of the dialog: the moment a
// "when the edit is left" check runs. Another window taking the focus (a message box, the operator
// switching programs) does not count.
inline bool leftForAnotherControl(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace taxpayers
