/*
 * Turns a report template and an optional item model into pages of text, lines and rectangles
 * placed in paper millimetres, and draws them with a QPainter. The constructor loads the rows,
 * settles the columns, fills the sum footer and lays out the pages, in that order, as each step
 * needs the earlier ones. page() builds one page from that layout, render() scales it to pixels,
 * and print() and exportPdf() share paintAll(). The model is kept by pointer and read again for
 * each page, so it must outlive the document and keep its rows.
 */
#include "platform/ReportDocument.h"

#include "platform/ReportFormat.h"
#include "platform/ReportTableFit.h"
#include "platform/ReportVariables.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <cmath>

namespace platform {

namespace {

// A value that is the number zero (whether stored as a number or as numeric text).
bool isZeroNumber(const QVariant &value)
{
    // Empty or non-numeric values fail the conversion and do not count as zero; 0.004 does, as two
    // decimals would show it as 0.00, while 0.005 does not.
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && std::abs(number) < 0.005;
}

// The printouts carry Chinese text; this family has the glyphs on every installation and is
// embedded into the PDFs.
const QString reportFontFamily = QStringLiteral("WenQuanYi Micro Hei");

// Space between a cell's border and its text.
constexpr double cellPadding = 0.8;

QString headerName(const QAbstractItemModel *model, int column)
{
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Rough width of a title in character cells, Chinese characters counting double; only used to
// share the free width between columns the template gives no width.
double titleWeight(const QString &title)
{
    // Six Chinese characters weigh 12 and six Latin letters 6; the floor of 6 keeps a short or
    // empty title from getting almost no width.
    double w = 0;
    for (const QChar c : title)
        w += c.unicode() >= 0x2E80 ? 2 : 1;
    return std::max(w, 6.0);
}

} // namespace

ReportDocument::ReportDocument() : ReportDocument(ReportTemplate()) {}

ReportDocument::ReportDocument(const ReportTemplate &reportTemplate, const ReportGrid &grid)
    : m_template(reportTemplate), m_table(reportTemplate.table()), m_layout(reportTemplate.pageLayout()),
      m_variables(ReportVariables::all()), m_model(grid.model), m_valueRole(grid.valueRole)
{
    if (m_model) {
        // A SQL model hands its rows over in batches; the printout must hold all of them.
        auto *model = const_cast<QAbstractItemModel *>(m_model);
        // Loading must finish before rowCount() is taken, since rows arriving later would be
        // missing from the sums and the page count.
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

// Takes the columns from the first source that has some: the caller's grid, else the template,
// else the model's own headers. With none of these the list stays empty and no table prints.
void ReportDocument::resolveColumns(const ReportGrid &grid)
{
    const QList<ReportTableColumn> &designed = m_template.table().columns;
    if (!grid.columns.isEmpty()) {
        // The grid's columns decide what prints; the template only lends width and format.
        for (const ReportGridColumn &g : grid.columns) {
            Column c;
            c.title = g.title;
            // A number past the model's end, or no model at all, becomes -1, which cellValue()
            // answers with an empty value and computeFooter() skips.
            c.modelColumn = m_model && g.modelColumn < m_model->columnCount() ? g.modelColumn : -1;
            c.alignment = g.alignment & Qt::AlignHorizontal_Mask;
            c.summed = g.summed;
            c.format = g.format;
            const QString source = c.modelColumn >= 0 ? headerName(m_model, c.modelColumn) : QString();
            for (const ReportTableColumn &d : designed) {
                // The empty check keeps a template column without a source from matching a grid
                // column without a model header. The first match wins, and its format is used just
                // where the caller gave none.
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

// Leaves m_footer empty when there is no table or the template wants no footer, and the layout
// then counts no extra line. Texts from the caller switch off the label and the row count, but a
// summed column they leave empty still gets its total.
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
            // Text with thousands separators needs a second try: 1,234.50 is read as 1234.5 once
            // the commas are gone. Values that still fail are left out of the sum.
            if (!ok)
                d = v.toString().remove(QLatin1Char(',')).toDouble(&ok);
            if (ok) {
                sum += d;
                whole = whole && d == std::floor(d);
            }
        }
        // The column's own number pattern wins. Otherwise 2 and 3 are totalled under the pattern
        // 0, but 2 and 3.5 under 0.00, because one fraction makes whole false.
        const QString pattern = isNumberPattern(c.format) ? c.format
                                : whole                   ? QStringLiteral("0")
                                                          : QStringLiteral("0.00");
        m_footer[i] = formatNumber(double(sum), pattern);
    }
}

// Works out widths, heights and page breaks again for the new paper, so the page count may change
// and an earlier page index may no longer exist. Columns, row count and footer texts stay as the
// constructor left them.
void ReportDocument::setPageLayout(const QPageLayout &layout)
{
    m_layout = layout;
    layoutPages();
}

// With a model the widths come from the measured texts. Without one, template widths and title
// lengths decide, and m_lineHeights stays empty, which tells layoutPages() to use one fixed row
// height.
void ReportDocument::layoutColumns()
{
    const double available = m_layout.paintRect(QPageLayout::Millimeter).width();
    m_lineHeights.clear();
    m_headerHeight = m_table.headerHeight;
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
    // With 190 mm available, 100 mm fixed and two open columns weighing 6 and 12, the free 90 mm
    // split into 30 and 60. The 8 mm minimum can push the total past the paper, hence the
    // narrowing below. An open column has added at least 6 to weights, so the division never meets
    // zero.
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
    // Printed rows are as wide as their longest text (the template's width being the least), and
    // where the paper is too narrow for all of them the longest texts wrap onto more lines of a
    // taller row instead of being cut at the column's edge.
    const ReportTextMeasure plain(m_table.fontSize, false);
    // Titles and the footer print in bold, so they are measured in bold too.
    const ReportTextMeasure bold(m_table.fontSize, true);
    const int lines = m_rowCount + (m_footer.isEmpty() ? 0 : 1);
    const auto text = [this](int line, int column) {
        return line < m_rowCount ? cellText(line, column) : m_footer.value(column);
    };
    QList<double> natural;
    for (int i = 0; i < m_columns.size(); ++i) {
        double widest = bold.width(m_columns[i].title);
        for (int line = 0; line < lines; ++line)
            widest = std::max(widest, (line < m_rowCount ? plain : bold).width(text(line, i)));
        // Padding on both sides and 0.5 mm of slack are added: a text 20 mm wide asks for 22.1 mm.
        natural.append(std::max({widest + 2 * cellPadding + 0.5, m_columns[i].templateWidth, 8.0}));
    }
    const QList<double> widths = fitColumnWidths(natural, available);
    for (int i = 0; i < m_columns.size(); ++i)
        m_columns[i].width = widths[i];

    // Gives 0 for text that fits on one line, so the template's height stands; wrapped text asks
    // for its own height and 1 mm to spare. It reads c.width, so the widths must be set before it
    // is called.
    const auto heightOf = [&](const ReportTextMeasure &measure, const QString &t, const Column &c) {
        const double inner = std::max(c.width - 2 * cellPadding, 0.0);
        return measure.width(t) <= inner ? 0.0 : measure.wrappedHeight(t, inner) + 1.0;
    };
    for (const Column &c : std::as_const(m_columns))
        m_headerHeight = std::max(m_headerHeight, heightOf(bold, c.title, c));
    m_lineHeights.reserve(lines);
    for (int line = 0; line < lines; ++line) {
        double height = m_table.rowHeight;
        for (int i = 0; i < m_columns.size(); ++i)
            height =
                std::max(height, heightOf(line < m_rowCount ? plain : bold, text(line, i), m_columns[i]));
        m_lineHeights.append(height);
    }
}

void ReportDocument::layoutPages()
{
    // Goes first, because the header and line heights it sets decide how many lines fit on a page.
    layoutColumns();
    const QRectF paint = m_layout.paintRect(QPageLayout::Millimeter);
    m_tableTop = paint.top() + m_template.header().height;
    m_pageCount = 1;
    m_rowsPerPage = 1;
    if (!m_hasGrid)
        return;
    // The footer band and the repeated title row take their space on each page before any rows are
    // counted.
    const double bottom = paint.bottom() - m_template.footer().height;
    const double forRows = bottom - m_tableTop - m_headerHeight;
    // The tiny addition keeps a quotient of 20 that comes out as 19.9999999999 from losing a row.
    // The minimum of 1 also keeps the division below from meeting zero.
    m_rowsPerPage = std::max(1, int(std::floor(forRows / m_table.rowHeight + 1e-9)));
    // The sum footer is one more line after the last row and may start a page of its own.
    const int lines = m_rowCount + (m_footer.isEmpty() ? 0 : 1);
    // Rounds up: 45 lines at 20 a page give (45 + 19) / 20 = 3 pages. A table without lines still
    // gets one page for its titles.
    m_pageCount = std::max(1, (lines + m_rowsPerPage - 1) / m_rowsPerPage);
    m_pageFirst.clear();
    if (!m_lineHeights.isEmpty()) {
        // Rows of their own heights: a page takes rows while they fit, and at least one.
        m_pageFirst.append(0);
        double used = 0;
        for (int line = 0; line < lines; ++line) {
            // With 100 mm for rows, lines of 40, 40 and 30 mm break before the third, as 80 + 30
            // exceeds 100. Without the check on used, a first line taller than the page would
            // leave an empty page in front of it.
            if (used > 0 && used + m_lineHeights[line] > forRows + 1e-9) {
                m_pageFirst.append(line);
                used = 0;
            }
            used += m_lineHeights[line];
        }
        m_pageCount = int(m_pageFirst.size());
    }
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
    // A row out of range or a column without model data gives an invalid QVariant, so callers need
    // no checks of their own.
    if (!m_model || c.modelColumn < 0 || row < 0 || row >= m_rowCount)
        return QVariant();
    return m_model->data(m_model->index(row, c.modelColumn), m_valueRole);
}

QString ReportDocument::cellText(int row, int column) const
{
    return formatReportValue(cellValue(row, column), m_columns.value(column).format);
}

// Replaces bracketed names in one pass over the original text, so a value that itself holds
// brackets is not expanded again. On the first of three pages [PAGE]/[PAGES] becomes 1/3, while
// [2x] stays as it is, since a name cannot start with a digit.
QString ReportDocument::substitute(const ReportItem &item, int pageIndex) const
{
    const QString &text = item.text;
    static const QRegularExpression placeholder(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        // Page numbers come before the variables, so a variable of the same name is not reached.
        // With blankZero a zero adds nothing, but the text around it stays.
        if (name == QLatin1String("PAGE"))
            out += QString::number(pageIndex + 1);
        else if (name == QLatin1String("PAGES"))
            out += QString::number(m_pageCount);
        else if (!(item.blankZero && isZeroNumber(m_variables.value(name))))
            out += formatReportValue(m_variables.value(name), item.format);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

void ReportDocument::addBand(ReportPage &page, const ReportBand &band, const QPointF &origin,
                             int pageIndex) const
{
    for (const ReportItem &item : band.items) {
        ReportElement e;
        e.kind = item.kind == ReportItem::Kind::Line   ? ReportElement::Kind::Line
                 : item.kind == ReportItem::Kind::Rect ? ReportElement::Kind::Rect
                                                       : ReportElement::Kind::Text;
        // Item positions count from the band's own corner; the shift puts them on the paper, so
        // one band serves every page.
        e.rect = item.rect.translated(origin);
        e.line = item.line.translated(origin);
        e.penWidth = item.penWidth;
        if (item.kind == ReportItem::Kind::Text) {
            e.text = substitute(item, pageIndex);
            e.fontSize = item.fontSize;
            e.bold = item.bold;
            e.alignment = item.alignment;
            e.wrap = item.wrap;
        }
        page.elements.append(e);
    }
}

void ReportDocument::addTable(ReportPage &page, int pageIndex) const
{
    const double left = m_layout.paintRect(QPageLayout::Millimeter).left();
    const int lines = m_rowCount + (m_footer.isEmpty() ? 0 : 1);
    const bool ownHeights = !m_pageFirst.isEmpty();
    const int first = ownHeights ? m_pageFirst.value(pageIndex) : pageIndex * m_rowsPerPage;
    const int last = ownHeights ? (pageIndex + 1 < m_pageFirst.size() ? m_pageFirst[pageIndex + 1] : lines)
                                : std::min(lines, first + m_rowsPerPage); // exclusive

    auto cell = [&](const QString &text, double x, double y, double w, double h, Qt::Alignment align,
                    bool bold) {
        ReportElement e;
        e.rect = QRectF(x + cellPadding, y, std::max(w - 2 * cellPadding, 0.0), h);
        e.text = text;
        e.fontSize = m_table.fontSize;
        e.bold = bold;
        e.alignment = align | Qt::AlignVCenter;
        e.wrap = ownHeights;
        page.elements.append(e);
    };
    auto line = [&](double x1, double y1, double x2, double y2) {
        ReportElement e;
        e.kind = ReportElement::Kind::Line;
        e.line = QLineF(x1, y1, x2, y2);
        page.elements.append(e);
    };

    double x = left;
    for (const Column &c : m_columns) {
        cell(c.title, x, m_tableTop, c.width, m_headerHeight, Qt::AlignHCenter, true);
        x += c.width;
    }
    const double right = x;
    double y = m_tableTop + m_headerHeight;
    line(left, m_tableTop, right, m_tableTop);
    line(left, y, right, y);
    for (int r = first; r < last; ++r) {
        // The line after the last row is the footer, numbered as in the layout.
        const bool footer = r >= m_rowCount;
        const double rowHeight = ownHeights ? m_lineHeights[r] : m_table.rowHeight;
        x = left;
        for (int i = 0; i < m_columns.size(); ++i) {
            const Column &c = m_columns[i];
            const QString text = footer ? m_footer.value(i) : cellText(r, i);
            const Qt::Alignment align = footer && i == 0 ? Qt::AlignHCenter : c.alignment;
            cell(text, x, y, c.width, rowHeight, align, footer);
            x += c.width;
        }
        y += rowHeight;
        line(left, y, right, y);
    }
    // The vertical lines come last, because y now marks the bottom of the last line, which can
    // differ from page to page.
    x = left;
    line(x, m_tableTop, x, y);
    for (const Column &c : m_columns) {
        x += c.width;
        line(x, m_tableTop, x, y);
    }
}

ReportPage ReportDocument::page(int index) const
{
    ReportPage page;
    // An index out of range gives a page without elements, so render() draws nothing for it.
    if (index < 0 || index >= m_pageCount)
        return page;
    const QRectF paint = m_layout.paintRect(QPageLayout::Millimeter);
    addBand(page, m_template.header(), paint.topLeft(), index);
    if (m_hasGrid)
        addTable(page, index);
    addBand(page, m_template.footer(), QPointF(paint.left(), paint.bottom() - m_template.footer().height),
            index);
    return page;
}

void ReportDocument::render(QPainter *painter, int pageIndex, double pixelsPerMm) const
{
    const ReportPage p = page(pageIndex);
    // Point sizes are for the paper: on a zoomed screen page the font grows with the zoom.
    const double dpi = painter->device() ? painter->device()->logicalDpiY() : 96.0;
    // The factor is 1 when pixelsPerMm matches the device's resolution. A 96 dpi screen drawn at
    // 7.56 pixels per mm, twice its natural 3.78, gives 2.
    const double pointScale = 25.4 * pixelsPerMm / dpi;
    auto px = [pixelsPerMm](const QRectF &r) {
        return QRectF(r.x() * pixelsPerMm, r.y() * pixelsPerMm, r.width() * pixelsPerMm,
                      r.height() * pixelsPerMm);
    };
    painter->save();
    painter->setBrush(Qt::NoBrush);
    QFont font(reportFontFamily);
    double fontSize = -1;
    bool bold = false;
    // -1 means no pen set yet and -2 the text pen; neither is a real line width, so the next line
    // or rectangle after a text sets its pen again.
    double penWidth = -1;
    for (const ReportElement &e : p.elements) {
        if (e.kind != ReportElement::Kind::Text && e.penWidth != penWidth) {
            penWidth = e.penWidth;
            // At least one pixel wide: at 3.78 pixels per mm a 0.1 mm line would come to only
            // 0.38.
            painter->setPen(QPen(Qt::black, std::max(penWidth * pixelsPerMm, 1.0)));
        }
        switch (e.kind) {
        case ReportElement::Kind::Line:
            painter->drawLine(QLineF(e.line.p1() * pixelsPerMm, e.line.p2() * pixelsPerMm));
            break;
        case ReportElement::Kind::Rect:
            painter->drawRect(px(e.rect));
            break;
        case ReportElement::Kind::Text:
            if (e.text.isEmpty())
                break;
            if (e.fontSize != fontSize || e.bold != bold) {
                fontSize = e.fontSize;
                bold = e.bold;
                font.setPointSizeF(std::max(fontSize * pointScale, 0.5));
                font.setBold(bold);
                painter->setFont(font);
            }
            if (penWidth != -2) {
                penWidth = -2; // text pen: thin black, whatever the lines used
                painter->setPen(Qt::black);
            }
            // Without TextDontClip a text longer than its box is cut at the box's edge.
            painter->drawText(px(e.rect), int(e.alignment) | (e.wrap ? Qt::TextWordWrap : 0), e.text);
            break;
        }
    }
    painter->restore();
}

// The painter must already be active, as its device gives the scale. A device starts with its
// first page open, so newPage() is called between pages and not before the first; the run stops
// when it fails.
bool ReportDocument::paintAll(QPainter *painter, int fromPage, int toPage,
                              const std::function<bool()> &newPage) const
{
    const double pixelsPerMm = painter->device()->logicalDpiX() / 25.4;
    for (int i = fromPage; i <= toPage; ++i) {
        if (i > fromPage && !newPage())
            return false;
        render(painter, i, pixelsPerMm);
    }
    return true;
}

bool ReportDocument::print(QPrinter *printer, QString *error) const
{
    // The paper and our own margins, as laid out: the printer draws from the paper's corner.
    printer->setPageLayout(m_layout);
    printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(printer)) {
        if (error)
            *error = QStringLiteral("无法打开打印机%1！").arg(printer->printerName());
        return false;
    }
    int from = 0;
    int to = m_pageCount - 1;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        // The printer counts pages from 1, the document from 0. Pages 3 to 5 of a document of 4
        // become indexes 2 to 3, and a range wholly past the end prints the last page.
        from = std::min(printer->fromPage() - 1, to);
        to = std::clamp(printer->toPage() > 0 ? printer->toPage() - 1 : to, from, to);
    }
    const bool ok = paintAll(&painter, from, to, [printer] { return printer->newPage(); });
    painter.end();
    if (!ok && error)
        *error = QStringLiteral("打印机%1未能打印到最后一页！").arg(printer->printerName());
    return ok;
}

bool ReportDocument::exportPdf(const QString &path, QString *error) const
{
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("tarnxt"));
    QPageLayout full = m_layout;
    // Element positions already include the margins, so the writer must draw from the paper's
    // corner; margins left in would shift the content a second time. The change is made on a copy,
    // leaving m_layout as laid out.
    full.setMargins(QMarginsF());
    writer.setPageLayout(full);
    // Must be set before painting, because paintAll() takes its scale from it: 600 / 25.4 is about
    // 23.6 pixels per mm.
    writer.setResolution(600);
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入文件%1！").arg(path);
        return false;
    }
    const bool ok = paintAll(&painter, 0, m_pageCount - 1, [&writer] { return writer.newPage(); });
    painter.end();
    if (!ok && error)
        *error = QStringLiteral("文件%1未能完整写入！").arg(path);
    return ok;
}

} // namespace platform
