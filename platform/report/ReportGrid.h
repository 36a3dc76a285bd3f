#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <Qt>

#include <functional>
#include <memory>

class QAbstractItemModel;

namespace platform {

class PrintoutJob;

// One printed column of a grid report: the grid passes exactly the columns it shows, so a column
// hidden on screen (for example for want of the query right) never reaches paper, PDF or Excel.
struct ReportGridColumn
{
    QString title;
    int modelColumn = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool summed = false;
    QString format; // number pattern ("0.00", "#.00", "#,##0.00") or date pattern; empty: as shown
    QString group;  // a heading over consecutive columns of the same group, above their titles
    // What the whole result holds at its widest, as the database tells it cheaply: the widest
    // text the column prints (a number's extremes, formatted), or for texts the most characters
    // of a value. A column is never narrower than a number, date or id it holds.
    QString widest;
    int longest = 0;
};

// The rows of a grid report in order, once from the first: what printing and the exports read,
// so that a long result is read in one pass instead of a page at a time.
class ReportRowCursor
{
public:
    // How long a printout waits for rows before it tells its progress again (and hears whether it
    // is still wanted).
    static constexpr int kProgressWait = 50;

    virtual ~ReportRowCursor() = default;
    // The next row's values by model column, as the grid's value role gives them; false at the end.
    virtual bool next(QVariantList &values) = 0;
    // Whether next() has its answer at hand, waiting up to `msecs` for it: rows read elsewhere may
    // take a while to come (a shared server sends a result whole), and the window keeps
    // repainting meanwhile.
    virtual bool waitForRows(int msecs)
    {
        Q_UNUSED(msecs);
        return true;
    }
};

// The rows of a grid report. The model is read, not owned, and must outlive the document built
// on it. With no columns the template's own columns are bound to the model by their source name.
// footer holds optional texts per printed column (the grid's own footer, sums computed by the
// database); where a summed column has no text the engine sums the rows itself.
struct ReportGrid
{
    const QAbstractItemModel *model = nullptr;
    QList<ReportGridColumn> columns;
    QStringList footer;
    // The model role that gives a cell's value as stored (a date as a date, an amount as a number),
    // so that the column's format prints it and the Excel export keeps its type.
    int valueRole = Qt::DisplayRole;
    // Opens the rows in order from a row on (0: the first; the model's rows when not given).
    // Every cursor of one report reads the same rows. Throws DbError.
    std::function<std::unique_ptr<ReportRowCursor>(qint64 firstRow)> openRows;
    // Reads what the whole result holds at its widest into the columns (`widest`, `longest`), when
    // a document is made of the report: a report made but never printed reads nothing.
    std::function<void(QList<ReportGridColumn> &columns)> measureColumns;
    // The job that reads the rows, where one does: the document keeps it, and a window showing
    // the document hears from it.
    std::shared_ptr<PrintoutJob> job;
};

} // namespace platform
