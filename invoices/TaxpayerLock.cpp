/*
 * Locks a taxpayer by selecting its dy_kpdw row through lockRows, with blanks around the
 * identifier trimmed off first.
 */
#include "invoices/TaxpayerLock.h"

#include "platform/DbSession.h"

namespace invoices {

void lockTaxpayer(platform::DbSession &db, const QString &taxpayerId)
{
    db.lockRows(QStringLiteral("select qy_id from dy_kpdw where qy_id=:qyid"),
                {{QStringLiteral("qyid"), platform::DbSession::keyText(taxpayerId.trimmed())}});
}

} // namespace invoices
