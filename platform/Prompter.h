#pragma once

#include <QString>

class QWidget;

namespace platform {

// Every message box and question of the console goes through this interface, so that tests
// can record the texts shown and answer the questions.
class Prompter
{
public:
    enum class Icon
    {
        Information,
        Warning,
        Critical
    };
    enum class Answer
    {
        Yes,
        No,
        Cancel
    };

    virtual ~Prompter() = default;

    // A plain message with an OK button.
    virtual void message(QWidget *parent, const QString &text, Icon icon = Icon::Information) = 0;
    // A message whose `details` (the driver's or the transport's own words behind a failure) sit
    // behind the box's details button; empty details show a plain message. A prompter without
    // such a button shows the text alone.
    virtual void detailedMessage(QWidget *parent, const QString &text, const QString &details,
                                 Icon icon = Icon::Information)
    {
        Q_UNUSED(details);
        message(parent, text, icon);
    }
    // A question with the buttons Yes, No and Cancel; callers go on only on Yes.
    virtual Answer question(QWidget *parent, const QString &text, Icon icon = Icon::Warning) = 0;

    // The standard error box for database and transport errors outside a save.
    void error(QWidget *parent, const QString &text) { message(parent, text, Icon::Critical); }
};

// The real one: modal QMessageBox windows titled with the application's name.
class MessageBoxPrompter : public Prompter
{
public:
    void message(QWidget *parent, const QString &text, Icon icon) override;
    void detailedMessage(QWidget *parent, const QString &text, const QString &details, Icon icon) override;
    Answer question(QWidget *parent, const QString &text, Icon icon) override;
};

} // namespace platform
