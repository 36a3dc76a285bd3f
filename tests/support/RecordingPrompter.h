#pragma once

#include "platform/Prompter.h"

#include <QList>
#include <QStringList>

namespace testing_support {

// Records every message and question, and answers questions from a queue (Yes when empty).
class RecordingPrompter : public platform::Prompter
{
public:
    void message(QWidget *parent, const QString &text, Icon icon) override;
    void detailedMessage(QWidget *parent, const QString &text, const QString &details, Icon icon) override;
    Answer question(QWidget *parent, const QString &text, Icon icon) override;

    QStringList texts; // messages and questions, in order
    QList<Icon> icons;
    QStringList details;   // each text's details, empty for a plain message or a question
    QList<Answer> answers; // consumed front first

    QString last() const { return texts.isEmpty() ? QString() : texts.last(); }
    QString lastDetails() const { return details.isEmpty() ? QString() : details.last(); }
    void clear();
};

} // namespace testing_support
