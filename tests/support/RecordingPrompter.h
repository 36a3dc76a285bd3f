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
    Answer question(QWidget *parent, const QString &text, Icon icon) override;

    QStringList texts; // messages and questions, in order
    QList<Icon> icons;
    QList<Answer> answers; // consumed front first

    QString last() const { return texts.isEmpty() ? QString() : texts.last(); }
    void clear();
};

} // namespace testing_support
