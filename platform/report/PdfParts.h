#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Joins PDF files written by QPdfWriter, each a run of consecutive pages, into one document at
// `path` with their pages in order: the first part's objects as written, the others' numbered
// after them, their page trees hung under the first one's. Each part keeps its own embedded font
// subset. False with a reason when a part is not what QPdfWriter writes.
bool joinPdfParts(const QStringList &parts, const QString &path, QString *error);

} // namespace platform
