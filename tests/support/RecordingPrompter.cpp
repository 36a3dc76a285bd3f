/*
 * Answers prompts without showing a dialog: each message or question appends one entry to all
 * three lists, so one index describes one prompt.
 */
#include "tests/support/RecordingPrompter.h"

namespace testing_support {

void RecordingPrompter::message(QWidget *, const QString &text, Icon icon)
{
    texts.append(text);
    icons.append(icon);
    details.append(QString());
}

void RecordingPrompter::detailedMessage(QWidget *, const QString &text, const QString &shownDetails,
                                        Icon icon)
{
    texts.append(text);
    icons.append(icon);
    details.append(shownDetails);
}

platform::Prompter::Answer RecordingPrompter::question(QWidget *, const QString &text, Icon icon)
{
    texts.append(text);
    icons.append(icon);
    details.append(QString());
    return answers.isEmpty() ? Answer::Yes : answers.takeFirst();
}

void RecordingPrompter::clear()
{
    // Queued answers are kept, so a test can clear the record and still have its next questions
    // answered.
    texts.clear();
    icons.clear();
    details.clear();
}

} // namespace testing_support
