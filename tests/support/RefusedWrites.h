#pragma once

#include "platform/db/DbSession.h"

#include <QString>

namespace testing_support {

// While it lives, the database refuses every insert, update and delete on `table` with
// `reason` as its error text, as a constraint of the database would:
// the save that writes the table fails at that statement and shows the reason. The trigger is
// dropped again when the object goes, so later cases find the table as it was.
class RefusedWrites
{
public:
    RefusedWrites(platform::DbSession &db, const QString &table, const QString &reason = kReason);
    ~RefusedWrites();
    RefusedWrites(const RefusedWrites &) = delete;
    RefusedWrites &operator=(const RefusedWrites &) = delete;

    // The error text the database gives: the driver's words, found in the box's details.
    static inline const QString kReason = QStringLiteral("refused by the test");
    // The reason the operator reads beneath the dialog's text: the refusal is a constraint's.
    static QString shownReason();

private:
    platform::DbSession &m_db;
    QString m_table;
};

} // namespace testing_support
