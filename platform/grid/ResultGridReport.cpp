#include "platform/grid/ResultGridReport.h"

#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "platform/report/ReportFormat.h"

#include "platform/report/PrintoutJob.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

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
// Dates print in a fixed width and need no reading. Returns the aggregate (empty: nothing to
// read); `asked` gets the printed column of each value or pair of values.
QString widestStatement(const ResultGridModel &model, QList<ReportGridColumn> &printed, QList<int> &asked)
{
    const int width = model.query().columnCount();
    if (!model.session() || printed.isEmpty())
        return {};
    QStringList names;
    for (int i = 0; i < width; ++i)
        names.append(measured(i));
    QStringList aggregates;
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
        return {};
    return QStringLiteral("with grid_rows(") + names.join(QLatin1Char(',')) + QStringLiteral(") as (") +
           model.query().statement() + QStringLiteral(") select ") + aggregates.join(QLatin1Char(',')) +
           QStringLiteral(" from grid_rows");
}

// Takes the widest values read into the printed columns. None read (a failure, a cancel) leaves
// the printout to measure its first rows only.
void applyWidest(const ResultGridModel &model, const QVariantList &widest, const QList<int> &asked,
                 QList<ReportGridColumn> &printed)
{
    if (widest.isEmpty())
        return;
    int value = 0;
    for (int i : asked) {
        ReportGridColumn &c = printed[i];
        if (model.columns().at(c.modelColumn).kind == GridColumn::Kind::Number) {
            const QString least = formatReportValue(widest.value(value++).toDouble(), c.format);
            const QString greatest = formatReportValue(widest.value(value++).toDouble(), c.format);
            c.widest = least.size() > greatest.size() ? least : greatest;
        } else {
            c.longest = widest.value(value++).toInt();
        }
    }
}

// One row of the grid's statement as the printouts take it: dates as dates, numbers as numbers.
void typeRow(const QList<GridColumn> &columns, QVariantList &values)
{
    for (int c = 0; c < values.size() && c < columns.size(); ++c) {
        // A text stays as read (most of a row), and is not copied over itself.
        if (columns.at(c).kind == GridColumn::Kind::Text)
            continue;
        // Dates as the grid reads them, in local time (DbSession::toDateTime).
        values[c] = ResultGridModel::typedValue(columns.at(c), values[c]);
    }
}

// Inside a transaction, whose rows another connection would not see, the session itself reads the
// rows, on the window's thread.
class SessionRows : public ReportRowCursor
{
public:
    SessionRows(DbSession &db, const ResultGridModel &model, qint64 first)
        : m_columns(model.columns()),
          m_rows(db.exec(model.query().statement(model.order()), model.query().binds()))
    {
        while (first-- > 0 && m_rows.next()) {
        }
    }

    bool next(QVariantList &values) override
    {
        if (!m_rows.isActive() || !m_rows.next())
            return false;
        values.resize(m_rows.record().count());
        for (int c = 0; c < values.size(); ++c)
            values[c] = m_rows.value(c);
        typeRow(m_columns, values);
        return true;
    }

private:
    QList<GridColumn> m_columns;
    QSqlQuery m_rows;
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
    const ResultGridModel *model = grid.model();
    DbSession *db = model->session();
    if (!db)
        return report;
    QList<int> asked;
    const QString widest = widestStatement(*model, report.columns, asked);
    if (db->inTransaction()) {
        try {
            QVariantList values;
            QSqlQuery row;
            if (!widest.isEmpty())
                row = db->exec(widest, model->query().binds());
            if (row.isActive() && row.next()) {
                for (int i = 0; i < row.record().count(); ++i)
                    values.append(row.value(i));
            }
            applyWidest(*model, values, asked, report.columns);
        } catch (const DbError &) {
        }
        report.openRows = [db, model](qint64 first) -> std::unique_ptr<ReportRowCursor> {
            return std::make_unique<SessionRows>(*db, *model, first);
        };
        return report;
    }
    // One job reads the widest values and then every row the printout asks for, from one
    // snapshot on a connection of its own; it goes with the last document that prints from it.
    PrintoutQuery query;
    query.params = db->params();
    query.statement = model->query().statement(model->order());
    query.binds = model->query().binds();
    query.widestStatement = widest;
    query.convert = [columns = model->columns()](QVariantList &row) {
        typeRow(columns, row);
    };
    auto job = std::make_shared<PrintoutJob>(std::move(query));
    report.measureColumns = [model, job, asked](QList<ReportGridColumn> &columns) {
        applyWidest(*model, job->widest(), asked, columns);
    };
    report.job = job;
    report.openRows = [job](qint64 first) {
        return job->rows(first);
    };
    return report;
}

} // namespace platform
