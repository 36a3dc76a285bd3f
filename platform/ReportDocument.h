#pragma once

#include "platform/ReportGrid.h"
#include "platform/ReportPage.h"
#include "platform/ReportTemplate.h"

#include <QMap>
#include <QPageLayout>
#include <QVariant>
#include <functional>

class QPainter;
class QPrinter;

namespace platform {

// A template filled with the report variables and, for a grid report, the grid's rows, laid out
// into pages. The variables are taken from ReportVariables when the document is built; the rows
// are read from the grid's model page by page when a page is drawn, so a long listing costs
// memory per page, not per row. The model must not change while the document is in use.
class ReportDocument
{
public:
    // An empty report: one blank A4 page (what a print window shows when its template is missing).
    ReportDocument();
    // Fetches every row the model can still fetch, then lays the pages out.
    explicit ReportDocument(const ReportTemplate &reportTemplate, const ReportGrid &grid = ReportGrid());

    const ReportTemplate &reportTemplate() const { return m_template; }
    QPageLayout pageLayout() const { return m_layout; }
    // Another paper or margins (the preview's page set-up); the pages are laid out anew.
    void setPageLayout(const QPageLayout &layout);

    int pageCount() const { return m_pageCount; }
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
    bool print(QPrinter *printer, QString *error = nullptr) const;
    bool exportPdf(const QString &path, QString *error = nullptr) const;
    // Grid reports only: a header line, one line per row and the footer line.
    bool exportXlsx(const QString &path, QString *error = nullptr) const;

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
    };

    void resolveColumns(const ReportGrid &grid);
    void computeFooter(const QStringList &given);
    void layoutColumns();
    void fitColumnsToContent(double available);
    void layoutPages();
    QString substitute(const ReportItem &item, int pageIndex) const;
    void addBand(ReportPage &page, const ReportBand &band, const QPointF &origin, int pageIndex) const;
    void addTable(ReportPage &page, int pageIndex) const;
    bool paintAll(QPainter *painter, int fromPage, int toPage, const std::function<bool()> &newPage) const;

    ReportTemplate m_template;
    ReportTable m_table;
    QPageLayout m_layout;
    QMap<QString, QVariant> m_variables;
    const QAbstractItemModel *m_model = nullptr;
    int m_valueRole = Qt::DisplayRole;
    bool m_hasGrid = false;
    QList<Column> m_columns;
    QStringList m_footer;
    int m_rowCount = 0;
    int m_rowsPerPage = 1;
    double m_headerHeight = 0;
    QList<double> m_lineHeights; // per row and footer line when rows take their own heights
    QList<int> m_pageFirst;      // the first line of each page then
    int m_pageCount = 1;
    double m_tableTop = 0;
};

} // namespace platform
