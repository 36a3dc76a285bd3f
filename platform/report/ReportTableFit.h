#pragma once

#include <QList>
#include <QString>

namespace platform {

// Measures printed text in millimetres in the printouts' font, as the renderers draw it.
class ReportTextMeasure
{
public:
    ReportTextMeasure(double pointSize, bool bold);
    ~ReportTextMeasure();
    ReportTextMeasure(const ReportTextMeasure &) = delete;
    ReportTextMeasure &operator=(const ReportTextMeasure &) = delete;

    // The width of `text` on one line.
    double width(const QString &text) const;
    // The sum of the widths of `text`'s characters each on its own: near width(), and much
    // cheaper for deciding whether a text may pass a column.
    double characterWidths(const QString &text) const;
    // The height `text` takes when wrapped at word (and Chinese character) breaks into `width`.
    double wrappedHeight(const QString &text, double width) const;

private:
    struct Private;
    Private *d;
};

// Column widths that fit `available`: columns keep their natural width when all fit (the spare
// width is shared in proportion). Otherwise titles wider than their column's `values` wrap
// first; then columns narrower than an even share keep theirs and the wider ones share what is
// left evenly, so only the longest texts wrap. A column is never narrower than its `minimum` (a
// number, date or id that must not wrap), unless the minimums alone pass the paper's width.
// `values` and `minimum` default to the natural widths and to nothing.
QList<double> fitColumnWidths(const QList<double> &natural, double available,
                              const QList<double> &minimum = {}, const QList<double> &values = {});

} // namespace platform
