#pragma once

#include <QString>

class QSqlError;

namespace platform::detail {

// The driver's words for a failure, or a plain "数据库错误" when it gave none: what the log and an
// error's details carry, whichever part of the session met it.
QString errorText(const QSqlError &error);

} // namespace platform::detail
