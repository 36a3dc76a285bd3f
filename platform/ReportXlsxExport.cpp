// The Excel export of grid reports, kept apart from the page layout because only it speaks to
// libxlsxwriter.
#include "platform/DbSession.h"
#include "platform/ReportDocument.h"
#include "platform/ReportFormat.h"

#include <QFile>
#include <xlsxwriter.h>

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

} // namespace

bool ReportDocument::exportXlsx(const QString &path, QString *error, const ReportProgress &progress) const
{
    if (!m_hasGrid) {
        if (error)
            *error = QStringLiteral("该报表没有可导出的表格！");
        return false;
    }
    // Rows are written in order and flushed as they go, so a long listing does not have to fit
    // into memory twice.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new_opt(file.constData(), &options);
    if (!workbook) {
        if (error)
            *error = QStringLiteral("无法创建文件%1！").arg(path);
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);

    const int columns = int(m_columns.size());
    QList<lxw_format *> numberFormats(columns, nullptr);
    QList<lxw_format *> dateFormats(columns, nullptr);
    QList<QByteArray> patterns(columns);
    for (int c = 0; c < columns; ++c) {
        const Column &col = m_columns[c];
        // Excel's column width counts characters of its default font, about 2 mm each.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(col.width / 2.0, 6.0), nullptr);
        if (isNumberPattern(col.format)) {
            patterns[c] = col.format.toUtf8();
            numberFormats[c] = workbook_add_format(workbook);
            format_set_num_format(numberFormats[c], patterns[c].constData());
        } else if (isDatePattern(col.format)) {
            // Excel spells minutes and months alike and tells them apart by place.
            dateFormats[c] = workbook_add_format(workbook);
            format_set_num_format(dateFormats[c],
                                  hasTimeOfDay(col.format) ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd");
        }
    }

    auto writeText = [&](lxw_row_t row, int c, const QString &text, lxw_format *format) {
        if (!text.isEmpty())
            worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), format);
    };

    for (int c = 0; c < columns; ++c)
        writeText(0, c, m_columns[c].title, bold);
    // The rows once, in order, straight from the grid's statement.
    int r = 0;
    QString failure;
    try {
        std::unique_ptr<ReportRowCursor> rows = m_model ? openRows() : nullptr;
        QVariantList values;
        for (; r < m_rowCount && rows && rows->next(values); ++r) {
            if (progress && r % 1000 == 999 && !progress(r + 1, m_rowCount)) {
                failure = QStringLiteral("已取消");
                break;
            }
            const lxw_row_t row = lxw_row_t(r + 1);
            for (int c = 0; c < columns; ++c) {
                const QVariant v =
                    m_columns[c].modelColumn >= 0 ? values.value(m_columns[c].modelColumn) : QVariant();
                // Numbers stay numbers so the sheet can be summed again, and dates dates so it can
                // sort and filter by them; everything else as printed (a taxpayer id of digits is a
                // text in the database and stays one here). A column with a number or date pattern
                // also takes numbers and date-times that a driver hands over as text.
                bool isNumber = isNumericValue(v);
                double number = isNumber ? v.toDouble() : 0;
                if (!isNumber && numberFormats[c] && v.typeId() == QMetaType::QString)
                    number = v.toString().toDouble(&isNumber);
                if (isNumber) {
                    worksheet_write_number(sheet, row, lxw_col_t(c), number, numberFormats[c]);
                    continue;
                }
                if (dateFormats[c] && !v.isNull()) {
                    const QDateTime when =
                        v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : DbSession::toDateTime(v);
                    if (when.isValid()) {
                        lxw_datetime stamp = {
                            when.date().year(),   when.date().month(),
                            when.date().day(),    when.time().hour(),
                            when.time().minute(), when.time().second() + when.time().msec() / 1000.0};
                        worksheet_write_datetime(sheet, row, lxw_col_t(c), &stamp, dateFormats[c]);
                        continue;
                    }
                }
                writeText(row, c, formatReportValue(v, m_columns[c].format), nullptr);
            }
        }
    } catch (const DbError &e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        workbook_close(workbook);
        QFile::remove(path);
        if (error)
            *error = failure;
        return false;
    }
    const lxw_row_t footerRow = lxw_row_t(r + 1);
    for (int c = 0; c < m_footer.size(); ++c) {
        bool isNumber = false;
        const double d = QString(m_footer[c]).remove(QLatin1Char(',')).toDouble(&isNumber);
        if (isNumber && m_columns[c].summed)
            worksheet_write_number(sheet, footerRow, lxw_col_t(c), d, bold);
        else
            writeText(footerRow, c, m_footer[c], bold);
    }

    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        if (error)
            *error =
                QStringLiteral("无法写入文件%1！\n%2").arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

} // namespace platform
