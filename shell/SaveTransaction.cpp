/*
 * Runs a caller's statements, turns an exception into a false result and tells the operator the
 * outcome. The transactional saves share runInTransaction, the one place that commits;
 * SaveInTransaction only wraps its statements in a body that returns true. An empty success or
 * failure text in SaveTexts suppresses that message.
 */
#include "shell/SaveTransaction.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"

#include <exception>

namespace shell {

// "保存失败！" with the reason " timeout " gives two lines, the second trimmed to "timeout". A blank
// reason leaves the text alone, and an empty text leaves the reason alone.
QString failureText(const QString &text, const QString &reason)
{
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        return text;
    return text.isEmpty() ? trimmed : text + QLatin1Char('\n') + trimmed;
}

QString reasonOf(const std::exception &e)
{
    // The pointer form of the cast yields null for other exceptions, which then fall back to
    // what().
    const auto *dbError = dynamic_cast<const platform::DbError *>(&e);
    return dbError ? dbError->message() : QString::fromUtf8(e.what());
}

QString detailsOf(const std::exception &e)
{
    const auto *dbError = dynamic_cast<const platform::DbError *>(&e);
    return dbError ? dbError->detail() : QString();
}

void ShowFailure(platform::Prompter &prompter, QWidget *parent, const QString &text, const QString &reason,
                 platform::Prompter::Icon icon, const QString &details)
{
    prompter.detailedMessage(parent, failureText(text, reason), details, icon);
}

namespace {

void say(const SaveTexts &texts, const QString &text)
{
    if (!text.isEmpty())
        texts.prompter.message(texts.parent, text);
}

// The dialog's failure text, with the database's reason on the line beneath it and the driver's
// own words as the details.
void sayFailure(const SaveTexts &texts, const QString &reason, const QString &details = QString())
{
    // Without a failure text even the reason stays unsaid; the caller learns of it only by the
    // false result.
    if (texts.failure.isEmpty())
        return;
    ShowFailure(texts.prompter, texts.parent, texts.failure, reason, platform::Prompter::Icon::Information,
                details);
}

// Runs `body` in one transaction; true when it returned true and the commit went through.
// `reason` and `details` receive the error that stopped it, if any.
bool runInTransaction(platform::DbSession &db, const std::function<bool()> &body, QString *reason = nullptr,
                      QString *details = nullptr)
{
    try {
        platform::ScopedTransaction transaction(db);
        // A refusal by the body leaves the scope uncommitted, so the guard undoes its statements.
        // The reason stays empty, and the failure text then appears without a second line.
        if (!body())
            return false;
        // Inside the try, so a commit that throws counts as a failed save too.
        transaction.commit();
        return true;
    } catch (const std::exception &e) {
        // DbError and anything a statement step throws: the guard has rolled back.
        if (reason)
            *reason = reasonOf(e);
        if (details)
            *details = detailsOf(e);
        return false;
    }
}

} // namespace

bool SaveInTransaction(platform::DbSession &db, const SaveTexts &texts,
                       const std::function<void()> &statements)
{
    return SaveInTransactionOnReply(db, texts, [&statements] {
        statements();
        return true;
    });
}

bool SaveInTransactionOnReply(platform::DbSession &db, const SaveTexts &texts,
                              const std::function<bool()> &statementsAndCall)
{
    QString reason;
    QString details;
    const bool saved = runInTransaction(db, statementsAndCall, &reason, &details);
    if (saved)
        say(texts, texts.success);
    else
        sayFailure(texts, reason, details);
    return saved;
}

// Each item has its own transaction, so a failure does not undo the others. With count 3 and item
// 1 throwing, items 0 and 2 are committed, failed gets 1 with the reason, and the result is 2.
int SaveEachInTransaction(platform::DbSession &db, int count, const std::function<void(int)> &item,
                          const std::function<void(int, const QString &)> &failed)
{
    int saved = 0;
    for (int i = 0; i < count; ++i) {
        QString reason;
        if (runInTransaction(
                db,
                [&item, i] {
                    item(i);
                    return true;
                },
                &reason))
            ++saved;
        else if (failed)
            failed(i, reason);
    }
    return saved;
}

bool SaveWithoutTransaction(const SaveTexts &texts, const std::function<void()> &statements)
{
    try {
        statements();
    } catch (const std::exception &e) {
        // Nothing is rolled back here: what the statements did before the throw is left as it is.
        sayFailure(texts, reasonOf(e), detailsOf(e));
        return false;
    }
    say(texts, texts.success);
    return true;
}

} // namespace shell
