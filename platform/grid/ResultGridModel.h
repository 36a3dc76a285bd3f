#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/ResultGridLadder.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>

#include <memory>

class QSqlQuery;

namespace platform {

class DbSession;

// The rows of a result grid, read from the database a page at a time: only the pages around
// what is shown are held, so a query of a million rows costs the memory of a few screens on
// every backend. A page next to one held is read by seeking on the first order column from the
// held page's edge, a page near the end by reading the order backwards, and a page elsewhere,
// once the footer's count has brought the ladder of the order's values, by seeking from the
// nearest rung, so neither scrolling on nor jumping anywhere makes the database walk the rows
// before. Values are formatted by column kind; colours and alignment are applied.
class ResultGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The value of a cell as its column's kind holds it: a date-time or date as QDateTime or
    // QDate, a number as double, a text as text (what printouts format and exports keep typed).
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit ResultGridModel(QObject *parent = nullptr);

    // Rows per page read, and how many pages are held at most (the least recently used goes).
    // Pages held so far are dropped and read anew.
    void setPaging(int pageRows, int heldPages);
    int pageRows() const { return m_pageRows; }

    void setColumns(const QList<GridColumn> &columns) { m_columns = columns; }
    void setBackgroundRule(GridColourRule rule) { m_background = std::move(rule); }
    void setForegroundRule(GridColourRule rule) { m_foreground = std::move(rule); }

    // Shows the rows of `query` ordered by `orderBy` (comma-separated expressions, each
    // optionally followed by "desc") and then by every selected column, so that pages read one
    // after another fit together whatever `orderBy` leaves tied: tied rows are alike in every
    // shown value. Reads the first page now; throws DbError (the model is then empty). Until the
    // number of rows is known (a first page that is not full tells it, or setTotalRows()), the
    // model grows a page at a time as the view asks for more.
    void setQuery(DbSession &db, const QueryBuilder &query, const QString &orderBy);
    // The number of rows counted apart from the pages (the footer's count).
    void setTotalRows(qint64 rows);
    // The rungs read with the footer's count; a new query drops them. Until they come, a page
    // far from the pages held and from both ends is read by position.
    void setLadder(const ResultGridLadder &ladder) { m_ladder = ladder; }
    const ResultGridLadder &ladder() const { return m_ladder; }
    // Rows between rungs of the ladder read with the footer's count; by default a page's, so that
    // a page read from its rung steps over no row where the order's first values are unique.
    void setLadderSpacing(int rows) { m_ladderSpacing = qMax(1, rows); }
    int ladderSpacing() const { return m_ladderSpacing > 0 ? m_ladderSpacing : m_pageRows; }
    bool isRowCountKnown() const { return m_known; }
    void clear();

    // Reads the rows of held pages that nothing has looked at yet, so that no result stays with
    // the driver: the first page's once it is painted (its owner calls this then), any other
    // right after the event that read it.
    void readPendingRows() const;

    // The value as the database returned it, unformatted (invalid when the page cannot be read).
    QVariant rawValue(int row, int column) const;
    // How many pages are held now.
    int heldPages() const { return int(m_pages.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The text a value of `column` shows (also used by printouts).
    static QString displayText(const GridColumn &column, const QVariant &value);
    // A value as ValueRole gives it for `column`.
    static QVariant typedValue(const GridColumn &column, const QVariant &value);

    // What a printout reads the whole result with in one pass: the session (null when unbound),
    // the query and its whole order, and the columns.
    DbSession *session() const { return m_db; }
    const QueryBuilder &query() const { return m_query; }
    const QString &order() const { return m_order; }
    const QList<GridColumn> &columns() const { return m_columns; }

private:
    // The rows of one page; each holds the selected values and, last, the value of the first order
    // column. A result the driver keeps whole (the shared server's) is turned into values a row at
    // a time, when the row is first looked at: turning a whole page first held the first rows
    // back by about as long as the server took for them, though a screen shows a tenth of them.
    class Page
    {
    public:
        qsizetype size() const { return m_rows.size(); }
        bool isEmpty() const { return m_rows.isEmpty(); }
        const QVariantList &at(qsizetype row) const;
        // Reads the rows not looked at yet, so that the result goes back to the driver.
        void readAll() const;
        bool isPending() const { return bool(m_source); }
        // A row could not be read (the connection was closed meanwhile): it shows empty.
        bool isBroken() const { return m_broken; }
        const QVariantList &first() const { return at(0); }
        const QVariantList &last() const { return at(size() - 1); }
        // Rows read eagerly: `rows` as they are.
        void setRows(QList<QVariantList> rows) { m_rows = std::move(rows); }
        // Rows left in `result` (a query that can go to any of its rows), read when looked at;
        // `reversed`: the page shows them last first. `keyless`: no order column is appended.
        void setSource(QSqlQuery &&result, qsizetype rows, int width, bool reversed, bool keyless);

    private:
        mutable QList<QVariantList> m_rows;          // an empty row is one not read yet
        mutable std::shared_ptr<QSqlQuery> m_source; // null once every row is read
        mutable qsizetype m_unread = 0;
        int m_width = 0;
        bool m_reversed = false;
        bool m_keyless = false;
        mutable bool m_broken = false;
    };
    const Page *page(int index) const;
    // Lets go of the ladder, freed on a thread of the background pool.
    void dropLadder();
    Page readPage(int index) const;
    Page run(const QString &condition, const QVariant &key, bool reverse, qint64 limit, qint64 offset) const;
    void hold(int index, const Page &rows) const;
    // readPendingRows() once the event that read a page is through.
    void readPendingLater() const;
    void drop(int index) const;

    QList<GridColumn> m_columns;
    GridColourRule m_background;
    GridColourRule m_foreground;
    DbSession *m_db = nullptr;
    QueryBuilder m_query;
    QString m_key; // the first order column, sought on
    bool m_keyDescending = false;
    QString m_order;   // the whole order, forwards
    QString m_reverse; // and backwards
    int m_width = 0;
    int m_pageRows = 256;
    int m_heldPages = 16;
    int m_rows = 0;
    bool m_known = true;
    ResultGridLadder m_ladder;
    int m_ladderSpacing = 0; // 0: a page's rows
    mutable QStringList m_fieldNames;
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_recent;        // held pages, most recently used last
    mutable bool m_readPending = false; // readPendingLater() is on its way
};

} // namespace platform
