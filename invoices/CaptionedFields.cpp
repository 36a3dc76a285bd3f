/*
 * Derives each grid cell from the field's position, a pair taking two grid columns.
 */
#include "invoices/CaptionedFields.h"

#include "shell/NamedWidgets.h"

#include <QGridLayout>
#include <QLabel>

namespace invoices {

int addCaptionedFields(QGridLayout *layout, const QList<CaptionedField> &fields, int perRow, int firstRow)
{
    int index = 0;
    for (const CaptionedField &f : fields) {
        const int row = firstRow + index / perRow;
        const int column = (index % perRow) * 2;
        layout->addWidget(shell::namedLabel(QString::fromUtf8(f.caption), QString::fromLatin1(f.captionName)),
                          row, column);
        layout->addWidget(f.field, row, column + 1);
        ++index;
    }
    // Rounded up: 5 fields, 2 per row, from row 1 give 1 + 6 / 2 = 4; no fields give firstRow.
    return firstRow + (index + perRow - 1) / perRow;
}

} // namespace invoices
