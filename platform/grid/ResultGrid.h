#pragma once

#include "platform/grid/GridColumn.h"
#include "platform/grid/ResultGridTotals.h"
#include "platform/report/ReportExport.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QTableView;

namespace platform {

class DbSession;
class GridBand;
class Prompter;
class QueryBuilder;
class ReportTemplate;
class ResultGridModel;

// The result grid of query windows: a table view over rows fetched lazily from the database,
// optional group headers above the column titles, and a sum footer ("合计", the row count and
// column sums from one aggregate over the same conditions) shown only while rows are shown.
// Columns of numbers, dates and ids are widened to their widest value shown and the footer's
// figure, so these are never cut. The first page shows at once; the aggregate runs on a connection of its own
// off the window thread and fills the footer when it is ready, so a long count never holds the window;
// after it, that connection reads the ladder of the order's values (ResultGridLadder), from which a
// jump far into a long result reads its page.
// Its context menu exports the result to Excel or PDF as its printout shows it (act_exportXlsx,
// act_exportPdf), without a preview first; both are disabled while the grid shows no rows.
class ResultGrid : public QWidget
{
    Q_OBJECT

public:
    explicit ResultGrid(QWidget *parent = nullptr);
    ~ResultGrid() override;

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }

    // Runs `query` ordered by `orderBy` (see ResultGridModel::setQuery) and shows its first rows;
    // the footer comes from the aggregate of the same conditions when it is ready (totalsReady).
    // With no row the grid is unbound and the footer hidden. Returns rowCount(). Throws DbError
    // (the grid is then empty). Opening again or clearing drops the answer of a running count.
    qint64 open(DbSession &db, const QueryBuilder &query, const QString &orderBy);
    void clear();

    // The number of rows: all of them once counted; while the count runs, those read so far.
    qint64 rowCount() const;
    bool hasRows() const;
    // True while the aggregate of the last query runs.
    bool isCounting() const;
    // Runs `action` once the footer's figures are in (what a printout of the footer needs): at
    // once when nothing is being counted, else when the count's answer arrives, provided
    // `context` is still there. A request made while another waits replaces it; querying again
    // drops it. While one waits, printPending(true).
    void whenTotalsReady(QObject *context, std::function<void()> action);
    bool isPrintPending() const { return bool(m_pending); }
    // True while the footer shows the count and sums (while they are counted its place is blank).
    bool isFooterShown() const;
    // The footer's text in `column` for the whole result; empty while it is being counted.
    QString footerText(int column) const;
    // The column sums of the last query, by column (Footer::Sum columns only); 0 while counting.
    double columnSum(int column) const;

    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const;
    // The shown columns in their on-screen order (what printouts and exports show).
    QList<int> visibleColumns() const;

    void setBackgroundRule(GridColourRule rule);
    void setForegroundRule(GridColourRule rule);

    // The template the window prints the grid with: its exports take the same paper, headings and
    // column widths. Without one they print the grid's own columns on a plain page.
    void setReportTemplate(const ReportTemplate &reportTemplate);
    // Where the exports tell a failure; without one, in a message box.
    void setPrompter(Prompter *prompter);
    // Names the file of an export from the context menu; without one, the save dialog asks.
    void setExportPathChooser(std::function<QString(ReportExportFormat)> chooser);
    // Writes the current result to `path` as its printout shows it: the shown columns, the rows
    // read once in order, the footer's figures. False with a reason in error; a cancel through
    // `progress` leaves no file.
    bool exportReport(ReportExportFormat format, const QString &path, QString *error = nullptr,
                      const ReportProgress &progress = {}) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QTableView *view() const { return m_view; }
    ResultGridModel *model() const { return m_model; }
    GridBand *footer() const { return m_footer; }
    GridBand *groupHeader() const { return m_groups; }

signals:
    // The footer's count and sums arrived (or failed: the footer then stays hidden).
    void totalsReady();
    // A printout waits for the footer's figures (true) or no longer does (false).
    void printPending(bool pending);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutParts();
    void totalsFinished(const ResultGridTotals::Result &result);
    void dropPending();
    void updateFooter();
    void updateGroups();
    // Measures the values of the first page, the rows on screen at once, and widens.
    void widenToValues();
    // Measures the rest of the first page, as soon as the window thread is free again.
    void measureRestLater();
    // Takes rows [first, last) of the first page into m_widest.
    void measureRows(int first, int last);
    // Gives the row numbers the width the footer's count may need, while it is not in.
    void reserveRowNumbers();
    // Shows the footer's count of rows, the rows after the first page appended to the view.
    void showCountedRows(qint64 rows);
    // Widens each measured column to its widest value and its footer's figure.
    void widenColumns();
    void exportWithDialog(ReportExportFormat format);
    void updateExportActions();

    QList<GridColumn> m_columns;
    QTableView *m_view = nullptr;
    ResultGridModel *m_model = nullptr;
    GridBand *m_footer = nullptr;
    GridBand *m_groups = nullptr;
    qint64 m_rowCount = 0;
    bool m_footerFilled = false; // the footer shows the figures (its place is kept while counting)
    QHash<int, double> m_sums;
    // Per column, the widest value of the first page measured so far; -1 for a text column that
    // holds names, which keeps its width.
    QList<int> m_widest;
    quint64 m_measureTicket = 0; // the open() whose rows a pending measuring is for
    int m_restFrom = 0;          // the rows of the first page still to measure, [from, to)
    int m_restTo = 0;
    QList<int> m_summed; // the Sum columns, in the order of the aggregate's sums
    ResultGridTotals *m_totals = nullptr;
    bool m_countAfterPaint = false;  // the count waits for the first rows painted
    std::function<void()> m_pending; // waits for the footer's figures
    QPointer<QObject> m_pendingContext;
    std::unique_ptr<ReportTemplate> m_reportTemplate;
    Prompter *m_prompter = nullptr;
    std::function<QString(ReportExportFormat)> m_exportPath;
    QAction *act_exportXlsx = nullptr;
    QAction *act_exportPdf = nullptr;
    // The export being written, while it runs: no second one is started meanwhile.
    QPointer<ReportExportTask> m_export;
};

} // namespace platform
