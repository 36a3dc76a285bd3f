#include "shell/SaveTransaction.h"

#include "platform/DbSession.h"
#include "platform/Prompter.h"

#include <exception>

namespace shell {

QString failureText(const QString &text, const QString &reason)
{
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        return text;
    return text.isEmpty() ? trimmed : text + QLatin1Char('\n') + trimmed;
}

QString reasonOf(const std::exception &e)
{
    const auto *dbError = dynamic_cast<const platform::DbError *>(&e);
    return dbError ? dbError->message() : QString::fromUtf8(e.what());
}

void ShowFailure(platform::Prompter &prompter, QWidget *parent, const QString &text, const QString &reason,
                 platform::Prompter::Icon icon)
{
    prompter.message(parent, failureText(text, reason), icon);
}

namespace {

void say(const SaveTexts &texts, const QString &text)
{
    if (!text.isEmpty())
        texts.prompter.message(texts.parent, text);
}

// The dialog's failure text, with the database's reason on the line beneath it.
void sayFailure(const SaveTexts &texts, const QString &reason)
{
    if (texts.failure.isEmpty())
        return;
    say(texts, failureText(texts.failure, reason));
}

// Runs `body` in one transaction; true when it returned true and the commit went through.
// `reason` receives the error that stopped it, if any.
bool runInTransaction(platform::DbSession &db, const std::function<bool()> &body, QString *reason = nullptr)
{
    try {
        platform::ScopedTransaction transaction(db);
        if (!body())
            return false;
        transaction.commit();
        return true;
    } catch (const std::exception &e) {
        // DbError and anything a statement step throws: the guard has rolled back.
        if (reason)
            *reason = reasonOf(e);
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
    const bool saved = runInTransaction(db, statementsAndCall, &reason);
    if (saved)
        say(texts, texts.success);
    else
        sayFailure(texts, reason);
    return saved;
}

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
        sayFailure(texts, reasonOf(e));
        return false;
    }
    say(texts, texts.success);
    return true;
}

void ShowFailure(const SaveTexts &texts, const QString &reason)
{
    sayFailure(texts, reason);
}

} // namespace shell
