/*
 * Serves table cells from a paged SQL statement, reading a page when one of its cells is first
 * asked for. setQuery builds the page statement and reads page 0; after that data() goes through
 * rawValue() to page(), which answers from the held pages or calls readPage(). The held pages and
 * the recency list change together, even in const calls, so each index in one has its entry in the
 * other. A null session means that nothing more can be read.
 */
#include "platform/ResultGridModel.h"

#include "platform/DbSession.h"
#include "platform/ReportFormat.h"

#include <QBrush>
#include <QSqlRecord>

#include <limits>

namespace platform {

namespace {
// These must match the :grid_limit and :grid_offset placeholders in the statements below. A
// caller's bind of the same name would be overwritten.
const QString kLimit = QStringLiteral("grid_limit");
const QString kOffset = QStringLiteral("grid_offset");
} // namespace

ResultGridModel::ResultGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void ResultGridModel::setPaging(int pageRows, int heldPages)
{
    // At least 1, because rawValue() divides by the page size and page() takes the oldest entry
    // once the limit is reached, which needs a non-empty list.
    m_pageRows = qMax(1, pageRows);
    m_heldPages = qMax(1, heldPages);
    m_pages.clear();
    m_recent.clear();
}

void ResultGridModel::setQuery(DbSession &db, const QString &statement, const QString &orderBy,
                               const QVariantMap &binds, qint64 rowCount)
{
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    m_fieldNames.clear();
    m_db = &db;
    m_binds = binds;
    // Qt counts model rows in int, so a larger count is capped rather than wrapped.
    m_rows = int(qMin<qint64>(rowCount, std::numeric_limits<int>::max()));
    try {
        // The select list's width decides the tie-breaking order, so it is read first from an
        // empty result of the same statement.
        QVariantMap probe = binds;
        probe.insert(kLimit, 0);
        probe.insert(kOffset, 0);
        const QSqlRecord record =
            db.exec(statement + QStringLiteral(" limit :grid_limit offset :grid_offset"), probe).record();
        QStringList order;
        if (!orderBy.isEmpty())
            order.append(orderBy);
        for (int i = 0; i < record.count(); ++i) {
            m_fieldNames.append(record.fieldName(i));
            // Ordinals start at 1: with orderBy "name" and three fields the clause becomes "order
            // by name,1,2,3".
            order.append(QString::number(i + 1));
        }
        m_pageStatement = statement + QStringLiteral(" order by ") + order.join(QLatin1Char(',')) +
                          QStringLiteral(" limit :grid_limit offset :grid_offset");
        if (m_rows > 0) {
            // Read directly rather than through page(), which swallows DbError; here the error has
            // to reach the caller.
            m_pages.insert(0, readPage(0));
            m_recent.append(0);
        }
    } catch (const DbError &) {
        m_db = nullptr;
        m_rows = 0;
        m_fieldNames.clear();
        m_pages.clear();
        m_recent.clear();
        // The reset is closed before rethrowing, so attached views are not left in the middle of
        // one.
        endResetModel();
        throw;
    }
    endResetModel();
}

void ResultGridModel::clear()
{
    beginResetModel();
    m_db = nullptr;
    m_rows = 0;
    m_fieldNames.clear();
    m_pageStatement.clear();
    m_binds.clear();
    m_pages.clear();
    m_recent.clear();
    endResetModel();
}

ResultGridModel::Page ResultGridModel::readPage(int index) const
{
    QVariantMap binds = m_binds;
    binds.insert(kLimit, m_pageRows);
    // Widened before multiplying, since the offset of a late page could overflow an int.
    binds.insert(kOffset, qint64(index) * m_pageRows);
    QSqlQuery query = m_db->exec(m_pageStatement, binds);
    Page rows;
    const int width = query.record().count();
    while (query.next()) {
        QVariantList values;
        values.reserve(width);
        for (int c = 0; c < width; ++c)
            values.append(query.value(c));
        rows.append(values);
    }
    return rows;
}

const ResultGridModel::Page *ResultGridModel::page(int index) const
{
    const auto held = m_pages.constFind(index);
    if (held != m_pages.cend()) {
        // A hit moves the page to the end of the list, leaving the least recently used one in
        // front.
        m_recent.removeOne(index);
        m_recent.append(index);
        return &*held;
    }
    if (!m_db)
        return nullptr;
    Page rows;
    try {
        rows = readPage(index);
    } catch (const DbError &) {
        // A page that cannot be read (the connection went away) shows empty cells; the next
        // look at it tries again.
        return nullptr;
    }
    // Room is made before inserting, so the limit is not exceeded. The returned pointer is good
    // only until the held pages next change.
    if (m_recent.size() >= m_heldPages)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(index);
    return &*m_pages.insert(index, rows);
}

QVariant ResultGridModel::rawValue(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_fieldNames.size())
        return {};
    // With 256 rows a page, row 600 is at offset 88 of page 2, which starts at row 512.
    const Page *rows = page(row / m_pageRows);
    const int offset = row % m_pageRows;
    // A page may hold fewer rows than its size, as the last one usually does; cells beyond its end
    // are invalid values.
    if (!rows || offset >= rows->size())
        return {};
    return rows->at(offset).value(column);
}

int ResultGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ResultGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fieldNames.size());
}

QString ResultGridModel::displayText(const GridColumn &column, const QVariant &value)
{
    // Tested first, so that a null number shows as blank and not as zero.
    if (value.isNull())
        return QString();
    switch (column.kind) {
    case GridColumn::Kind::DateTime:
        return DbSession::toDateTime(value).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case GridColumn::Kind::Date:
        return DbSession::toDateTime(value).toString(QStringLiteral("yyyy-MM-dd"));
    case GridColumn::Kind::Number:
        return formatNumber(value.toDouble(), decimalsPattern(column.decimals));
    case GridColumn::Kind::Text:
        break;
    }
    return value.toString();
}

QVariant ResultGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The statement may select more fields than there are column descriptions; the extra ones show
    // their raw value, without alignment.
    const bool described = index.column() < m_columns.size();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant value = rawValue(index.row(), index.column());
        return described ? QVariant(displayText(m_columns.at(index.column()), value)) : value;
    }
    case Qt::TextAlignmentRole:
        return described ? QVariant::fromValue(m_columns.at(index.column()).alignment) : QVariant();
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        const GridColourRule &rule = role == Qt::BackgroundRole ? m_background : m_foreground;
        if (!rule)
            return {};
        const QColor colour = rule(*this, index.row(), index.column());
        // An invalid colour from the rule leaves the view's default in place.
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section < m_columns.size())
            return m_columns.at(section).title;
        // Fields without a description are headed by their database name.
        return m_fieldNames.value(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace platform
