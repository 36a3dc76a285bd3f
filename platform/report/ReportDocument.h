#pragma once

#include "platform/report/ReportGrid.h"
#include "platform/report/ReportPage.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/ReportTextRuns.h"

#include <QMap>
#include <QPageLayout>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPainter;
class QPrinter;

namespace platform {

struct ReportSheet;

// How far a long printout has come: `done` of `total` lines. Returning false stops the work.
using ReportProgress = std::function<bool(qint64 done, qint64 total)>;

// A template filled with the report variables and, for a grid report, the grid's rows, laid out
// into pages. The variables are taken from ReportVariables when the document is built. Columns
// are fitted to the widest values the grid reports and to the first rows, never by reading every
// row; printing and the exports read the rows once, in order, from the grid's row cursor, and the
// preview reads a page's rows from the model when the page is drawn, so a long listing costs
// memory per page, not per row. Where rows take heights of their own (a long name wrapping), the
// pages are laid out by reading the rows in order, the first ones at once and the rest as asked
// (layOutMore, layOut). The model must not change while the document is in use.
class ReportDocument
{
public:
    // An empty report: one blank A4 page (what a print window shows when its template is missing).
    ReportDocument();
    // Fetches every row the model can still fetch, fits the columns and lays out the first pages.
    explicit ReportDocument(const ReportTemplate &reportTemplate, const ReportGrid &grid = ReportGrid());

    // The sheet an Excel export of `grid` in `reportTemplate` writes: its columns fitted as the
    // printout fits them, without laying out a page or reading a row, so that the window building
    // it does not wait. Columns with no grid to print leave the sheet without columns.
    static ReportSheet sheetOf(const ReportTemplate &reportTemplate, const ReportGrid &grid);

    const ReportTemplate &reportTemplate() const { return m_template; }
    QPageLayout pageLayout() const { return m_layout; }
    // Another paper or margins (the preview's page set-up); the pages are laid out anew.
    void setPageLayout(const QPageLayout &layout);

    // The pages laid out so far: all of them once isLaidOut().
    int pageCount() const { return m_pageCount; }
    bool isLaidOut() const { return m_laidOut; }
    // Lays out up to `rows` more rows, waiting (without events) for rows still on their way;
    // returns isLaidOut(). A row that cannot be read ends the layout where it is.
    bool layOutMore(int rows) const;
    // Lays out up to `rows` more of the rows already read, never waiting: what a window does
    // between its events. Returns isLaidOut().
    bool layOutReady(int rows) const;
    // The job reading the rows, where one does (its rowsArrived() tells a window to lay out more).
    std::shared_ptr<PrintoutJob> job() const { return m_job; }
    // Lays out every row, telling `progress` as it goes; false when progress stopped it.
    bool layOut(const ReportProgress &progress = {}) const;
    // The rows laid out so far.
    int rowsLaidOut() const;
    // The elements of one page (0-based), built on demand.
    ReportPage page(int index) const;

    // The grid part: printed columns in order, row count, cell and footer texts as printed.
    bool hasGrid() const { return m_hasGrid; }
    int rowCount() const { return m_rowCount; }
    QStringList columnTitles() const;
    QString cellText(int row, int column) const;
    QVariant cellValue(int row, int column) const;
    bool columnSummed(int column) const { return m_columns.value(column).summed; }
    QString columnFormat(int column) const { return m_columns.value(column).format; }
    double columnWidth(int column) const { return m_columns.value(column).width; }
    // Empty when the template switches the footer off.
    QStringList footerTexts() const { return m_footer; }

    // Draws one page with the paper's top-left corner at the painter's origin.
    void render(QPainter *painter, int pageIndex, double pixelsPerMm) const;

    // Each returns false with a reason in error; nothing is shown to the operator.
    // `progress` hears of every page (every thousand rows for Excel) and may stop the work, which
    // then fails with the reason that it was cancelled (a file begun is removed).
    bool print(QPrinter *printer, QString *error = nullptr, const ReportProgress &progress = {}) const;
    bool exportPdf(const QString &path, QString *error = nullptr, const ReportProgress &progress = {}) const;
    // Grid reports only: a header line, one line per row and the footer line.
    bool exportXlsx(const QString &path, QString *error = nullptr, const ReportProgress &progress = {}) const;
    // A copy to print or export on a worker thread, which then reads nothing of the window's: rows
    // of the window's own model or transaction are read into it here, on the window's thread; a
    // job's rows it reads from the job's one reading, and a layout not finished starts anew there.
    // Throws DbError.
    ReportDocument forWorker() const;
    // The grid part as the Excel export writes it (see ReportXlsxExport.h), to be written on
    // another thread with the rows read there.
    ReportSheet sheet() const;

private:
    struct Column
    {
        QString title;
        int modelColumn = -1; // -1: a template column the rows do not provide
        Qt::Alignment alignment = Qt::AlignLeft;
        bool summed = false;
        QString format;
        double templateWidth = 0; // 0: shares the width the other columns leave
        double width = 0;         // as laid out on the current paper
        QString group;
        QString widest;
        int longest = 0;
        double values = 0; // the widest value, as far as known (mm)
    };
    using CellText = std::function<QString(int line, int column)>;
    // Space between a cell's border and its text (mm).
    static constexpr double cellPadding = 0.8;

    struct ColumnsOnly
    {};
    ReportDocument(const ReportTemplate &reportTemplate, const ReportGrid &grid, ColumnsOnly);
    void resolveColumns(const ReportGrid &grid);
    void computeFooter(const QStringList &given);
    void layoutColumns();
    void fitColumnsToContent(double available);
    void layoutPages();
    // Forgets the pages laid out as rows were read, to lay them out again from the first row.
    void restartRowLayout();
    void placeLine(double height) const;
    // Whether a text may wrap: it has a blank or a Chinese character to break at.
    static bool hasBreak(const QString &text);
    // Whether values of `column` may pass its width and wrap.
    static bool mayWrap(const Column &column);
    double lineHeight(const QStringList &texts, bool footer) const;
    QStringList rowTexts(const QVariantList &values) const;
    std::unique_ptr<ReportRowCursor> openRows(qint64 firstRow = 0) const;
    bool layOutRows(int rows, bool wait) const;
    int lineCount() const { return m_rowCount + (m_footer.isEmpty() ? 0 : 1); }
    // The lines [first, last) of a page.
    std::pair<int, int> pageLines(int pageIndex) const;
    ReportPage buildPage(int index, const CellText &text) const;
    // Draws with the runs shaped beforehand where given (one per element), else with drawText.
    void paintPage(QPainter *painter, const ReportPage &page, double pixelsPerMm,
                   const QList<std::optional<ReportTextRun>> *runs = nullptr) const;
    static double pointScale(QPainter *painter, double pixelsPerMm);
    QString substitute(const ReportItem &item, int pageIndex) const;
    void addBand(ReportPage &page, const ReportBand &band, const QPointF &origin, int pageIndex) const;
    void addTable(ReportPage &page, int pageIndex, const CellText &text) const;
    // A page made ahead of its drawing: its elements, and its texts shaped for a painter of
    // `dpi` drawing at `pixelsPerMm`. Thread-safe once the document is laid out.
    struct MadePage
    {
        ReportPage page;
        QList<std::optional<ReportTextRun>> runs;
    };
    MadePage makePage(int index, const QList<QVariantList> &rows, double pixelsPerMm, int dpi) const;
    // Reads the rows of page `index` into `values` (the cursor at `nextRow`; reset at its end),
    // keeping the window repainting while they come. False when progress stopped it.
    bool readPageRows(std::unique_ptr<ReportRowCursor> &rows, int &nextRow, int index,
                      QList<QVariantList> &values, const ReportProgress &progress) const;
    bool exportPdfInParts(const QString &path, int parts, QString *error,
                          const ReportProgress &progress) const;
    bool paintAll(QPainter *painter, int fromPage, int toPage, const std::function<bool()> &newPage,
                  const ReportProgress &progress, QString *error) const;

    ReportTemplate m_template;
    ReportTable m_table;
    QPageLayout m_layout;
    QMap<QString, QVariant> m_variables;
    const QAbstractItemModel *m_model = nullptr;
    int m_valueRole = Qt::DisplayRole;
    bool m_hasGrid = false;
    QList<Column> m_columns;
    QStringList m_footer;
    mutable int m_rowCount = 0; // fewer when rows went away before they were laid out
    std::function<std::unique_ptr<ReportRowCursor>(qint64 firstRow)> m_openRows;
    std::shared_ptr<PrintoutJob> m_job;
    int m_rowsPerPage = 1;
    double m_headerHeight = 0;
    double m_groupHeight = 0; // the group headings' line above the titles; 0: none
    double m_forRows = 0;     // the height a page has for lines
    bool m_ownHeights = false;
    // Laid out as the rows are read, when rows take their own heights: the height of every line
    // laid out, the first line of each page begun, and the rows still to read.
    mutable QList<float> m_lineHeights;
    mutable QList<int> m_pageFirst;
    mutable double m_pageUsed = 0;
    mutable std::shared_ptr<ReportRowCursor> m_layoutRows;
    mutable bool m_laidOut = true;
    mutable int m_pageCount = 1;
    double m_tableTop = 0;
};

} // namespace platform
