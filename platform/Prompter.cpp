/*
 * Puts each prompt on screen as a message box and blocks in exec() until the user closes it, so a
 * caller goes on with the result in hand. boxIcon() translates the interface's icon for all three
 * methods, and question() translates the clicked button back, which keeps QMessageBox types out of
 * the interface.
 */
#include "platform/Prompter.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace platform {

namespace {

QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    case Prompter::Icon::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

void MessageBoxPrompter::message(QWidget *parent, const QString &text, Icon icon)
{
    QMessageBox box(boxIcon(icon), QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
}

void MessageBoxPrompter::detailedMessage(QWidget *parent, const QString &text, const QString &details,
                                         Icon icon)
{
    QMessageBox box(boxIcon(icon), QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

Prompter::Answer MessageBoxPrompter::question(QWidget *parent, const QString &text, Icon icon)
{
    QMessageBox box(boxIcon(icon), QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    // Enter answers Yes, as this is the default button.
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Escape or closing the window counts as Cancel.
    default:
        return Answer::Cancel;
    }
}

} // namespace platform
