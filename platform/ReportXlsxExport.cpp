// The Excel export of grid reports, kept apart from the page layout.
#include "platform/DbSession.h"
#include "platform/ReportDocument.h"
#include "platform/ReportFormat.h"
#include "platform/XlsxSheetWriter.h"

namespace platform {

namespace {

// Date patterns are those of the printouts: "yyyy-MM-dd", with " HH:mm:ss" for a time of day.
bool isDatePattern(const QString &pattern)
{
    return pattern.contains(QLatin1String("yyyy"));
}

bool hasTimeOfDay(const QString &pattern)
{
    return pattern.contains(QLatin1String("HH")) || pattern.contains(QLatin1String("hh"));
}

// How long the export waits for rows before it lets the window repaint.
constexpr int kRowWait = 50;

} // namespace

bool ReportDocument::exportXlsx(const QString &path, QString *error, const ReportProgress &progress) const
{
    if (!m_hasGrid) {
        if (error)
            *error = QStringLiteral("该报表没有可导出的表格！");
        return false;
    }
    const int columns = int(m_columns.size());
    QList<double> widths;
    for (const Column &col : m_columns) {
        // Excel's column width counts characters of its default font, about 2 mm each.
        widths.append(std::max(col.width / 2.0, 6.0));
    }
    // Rows are written in order and compressed as they go, so a long listing does not have to fit
    // into memory, nor wait for the whole sheet to be compressed at the end.
    XlsxSheetWriter sheet;
    // The titles, the rows and the footer's line.
    if (!sheet.open(path, widths, m_rowCount + 1 + (m_footer.isEmpty() ? 0 : 1))) {
        if (error)
            *error = sheet.error();
        sheet.discard();
        return false;
    }
    const int bold = sheet.addStyle({true, {}});
    QList<int> numberStyles(columns, -1);
    QList<int> dateStyles(columns, -1);
    for (int c = 0; c < columns; ++c) {
        const Column &col = m_columns[c];
        if (isNumberPattern(col.format)) {
            numberStyles[c] = sheet.addStyle({false, col.format.toUtf8()});
        } else if (isDatePattern(col.format)) {
            // Excel spells minutes and months alike and tells them apart by place.
            dateStyles[c] =
                sheet.addStyle({false, hasTimeOfDay(col.format) ? QByteArray("yyyy-mm-dd hh:mm:ss")
                                                                : QByteArray("yyyy-mm-dd")});
        }
    }

    sheet.beginRow(0);
    for (int c = 0; c < columns; ++c)
        sheet.text(c, m_columns[c].title, bold);
    sheet.endRow();
    // The rows once, in order, straight from the grid's statement.
    int r = 0;
    QString failure;
    try {
        std::unique_ptr<ReportRowCursor> rows = m_model ? openRows() : nullptr;
        QVariantList values;
        const auto stillWanted = [&] {
            // The window keeps repainting, and may cancel, while the rows are on their way.
            while (rows && !rows->waitForRows(kRowWait)) {
                if (progress && !progress(r, m_rowCount))
                    return false;
            }
            return true;
        };
        for (; r < m_rowCount && rows; ++r) {
            if ((progress && r % 1000 == 999 && !progress(r + 1, m_rowCount)) || !stillWanted()) {
                failure = QStringLiteral("已取消");
                break;
            }
            if (!rows->next(values))
                break;
            sheet.beginRow(r + 1);
            for (int c = 0; c < columns; ++c) {
                const QVariant v =
                    m_columns[c].modelColumn >= 0 ? values.value(m_columns[c].modelColumn) : QVariant();
                // Numbers stay numbers so the sheet can be summed again, and dates dates so it can
                // sort and filter by them; everything else as printed (a taxpayer id of digits is a
                // text in the database and stays one here). A column with a number or date pattern
                // also takes numbers and date-times that a driver hands over as text.
                bool isNumber = isNumericValue(v);
                double number = isNumber ? v.toDouble() : 0;
                if (!isNumber && numberStyles[c] >= 0 && v.typeId() == QMetaType::QString)
                    number = v.toString().toDouble(&isNumber);
                if (isNumber) {
                    sheet.number(c, number, std::max(numberStyles[c], 0));
                    continue;
                }
                if (dateStyles[c] >= 0 && !v.isNull()) {
                    const QDateTime when =
                        v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : DbSession::toDateTime(v);
                    if (when.isValid()) {
                        sheet.dateTime(c, when, dateStyles[c]);
                        continue;
                    }
                }
                sheet.text(c, formatReportValue(v, m_columns[c].format));
            }
            sheet.endRow();
        }
    } catch (const DbError &e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        sheet.discard();
        if (error)
            *error = failure;
        return false;
    }
    sheet.beginRow(r + 1);
    for (int c = 0; c < m_footer.size(); ++c) {
        bool isNumber = false;
        const double d = QString(m_footer[c]).remove(QLatin1Char(',')).toDouble(&isNumber);
        if (isNumber && m_columns[c].summed)
            sheet.number(c, d, bold);
        else
            sheet.text(c, m_footer[c], bold);
    }
    sheet.endRow();

    if (!sheet.close([&] {
            if (progress)
                progress(m_rowCount, m_rowCount);
        })) {
        if (error)
            *error = sheet.error();
        return false;
    }
    return true;
}

} // namespace platform
