#pragma once

#include "platform/GridColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace platform {

class DbSession;

// The rows of a result grid, read from the database a page at a time: only the pages around
// what is shown are held, so a query of a million rows costs the memory of a few screens on
// every backend. Values are formatted by column kind; colours and alignment are applied.
class ResultGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ResultGridModel(QObject *parent = nullptr);

    // Rows per page read, and how many pages are held at most (the least recently used goes).
    // Pages held so far are dropped and read anew.
    void setPaging(int pageRows, int heldPages);

    void setColumns(const QList<GridColumn> &columns) { m_columns = columns; }
    void setBackgroundRule(GridColourRule rule) { m_background = std::move(rule); }
    void setForegroundRule(GridColourRule rule) { m_foreground = std::move(rule); }

    // Shows the `rowCount` rows of `statement` (a select without "order by"), ordered by
    // `orderBy` and then by every selected column, so that pages read one after another fit
    // together whatever `orderBy` leaves tied: tied rows are alike in every shown value. Reads
    // the first page now; throws DbError (the model is then empty).
    void setQuery(DbSession &db, const QString &statement, const QString &orderBy, const QVariantMap &binds,
                  qint64 rowCount);
    void clear();

    // The value as the database returned it, unformatted (invalid when the page cannot be read).
    QVariant rawValue(int row, int column) const;
    // How many pages are held now.
    int heldPages() const { return int(m_pages.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a value of `column` shows (also used by printouts).
    static QString displayText(const GridColumn &column, const QVariant &value);

private:
    using Page = QList<QVariantList>;
    const Page *page(int index) const;
    Page readPage(int index) const;

    QList<GridColumn> m_columns;
    GridColourRule m_background;
    GridColourRule m_foreground;
    DbSession *m_db = nullptr;
    QString m_pageStatement;
    QVariantMap m_binds;
    int m_pageRows = 256;
    int m_heldPages = 16;
    int m_rows = 0;
    QStringList m_fieldNames;
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_recent; // held pages, most recently used last
};

} // namespace platform
