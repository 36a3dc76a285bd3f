#pragma once

#include "platform/QueryBuilder.h"
#include "shell/OfficeList.h"

namespace shell {

// How a query window narrows its rows to tax offices: by the name of one office, or by the
// code column against the operator's query jurisdiction.
struct OfficeFilter
{
    const char *byName;     // e.g. " and c.swjgmc=:mc"
    const char *nameParam;  // e.g. "mc"
    const char *codeColumn; // e.g. " and c.swjgbm"
};

// The "全部" convention: unchecked, the office chosen by name; checked, the jurisdiction as bound
// codes (nothing when the jurisdiction is empty, that is unrestricted).
void addOfficeFilter(platform::QueryBuilder &query, const OfficeFilter &filter, bool all,
                     const QString &officeName, const OfficeList &jurisdiction);

} // namespace shell
