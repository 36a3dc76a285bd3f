#include "shell/OperatorCodes.h"

#include "platform/DbSession.h"
#include "shell/DocumentNumbers.h"

namespace shell {

QString takeOperatorCode(platform::DbSession &db)
{
    // The no-op update locks the row holding the largest code; a second session waits on it and
    // then, with a new statement, reads the code the first one stored.
    db.exec(QStringLiteral("update dy_czy set czybh=czybh where czybm=(select max(czybm) from dy_czy)"));
    return nextOperatorCode(db);
}

} // namespace shell
