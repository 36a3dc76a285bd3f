#pragma once

#include "platform/report/ReportPage.h"

#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <optional>

class QPainter;

namespace platform {

// The glyphs of one printed text and where they stand, in the painter's pixels, line by line.
struct ReportTextRun
{
    struct Line
    {
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    QList<Line> lines;
};

// What QPainter::drawText(rect, flags, text) would place, shaped beforehand, so that a long
// printout shapes its cells on other threads while one thread writes the pages. One shaper per
// thread (fonts belong to the thread that made them); it knows the printouts' font only.
class ReportTextShaper
{
public:
    // `dotsPerInch`: the paint device's resolution, which decides the font's pixel size.
    explicit ReportTextShaper(int dotsPerInch);
    ~ReportTextShaper();
    ReportTextShaper(const ReportTextShaper &) = delete;
    ReportTextShaper &operator=(const ReportTextShaper &) = delete;

    // The run of `text` in `rect` (pixels) with `flags` (alignment, word wrap) at `pointSize`;
    // nothing where drawText does more than place lines of the font's own glyphs: a text that
    // is cut at its box, needs another font or has blanks at its ends.
    std::optional<ReportTextRun> shape(const QString &text, const QRectF &rect, int flags, double pointSize,
                                       bool bold);

    // The runs of a page's elements, in element order, as paintPage draws them at `pixelsPerMm`
    // and `pointScale`.
    QList<std::optional<ReportTextRun>> shapePage(const ReportPage &page, double pixelsPerMm,
                                                  double pointScale);

private:
    struct Private;
    Private *d;
};

// Draws `run` as drawText would have drawn its text. `font` is QRawFont::fromFont of the
// painter's font, the printouts' font at the size and weight the run was shaped for.
void drawTextRun(QPainter *painter, const QRawFont &font, const ReportTextRun &run);

} // namespace platform
