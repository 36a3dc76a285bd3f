// The pages of a report document: the elements of each page, built from the template's bands
// and the table's rows, and their drawing.
#include "platform/report/ReportDocument.h"

#include "platform/report/ReportFormat.h"
#include "platform/report/ReportTextRuns.h"

#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <cmath>

namespace platform {

namespace {

// A value that is the number zero (whether stored as a number or as numeric text).
bool isZeroNumber(const QVariant &value)
{
    // A missing variable yields an empty string, which fails to parse and so does not count as
    // zero. The limit is half of a hundredth: 0.004 and -0.004 count as zero, 0.005 does not.
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && std::abs(number) < 0.005;
}

// The printouts carry Chinese text; this family has the glyphs on every installation and is
// embedded into the PDFs.
const QString reportFontFamily = QStringLiteral("WenQuanYi Micro Hei");

} // namespace

// One pass from left to right: "[PAGE] / [PAGES]" on index 0 of three pages gives "1 / 3".
// Inserted values are not scanned again, so brackets inside a variable's value stay as they are.
// PAGE and PAGES win over variables of the same name.
QString ReportDocument::substitute(const ReportItem &item, int pageIndex) const
{
    const QString &text = item.text;
    // Pages are built on the threads that shape them: each has its own expression.
    static thread_local const QRegularExpression placeholder(
        QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        if (name == QLatin1String("PAGE"))
            out += QString::number(pageIndex + 1);
        else if (name == QLatin1String("PAGES"))
            out += QString::number(m_pageCount);
        else if (!(item.blankZero && isZeroNumber(m_variables.value(name))))
            out += formatReportValue(m_variables.value(name), item.format);
        last = m.capturedEnd();
    }
    // Without a placeholder last is still 0, and the whole text is copied here.
    out += QStringView(text).mid(last);
    return out;
}

// Item coordinates are relative to the band's corner, and origin moves them to their place on the
// page, in millimetres. The elements keep the template's order, which is also the order of
// drawing: a later item lies over an earlier one.
void ReportDocument::addBand(ReportPage &page, const ReportBand &band, const QPointF &origin,
                             int pageIndex) const
{
    for (const ReportItem &item : band.items) {
        ReportElement e;
        e.kind = item.kind == ReportItem::Kind::Line   ? ReportElement::Kind::Line
                 : item.kind == ReportItem::Kind::Rect ? ReportElement::Kind::Rect
                                                       : ReportElement::Kind::Text;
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

// Lines are numbered through the whole report: those below m_rowCount are rows, the rest are
// footer lines. The table's position and heights come from the layout, so layOut must have run
// before.
void ReportDocument::addTable(ReportPage &page, int pageIndex, const CellText &text) const
{
    const double left = m_layout.paintRect(QPageLayout::Millimeter).left();
    const auto [first, last] = pageLines(pageIndex); // last exclusive

    auto cell = [&](const QString &t, double x, double y, double w, double h, Qt::Alignment align, bool bold,
                    bool wrap) {
        ReportElement e;
        // A column narrower than its two paddings gets a box of zero width, not a negative one.
        e.rect = QRectF(x + cellPadding, y, std::max(w - 2 * cellPadding, 0.0), h);
        e.text = t;
        e.fontSize = m_table.fontSize;
        e.bold = bold;
        e.alignment = align | Qt::AlignVCenter;
        e.wrap = wrap;
        page.elements.append(e);
    };
    auto line = [&](double x1, double y1, double x2, double y2) {
        ReportElement e;
        e.kind = ReportElement::Kind::Line;
        e.line = QLineF(x1, y1, x2, y2);
        page.elements.append(e);
    };

    // The group headings over their columns; a column of no group has its title through both lines.
    const double titlesTop = m_tableTop + m_groupHeight;
    double x = left;
    for (int i = 0; i < m_columns.size();) {
        const Column &c = m_columns[i];
        // Only neighbouring columns share a heading. With groups A, A, none, A the loop takes
        // columns 0-1, then 2, then 3, and A is written twice.
        int end = i + 1;
        double width = c.width;
        while (!c.group.isEmpty() && end < m_columns.size() && m_columns[end].group == c.group)
            width += m_columns[end++].width;
        if (!c.group.isEmpty()) {
            cell(c.group, x, m_tableTop, width, m_groupHeight, Qt::AlignHCenter, true, true);
            line(x, titlesTop, x + width, titlesTop);
        }
        for (int j = i; j < end; ++j) {
            const Column &t = m_columns[j];
            // With a group line of 6 mm and a header of 8 mm, a title without a group is 14 mm
            // high from the table's top; one under a group is 8 mm high and starts 6 mm lower.
            const double top = t.group.isEmpty() ? m_tableTop : titlesTop;
            cell(t.title, x, top, t.width, titlesTop + m_headerHeight - top, Qt::AlignHCenter, true, true);
            // Dividers inside a group start below its heading, so they do not cut through the
            // heading's text.
            if (j > i)
                line(x, titlesTop, x, titlesTop + m_headerHeight);
            x += t.width;
        }
        line(x, m_tableTop, x, titlesTop + m_headerHeight);
        i = end;
    }
    const double right = x;
    double y = titlesTop + m_headerHeight;
    line(left, m_tableTop, right, m_tableTop);
    line(left, y, right, y);
    const double rowsTop = y;
    for (int r = first; r < last; ++r) {
        const bool footer = r >= m_rowCount;
        const double rowHeight =
            m_ownHeights ? double(m_lineHeights.value(r, float(m_table.rowHeight))) : m_table.rowHeight;
        x = left;
        for (int i = 0; i < m_columns.size(); ++i) {
            const Column &c = m_columns[i];
            // The text callback is asked for rows only, never for footer lines: makePage serves it
            // from the rows read for this page, which hold no footer.
            const QString t = footer ? m_footer.value(i) : text(r, i);
            const Qt::Alignment align = footer && i == 0 ? Qt::AlignHCenter : c.alignment;
            // Cells wrap only when lines have heights of their own; a fixed row height has no room
            // for a second line.
            cell(t, x, y, c.width, rowHeight, align, footer, m_ownHeights && mayWrap(c));
            x += c.width;
        }
        y += rowHeight;
        line(left, y, right, y);
    }
    // The left border runs the full height. The other verticals start at rowsTop, their header
    // part being drawn above with the titles.
    x = left;
    line(x, m_tableTop, x, y);
    for (const Column &c : m_columns) {
        x += c.width;
        line(x, rowsTop, x, y);
    }
}

ReportPage ReportDocument::page(int index) const
{
    return buildPage(index, [this](int row, int column) { return cellText(row, column); });
}

// Shared by page and makePage, which differ only in where the cell texts come from. It runs on
// several threads at once during printing, so it must not change the document. An index out of
// range gives an empty page.
ReportPage ReportDocument::buildPage(int index, const CellText &text) const
{
    ReportPage page;
    if (index < 0 || index >= m_pageCount)
        return page;
    // Measured from the paper's corner, margins included, which is why the printing code makes the
    // painter start at that corner too.
    const QRectF paint = m_layout.paintRect(QPageLayout::Millimeter);
    addBand(page, m_template.header(), paint.topLeft(), index);
    if (m_hasGrid)
        addTable(page, index, text);
    // The footer band hangs from the bottom margin: with the area ending at 287 mm and a band 10
    // mm high, it starts at 277 mm.
    addBand(page, m_template.footer(), QPointF(paint.left(), paint.bottom() - m_template.footer().height),
            index);
    return page;
}

void ReportDocument::render(QPainter *painter, int pageIndex, double pixelsPerMm) const
{
    paintPage(painter, page(pageIndex), pixelsPerMm);
}

double ReportDocument::pointScale(QPainter *painter, double pixelsPerMm)
{
    // Point sizes are for the paper: on a zoomed screen page the font grows with the zoom.
    const double dpi = painter->device() ? painter->device()->logicalDpiY() : 96.0;
    // At 96 dpi, 96 / 25.4 = 3.78 pixels per mm gives 1, and twice that gives 2, so a 12 point
    // text is set at 24. makePage shapes its runs with the same formula; change both together, or
    // runs and boxes no longer fit.
    return 25.4 * pixelsPerMm / dpi;
}

// runs is matched to the page's elements by index. Where it is null, too short or holds no run,
// the text is drawn by drawText instead.
void ReportDocument::paintPage(QPainter *painter, const ReportPage &p, double pixelsPerMm,
                               const QList<std::optional<ReportTextRun>> *runs) const
{
    const double scale = pointScale(painter, pixelsPerMm);
    auto px = [pixelsPerMm](const QRectF &r) {
        return QRectF(r.x() * pixelsPerMm, r.y() * pixelsPerMm, r.width() * pixelsPerMm,
                      r.height() * pixelsPerMm);
    };
    painter->save();
    painter->setBrush(Qt::NoBrush);
    QFont font(reportFontFamily);
    // Neither -1 is a real size or width, so the first text and the first line set their font and
    // pen.
    double fontSize = -1;
    bool bold = false;
    double penWidth = -1;
    QRawFont raw; // the painter's font as the runs are drawn in it, found once per font
    for (qsizetype i = 0; i < p.elements.size(); ++i) {
        const ReportElement &e = p.elements[i];
        if (e.kind != ReportElement::Kind::Text && e.penWidth != penWidth) {
            penWidth = e.penWidth;
            // A line is at least one pixel wide: 0.1 mm at 3.78 pixels per mm would be 0.38.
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
                font.setPointSizeF(std::max(fontSize * scale, 0.5));
                font.setBold(bold);
                painter->setFont(font);
                // Dropped with the old font, and looked up again only when a run needs it.
                raw = QRawFont();
            }
            // As -2 equals no line width, the next line sets its pen again, even if it is as wide
            // as the line before the text.
            if (penWidth != -2) {
                penWidth = -2; // text pen: thin black, whatever the lines used
                painter->setPen(Qt::black);
            }
            if (runs && i < runs->size() && runs->at(i)) {
                if (!raw.isValid())
                    raw = QRawFont::fromFont(painter->font());
                drawTextRun(painter, raw, *runs->at(i)); // shaped beforehand, placed as drawText places it
                break;
            }
            // Without TextDontClip a text longer than its box is cut at the box's edge.
            painter->drawText(px(e.rect), int(e.alignment) | (e.wrap ? Qt::TextWordWrap : 0), e.text);
            break;
        }
    }
    painter->restore();
}

} // namespace platform
