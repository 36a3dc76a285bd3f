#pragma once

#include "platform/Prompter.h"

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace platform {
class DbSession;
} // namespace platform

namespace shell {

// A failure as the operator reads it: the dialog's text, and beneath it the reason (the
// database's or the check's own words) when there is one.
QString failureText(const QString &text, const QString &reason);

// The reason an error carries: a DbError's message, or another exception's text.
QString reasonOf(const std::exception &e);

// The driver's own words behind an error (a DbError's detail), for the box's details; empty for
// any other exception.
QString detailsOf(const std::exception &e);

// Shows failureText(text, reason) over `parent`, with `details` (the driver's own words, see
// detailsOf) behind the box's details button: every failure the operator reads goes through here,
// so a time-out or another console's lock reaches the operator as the reason beneath the text.
void ShowFailure(platform::Prompter &prompter, QWidget *parent, const QString &text, const QString &reason,
                 platform::Prompter::Icon icon = platform::Prompter::Icon::Information,
                 const QString &details = QString());

// Where a save reports its outcome: the dialog's own texts, shown over `parent`. An empty
// text shows nothing.
struct SaveTexts
{
    platform::Prompter &prompter;
    QWidget *parent = nullptr;
    QString success;
    QString failure;
};

// The shape of every write action: begin, run `statements`, commit, show the success text.
// Any error (DbError or another exception) rolls back and shows the failure text with the
// error's reason on the line beneath it; the error is consumed. True when committed.
bool SaveInTransaction(platform::DbSession &db, const SaveTexts &texts,
                       const std::function<void()> &statements);

// Variant commit-on-reply: `statementsAndCall` runs the statements and the service-bus call
// and returns whether the reply was accepted; only then is the transaction committed and the
// success text shown, otherwise it is rolled back with the failure text.
bool SaveInTransactionOnReply(platform::DbSession &db, const SaveTexts &texts,
                              const std::function<bool()> &statementsAndCall);

// Variant per-item-silent: item(i) for i in [0, count), each in its own transaction; a failed
// item is rolled back without a message and the batch goes on, its reason handed to `failed`
// when given, for the caller's summary. Returns how many were committed.
int SaveEachInTransaction(platform::DbSession &db, int count, const std::function<void(int)> &item,
                          const std::function<void(int, const QString &)> &failed = {});

// Variant no-transaction: the statements run one by one and what ran stays written; the
// success or failure text is shown as with a transaction. True when all ran.
bool SaveWithoutTransaction(const SaveTexts &texts, const std::function<void()> &statements);

} // namespace shell
