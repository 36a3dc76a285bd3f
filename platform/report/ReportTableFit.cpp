#include "platform/report/ReportTableFit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <memory>
#include <numeric>

namespace platform {

namespace {
// Measured on a fine raster so that hinting at screen sizes does not shift the result.
constexpr int kDotsPerInch = 1200;
constexpr double kMmPerDot = 25.4 / kDotsPerInch;
} // namespace

struct ReportTextMeasure::Private
{
    QImage device{1, 1, QImage::Format_Mono};
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    mutable QHash<char16_t, double> characters;
};

ReportTextMeasure::ReportTextMeasure(double pointSize, bool bold) : d(new Private)
{
    d->device.setDotsPerMeterX(qRound(kDotsPerInch / 0.0254));
    d->device.setDotsPerMeterY(qRound(kDotsPerInch / 0.0254));
    d->font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    d->font.setPointSizeF(pointSize);
    d->font.setBold(bold);
    d->metrics = std::make_unique<QFontMetricsF>(d->font, &d->device);
}

ReportTextMeasure::~ReportTextMeasure()
{
    delete d;
}

double ReportTextMeasure::width(const QString &text) const
{
    return text.isEmpty() ? 0 : d->metrics->horizontalAdvance(text) * kMmPerDot;
}

double ReportTextMeasure::characterWidths(const QString &text) const
{
    double sum = 0;
    for (const QChar c : text) {
        auto known = d->characters.constFind(c.unicode());
        if (known == d->characters.cend())
            known = d->characters.insert(c.unicode(), d->metrics->horizontalAdvance(c) * kMmPerDot);
        sum += *known;
    }
    return sum;
}

double ReportTextMeasure::wrappedHeight(const QString &text, double width) const
{
    const QRectF box(0, 0, std::max(width / kMmPerDot, 1.0), 1e7);
    return d->metrics->boundingRect(box, Qt::TextWordWrap, text).height() * kMmPerDot;
}

QList<double> fitColumnWidths(const QList<double> &natural, double available, const QList<double> &minimum,
                              const QList<double> &values)
{
    QList<double> widths = natural;
    const double total = std::accumulate(natural.cbegin(), natural.cend(), 0.0);
    if (natural.isEmpty() || total <= 0)
        return widths;
    if (total <= available) {
        for (double &w : widths)
            w *= available / total;
        return widths;
    }
    // Titles wrap before values do: what a title adds to its column's values goes first, each
    // column giving up the same part of it.
    double titles = 0;
    for (int i = 0; i < natural.size(); ++i)
        titles += std::max(natural[i] - std::max(values.value(i, natural[i]), minimum.value(i)), 0.0);
    if (titles > 0) {
        const double part = std::min(1.0, (total - available) / titles);
        QList<double> narrowed = natural;
        for (int i = 0; i < natural.size(); ++i)
            narrowed[i] -=
                part * std::max(natural[i] - std::max(values.value(i, natural[i]), minimum.value(i)), 0.0);
        if (part < 1.0)
            return narrowed;
        return fitColumnWidths(narrowed, available, minimum);
    }
    QList<double> least(natural.size(), 0.0);
    double leastTotal = 0;
    for (int i = 0; i < natural.size(); ++i) {
        least[i] = std::min(minimum.value(i), natural[i]);
        leastTotal += least[i];
    }
    if (leastTotal > available) {
        // Not even the unbreakable values fit: everything narrows alike.
        for (int i = 0; i < natural.size(); ++i)
            widths[i] = least[i] > 0 ? least[i] * available / leastTotal : 0;
        return widths;
    }
    // Columns that cannot wrap keep their width; the others share what is left, those narrower
    // than an even share keeping theirs.
    QList<bool> settled(natural.size(), false);
    double left = available;
    int open = int(natural.size());
    for (int i = 0; i < natural.size(); ++i) {
        if (least[i] >= natural[i] - 1e-9) {
            settled[i] = true;
            left -= natural[i];
            --open;
        }
    }
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const double share = left / open;
        for (int i = 0; i < natural.size(); ++i) {
            if (!settled[i] && (natural[i] <= share || least[i] >= share)) {
                // A column whose least width passes the share keeps that least width.
                widths[i] = natural[i] <= share ? natural[i] : least[i];
                settled[i] = true;
                left -= widths[i];
                --open;
                changed = true;
            }
        }
    }
    for (int i = 0; i < natural.size(); ++i) {
        if (!settled[i])
            widths[i] = left / open;
    }
    return widths;
}

} // namespace platform
