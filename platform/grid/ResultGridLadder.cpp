#include "platform/grid/ResultGridLadder.h"

#include "platform/db/DbSession.h"
#include "platform/db/QueryBuilder.h"

#include <QSqlQuery>

#include <algorithm>

namespace platform {

namespace {
const QString kSpacing = QStringLiteral("grid_spacing");
} // namespace

GridOrderTerm gridOrderTerm(const QString &term)
{
    GridOrderTerm result;
    result.expression = term.trimmed();
    if (result.expression.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
        result.descending = true;
        result.expression.chop(5);
    } else if (result.expression.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive)) {
        result.expression.chop(4);
    }
    result.expression = result.expression.trimmed();
    return result;
}

QString ResultGridLadder::statement(const QueryBuilder &query, const QString &orderBy)
{
    const QString first = orderBy.section(QLatin1Char(','), 0, 0, QString::SectionSkipEmpty);
    const GridOrderTerm key = gridOrderTerm(first);
    if (key.expression.isEmpty())
        return {};
    // rank() gives where the run of the rung's value begins (one past the rows ordered before
    // it), which is where a seek on that value starts; the database's own placing of rows
    // without a value is the same as in the grid's pages, since both order by the same term.
    const QString window = QStringLiteral(" over (order by ") + key.expression +
                           (key.descending ? QStringLiteral(" desc)") : QStringLiteral(")"));
    const QString rows = query.aggregateStatement(
        {key.expression + QStringLiteral(" as grid_rung_key"),
         QStringLiteral("row_number()") + window + QStringLiteral(" as grid_rung_row"),
         QStringLiteral("rank()") + window + QStringLiteral(" as grid_rung_start")});
    return QStringLiteral("select grid_rung_key,grid_rung_start from (") + rows +
           QStringLiteral(") grid_rungs where (grid_rung_row-1)%:grid_spacing=0 order by grid_rung_row");
}

QVariantMap ResultGridLadder::binds(const QueryBuilder &query, int spacing)
{
    QVariantMap binds = query.binds();
    binds.insert(kSpacing, qMax(1, spacing));
    return binds;
}

QList<ResultGridLadder::Rung> ResultGridLadder::read(DbSession &db, const QString &sql,
                                                     const QVariantMap &binds)
{
    QList<Rung> rungs;
    QSqlQuery query = db.execPlanned(sql, binds);
    while (query.next())
        rungs.append({query.value(0), query.value(1).toLongLong() - 1});
    return rungs;
}

ResultGridLadder::ResultGridLadder(const QList<Rung> &rungs)
{
    // Rungs inside one run of equal values all lead to its beginning: one of them is enough.
    for (const Rung &rung : rungs) {
        if (m_rungs.isEmpty() || rung.start > m_rungs.last().start)
            m_rungs.append(rung);
    }
}

const ResultGridLadder::Rung *ResultGridLadder::below(qint64 position) const
{
    const auto after = std::upper_bound(m_rungs.cbegin(), m_rungs.cend(), position,
                                        [](qint64 p, const Rung &rung) { return p < rung.start; });
    return after == m_rungs.cbegin() ? nullptr : &*(after - 1);
}

} // namespace platform
