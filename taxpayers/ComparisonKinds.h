#pragma once

#include "taxpayers/QualificationGrant.h"

#include <QString>

namespace platform {
class DbSession;
}

namespace shell {
struct ReplyCheck;
}

namespace taxpayers {

// The code of the kind named `name`; empty when no kind has that name. Throws DbError.
QString kindCodeForName(platform::DbSession &db, const QString &name);

// The tax rate the comparison applies to invoices of a kind: 261 and 461 0.03, 361 and 400 0.05,
// any other number 1.0. `isNumber` is false for a code that is not a whole number.
double comparisonRate(const QString &kindCode, bool *isNumber = nullptr);

// A month as the comparison tables store it: "01".."12".
QString twoDigitMonth(int month);

// Why a reply to a declaration request fails the run that asked: empty for declarations (status
// 0, code 2000) and for none declared (0, 2005). Any other reply is no answer at all, and
// counting it as nothing declared would make the taxpayer look underpaid: the service's own
// words with the status and code, or the call's error.
QString declarationReplyRefusal(const shell::ReplyCheck &reply);

} // namespace taxpayers
