#include "tests/support/RecordingPrompter.h"

namespace testing_support {

void RecordingPrompter::message(QWidget *, const QString &text, Icon icon)
{
    texts.append(text);
    icons.append(icon);
}

platform::Prompter::Answer RecordingPrompter::question(QWidget *, const QString &text, Icon icon)
{
    texts.append(text);
    icons.append(icon);
    return answers.isEmpty() ? Answer::Yes : answers.takeFirst();
}

void RecordingPrompter::clear()
{
    texts.clear();
    icons.clear();
}

} // namespace testing_support
