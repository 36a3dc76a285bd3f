#pragma once

#include <QList>

class QGridLayout;
class QWidget;

namespace invoices {

// A form field with the caption shown before it; the caption's label gets `captionName`.
struct CaptionedField
{
    const char *caption;
    const char *captionName;
    QWidget *field;
};

// Lays `fields` out in `layout` from `firstRow` on, `perRow` caption-field pairs to a row, in
// reading order. Returns the first row below them.
int addCaptionedFields(QGridLayout *layout, const QList<CaptionedField> &fields, int perRow = 1,
                       int firstRow = 0);

} // namespace invoices
