#pragma once

#include "platform/XlsxSheetWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <utility>

namespace platform::xlsx {

extern const char xmlHead[];
extern const char mainNamespace[];
extern const char relationships[];

// The workbook's parts besides the sheet and its styles, by name in the package: one sheet,
// "Sheet1", made at `created`.
QList<std::pair<QByteArray, QByteArray>> fixedParts(const QDateTime &created);
// The styles part for the cells' styles 1, 2, ... in order (style 0 being the plain one):
// number formats numbered from 164, a bold font.
QByteArray styles(const QList<XlsxSheetWriter::Style> &used);

} // namespace platform::xlsx
