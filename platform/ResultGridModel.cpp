#include "platform/ResultGridModel.h"

#include "platform/DbSession.h"

#include <QBrush>

namespace platform {

ResultGridModel::ResultGridModel(QObject *parent) : QSqlQueryModel(parent) {}

QVariant ResultGridModel::rawValue(int row, int column) const
{
    return QSqlQueryModel::data(index(row, column), Qt::DisplayRole);
}

QString ResultGridModel::displayText(const GridColumn &column, const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (column.kind) {
    case GridColumn::Kind::DateTime:
        return DbSession::toDateTime(value).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case GridColumn::Kind::Date:
        return DbSession::toDateTime(value).toString(QStringLiteral("yyyy-MM-dd"));
    case GridColumn::Kind::Number:
        return QString::number(value.toDouble(), 'f', column.decimals);
    case GridColumn::Kind::Text:
        break;
    }
    return value.toString();
}

QVariant ResultGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return QSqlQueryModel::data(index, role);
    const GridColumn &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(column, QSqlQueryModel::data(index, Qt::DisplayRole));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        const GridColourRule &rule = role == Qt::BackgroundRole ? m_background : m_foreground;
        if (!rule)
            return {};
        const QColor colour = rule(*this, index.row(), index.column());
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    default:
        return QSqlQueryModel::data(index, role);
    }
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).title;
    return QSqlQueryModel::headerData(section, orientation, role);
}

} // namespace platform
