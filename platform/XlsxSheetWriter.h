#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

// Writes a workbook of one sheet, row after row, straight into the .xlsx file: the sheet's XML is
// compressed (quickly, at zlib's first level) on a thread of its own as it is made, so that a
// listing of hundreds of thousands of rows costs about what reading its rows costs, and closing
// the file has little left to do. The cells are those a spreadsheet program writes: texts inline,
// numbers and date-times as numbers with their display format, bold titles and totals.
class XlsxSheetWriter
{
public:
    // The style of a cell: plain, bold, or a number or date format ("0.00", "yyyy-mm-dd").
    struct Style
    {
        bool bold = false;
        QByteArray numberFormat;
    };

    XlsxSheetWriter();
    ~XlsxSheetWriter();
    XlsxSheetWriter(const XlsxSheetWriter &) = delete;
    XlsxSheetWriter &operator=(const XlsxSheetWriter &) = delete;

    // Starts the file with the columns' widths (in characters of the default font) and the
    // sheet's extent (`rows` lines of `widths.size()` columns). False with error() when the file
    // cannot be made.
    bool open(const QString &path, const QList<double> &widths, int rows);
    // A style for the cells below; the same style given twice is one.
    int addStyle(const Style &style);

    // The cells of one line, left to right; a line begins with beginRow (0-based, ascending).
    void beginRow(int row);
    void text(int column, const QString &text, int style = 0);
    void number(int column, double value, int style = 0);
    void dateTime(int column, const QDateTime &when, int style);
    void endRow();

    // Finishes the file: true once it is whole on disk. `waiting` is called now and then while
    // the compression catches up.
    bool close(const std::function<void()> &waiting = {});
    // Stops and removes the file begun.
    void discard();
    QString error() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
