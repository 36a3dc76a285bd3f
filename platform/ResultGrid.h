#pragma once

#include "platform/GridColumn.h"

#include <QList>
#include <QWidget>

class QTableView;

namespace platform {

class DbSession;
class GridBand;
class QueryBuilder;
class ResultGridModel;

// The result grid of query windows: a table view over rows fetched lazily from the database,
// optional group headers above the column titles, and a sum footer ("合计", the row count and
// column sums from one aggregate over the same conditions) shown only while rows are shown.
class ResultGrid : public QWidget
{
    Q_OBJECT

public:
    explicit ResultGrid(QWidget *parent = nullptr);
    ~ResultGrid() override;

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }

    // Runs `query` ordered by `orderBy` and shows its rows; the footer comes from the aggregate
    // of the same statement. With no row the grid is unbound and the footer hidden. Returns the
    // number of rows. Throws DbError (the grid is then empty).
    qint64 open(DbSession &db, const QueryBuilder &query, const QString &orderBy);
    void clear();

    qint64 rowCount() const { return m_rowCount; }
    bool hasRows() const { return m_rowCount > 0; }
    bool isFooterShown() const;
    QString footerText(int column) const;
    // The column sums of the last query, by column (Footer::Sum columns only).
    double columnSum(int column) const { return m_sums.value(column); }

    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const;
    // The shown columns in their on-screen order (what printouts and exports show).
    QList<int> visibleColumns() const;

    void setBackgroundRule(GridColourRule rule);
    void setForegroundRule(GridColourRule rule);

    QTableView *view() const { return m_view; }
    ResultGridModel *model() const { return m_model; }
    GridBand *footer() const { return m_footer; }
    GridBand *groupHeader() const { return m_groups; }

private:
    void updateFooter();
    void updateGroups();

    QList<GridColumn> m_columns;
    QTableView *m_view = nullptr;
    ResultGridModel *m_model = nullptr;
    GridBand *m_footer = nullptr;
    GridBand *m_groups = nullptr;
    qint64 m_rowCount = 0;
    QHash<int, double> m_sums;
};

} // namespace platform
