// The Excel export of grid reports, kept apart from the page layout: one sheet written through
// libxlsxwriter in its constant-memory mode, row after row, so a long listing costs about what
// reading its rows costs and not its size in memory.
#include "platform/report/ReportXlsxExport.h"

#include "platform/BackgroundTask.h"

#include "platform/db/DbSession.h"
#include "platform/report/ReportFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtNumeric>

#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <locale.h>
#include <string>
#include <xlsxwriter.h>

namespace platform {

namespace {

// A cell holds at most this many characters.
constexpr qsizetype kMostCharacters = 32767;

// Date patterns are those of the printouts: "yyyy-MM-dd", with " HH:mm:ss" for a time of day.
bool isDatePattern(const QString &pattern)
{
    return pattern.contains(QLatin1String("yyyy"));
}

bool hasTimeOfDay(const QString &pattern)
{
    return pattern.contains(QLatin1String("HH")) || pattern.contains(QLatin1String("hh"));
}

// libxlsxwriter prints numbers, dates and column widths with the C library's printf, which
// follows the numeric locale: under a German one it writes "1,5" and the workbook does not open.
// The C numeric locale holds for the calling thread while this lives, whatever the process runs
// under and on whichever thread the export runs.
class CNumbers
{
public:
    CNumbers()
    {
        locale_t base = duplocale(LC_GLOBAL_LOCALE);
        m_locale = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(nullptr);
        if (m_locale)
            m_previous = uselocale(m_locale);
        else if (base)
            freelocale(base);
    }
    ~CNumbers()
    {
        if (m_locale) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};

// Whether `text` holds "_xHHHH_" at `at`: the spelling a sheet gives a character XML cannot hold.
bool escapeAt(const QString &text, qsizetype at)
{
    if (at + 7 > text.size() || text[at + 1] != QLatin1Char('x') || text[at + 6] != QLatin1Char('_'))
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const char16_t c = text[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

// A text as a cell keeps it. A text that itself reads "_xHHHH_" has its underscore spelled
// "_x005F" so that the spreadsheet shows it as given instead of the character it names;
// libxlsxwriter spells the control characters (a carriage return among them) so itself. NUL and
// the non-characters U+FFFE and U+FFFF cannot be stored at all and are left out; a text longer
// than a cell holds is cut.
QByteArray cellText(const QString &text)
{
    bool plain = text.size() <= kMostCharacters;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        plain = plain && u != u'_' && u != 0 && u != 0xfffe && u != 0xffff;
    }
    if (plain)
        return text.toUtf8();
    QString kept;
    kept.reserve(text.size());
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == 0 || u == 0xfffe || u == 0xffff)
            continue;
        const bool escaped = u == u'_' && escapeAt(text, i);
        if (characters + (escaped ? 7 : 1) > kMostCharacters)
            break;
        if (escaped) {
            kept += QLatin1String("_x005F");
            characters += 6;
        }
        kept += text[i];
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            kept += text[++i];
        ++characters;
    }
    return kept.toUtf8();
}

// The workbook is written under a name of its own beside the file asked for (on the same disk, so
// that taking the name is one rename) and takes that name only once it is whole.
class PendingFile
{
public:
    explicit PendingFile(const QString &path)
        : m_path(path),
          m_file(QFileInfo(path).dir().filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName())))
    {}

    bool open()
    {
        if (!m_file.open())
            return false;
        m_file.close();
        return true;
    }
    QByteArray name() const { return QFile::encodeName(m_file.fileName()); }

    bool commit(QString *error)
    {
        // An older file keeps its permissions, as a program saving over it would leave them.
        QFile::setPermissions(m_file.fileName(), QFile::exists(m_path)
                                                     ? QFile::permissions(m_path)
                                                     : QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ReadGroup | QFile::ReadOther);
        if (std::rename(name().constData(), QFile::encodeName(m_path).constData()) != 0) {
            if (error)
                *error = QStringLiteral("无法写入文件%1！\n%2")
                             .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        m_file.setAutoRemove(false);
        return true;
    }

private:
    QString m_path;
    QTemporaryFile m_file;
};

// The cell formats of the sheet: bold titles and totals, each column's number or date format.
struct Formats
{
    lxw_format *bold = nullptr;
    QList<lxw_format *> values; // per column; null: none
    QList<lxw_format *> totals; // per column: bold with the column's number format
    QList<bool> dates;          // per column: the values are dates
    QList<bool> numbers;        // per column: the values are numbers

    Formats(lxw_workbook *book, const ReportSheet &sheet)
    {
        bold = workbook_add_format(book);
        format_set_bold(bold);
        for (const ReportSheetColumn &col : sheet.columns) {
            lxw_format *value = nullptr;
            lxw_format *total = bold;
            const bool number = isNumberPattern(col.format);
            const bool date = !number && isDatePattern(col.format);
            if (number) {
                const QByteArray pattern = col.format.toLatin1();
                value = workbook_add_format(book);
                format_set_num_format(value, pattern.constData());
                total = workbook_add_format(book);
                format_set_bold(total);
                format_set_num_format(total, pattern.constData());
            } else if (date) {
                // Excel spells minutes and months alike and tells them apart by place.
                value = workbook_add_format(book);
                format_set_num_format(value, hasTimeOfDay(col.format) ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd");
            }
            values.append(value);
            totals.append(total);
            dates.append(date);
            numbers.append(number);
        }
    }
};

// The date and time of day a value of a date column stands for; false when it is none a sheet
// can hold (before 1900 or past 9999).
bool dateOf(const QVariant &v, QDate &date, QTime &time)
{
    if (v.typeId() == QMetaType::QDate) {
        date = v.toDate();
        time = QTime(0, 0);
    } else {
        // A date-time's own fields, even where the local clock skipped that hour.
        const QDateTime when = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : DbSession::toDateTime(v);
        date = when.date();
        time = when.time();
    }
    return date.isValid() && time.isValid() && date.year() >= 1900 && date.year() <= 9999;
}

// What the cells of one column take: a number or date format, and how its values are written.
struct ColumnWriting
{
    int valueIndex = -1;
    bool number = false;
    bool date = false;
    // For a column widened to its values: the widest text written (in widths of a Latin letter),
    // and the least and greatest number, formatted once the rows are written.
    bool fit = false;
    int widestText = 0;
    double least = qInf();
    double greatest = -qInf();
};

// A text's width in widths of a Latin letter: a Chinese character takes two.
int textWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

// A cell's text in UTF-8, converted into one buffer kept across the cells of a sheet: the rows of
// a long listing are mostly plain texts, and making a new string for each cost more than the
// library's own writing. Returns false for a text that needs the careful spelling of cellText()
// (an underscore, a character a sheet cannot hold, too long a text).
bool plainCellText(const QString &text, std::string &utf8)
{
    const qsizetype size = text.size();
    if (size > kMostCharacters)
        return false;
    utf8.resize(std::size_t(size) * 3);
    char *out = utf8.data();
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = in[i];
        if (u < 0x80) {
            if (u == u'_' || u == 0)
                return false;
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xc0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isSurrogate(u) || u == 0xfffe || u == 0xffff) {
            return false; // pairs are rare in a listing; QString's own conversion handles them
        } else {
            *out++ = char(0xe0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        }
    }
    utf8.resize(std::size_t(out - utf8.data()));
    return true;
}

// A text into its cell; an empty one leaves the cell empty.
lxw_error writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QString &text,
                    std::string &utf8, ColumnWriting &writing)
{
    if (text.isEmpty())
        return LXW_NO_ERROR;
    if (writing.fit && text.size() * 2 > writing.widestText)
        writing.widestText = std::max(writing.widestText, textWidth(text));
    if (plainCellText(text, utf8))
        return worksheet_write_string(sheet, row, col, utf8.c_str(), nullptr);
    return worksheet_write_string(sheet, row, col, cellText(text).constData(), nullptr);
}

// One value into its cell. Numbers stay numbers so the sheet can be summed again, and dates dates
// so it can sort and filter by them; everything else as printed (a taxpayer id of digits is a
// text in the database and stays one here). A column with a number or date pattern also takes
// numbers and date-times that a driver hands over as text. A value that is not a finite number
// (NaN, infinity) leaves its cell empty: no spreadsheet holds it as a number.
lxw_error writeValue(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QVariant &v,
                     const ReportSheetColumn &column, ColumnWriting &writing, const Formats &formats,
                     std::string &utf8)
{
    const int type = v.typeId();
    if (type == QMetaType::UnknownType || v.isNull())
        return LXW_NO_ERROR;
    bool isNumber = isNumericValue(v);
    double number = isNumber ? v.toDouble() : 0;
    if (!isNumber && writing.number && type == QMetaType::QString)
        number = v.toString().toDouble(&isNumber);
    if (isNumber) {
        if (!std::isfinite(number))
            return LXW_NO_ERROR;
        if (writing.fit) {
            writing.least = std::min(writing.least, number);
            writing.greatest = std::max(writing.greatest, number);
        }
        return worksheet_write_number(sheet, row, col, number, formats.values[col]);
    }
    if (writing.date) {
        QDate date;
        QTime time;
        if (dateOf(v, date, time)) {
            lxw_datetime when{date.year(), date.month(),  date.day(),
                              time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
            return worksheet_write_datetime(sheet, row, col, &when, formats.values[col]);
        }
    }
    // A text prints as itself whatever the column's pattern; other values as their pattern shows them.
    if (type == QMetaType::QString)
        return writeText(sheet, row, col, *static_cast<const QString *>(v.constData()), utf8, writing);
    return writeText(sheet, row, col, formatReportValue(v, column.format), utf8, writing);
}

// The footer line: numbers (the rows' count, the sums) as number cells, labels as texts, bold.
lxw_error writeFooter(lxw_worksheet *sheet, lxw_row_t row, const ReportSheet &report, const Formats &formats)
{
    for (int c = 0; c < report.footer.size() && c < report.columns.size(); ++c) {
        const QString &text = report.footer[c];
        if (text.isEmpty())
            continue;
        bool isNumber = false;
        const double number = QString(text).remove(QLatin1Char(',')).toDouble(&isNumber);
        lxw_error written = LXW_NO_ERROR;
        if (isNumber && std::isfinite(number))
            written = worksheet_write_number(sheet, row, lxw_col_t(c), number,
                                             report.columns[c].summed ? formats.totals[c] : formats.bold);
        else
            written =
                worksheet_write_string(sheet, row, lxw_col_t(c), cellText(text).constData(), formats.bold);
        if (written != LXW_NO_ERROR)
            return written;
    }
    return LXW_NO_ERROR;
}

// Drops a workbook begun without writing it. libxlsxwriter's own freeing leaves the sheet's
// temporary file of rows open, one lost file handle per cancelled export; it is closed here.
void discard(lxw_workbook *book, lxw_worksheet *sheet)
{
    if (sheet && sheet->optimize_tmpfile) {
        std::fclose(sheet->optimize_tmpfile);
        sheet->optimize_tmpfile = nullptr;
    }
    lxw_workbook_free(book);
}

QString writeFailure(const QString &path, lxw_error error)
{
    return QStringLiteral("无法写入文件%1！\n%2").arg(path, QString::fromUtf8(lxw_strerror(error)));
}

} // namespace

bool fitsOneSheet(const ReportSheet &sheet, QString *error)
{
    if (1 + sheet.rowCount + (sheet.footer.isEmpty() ? 0 : 1) <= kSheetMostLines)
        return true;
    if (error)
        *error = QStringLiteral("结果超过 Excel 工作表的最大行数，请导出为 PDF");
    return false;
}

bool writeReportXlsx(const ReportSheet &report, ReportRowCursor *rows, const QString &path, QString *error,
                     const ReportProgress &progress)
{
    if (!fitsOneSheet(report, error))
        return false;
    PendingFile file(path);
    if (!file.open()) {
        if (error)
            *error = QStringLiteral("无法创建文件%1！").arg(path);
        return false;
    }
    const CNumbers cNumbers;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = file.name();
    lxw_workbook *book = workbook_new_opt(name.constData(), &options);
    lxw_worksheet *sheet = book ? workbook_add_worksheet(book, nullptr) : nullptr;
    if (!sheet) {
        if (book)
            discard(book, sheet);
        if (error)
            *error = QStringLiteral("无法创建文件%1！").arg(path);
        return false;
    }
    const Formats formats(book, report);
    const int columns = int(report.columns.size());
    QList<ColumnWriting> writing;
    for (int c = 0; c < columns; ++c)
        writing.append({report.columns[c].valueIndex, formats.numbers[c], formats.dates[c],
                        report.columns[c].fitToValues});
    std::string utf8;
    QString failure;
    const auto fail = [&failure, &path](lxw_error e) {
        if (e != LXW_NO_ERROR && failure.isEmpty())
            failure = writeFailure(path, e);
        return failure.isEmpty();
    };
    for (int c = 0; c < columns; ++c)
        fail(worksheet_write_string(sheet, 0, lxw_col_t(c), cellText(report.columns[c].title).constData(),
                                    formats.bold));
    // The rows once, in order.
    qint64 r = 0;
    try {
        QVariantList values;
        const auto stillWanted = [&] {
            while (rows && !rows->waitForRows(ReportRowCursor::kProgressWait)) {
                if (progress && !progress(r, report.rowCount))
                    return false;
            }
            return true;
        };
        for (; failure.isEmpty() && r < report.rowCount && rows; ++r) {
            if ((progress && r % 1000 == 999 && !progress(r + 1, report.rowCount)) || !stillWanted()) {
                failure = cancelledText();
                break;
            }
            if (!rows->next(values))
                break;
            const QVariant none;
            for (int c = 0; c < columns; ++c) {
                const int index = writing[c].valueIndex;
                const lxw_error written =
                    writeValue(sheet, lxw_row_t(r + 1), lxw_col_t(c),
                               index >= 0 && index < values.size() ? values.at(index) : none,
                               report.columns[c], writing[c], formats, utf8);
                if (written != LXW_NO_ERROR) {
                    fail(written);
                    break;
                }
            }
        }
    } catch (const DbError &e) {
        failure = e.message();
    }
    if (failure.isEmpty())
        fail(writeFooter(sheet, lxw_row_t(r + 1), report, formats));
    // The widths go into the sheet's head, which is written when the workbook is packed.
    for (int c = 0; c < columns && failure.isEmpty(); ++c) {
        // Excel's column width counts characters of its default font, about 2 mm each.
        double width = std::max(report.columns[c].width / 2.0, 6.0);
        const ColumnWriting &w = writing[c];
        if (w.fit) {
            int widest = std::max(w.widestText, textWidth(report.columns[c].title));
            if (w.least <= w.greatest) {
                widest = std::max({widest, int(formatReportValue(w.least, report.columns[c].format).size()),
                                   int(formatReportValue(w.greatest, report.columns[c].format).size())});
            }
            width = std::max(width, widest + 1.0);
        }
        fail(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr));
    }
    if (!failure.isEmpty()) {
        discard(book, sheet);
        if (error)
            *error = failure;
        return false;
    }
    // Packing the workbook takes a while on a long listing; a cancel meanwhile (the window closed)
    // still leaves the older file: the packed one is dropped.
    {
        const CNumbers cNumbers;
        fail(workbook_close(book));
    }
    if (failure.isEmpty() && progress && !progress(report.rowCount, report.rowCount))
        failure = cancelledText();
    if (!failure.isEmpty() || !file.commit(&failure)) {
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

ReportSheet ReportDocument::sheet() const
{
    ReportSheet sheet;
    for (const Column &col : m_columns)
        sheet.columns.append({col.title, col.modelColumn, col.format, col.width, col.summed,
                              col.widest.isEmpty() && col.longest == 0});
    sheet.footer = m_footer;
    sheet.rowCount = m_rowCount;
    return sheet;
}

ReportSheet ReportDocument::sheetOf(const ReportTemplate &reportTemplate, const ReportGrid &grid)
{
    const ReportDocument columns(reportTemplate, grid, ColumnsOnly());
    return columns.m_hasGrid ? columns.sheet() : ReportSheet();
}

bool ReportDocument::exportXlsx(const QString &path, QString *error, const ReportProgress &progress) const
{
    if (!m_hasGrid) {
        if (error)
            *error = QStringLiteral("该报表没有可导出的表格！");
        return false;
    }
    const ReportSheet sheet = this->sheet();
    // A result longer than a sheet is refused before its rows are asked for.
    if (!fitsOneSheet(sheet, error))
        return false;
    std::unique_ptr<ReportRowCursor> rows;
    try {
        rows = m_model ? openRows() : nullptr;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return writeReportXlsx(sheet, rows.get(), path, error, progress);
}

} // namespace platform
