#pragma once

#include "platform/db/QueryBuilder.h"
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

// The typed conditions of a query window as its controls hold them. An index of -1 means
// no condition chosen in that combo; a condition applies only when its edit holds a text.
struct ConditionInput
{
    int fuzzyIndex = -1;
    QString fuzzyText;
    int exactIndex = -1;
    QString exactText;
};

// Appends the fuzzy condition (with "%" around the text) and the exact one (the text as typed),
// each only when chosen and typed.
void addTypedConditions(platform::QueryBuilder &query, const platform::QueryCondition *fuzzy, int fuzzyCount,
                        const platform::QueryCondition *exact, int exactCount, const ConditionInput &input);

} // namespace shell
