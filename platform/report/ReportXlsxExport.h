#pragma once

#include "platform/report/ReportDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// One column of a grid report's sheet.
struct ReportSheetColumn
{
    QString title;
    int valueIndex = -1; // the column's place in a row's values; -1: a column the rows do not fill
    QString format;      // number pattern, date pattern ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss") or none
    double width = 0;    // as printed (mm)
    bool summed = false;
    // The printed width was found without the widest value of the whole result: the sheet's
    // column is widened to the longest value written into it.
    bool fitToValues = false;
};

// What the Excel export needs of a grid report, copied out of the document so that the sheet can
// be written away from the window thread.
struct ReportSheet
{
    QList<ReportSheetColumn> columns;
    QStringList footer; // the footer line's texts as printed; empty: no footer line
    qint64 rowCount = 0;
};

// The most lines a spreadsheet holds, titles and footer included.
inline constexpr qint64 kSheetMostLines = 1048576;

// Whether the titles, the rows and the footer line of `sheet` fit into one sheet; if not, false
// with the reason (offering PDF) in error.
bool fitsOneSheet(const ReportSheet &sheet, QString *error = nullptr);

// Writes `sheet` to the workbook at `path`: the titles, `sheet.rowCount` rows read in order from
// `rows` (fewer if it ends sooner) and the footer line. Touches no widget and may run on any
// thread; `progress` is called from that thread every thousand rows and while rows are awaited,
// and its false cancels. The workbook is made beside `path` and takes its name only when whole, so
// a failure, a cancel or a result longer than a sheet holds (refused before anything is written)
// leave an older file of that name as it was. False with a reason in error ("已取消" on cancel).
bool writeReportXlsx(const ReportSheet &sheet, ReportRowCursor *rows, const QString &path, QString *error,
                     const ReportProgress &progress = {});

} // namespace platform
