/*
 * Takes the row locks that make competing saves queue; they last until the caller's transaction
 * ends.
 */
#include "shell/SaveLocks.h"

#include "platform/db/DbSession.h"

namespace shell {

void lockSave(platform::DbSession &db, SaveLock lock)
{
    const QString name = lock == SaveLock::OperatorCodes ? QStringLiteral("czybm") : QStringLiteral("tax_dm");
    // False means there was no row to lock; throwing keeps the save from running without its lock.
    if (!db.lockRows(QStringLiteral("select sdbm from dy_bcsd where sdbm=:bm"),
                     {{QStringLiteral("bm"), name}}))
        throw platform::DbError(QStringLiteral("数据库缺少保存锁 %1（表 dy_bcsd），无法保存").arg(name));
}

bool lockTaxpayer(platform::DbSession &db, const QString &taxpayerId)
{
    return db.lockRows(QStringLiteral("select qy_id from dy_kpdw where qy_id=:qyid"),
                       {{QStringLiteral("qyid"), platform::DbSession::keyText(taxpayerId.trimmed())}});
}

} // namespace shell
