#pragma once

#include "platform/GridColumn.h"

#include <QList>
#include <QSqlQueryModel>

namespace platform {

// The rows of a result grid: a QSqlQueryModel (rows fetched from the query in batches as the
// view needs them) that formats values by column kind and applies colours and alignment.
class ResultGridModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit ResultGridModel(QObject *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns) { m_columns = columns; }
    void setBackgroundRule(GridColourRule rule) { m_background = std::move(rule); }
    void setForegroundRule(GridColourRule rule) { m_foreground = std::move(rule); }

    // The value as the database returned it, unformatted.
    QVariant rawValue(int row, int column) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a value of `column` shows (also used by printouts).
    static QString displayText(const GridColumn &column, const QVariant &value);

private:
    QList<GridColumn> m_columns;
    GridColourRule m_background;
    GridColourRule m_foreground;
};

} // namespace platform
