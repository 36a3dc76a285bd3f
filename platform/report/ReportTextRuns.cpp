/*
 * Turns report texts into positioned glyphs ahead of painting and later draws them. Page elements
 * are scaled from millimetres to pixels and laid out one by one; each gives either a complete run
 * or an empty optional, which leaves that text to drawText. Fonts are built once per size and
 * weight against a tiny image that carries the target resolution. Shaping fills that font cache
 * without a lock, so one shaper must not be used from two threads at once.
 */
#include "platform/report/ReportTextRuns.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace platform {

namespace {

const QString kFamily = QStringLiteral("WenQuanYi Micro Hei");

// Positions on the 1/64 pixel grid the text engine works on, cut as drawText cuts them.
double onGrid(double v)
{
    // The cast drops the fraction towards zero: 60.3 gives 3859.2, then 3859 / 64 = 60.296875.
    return double(int(v * 64.0)) / 64.0;
}

} // namespace

struct ReportTextShaper::Private
{
    // Nothing is painted here; only its dots per metre count, and they must be set before the
    // first font is made.
    QImage device{1, 1, QImage::Format_Mono};
    struct Face
    {
        QFont font;
        QRawFont raw;
        double leading = 0;
    };
    QHash<QPair<double, bool>, Face> faces;

    // The reference points into the hash, so a later call that inserts another face may invalidate
    // it.
    const Face &face(double pointSize, bool bold)
    {
        const QPair<double, bool> key(pointSize, bold);
        auto it = faces.find(key);
        if (it == faces.end()) {
            QFont f(kFamily);
            f.setPointSizeF(pointSize);
            f.setBold(bold);
            Face made;
            // Binding the font to the device turns points into pixels at its resolution, for the
            // raw font and the leading alike.
            made.font = QFont(f, &device);
            made.raw = QRawFont::fromFont(made.font);
            made.leading = QFontMetricsF(made.font).leading();
            it = faces.insert(key, made);
        }
        return *it;
    }
};

ReportTextShaper::ReportTextShaper(int dotsPerInch) : d(new Private)
{
    // An inch is 0.0254 m, so 600 dpi becomes 23622 dots per metre.
    d->device.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    d->device.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
}

ReportTextShaper::~ReportTextShaper()
{
    delete d;
}

std::optional<ReportTextRun> ReportTextShaper::shape(const QString &text, const QRectF &rect, int flags,
                                                     double pointSize, bool bold)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    for (const QChar c : text) {
        // Line breaks, tabs and the like take drawText's own handling.
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            c.unicode() == 0x9c)
            return std::nullopt;
    }
    const Private::Face &face = d->face(pointSize, bold);
    // As drawText lays a text out: lines as wide as the box when it may wrap, else one line,
    // each line on a whole pixel below the one before.
    QTextLayout layout(text, face.font, &d->device);
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    // Lines stay at the left here; the alignment in flags is added per line further down.
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    // Keeps the shaped glyphs after endLayout(), for glyphRuns() to read below.
    layout.setCacheEnabled(true);
    const bool wrap = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    const double lineWidth = wrap ? std::max(rect.width(), 0.0) : double(0x01000000);
    const double leading = face.leading;
    double height = -leading;
    double width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        // The lines left out don't matter: the height test after the loop rejects this text.
        if (height >= rect.height())
            break;
    }
    layout.endLayout();
    // A text that does not fit is clipped at its box, which drawText does itself.
    if (layout.lineCount() == 0 || width >= rect.width() - 1e-6 || height >= rect.height() - 1e-6)
        return std::nullopt;
    double yoff = 0;
    // Bottom wins over centre, and with neither flag the text stays at the top.
    if (flags & Qt::AlignBottom)
        yoff = rect.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (rect.height() - height) / 2;
    ReportTextRun run;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QList<QGlyphRun> runs = line.glyphRuns();
        // Glyphs from another font (a character the printouts' font lacks) are drawn by drawText.
        if (runs.size() != 1 || runs.front().rawFont().familyName() != face.raw.familyName() ||
            runs.front().rawFont().styleName() != face.raw.styleName())
            return std::nullopt;
        double xoff = 0;
        const double advance = line.horizontalAdvance();
        if (flags & Qt::AlignRight)
            xoff = rect.width() - advance;
        else if (flags & Qt::AlignHCenter)
            xoff = (rect.width() - advance) / 2;
        // Box and alignment offset are summed before the cut, since cutting each alone could give
        // another grid point.
        const QPointF origin(onGrid(rect.x() + xoff), onGrid(rect.y() + yoff));
        ReportTextRun::Line glyphs;
        glyphs.glyphs = runs.front().glyphIndexes();
        glyphs.positions = runs.front().positions();
        for (QPointF &p : glyphs.positions)
            p += origin;
        run.lines.append(std::move(glyphs));
    }
    return run;
}

QList<std::optional<ReportTextRun>> ReportTextShaper::shapePage(const ReportPage &page, double pixelsPerMm,
                                                                double pointScale)
{
    QList<std::optional<ReportTextRun>> runs;
    runs.reserve(page.elements.size());
    for (const ReportElement &e : page.elements) {
        if (e.kind != ReportElement::Kind::Text || e.text.isEmpty()) {
            // The empty entry keeps the result's indexes equal to those of page.elements.
            runs.append(std::nullopt);
            continue;
        }
        const QRectF px(e.rect.x() * pixelsPerMm, e.rect.y() * pixelsPerMm, e.rect.width() * pixelsPerMm,
                        e.rect.height() * pixelsPerMm);
        // The floor of 0.5 keeps the point size above zero, as QFont requires.
        runs.append(shape(e.text, px, int(e.alignment) | (e.wrap ? Qt::TextWordWrap : 0),
                          std::max(e.fontSize * pointScale, 0.5), e.bold));
    }
    return runs;
}

void drawTextRun(QPainter *painter, const QRawFont &font, const ReportTextRun &run)
{
    for (const ReportTextRun::Line &line : run.lines) {
        QGlyphRun glyphs;
        // Glyph indexes mean something only in the font they were shaped with.
        glyphs.setRawFont(font);
        glyphs.setGlyphIndexes(line.glyphs);
        glyphs.setPositions(line.positions);
        // The positions already include the box's place, hence the zero origin.
        painter->drawGlyphRun(QPointF(0, 0), glyphs);
    }
}

} // namespace platform
