/*
 * Appends the office and typed conditions that query windows share to a statement under
 * construction. The texts and codes travel as bound values, while the SQL fragments come from the
 * caller's tables.
 */
#include "shell/QueryFilters.h"

namespace shell {

void addOfficeFilter(platform::QueryBuilder &query, const OfficeFilter &filter, bool all,
                     const QString &officeName, const OfficeList &jurisdiction)
{
    if (!all) {
        query.add(QString::fromUtf8(filter.byName), {{QString::fromUtf8(filter.nameParam), officeName}});
        return;
    }
    if (jurisdiction.isEmpty())
        return;
    QVariantMap binds;
    // The prefix "jur" must be the same here and in fragment, which names the placeholders these
    // values fill.
    jurisdiction.bind(binds, QStringLiteral("jur"));
    query.add(QString::fromUtf8(filter.codeColumn) + jurisdiction.fragment(QStringLiteral("jur")), binds);
}

void addTypedConditions(platform::QueryBuilder &query, const platform::QueryCondition *fuzzy, int fuzzyCount,
                        const platform::QueryCondition *exact, int exactCount, const ConditionInput &input)
{
    query.addLike(fuzzy, fuzzyCount, input.fuzzyIndex, input.fuzzyText);
    if (!input.exactText.isEmpty())
        query.addEquals(exact, exactCount, input.exactIndex, input.exactText);
}

} // namespace shell
