#include "shell/OperatorCodes.h"

#include "platform/DbSession.h"
#include "shell/DocumentNumbers.h"

namespace shell {

QString takeOperatorCode(platform::DbSession &db)
{
    // Every numbering locks the same row, one that is never deleted: a second console waits here
    // until the first has committed, and then reads the code the first one stored.
    if (!db.lockRows(QStringLiteral("select id from dy_czybm where id=:id"), {{QStringLiteral("id"), 1}}))
        throw platform::DbError(QStringLiteral("数据库缺少操作员编码表 dy_czybm 的记录，无法生成操作员编码"));
    return nextOperatorCode(db);
}

} // namespace shell
