#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace platform {
class DbSession;
}

namespace schema {

// One upgrade step: brings a database of schema version `number - 1` to version `number`. It runs
// inside the upgrade's transaction, under its lock, and writes nothing but schema changes, the
// rows those need and the stored forms the new version keeps differently; it never deletes a row. `change`
// says what it changed, in the words the administrator reads once the main window opens.
struct UpgradeStep
{
    int number = 0;
    QString change;
    std::function<void(platform::DbSession &)> run;
};

// The hash a tax operator's password gets for its older scrambled form (dy_czy.czymm), made with
// the installation's password key; an empty text for a form that key does not read back into a
// password. The schema knows no password forms: the console and the installation tool, which have
// the installation's settings, give it to the steps.
using ScrambledPasswordHasher = std::function<QString(const QString &scrambled)>;

// The steps, in order; step N is at index N-1 (schema/UpgradeSteps.cpp). Without `hashScrambled`
// (no password key in the installation's settings) the step that replaces the tax operators'
// scrambled passwords refuses when there is one to replace.
std::vector<UpgradeStep> upgradeSteps(const ScrambledPasswordHasher &hashScrambled = {});

// The schema version this program creates and works on: the number of its steps.
int currentSchemaVersion();

// The version the database records; 0 for a database without the version table, which is what
// the release before schema versions made. Throws platform::DbError.
int storedSchemaVersion(platform::DbSession &db);

// The upgrade would leave the database unusable or change rows it must not touch, so it changed
// nothing (or stopped before the step that says so); the text says why, in Chinese.
class UpgradeRefused : public std::runtime_error
{
public:
    explicit UpgradeRefused(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// What this program refuses to open: a database made by a newer program than itself.
QString newerDatabaseText(int stored, int supported);

struct UpgradeReport
{
    int from = 0; // the version found at start
    int to = 0;   // the version the database records now
    QStringList
        changes; // what this run changed, one line per step it ran (another console may have run some)
};

// Brings the database to the last version of `steps`, running every step it has not had, in
// order, each in a transaction of its own under a lock that two programs upgrading at once share
// (the version is read again under the lock, so a step is never run twice). A step that fails
// rolls back alone: the steps before it stay, and the next run goes on from there. Throws
// UpgradeRefused for a newer database and for a step that refuses, platform::DbError otherwise.
UpgradeReport upgradeSchema(platform::DbSession &db, const std::vector<UpgradeStep> &steps = upgradeSteps());

// Rows that a unique index about to be made would refuse: the upgrade stops with their list,
// since deciding which of them is right is the bureau's business, never the upgrade's.
class DuplicateCheck
{
public:
    explicit DuplicateCheck(platform::DbSession &db) : m_db(db) {}

    // Looks for rows of `table` whose `columns` (none of them null, and `condition` true when
    // given, as the partial index has it) are equal. Names are the step's own fixed texts.
    void check(const QString &table, const QStringList &columns, const QString &condition = QString());
    // A key every row will hold (a column the step adds with one default): two rows already clash.
    void checkSingleRow(const QString &table, const QString &key);
    // Throws UpgradeRefused listing every clash found (table, key, number of rows), if any.
    void refuseIfAny(int version) const;

private:
    platform::DbSession &m_db;
    QStringList m_clashes;
};

} // namespace schema
