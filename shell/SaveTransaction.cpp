#include "shell/SaveTransaction.h"

#include "platform/DbSession.h"
#include "platform/Prompter.h"

#include <exception>

namespace shell {

namespace {

void say(const SaveTexts &texts, const QString &text)
{
    if (!text.isEmpty())
        texts.prompter.message(texts.parent, text);
}

// Runs `body` in one transaction; true when it returned true and the commit went through.
bool runInTransaction(platform::DbSession &db, const std::function<bool()> &body)
{
    try {
        platform::ScopedTransaction transaction(db);
        if (!body())
            return false;
        transaction.commit();
        return true;
    } catch (const std::exception &) {
        // DbError and anything a statement step throws: the guard has rolled back.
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
    const bool saved = runInTransaction(db, statementsAndCall);
    say(texts, saved ? texts.success : texts.failure);
    return saved;
}

int SaveEachInTransaction(platform::DbSession &db, int count, const std::function<void(int)> &item)
{
    int saved = 0;
    for (int i = 0; i < count; ++i) {
        if (runInTransaction(db, [&item, i] {
                item(i);
                return true;
            }))
            ++saved;
    }
    return saved;
}

bool SaveWithoutTransaction(const SaveTexts &texts, const std::function<void()> &statements)
{
    bool saved = true;
    try {
        statements();
    } catch (const std::exception &) {
        saved = false;
    }
    say(texts, saved ? texts.success : texts.failure);
    return saved;
}

} // namespace shell
