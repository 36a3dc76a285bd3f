#include "platform/ResultGridReport.h"

#include "platform/DbSession.h"
#include "platform/ReportFormat.h"
#include "platform/ResultGrid.h"
#include "platform/ResultGridModel.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>

namespace platform {

namespace {

// The printed pattern of a grid column: as the grid shows it; it also tells the Excel export the
// type.
QString printedFormat(const GridColumn &c)
{
    switch (c.kind) {
    case GridColumn::Kind::DateTime:
        return QStringLiteral("yyyy-MM-dd HH:mm:ss");
    case GridColumn::Kind::Date:
        return QStringLiteral("yyyy-MM-dd");
    case GridColumn::Kind::Number:
        return c.decimals > 0 ? QStringLiteral("0.") + QString(c.decimals, QLatin1Char('0'))
                              : QStringLiteral("0");
    case GridColumn::Kind::Text:
        break;
    }
    return QString();
}

// The name a select-list column goes by in the statement that measures the result.
QString measured(int column)
{
    return QStringLiteral("grid_c%1").arg(column);
}

// The widest values of the printed columns over the whole result, in one aggregate over the
// grid's own statement: a number's least and greatest value and the most characters of a text.
// Dates print in a fixed width and need no reading. A failure leaves the printout to measure its
// first rows only.
void measureWidest(const ResultGridModel &model, QList<ReportGridColumn> &printed)
{
    DbSession *db = model.session();
    const int width = model.query().columnCount();
    if (!db || printed.isEmpty())
        return;
    QStringList names;
    for (int i = 0; i < width; ++i)
        names.append(measured(i));
    QStringList aggregates;
    QList<int> asked; // printed column of each aggregate pair or single
    for (int i = 0; i < printed.size(); ++i) {
        const int m = printed[i].modelColumn;
        if (m < 0 || m >= width || m >= model.columns().size())
            continue;
        switch (model.columns().at(m).kind) {
        case GridColumn::Kind::Number:
            aggregates << QStringLiteral("min(%1)").arg(measured(m))
                       << QStringLiteral("max(%1)").arg(measured(m));
            asked << i;
            break;
        case GridColumn::Kind::Text:
            aggregates << QStringLiteral("max(length(cast(%1 as varchar)))").arg(measured(m));
            asked << i;
            break;
        case GridColumn::Kind::Date:
        case GridColumn::Kind::DateTime:
            printed[i].widest =
                formatReportValue(QDateTime(QDate(2000, 12, 28), QTime(20, 28, 28)), printed[i].format);
            break;
        }
    }
    if (aggregates.isEmpty())
        return;
    const QString sql = QStringLiteral("with grid_rows(") + names.join(QLatin1Char(',')) +
                        QStringLiteral(") as (") + model.query().statement() + QStringLiteral(") select ") +
                        aggregates.join(QLatin1Char(',')) + QStringLiteral(" from grid_rows");
    try {
        QSqlQuery widest = db->exec(sql, model.query().binds());
        if (!widest.next())
            return;
        int value = 0;
        for (int i : std::as_const(asked)) {
            ReportGridColumn &c = printed[i];
            if (model.columns().at(c.modelColumn).kind == GridColumn::Kind::Number) {
                const QString least = formatReportValue(widest.value(value++).toDouble(), c.format);
                const QString greatest = formatReportValue(widest.value(value++).toDouble(), c.format);
                c.widest = least.size() > greatest.size() ? least : greatest;
            } else {
                c.longest = widest.value(value++).toInt();
            }
        }
    } catch (const DbError &) {
    }
}

// A date-time stored in the canonical text form ("yyyy-MM-dd HH:mm:ss.zzz"), read without the
// general parser: a printout reads hundreds of thousands of them. As a wall-clock time with no
// zone, so that printing it never consults the local zone either. Null when the text is not
// in that form.
QDateTime canonicalDateTime(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    if (text.size() < 19 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') ||
        text[13] != QLatin1Char(':'))
        return {};
    const auto number = [&text](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i) {
            const int digit = text[i].unicode() - '0';
            if (digit < 0 || digit > 9)
                return -1;
            n = n * 10 + digit;
        }
        return n;
    };
    const int milliseconds = text.size() >= 23 && text[19] == QLatin1Char('.') ? number(20, 3) : 0;
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), std::max(milliseconds, 0));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

// The grid's statement in its whole order, read forward once. It runs on a connection of its own,
// so that the grid and the preview may read their pages meanwhile; inside a transaction, whose
// rows another connection would not see, on the session itself.
class ResultRows : public ReportRowCursor
{
public:
    explicit ResultRows(const ResultGridModel &model) : m_columns(model.columns())
    {
        DbSession *db = model.session();
        if (!db)
            return;
        m_width = model.query().columnCount();
        DbSession *session = db;
        if (!db->inTransaction()) {
            static int opened = 0;
            m_own = std::make_unique<DbSession>(QStringLiteral("printout_rows_%1").arg(++opened));
            ConnectionParams params = db->params();
            // A printout of a long result reads for as long as the printer or the file takes.
            if (params.statementTimeout > 0)
                params.statementTimeout = std::max(params.statementTimeout, 900);
            m_own->configure(params);
            if (!m_own->open())
                throw DbError(m_own->lastError(), DbError::Kind::Connection);
            session = m_own.get();
        }
        m_rows = session->exec(model.query().statement(model.order()), model.query().binds());
    }

    bool next(QVariantList &values) override
    {
        if (!m_rows.isActive() || !m_rows.next())
            return false;
        values.resize(m_width);
        for (int c = 0; c < m_width; ++c) {
            const QVariant value = m_rows.value(c);
            if (c >= m_columns.size()) {
                values[c] = value;
                continue;
            }
            const GridColumn &column = m_columns.at(c);
            const bool dated =
                column.kind == GridColumn::Kind::DateTime || column.kind == GridColumn::Kind::Date;
            const QDateTime when = dated ? canonicalDateTime(value) : QDateTime();
            if (when.isValid())
                values[c] = column.kind == GridColumn::Kind::Date ? QVariant(when.date()) : QVariant(when);
            else
                values[c] = ResultGridModel::typedValue(column, value);
        }
        return true;
    }

private:
    QList<GridColumn> m_columns;
    int m_width = 0;
    std::unique_ptr<DbSession> m_own;
    QSqlQuery m_rows; // after the session, so that it goes first
};

} // namespace

ReportGrid reportGridOf(const ResultGrid &grid)
{
    ReportGrid report;
    report.model = grid.model();
    report.valueRole = ResultGridModel::ValueRole;
    for (int column : grid.visibleColumns()) {
        const GridColumn &c = grid.columns().at(column);
        ReportGridColumn printed;
        printed.title = c.title;
        printed.modelColumn = column;
        printed.alignment = c.alignment;
        printed.summed = c.footer == GridColumn::Footer::Sum;
        printed.format = printedFormat(c);
        printed.group = c.group;
        report.columns.append(printed);
        report.footer.append(grid.footerText(column));
    }
    measureWidest(*grid.model(), report.columns);
    const ResultGridModel *model = grid.model();
    report.openRows = [model]() -> std::unique_ptr<ReportRowCursor> {
        return std::make_unique<ResultRows>(*model);
    };
    return report;
}

} // namespace platform
