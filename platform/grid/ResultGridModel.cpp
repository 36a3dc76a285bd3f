#include "platform/grid/ResultGridModel.h"

#include "platform/BackgroundTask.h"
#include "platform/db/DbSession.h"
#include "platform/report/ReportFormat.h"

#include <QBrush>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace platform {

namespace {
const QString kLimit = QStringLiteral("grid_limit");
const QString kOffset = QStringLiteral("grid_offset");
const QString kKey = QStringLiteral("grid_key");

// A value read from the first order column, bound back to seek from it: date-times go back in
// the canonical form every backend compares alike.
QVariant keyBinding(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return DbSession::dateTimeValue(value.toDateTime());
    return value;
}

// The `width` values of the row `query` stands on (empty ones without a query: a row that could
// not be read), and an empty place for the order column when the grid has no key of its own.
QVariantList rowAt(const QSqlQuery *query, int width, bool keyless)
{
    QVariantList values;
    values.reserve(width + (keyless ? 1 : 0));
    for (int c = 0; c < width; ++c)
        values.append(query ? query->value(c) : QVariant());
    if (keyless)
        values.append(QVariant());
    return values;
}

} // namespace

ResultGridModel::ResultGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void ResultGridModel::Page::setSource(QSqlQuery &&result, qsizetype rows, int width, bool reversed,
                                      bool keyless)
{
    m_rows = QList<QVariantList>(rows);
    m_unread = rows;
    m_width = width;
    m_reversed = reversed;
    m_keyless = keyless;
    if (rows > 0)
        m_source = std::make_shared<QSqlQuery>(std::move(result));
}

const QVariantList &ResultGridModel::Page::at(qsizetype row) const
{
    QVariantList &values = m_rows[row];
    if (!values.isEmpty() || !m_source)
        return values;
    // A connection closed since leaves its rows unreadable: they show empty, like a page that
    // could not be read.
    const QSqlDriver *driver = m_source->driver();
    const bool readable = driver && driver->isOpen() && m_source->seek(m_reversed ? size() - 1 - row : row);
    if (!readable)
        m_broken = true;
    values = rowAt(readable ? m_source.get() : nullptr, m_width, m_keyless);
    if (--m_unread == 0)
        m_source.reset();
    return values;
}

void ResultGridModel::Page::readAll() const
{
    for (qsizetype row = 0; m_source && row < size(); ++row)
        at(row);
}

void ResultGridModel::setPaging(int pageRows, int heldPages)
{
    m_pageRows = qMax(1, pageRows);
    m_heldPages = qMax(2, heldPages);
    m_pages.clear();
    m_recent.clear();
}

void ResultGridModel::setQuery(DbSession &db, const QueryBuilder &query, const QString &orderBy)
{
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    m_fieldNames.clear();
    m_db = &db;
    m_query = query;
    m_width = query.columnCount();
    m_rows = 0;
    m_known = true;
    dropLadder();

    QStringList forward;
    QStringList backward;
    m_key.clear();
    for (const QString &text : orderBy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const GridOrderTerm term = gridOrderTerm(text);
        if (m_key.isEmpty()) {
            m_key = term.expression;
            m_keyDescending = term.descending;
        }
        forward.append(term.descending ? term.expression + QStringLiteral(" desc") : term.expression);
        backward.append(term.descending ? term.expression : term.expression + QStringLiteral(" desc"));
    }
    for (int i = 1; i <= m_width; ++i) {
        forward.append(QString::number(i));
        backward.append(QString::number(i) + QStringLiteral(" desc"));
    }
    m_order = forward.join(QLatin1Char(','));
    m_reverse = backward.join(QLatin1Char(','));

    try {
        const Page first = run(QString(), QVariant(), false, m_pageRows, 0);
        m_rows = int(first.size());
        m_known = first.size() < m_pageRows;
        if (!first.isEmpty())
            hold(0, first);
    } catch (const DbError &) {
        m_db = nullptr;
        m_rows = 0;
        m_known = true;
        m_fieldNames.clear();
        m_pages.clear();
        m_recent.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

void ResultGridModel::setTotalRows(qint64 rows)
{
    const int total = int(qMin<qint64>(rows, std::numeric_limits<int>::max()));
    if (!m_db || total == m_rows) {
        m_known = true;
        return;
    }
    if (total > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, total - 1);
        m_rows = total;
        m_known = true;
        endInsertRows();
    } else {
        // Rows went away between the first page and the count: show what the count says.
        beginRemoveRows(QModelIndex(), total, m_rows - 1);
        m_rows = total;
        m_known = true;
        m_pages.clear();
        m_recent.clear();
        endRemoveRows();
    }
}

void ResultGridModel::dropLadder()
{
    // A ladder holds thousands of keys, made on the counting thread: freeing them on the window
    // thread held the first rows of the next search.
    if (!m_ladder.isEmpty())
        backgroundPool()->start([old = std::exchange(m_ladder, ResultGridLadder())] {});
}

void ResultGridModel::clear()
{
    beginResetModel();
    m_db = nullptr;
    m_rows = 0;
    m_known = true;
    dropLadder();
    m_width = 0;
    m_fieldNames.clear();
    m_query = QueryBuilder();
    m_pages.clear();
    m_recent.clear();
    endResetModel();
}

ResultGridModel::Page ResultGridModel::run(const QString &condition, const QVariant &key, bool reverse,
                                           qint64 limit, qint64 offset) const
{
    QVariantMap binds = m_query.binds();
    binds.insert(kLimit, limit);
    binds.insert(kOffset, offset);
    if (!condition.isEmpty())
        binds.insert(kKey, keyBinding(key));
    const QString sql = m_query.seekStatement(m_key.isEmpty() ? QStringList() : QStringList{m_key}, condition,
                                              reverse ? m_reverse : m_order) +
                        QStringLiteral(" limit :grid_limit offset :grid_offset");
    QSqlQuery query = m_db->execPlanned(sql, binds);
    const QSqlRecord record = query.record();
    if (m_fieldNames.isEmpty()) {
        for (int i = 0; i < m_width && i < record.count(); ++i)
            m_fieldNames.append(record.fieldName(i));
    }
    const int width = record.count();
    Page page;
    const int held = query.isForwardOnly() ? -1 : query.size();
    if (held >= 0) {
        page.setSource(std::move(query), held, width, reverse, m_key.isEmpty());
        return page;
    }
    QList<QVariantList> rows;
    while (query.next())
        rows.append(rowAt(&query, width, m_key.isEmpty()));
    if (reverse)
        std::reverse(rows.begin(), rows.end());
    page.setRows(std::move(rows));
    return page;
}

ResultGridModel::Page ResultGridModel::readPage(int index) const
{
    const qint64 first = qint64(index) * m_pageRows;
    const int expected = m_known ? int(qMin<qint64>(m_pageRows, m_rows - first)) : m_pageRows;
    const QString after =
        m_key + (m_keyDescending ? QStringLiteral("<=:grid_key") : QStringLiteral(">=:grid_key"));
    const QString before =
        m_key + (m_keyDescending ? QStringLiteral(">=:grid_key") : QStringLiteral("<=:grid_key"));

    // Next to a held page: seek from its edge, skipping the rows there that tie with the edge's
    // order value (they are already shown). A page that ties throughout gives no edge to seek
    // from. A seek that comes back short (rows with an empty order value lie beyond) is read
    // again by position.
    if (!m_key.isEmpty()) {
        const auto previous = m_pages.constFind(index - 1);
        if (previous != m_pages.cend() && !previous->isEmpty() && !previous->last().last().isNull()) {
            const QVariant edge = previous->last().last();
            int tied = 0;
            while (tied < previous->size() && previous->at(previous->size() - 1 - tied).last() == edge)
                ++tied;
            if (tied < previous->size()) {
                Page rows = run(after, edge, false, expected, tied);
                if (rows.size() == expected)
                    return rows;
            }
        }
        const auto next = m_pages.constFind(index + 1);
        if (next != m_pages.cend() && !next->isEmpty() && !next->first().last().isNull()) {
            const QVariant edge = next->first().last();
            int tied = 0;
            while (tied < next->size() && next->at(tied).last() == edge)
                ++tied;
            if (tied < next->size()) {
                Page rows = run(before, edge, true, expected, tied);
                if (rows.size() == expected)
                    return rows;
            }
        }
    }
    // Elsewhere from the nearest rung at or before the page, unless an end is nearer: seek the
    // rung's value and step over the rows from where its run began. Rows without a value are
    // one run, sought as such. Rows written since the count move the page by as many rows, but
    // it is still one run of the order as it is now; one that comes back short (rows went away,
    // or rows without a value lie beyond) is read by position.
    const qint64 fromEnd = m_known ? m_rows - first - expected : std::numeric_limits<qint64>::max();
    const ResultGridLadder::Rung *rung = m_key.isEmpty() ? nullptr : m_ladder.below(first);
    if (rung && first - rung->start < qMin(first, fromEnd)) {
        Page rows = rung->key.isNull() ? run(m_key + QStringLiteral(" is null"), QVariant(), false, expected,
                                             first - rung->start)
                                       : run(after, rung->key, false, expected, first - rung->start);
        if (rows.size() == expected)
            return rows;
    }
    // Else by position, counted from the nearer end: the last page is the first rows of the
    // order read backwards.
    if (m_known && first >= m_rows / 2)
        return run(QString(), QVariant(), true, expected, m_rows - first - expected);
    return run(QString(), QVariant(), false, expected, first);
}

void ResultGridModel::hold(int index, const Page &rows) const
{
    if (m_recent.size() >= m_heldPages)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(index);
    m_pages.insert(index, rows);
}

void ResultGridModel::readPendingLater() const
{
    // Right after the event that read the page (a paint, a scroll): a result left with the driver
    // across a reconnect would have the new connection told to free a statement it never had.
    if (m_readPending)
        return;
    m_readPending = true;
    QTimer::singleShot(0, const_cast<ResultGridModel *>(this), [this] {
        m_readPending = false;
        readPendingRows();
    });
}

void ResultGridModel::readPendingRows() const
{
    QList<int> broken;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        it->readAll();
        if (it->isBroken())
            broken.append(it.key());
    }
    for (int index : std::as_const(broken))
        drop(index);
}

void ResultGridModel::drop(int index) const
{
    // A page with rows that could not be read is read again the next time it is looked at.
    m_pages.remove(index);
    m_recent.removeOne(index);
}

const ResultGridModel::Page *ResultGridModel::page(int index) const
{
    const auto held = m_pages.constFind(index);
    if (held != m_pages.cend()) {
        m_recent.removeOne(index);
        m_recent.append(index);
        return &*held;
    }
    if (!m_db)
        return nullptr;
    try {
        hold(index, readPage(index));
    } catch (const DbError &) {
        // A page that cannot be read (the connection went away) shows empty cells; the next
        // look at it tries again.
        return nullptr;
    }
    readPendingLater();
    return &m_pages.find(index).value();
}

bool ResultGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_db && !m_known;
}

void ResultGridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const int index = m_rows / m_pageRows;
    Page rows;
    try {
        rows = readPage(index);
    } catch (const DbError &) {
        return;
    }
    if (rows.size() < m_pageRows)
        m_known = true;
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), m_rows, m_rows + int(rows.size()) - 1);
    hold(index, rows);
    readPendingLater();
    m_rows += int(rows.size());
    endInsertRows();
}

QVariant ResultGridModel::rawValue(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_fieldNames.size())
        return {};
    const Page *rows = page(row / m_pageRows);
    const int offset = row % m_pageRows;
    if (!rows || offset >= rows->size())
        return {};
    const QVariant value = rows->at(offset).value(column);
    if (rows->isBroken())
        drop(row / m_pageRows);
    return value;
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

QVariant ResultGridModel::typedValue(const GridColumn &column, const QVariant &value)
{
    if (value.isNull())
        return value;
    switch (column.kind) {
    case GridColumn::Kind::DateTime:
        return DbSession::toDateTime(value);
    case GridColumn::Kind::Date:
        return DbSession::toDateTime(value).date();
    case GridColumn::Kind::Number:
        return value.toDouble();
    case GridColumn::Kind::Text:
        break;
    }
    return value;
}

QVariant ResultGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool described = index.column() < m_columns.size();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant value = rawValue(index.row(), index.column());
        return described ? QVariant(displayText(m_columns.at(index.column()), value)) : value;
    }
    case ValueRole: {
        const QVariant value = rawValue(index.row(), index.column());
        return described ? typedValue(m_columns.at(index.column()), value) : value;
    }
    case Qt::TextAlignmentRole:
        return described ? QVariant::fromValue(m_columns.at(index.column()).alignment) : QVariant();
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        const GridColourRule &rule = role == Qt::BackgroundRole ? m_background : m_foreground;
        if (!rule)
            return {};
        const QColor colour = rule(*this, index.row(), index.column());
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
        return m_fieldNames.value(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace platform
