#pragma once

#include "platform/db/DbSession.h"

namespace platform {

// The server named by a keyword string in libpq's manner ("host=... port=... user=...
// password=..."), for the tools that work on a PostgreSQL server of their own choosing: its
// maintenance catalogue "postgres" on 127.0.0.1:5432 unless the keywords say otherwise.
// Unknown keywords are ignored.
ConnectionParams postgresParamsFromKeywords(const QString &keywords);

} // namespace platform
