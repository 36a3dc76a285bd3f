#include "platform/report/ReportDocument.h"

#include "platform/db/DbSession.h"

#include "platform/report/ReportFormat.h"
#include "platform/report/ReportTableFit.h"
#include "platform/report/ReportVariables.h"

#include "platform/report/PrintoutJob.h"
#include <QAbstractItemModel>
#include <cmath>

namespace platform {

namespace {

// Rows measured to fit the columns, laid out when the document is made (the first pages, what a
// preview shows at once: laying out more kept its window from answering), and per step after.
constexpr int kSampleRows = 200;
constexpr int kEagerRows = 200;
constexpr int kLayoutStep = 2000;
// Characters of a title that never wraps over a number, date or id.
constexpr int kShortTitle = 4;

QString headerName(const QAbstractItemModel *model, int column)
{
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Rough width of a title in character cells, Chinese characters counting double; only used to
// share the free width between columns the template gives no width.
double titleWeight(const QString &title)
{
    double w = 0;
    for (const QChar c : title)
        w += c.unicode() >= 0x2E80 ? 2 : 1;
    return std::max(w, 6.0);
}

} // namespace

ReportDocument::ReportDocument() : ReportDocument(ReportTemplate()) {}

ReportDocument::ReportDocument(const ReportTemplate &reportTemplate, const ReportGrid &grid)
    : m_template(reportTemplate), m_table(reportTemplate.table()), m_layout(reportTemplate.pageLayout()),
      m_variables(ReportVariables::all()), m_model(grid.model), m_valueRole(grid.valueRole),
      m_openRows(grid.openRows), m_job(grid.job)
{
    if (m_model) {
        // A SQL model hands its rows over in batches; the printout must hold all of them.
        auto *model = const_cast<QAbstractItemModel *>(m_model);
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        m_rowCount = m_model->rowCount();
        m_table.present = true; // rows given to a template without a table still print as a table
    }
    resolveColumns(grid);
    m_hasGrid = m_table.present && !m_columns.isEmpty();
    computeFooter(grid.footer);
    layoutPages();
}

ReportDocument::ReportDocument(const ReportTemplate &reportTemplate, const ReportGrid &grid, ColumnsOnly)
    : m_template(reportTemplate), m_table(reportTemplate.table()), m_layout(reportTemplate.pageLayout()),
      m_variables(ReportVariables::all()), m_model(grid.model), m_valueRole(grid.valueRole)
{
    if (m_model) {
        auto *model = const_cast<QAbstractItemModel *>(m_model);
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        m_rowCount = m_model->rowCount();
        m_table.present = true;
    }
    resolveColumns(grid);
    m_hasGrid = m_table.present && !m_columns.isEmpty();
    computeFooter(grid.footer);
    layoutColumns();
}

void ReportDocument::resolveColumns(const ReportGrid &grid)
{
    const QList<ReportTableColumn> &designed = m_template.table().columns;
    if (!grid.columns.isEmpty()) {
        QList<ReportGridColumn> columns = grid.columns;
        if (grid.measureColumns)
            grid.measureColumns(columns);
        // The grid's columns decide what prints; the template only lends width and format.
        for (const ReportGridColumn &g : std::as_const(columns)) {
            Column c;
            c.title = g.title;
            c.modelColumn = m_model && g.modelColumn < m_model->columnCount() ? g.modelColumn : -1;
            c.alignment = g.alignment & Qt::AlignHorizontal_Mask;
            c.summed = g.summed;
            c.format = g.format;
            c.group = g.group;
            c.widest = g.widest;
            c.longest = g.longest;
            const QString source = c.modelColumn >= 0 ? headerName(m_model, c.modelColumn) : QString();
            for (const ReportTableColumn &d : designed) {
                if (d.title == g.title ||
                    (!d.source.isEmpty() && d.source.compare(source, Qt::CaseInsensitive) == 0)) {
                    c.templateWidth = d.width;
                    if (c.format.isEmpty())
                        c.format = d.format;
                    break;
                }
            }
            m_columns.append(c);
        }
        return;
    }
    if (!designed.isEmpty()) {
        for (const ReportTableColumn &d : designed) {
            Column c;
            c.title = d.title.isEmpty() ? d.source : d.title;
            c.alignment = d.alignment;
            c.summed = d.summed;
            c.format = d.format;
            c.templateWidth = d.width;
            for (int i = 0; m_model && i < m_model->columnCount(); ++i) {
                const QString name = headerName(m_model, i);
                if (name.compare(d.source.isEmpty() ? d.title : d.source, Qt::CaseInsensitive) == 0) {
                    c.modelColumn = i;
                    break;
                }
            }
            m_columns.append(c);
        }
        return;
    }
    for (int i = 0; m_model && i < m_model->columnCount(); ++i) {
        Column c;
        c.title = headerName(m_model, i);
        c.modelColumn = i;
        m_columns.append(c);
    }
}

void ReportDocument::computeFooter(const QStringList &given)
{
    m_footer.clear();
    if (!m_hasGrid || !m_table.footer)
        return;
    const int n = int(m_columns.size());
    bool anyGiven = false;
    for (const QString &t : given)
        anyGiven = anyGiven || !t.isEmpty();
    for (int i = 0; i < n; ++i)
        m_footer.append(anyGiven ? given.value(i) : QString());
    if (!anyGiven) {
        m_footer[0] = m_table.footerLabel;
        if (n > 1 && !m_columns[1].summed)
            m_footer[1] = QString::number(m_rowCount);
    }
    // Sums the caller did not supply: one pass over the rows per summed column.
    for (int i = 0; i < n; ++i) {
        const Column &c = m_columns[i];
        if (!c.summed || !m_footer[i].isEmpty() || c.modelColumn < 0)
            continue;
        long double sum = 0;
        bool whole = true;
        for (int r = 0; r < m_rowCount; ++r) {
            const QVariant v = m_model->data(m_model->index(r, c.modelColumn));
            bool ok = false;
            double d = v.toDouble(&ok);
            if (!ok)
                d = v.toString().remove(QLatin1Char(',')).toDouble(&ok);
            if (ok) {
                sum += d;
                whole = whole && d == std::floor(d);
            }
        }
        const QString pattern = isNumberPattern(c.format) ? c.format
                                : whole                   ? QStringLiteral("0")
                                                          : QStringLiteral("0.00");
        m_footer[i] = formatNumber(double(sum), pattern);
    }
}

void ReportDocument::setPageLayout(const QPageLayout &layout)
{
    m_layout = layout;
    layoutPages();
}

void ReportDocument::layoutColumns()
{
    const double available = m_layout.paintRect(QPageLayout::Millimeter).width();
    m_headerHeight = m_table.headerHeight;
    m_groupHeight = 0;
    m_ownHeights = false;
    if (m_model && m_hasGrid) {
        fitColumnsToContent(available);
        return;
    }
    double fixed = 0;
    double weights = 0;
    for (const Column &c : std::as_const(m_columns)) {
        fixed += c.templateWidth;
        if (c.templateWidth <= 0)
            weights += titleWeight(c.title);
    }
    const double free = std::max(available - fixed, 0.0);
    double total = 0;
    for (Column &c : m_columns) {
        c.width =
            c.templateWidth > 0 ? c.templateWidth : std::max(free * titleWeight(c.title) / weights, 8.0);
        total += c.width;
    }
    // Never past the paper's edge: a wide template or many columns are narrowed together.
    if (total > available && total > 0) {
        for (Column &c : m_columns)
            c.width *= available / total;
    }
}

void ReportDocument::fitColumnsToContent(double available)
{
    // Printed columns are as wide as their widest value (the template's width being the least),
    // known without reading every row: what the grid reports of the whole result (a number's
    // extremes, a text's most characters) and the first rows as measured. Where the paper is too
    // narrow for all of them the longest texts wrap onto more lines of a taller row; a number, a
    // date or an id (a text without a break in it) never wraps and is never cut.
    const ReportTextMeasure plain(m_table.fontSize, false);
    const ReportTextMeasure bold(m_table.fontSize, true);
    const int sampled = std::min(m_rowCount, kSampleRows);
    QList<double> natural;
    QList<double> minimum;
    QList<double> valueWidths;
    for (int i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        double values = 0;
        double perCharacter = 0;
        bool breakable = false;
        bool seen = false;
        for (int r = 0; r < sampled; ++r) {
            const QString t = cellText(r, i);
            if (t.isEmpty())
                continue;
            const double w = plain.width(t);
            values = std::max(values, w);
            perCharacter = std::max(perCharacter, w / t.size());
            breakable = breakable || hasBreak(t);
            seen = true;
        }
        if (!c.widest.isEmpty()) {
            values = std::max(values, plain.width(c.widest));
            breakable = breakable || hasBreak(c.widest);
            seen = true;
        }
        if (c.longest > 0 && perCharacter > 0)
            values = std::max(values, c.longest * perCharacter);
        const QString footer = m_footer.value(i);
        if (!footer.isEmpty() && (i > 0 || !m_table.footerLabel.contains(footer)))
            values = std::max(values, bold.width(footer));
        c.values = values + 2 * cellPadding + 0.5;
        const bool unbreakable =
            isNumberPattern(c.format) || c.format.contains(QLatin1String("yyyy")) || (seen && !breakable);
        const double title = bold.width(c.title) + 2 * cellPadding + 0.5;
        natural.append(std::max({c.values, title, c.templateWidth, 8.0}));
        // A short title ("差异率") stays on one line over a column that keeps its width.
        minimum.append(unbreakable ? std::max(c.values, c.title.size() <= kShortTitle ? title : 0.0) : 0.0);
        valueWidths.append(std::max({c.values, c.templateWidth, 8.0}));
    }
    const QList<double> widths = fitColumnWidths(natural, available, minimum, valueWidths);
    for (int i = 0; i < m_columns.size(); ++i) {
        m_columns[i].width = widths[i];
        // Values wider than their column wrap: the rows then take heights of their own.
        m_ownHeights = m_ownHeights || mayWrap(m_columns[i]);
    }

    const auto heightOf = [&](const ReportTextMeasure &measure, const QString &t, const Column &c) {
        const double inner = std::max(c.width - 2 * cellPadding, 0.0);
        return measure.width(t) <= inner ? 0.0 : measure.wrappedHeight(t, inner) + 1.0;
    };
    for (const Column &c : std::as_const(m_columns)) {
        m_headerHeight = std::max(m_headerHeight, heightOf(bold, c.title, c));
        if (!c.group.isEmpty())
            m_groupHeight = m_table.headerHeight;
    }
}

bool ReportDocument::mayWrap(const Column &column)
{
    return column.values > column.width + 1e-6;
}

bool ReportDocument::hasBreak(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.isSpace() || ch.unicode() >= 0x2E80)
            return true;
    }
    return false;
}

double ReportDocument::lineHeight(const QStringList &texts, bool footer) const
{
    // Measured only where a text may pass its column: a row of short values costs no measuring.
    static thread_local std::unique_ptr<ReportTextMeasure> plain;
    static thread_local std::unique_ptr<ReportTextMeasure> bold;
    static thread_local double measuredSize = -1;
    if (measuredSize != m_table.fontSize) {
        plain = std::make_unique<ReportTextMeasure>(m_table.fontSize, false);
        bold = std::make_unique<ReportTextMeasure>(m_table.fontSize, true);
        measuredSize = m_table.fontSize;
    }
    const ReportTextMeasure &measure = footer ? *bold : *plain;
    double height = m_table.rowHeight;
    for (int i = 0; i < m_columns.size() && i < texts.size(); ++i) {
        const QString &t = texts[i];
        const double inner = std::max(m_columns[i].width - 2 * cellPadding, 0.0);
        if (t.isEmpty() || t.size() * m_table.fontSize * 0.36 <= inner)
            continue; // no character is wider than the font's size
        // Shaping a text is dear; the sum of its characters' widths is cheap and tells the texts
        // that fit with room to spare.
        const double sum = measure.characterWidths(t);
        if (sum < inner * 0.97)
            continue;
        // A column as wide as its widest value holds a text near its width all the same.
        if (!mayWrap(m_columns[i]) && sum <= inner * 1.03)
            continue;
        if (measure.width(t) > inner)
            height = std::max(height, measure.wrappedHeight(t, inner) + 1.0);
    }
    return height;
}

void ReportDocument::layoutPages()
{
    layoutColumns();
    const QRectF paint = m_layout.paintRect(QPageLayout::Millimeter);
    m_tableTop = paint.top() + m_template.header().height;
    m_pageCount = 1;
    m_rowsPerPage = 1;
    m_lineHeights.clear();
    m_pageFirst.clear();
    m_pageUsed = 0;
    m_layoutRows.reset();
    m_laidOut = true;
    if (!m_hasGrid)
        return;
    const double bottom = paint.bottom() - m_template.footer().height;
    m_forRows = bottom - m_tableTop - m_groupHeight - m_headerHeight;
    m_rowsPerPage = std::max(1, int(std::floor(m_forRows / m_table.rowHeight + 1e-9)));
    // The sum footer is one more line after the last row and may start a page of its own.
    m_pageCount = std::max(1, (lineCount() + m_rowsPerPage - 1) / m_rowsPerPage);
    if (m_ownHeights) {
        // Rows of their own heights: a page takes rows while they fit, and at least one. The first
        // rows are laid out now; the rest as the preview or a printout asks.
        restartRowLayout();
        layOutMore(kEagerRows);
    }
}

void ReportDocument::restartRowLayout()
{
    m_lineHeights.clear();
    m_pageFirst = {0};
    m_pageUsed = 0;
    m_pageCount = 1;
    m_layoutRows.reset();
    m_laidOut = false;
}

void ReportDocument::placeLine(double height) const
{
    if (m_pageUsed > 0 && m_pageUsed + height > m_forRows + 1e-9) {
        m_pageFirst.append(int(m_lineHeights.size()));
        m_pageUsed = 0;
    }
    m_pageUsed += height;
    m_lineHeights.append(float(height));
    m_pageCount = int(m_pageFirst.size());
}

bool ReportDocument::layOutMore(int rows) const
{
    return layOutRows(rows, true);
}

bool ReportDocument::layOutReady(int rows) const
{
    return layOutRows(rows, false);
}

bool ReportDocument::layOutRows(int rows, bool wait) const
{
    if (m_laidOut)
        return true;
    try {
        if (!m_layoutRows)
            m_layoutRows = openRows();
        QVariantList values;
        for (int n = 0; n < rows && m_lineHeights.size() < m_rowCount; ++n) {
            if (!wait && m_layoutRows && !m_layoutRows->waitForRows(0))
                return false; // the rest when they are read
            if (!m_layoutRows || !m_layoutRows->next(values)) {
                m_rowCount = int(m_lineHeights.size()); // rows went away since they were counted
                break;
            }
            placeLine(lineHeight(rowTexts(values), false));
        }
    } catch (const DbError &) {
        // Rows that cannot be read end the printout where they end.
        m_rowCount = int(m_lineHeights.size());
    }
    if (m_lineHeights.size() >= m_rowCount) {
        if (!m_footer.isEmpty())
            placeLine(lineHeight(m_footer, true));
        m_layoutRows.reset();
        m_laidOut = true;
    }
    return m_laidOut;
}

bool ReportDocument::layOut(const ReportProgress &progress) const
{
    // Between steps, and while rows are on their way, the caller hears how far it is and may stop.
    while (!layOutReady(kLayoutStep)) {
        if (progress && !progress(rowsLaidOut(), lineCount()))
            return false;
        if (m_layoutRows)
            m_layoutRows->waitForRows(ReportRowCursor::kProgressWait);
    }
    return true;
}

int ReportDocument::rowsLaidOut() const
{
    return m_laidOut ? m_rowCount : int(m_lineHeights.size());
}

std::pair<int, int> ReportDocument::pageLines(int pageIndex) const
{
    if (!m_ownHeights) {
        const int first = pageIndex * m_rowsPerPage;
        return {first, std::min(lineCount(), first + m_rowsPerPage)};
    }
    const int first = m_pageFirst.value(pageIndex);
    const int last =
        pageIndex + 1 < m_pageFirst.size() ? m_pageFirst[pageIndex + 1] : int(m_lineHeights.size());
    return {first, last};
}

QStringList ReportDocument::rowTexts(const QVariantList &values) const
{
    QStringList texts;
    texts.reserve(m_columns.size());
    for (const Column &c : m_columns)
        texts.append(c.modelColumn >= 0 ? formatReportValue(values.value(c.modelColumn), c.format)
                                        : QString());
    return texts;
}

namespace {

// The rows of a model that offers no cursor of its own, read in order through the model.
class ModelRows : public ReportRowCursor
{
public:
    ModelRows(const QAbstractItemModel *model, int role, int first)
        : m_model(model), m_role(role), m_row(first)
    {}
    bool next(QVariantList &values) override
    {
        if (!m_model || m_row >= m_model->rowCount())
            return false;
        values.resize(m_model->columnCount());
        for (int c = 0; c < values.size(); ++c)
            values[c] = m_model->data(m_model->index(m_row, c), m_role);
        ++m_row;
        return true;
    }

private:
    const QAbstractItemModel *m_model;
    int m_role;
    int m_row;
};

// Rows read beforehand, for a worker that must not read the window's model.
class HeldRows : public ReportRowCursor
{
public:
    HeldRows(std::shared_ptr<const QList<QVariantList>> rows, qint64 first)
        : m_rows(std::move(rows)), m_row(first)
    {}
    bool next(QVariantList &values) override
    {
        if (m_row >= m_rows->size())
            return false;
        values = m_rows->at(m_row++);
        return true;
    }

private:
    std::shared_ptr<const QList<QVariantList>> m_rows;
    qint64 m_row;
};

} // namespace

ReportDocument ReportDocument::forWorker() const
{
    ReportDocument copy(*this);
    if (m_job) {
        // The job itself stays with the window: the worker reads from its reading only.
        copy.m_openRows = m_job->rowSource();
        copy.m_job.reset();
    } else if (m_hasGrid && m_model) {
        auto held = std::make_shared<QList<QVariantList>>();
        const std::unique_ptr<ReportRowCursor> rows = openRows(0);
        QVariantList values;
        while (rows->next(values))
            held->append(values);
        copy.m_openRows = [held = std::shared_ptr<const QList<QVariantList>>(std::move(held))](qint64 first) {
            return std::make_unique<HeldRows>(held, first);
        };
    }
    // The cursor of a layout under way is the window's.
    if (!m_laidOut)
        copy.restartRowLayout();
    return copy;
}

std::unique_ptr<ReportRowCursor> ReportDocument::openRows(qint64 firstRow) const
{
    if (m_openRows)
        return m_openRows(firstRow);
    return std::make_unique<ModelRows>(m_model, m_valueRole, int(firstRow));
}

QStringList ReportDocument::columnTitles() const
{
    QStringList titles;
    for (const Column &c : m_columns)
        titles.append(c.title);
    return titles;
}

QVariant ReportDocument::cellValue(int row, int column) const
{
    const Column c = m_columns.value(column);
    if (!m_model || c.modelColumn < 0 || row < 0 || row >= m_rowCount)
        return QVariant();
    return m_model->data(m_model->index(row, c.modelColumn), m_valueRole);
}

QString ReportDocument::cellText(int row, int column) const
{
    return formatReportValue(cellValue(row, column), m_columns.value(column).format);
}

} // namespace platform
