#pragma once

#include "platform/DbSession.h"

#include <QString>

namespace testing_support {

// While it lives, the database refuses every insert, update and delete on `table` with
// `reason` as its error text, as a failing disk, a constraint or another console's lock would:
// the save that writes the table fails at that statement and shows the reason. The trigger is
// dropped again when the object goes, so later cases find the table as it was.
class RefusedWrites
{
public:
    RefusedWrites(platform::DbSession &db, const QString &table, const QString &reason = kReason);
    ~RefusedWrites();
    RefusedWrites(const RefusedWrites &) = delete;
    RefusedWrites &operator=(const RefusedWrites &) = delete;

    // The error text the database gives, found in the message the operator reads.
    static inline const QString kReason = QStringLiteral("refused by the test");

private:
    platform::DbSession &m_db;
    QString m_table;
};

} // namespace testing_support
