/*
 * Puts triggers on one table that raise an error for each row about to be inserted, updated or
 * deleted, and drops them on destruction. Both ends build the trigger names with the same helper,
 * so the names dropped are those created. The session is held by reference and must outlive the
 * object.
 */
#include "tests/support/RefusedWrites.h"

namespace testing_support {

namespace {

QString triggerName(const QString &table, const char *event)
{
    return QStringLiteral("refuse_%1_%2").arg(table, QString::fromLatin1(event));
}

const char *const kEvents[] = {"insert", "update", "delete"};

} // namespace

RefusedWrites::RefusedWrites(platform::DbSession &db, const QString &table, const QString &reason)
    : m_db(db), m_table(table)
{
    // The names and the reason are the test's own constants, never operator input.
    QString quoted = reason;
    // Doubled quotes keep the reason inside its SQL literal: it's becomes it''s.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (db.backend() == platform::DbBackend::Postgres) {
        // One function serves the three triggers. The errcode gives the error the SQLSTATE of a
        // failed check constraint.
        db.exec(QStringLiteral("create or replace function refuse_%1() returns trigger language plpgsql as $$"
                               " begin raise exception '%2' using errcode = 'check_violation'; end $$")
                    .arg(table, quoted));
        for (const char *event : kEvents)
            db.exec(
                QStringLiteral("create trigger %1 before %2 on %3 for each row execute function refuse_%3()")
                    .arg(triggerName(table, event), QString::fromLatin1(event), table));
    } else {
        // SQLite triggers hold their own body, so the reason is written into each; abort undoes
        // the failing statement but leaves the transaction open.
        for (const char *event : kEvents)
            db.exec(QStringLiteral("create trigger %1 before %2 on %3 begin select raise(abort, '%4'); end")
                        .arg(triggerName(table, event), QString::fromLatin1(event), table, quoted));
    }
}

QString RefusedWrites::shownReason()
{
    return platform::DbError::reason(platform::DbError::Kind::Constraint);
}

RefusedWrites::~RefusedWrites()
{
    // An exception leaving a destructor would end the program, so database errors stop here.
    try {
        const bool postgres = m_db.backend() == platform::DbBackend::Postgres;
        for (const char *event : kEvents)
            m_db.exec(postgres
                          ? QStringLiteral("drop trigger %1 on %2").arg(triggerName(m_table, event), m_table)
                          : QStringLiteral("drop trigger %1").arg(triggerName(m_table, event)));
        // The function goes last, because PostgreSQL refuses to drop it while triggers depend on
        // it.
        if (postgres)
            m_db.exec(QStringLiteral("drop function refuse_%1()").arg(m_table));
    } catch (const platform::DbError &) {
        // A test that failed half-way may have left the session unusable; the next case's
        // database is made afresh.
    }
}

} // namespace testing_support
