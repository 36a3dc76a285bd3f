/*
 * Writes a one-sheet workbook straight into a zip file while its rows are still being produced.
 * open() writes the fixed parts, begins the sheet's entry and starts a thread; the caller then
 * adds rows, each as beginRow(), its cells and endRow(). Their XML goes in pieces through a
 * bounded queue to the thread, which deflates it into the file. close() joins the thread and only
 * then adds the styles part, as the styles used are known by then, and the zip directory. Between
 * its start and its join the thread alone writes to the file; the mutex guards the queue and its
 * flags.
 */
#include "platform/XlsxSheetWriter.h"

#include "platform/XlsxPackageParts.h"

#include <QFile>

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <zlib.h>

namespace platform {

namespace {

// The sheet's XML goes to the compressing thread in pieces of about this size; this many may wait.
constexpr qsizetype kPiece = 1 << 20;
// Bounds the memory: about 8 MB of XML can wait before hand() blocks the caller.
constexpr size_t kPiecesAhead = 8;
// A spreadsheet cell holds at most this many characters.
constexpr qsizetype kMostCharacters = 32767;

// Zip fields are little-endian: 0x0021 becomes the bytes 21 00. Higher bits of v are dropped.
void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// The column's letters: A, B, ..., Z, AA, ...
QByteArray columnName(int column)
{
    QByteArray name;
    // These letters have no zero digit, hence the c - 1: column 27 starts as c = 28, gives B, goes
    // on with c = 1, gives A, and ends as AB.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(char('A' + (c - 1) % 26));
    return name;
}

// A width in characters as the sheet stores it: whole pixels of a 7-pixel digit with 5 pixels of
// padding, in 256ths of a character.
double storedWidth(double width)
{
    constexpr double digit = 7;
    constexpr double padding = 5;
    if (width <= 0)
        return 0;
    // Under one character the padding shrinks with the width; at exactly 1 both formulas give 12
    // pixels, so they meet.
    if (width < 1)
        return int(int(width * (digit + padding) + 0.5) / digit * 256.0) / 256.0;
    // A width of 10 is 70 pixels, 75 with padding; 75 / 7 * 256 is cut to 2742 and stored as
    // 10.7109375.
    return int((int(width * digit + 0.5) + padding) / digit * 256.0) / 256.0;
}

void appendNumber(QByteArray &out, double value)
{
    // Sixteen significant digits hide the last binary rounding: 0.1 + 0.2 is written as 0.3.
    char text[40];
    const int n = std::snprintf(text, sizeof text, "%.16G", value);
    out.append(text, n);
}

void appendInteger(QByteArray &out, qint64 value)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end - text);
}

// The serial number of a date-time in the 1900 date system, counting the false leap day of
// 1900 as the spreadsheet programs do.
double serialDate(const QDateTime &when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    const double seconds =
        (time.hour() * 3600 + time.minute() * 60 + (time.second() + time.msec() / 1000.0)) / 86400.0;
    const int year = date.year();
    const int range = year - 1900;
    int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int leap = year % 4 == 0 && (year % 100 > 0 || year % 400 == 0) ? 1 : 0;
    mdays[1] += leap;
    int days = 0;
    for (int i = 0; i < date.month() - 1; ++i)
        days += mdays[i];
    days += date.day();
    // range / 4 already counts this year's leap day, which the month lengths take care of, so leap
    // removes it. For 2024-03-01 the months and day give 61 and the years 45290.
    days += range * 365 + range / 4 - range / 100 + (range + 300) / 400 - leap;
    // 1900-02-28 is 59 and 1900-03-01 becomes 61; 60 is the day that never was. The 2024 example
    // ends as 45352.
    if (days > 59)
        ++days;
    return days + seconds;
}

} // namespace

struct XlsxSheetWriter::Private
{
    struct Entry
    {
        QByteArray name;
        quint32 crc = 0;
        quint32 packed = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };
    QFile file;
    QString error;
    QList<Entry> entries;
    // Kept in 64 bits, though the entries' offsets have 32, so that close() can notice a file
    // grown too large.
    quint64 written = 0;

    // The styles asked for, and the number each has in the sheet once a cell uses it.
    QList<Style> styles;
    // Runs beside styles: -1 until a cell uses the style, then its number in the sheet; index 0
    // stays 0.
    QList<int> used;
    int nextUsed = 1;

    QList<QByteArray> columns;
    QByteArray xml;
    QByteArray rowNumber;
    bool rowOpen = false;
    int row = 0;

    // The sheet as it is compressed: pieces waiting, the stream and its sizes.
    std::mutex mutex;
    // One condition serves three waits, for a piece, for room in the queue and for the end of
    // compression, hence notify_all() throughout.
    std::condition_variable changed;
    std::deque<QByteArray> pieces;
    bool finished = false;
    bool compressed = false;
    std::thread compressor;
    z_stream zip{};
    Entry sheet;

    // Keeps the first reason; write() does nothing once one is set, and close() then removes the
    // file.
    void fail(const QString &reason)
    {
        if (error.isEmpty())
            error = reason;
    }

    void write(const char *data, qsizetype size)
    {
        if (!error.isEmpty())
            return;
        if (file.write(data, size) != size)
            fail(QStringLiteral("无法写入文件%1！\n%2").arg(file.fileName(), file.errorString()));
        written += quint64(size);
    }

    void beginEntry(Entry &entry, const QByteArray &name)
    {
        entry.name = name;
        // Taken before the header is written, because the directory points at the header and not
        // at the data.
        entry.offset = quint32(written);
        QByteArray head;
        put32(head, 0x04034b50);
        put16(head, 20);
        put16(head, 0x0808); // sizes after the data; names in UTF-8
        put16(head, 8);      // deflated
        put16(head, 0);      // 1980-01-01 00:00
        put16(head, 0x21);
        // Checksum and sizes are unknown until the data is packed; endEntry() writes them behind
        // it.
        put32(head, 0);
        put32(head, 0);
        put32(head, 0);
        put16(head, quint32(name.size()));
        put16(head, 0);
        head.append(name);
        write(head.constData(), head.size());
    }

    // Compresses `data` into the entry begun; `last` ends the entry's data.
    void pack(Entry &entry, z_stream &stream, const QByteArray &data, bool last)
    {
        entry.crc =
            quint32(crc32(entry.crc, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        entry.size += quint32(data.size());
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        stream.avail_in = uInt(data.size());
        char out[1 << 16];
        // A full buffer means deflate may have more to give, so it is called again. Without
        // Z_FINISH it may also hold data back, and n can be 0.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            const qsizetype n = qsizetype(sizeof out - stream.avail_out);
            entry.packed += quint32(n);
            write(out, n);
        } while (stream.avail_out == 0 || (last && stream.avail_in > 0));
    }

    void endEntry(const Entry &entry)
    {
        QByteArray tail;
        put32(tail, 0x08074b50);
        put32(tail, entry.crc);
        put32(tail, entry.packed);
        put32(tail, entry.size);
        write(tail.constData(), tail.size());
        entries.append(entry);
    }

    static bool startStream(z_stream &stream)
    {
        stream = z_stream{};
        // Raw deflate, as a zip member holds it; the first level: a large sheet is mostly
        // repeated markup, which even the fastest level shrinks well.
        return deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }

    // Writes a small part in one go. It runs only before the thread starts or after its join, as
    // both write to the file.
    void addEntry(const QByteArray &name, const QByteArray &data)
    {
        Entry entry;
        beginEntry(entry, name);
        z_stream stream{};
        if (!startStream(stream)) {
            fail(QStringLiteral("无法写入文件%1！").arg(file.fileName()));
            return;
        }
        pack(entry, stream, data, true);
        deflateEnd(&stream);
        endEntry(entry);
    }

    void compress()
    {
        for (;;) {
            QByteArray piece;
            bool last = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return !pieces.empty() || finished; });
                if (!pieces.empty()) {
                    piece = std::move(pieces.front());
                    pieces.pop_front();
                }
                // Decided under the same lock as the pop, so the stream ends exactly with the last
                // piece. If finished is set while the queue is empty, an empty piece still ends
                // the stream.
                last = pieces.empty() && finished;
            }
            // Wakes hand(), which may be waiting for the room just made. Packing happens outside
            // the lock, so the caller can go on queueing meanwhile.
            changed.notify_all();
            pack(sheet, zip, piece, last);
            if (last)
                break;
        }
        deflateEnd(&zip);
        const std::lock_guard<std::mutex> lock(mutex);
        compressed = true;
        changed.notify_all();
    }

    // Gives xml to the thread, blocking while the queue is full, so rows cannot outrun the
    // compression.
    void hand(bool last)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return pieces.size() < kPiecesAhead; });
            pieces.push_back(std::move(xml));
            finished = last;
        }
        changed.notify_all();
        xml = QByteArray();
        xml.reserve(kPiece + 4096);
    }

    // Pieces still waiting are compressed before the thread ends.
    void stopCompressor()
    {
        if (!compressor.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        changed.notify_all();
        compressor.join();
    }

    // Numbers are given on first use: if cells use style 3 and then 1, these become 1 and 2, and
    // an unused style 2 never reaches the file. A style out of range counts as plain.
    int styleNumber(int style)
    {
        if (style <= 0 || style >= used.size())
            return 0;
        if (used[style] < 0)
            used[style] = nextUsed++;
        return used[style];
    }

    // The row element is opened by its first cell, so a row without cells leaves no trace. The
    // cell's tag stays unfinished for the caller to add its type.
    void beginCell(int column, int style)
    {
        if (!rowOpen) {
            xml.append("<row r=\"").append(rowNumber).append("\">");
            rowOpen = true;
        }
        xml.append("<c r=\"").append(columns.value(column)).append(rowNumber).append('"');
        if (const int s = styleNumber(style)) {
            xml.append(" s=\"");
            appendInteger(xml, s);
            xml.append('"');
        }
    }

    // `text` as UTF-8 with the markup characters escaped; characters XML cannot hold are left out.
    void appendText(const QString &text)
    {
        // Counted in UTF-16 units. If the limit cuts a surrogate pair, its first half goes too: i
        // + 1 < n fails and a lone surrogate is skipped.
        const qsizetype n = std::min(text.size(), kMostCharacters);
        const QChar *chars = text.constData();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = chars[i].unicode();
            if (c < 0x80) {
                if (c == '&')
                    xml.append("&amp;");
                else if (c == '<')
                    xml.append("&lt;");
                else if (c == '>')
                    xml.append("&gt;");
                else if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                    xml.append(char(c));
            } else if (c < 0x800) {
                xml.append(char(0xc0 | (c >> 6))).append(char(0x80 | (c & 0x3f)));
            } else if (QChar::isHighSurrogate(c) && i + 1 < n &&
                       QChar::isLowSurrogate(chars[i + 1].unicode())) {
                // ++i steps over the low half, so the pair becomes one four-byte character:
                // U+1F600 gives F0 9F 98 80.
                const char32_t u = QChar::surrogateToUcs4(c, chars[++i].unicode());
                xml.append(char(0xf0 | (u >> 18)))
                    .append(char(0x80 | ((u >> 12) & 0x3f)))
                    .append(char(0x80 | ((u >> 6) & 0x3f)))
                    .append(char(0x80 | (u & 0x3f)));
            } else if (!QChar::isSurrogate(c) && c != 0xfffe && c != 0xffff) {
                xml.append(char(0xe0 | (c >> 12)))
                    .append(char(0x80 | ((c >> 6) & 0x3f)))
                    .append(char(0x80 | (c & 0x3f)));
            }
        }
    }

    // The styles the cells used, in the order they first used them.
    QList<Style> usedStyles() const
    {
        // Each number from 1 to nextUsed - 1 was given to exactly one style, so every slot gets
        // filled.
        QList<Style> inOrder(nextUsed - 1);
        for (int s = 1; s < used.size(); ++s) {
            if (used[s] > 0)
                inOrder[used[s] - 1] = styles[s];
        }
        return inOrder;
    }
};

XlsxSheetWriter::XlsxSheetWriter() : d(std::make_unique<Private>())
{
    d->styles.append(Style());
    d->used.append(0);
}

XlsxSheetWriter::~XlsxSheetWriter()
{
    // Still joinable means that neither close() nor discard() ran. Destroying a joinable
    // std::thread would end the program, so the half-written file is given up.
    if (d->compressor.joinable())
        discard();
}

bool XlsxSheetWriter::open(const QString &path, const QList<double> &widths, int rows)
{
    d->file.setFileName(path);
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        d->error = QStringLiteral("无法创建文件%1！").arg(path);
        return false;
    }
    for (const auto &[name, content] : xlsx::fixedParts(QDateTime::currentDateTimeUtc()))
        d->addEntry(name, content);

    for (int c = 0; c < widths.size(); ++c)
        d->columns.append(columnName(c));
    d->xml.reserve(kPiece + 4096);
    d->xml.append(xlsx::xmlHead);
    d->xml.append("<worksheet xmlns=\"")
        .append(xlsx::mainNamespace)
        .append("\" xmlns:r=\"")
        .append(xlsx::relationships);
    d->xml.append("\">");
    // The range comes from the row count the caller promises: 3 columns and 10 rows give A1:C10.
    if (!widths.isEmpty() && rows > 0) {
        d->xml.append("<dimension ref=\"A1:").append(d->columns.last());
        appendInteger(d->xml, rows);
        d->xml.append("\"/>");
    }
    d->xml.append("<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                  "<sheetFormatPr defaultRowHeight=\"15\"/>");
    if (!widths.isEmpty()) {
        d->xml.append("<cols>");
        for (int c = 0; c < widths.size(); ++c) {
            d->xml.append("<col min=\"");
            appendInteger(d->xml, c + 1);
            d->xml.append("\" max=\"");
            appendInteger(d->xml, c + 1);
            d->xml.append("\" width=\"");
            char text[40];
            d->xml.append(text, std::snprintf(text, sizeof text, "%.16g", storedWidth(widths[c])));
            d->xml.append("\" customWidth=\"1\"/>");
        }
        d->xml.append("</cols>");
    }
    d->xml.append("<sheetData>");

    if (!Private::startStream(d->zip)) {
        d->fail(QStringLiteral("无法写入文件%1！").arg(path));
        return false;
    }
    // Must come before the thread starts, as both write to the file.
    d->beginEntry(d->sheet, "xl/worksheets/sheet1.xml");
    d->compressor = std::thread([this] { d->compress(); });
    return d->error.isEmpty();
}

int XlsxSheetWriter::addStyle(const Style &style)
{
    for (int s = 0; s < d->styles.size(); ++s) {
        if (d->styles[s].bold == style.bold && d->styles[s].numberFormat == style.numberFormat)
            return s;
    }
    d->styles.append(style);
    d->used.append(-1);
    return int(d->styles.size() - 1);
}

// row counts from 0, the sheet from 1. Nothing is sorted: rows and cells land in the order of the
// calls.
void XlsxSheetWriter::beginRow(int row)
{
    d->row = row;
    d->rowNumber.clear();
    appendInteger(d->rowNumber, row + 1);
    d->rowOpen = false;
}

void XlsxSheetWriter::text(int column, const QString &text, int style)
{
    // An empty text makes no cell, so its style does not show either.
    if (text.isEmpty())
        return;
    d->beginCell(column, style);
    const auto blank = [](QChar c) {
        return c == u' ' || (c.unicode() >= 0x09 && c.unicode() <= 0x0d);
    };
    // Blanks at either end are kept only when the cell says so.
    d->xml.append(blank(text.front()) || blank(text.back())
                      ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                      : " t=\"inlineStr\"><is><t>");
    d->appendText(text);
    d->xml.append("</t></is></c>");
}

void XlsxSheetWriter::number(int column, double value, int style)
{
    d->beginCell(column, style);
    d->xml.append("><v>");
    appendNumber(d->xml, value);
    d->xml.append("</v></c>");
}

void XlsxSheetWriter::dateTime(int column, const QDateTime &when, int style)
{
    // A date is stored as a plain number; it shows as a date only if the style's format says so.
    number(column, serialDate(when), style);
}

void XlsxSheetWriter::endRow()
{
    if (d->rowOpen)
        d->xml.append("</row>");
    d->rowOpen = false;
    // Checked only between rows, so a piece handed on here ends with a whole row.
    if (d->xml.size() >= kPiece)
        d->hand(false);
}

bool XlsxSheetWriter::close(const std::function<void()> &waiting)
{
    d->xml.append("</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                  "header=\"0.3\" footer=\"0.3\"/></worksheet>");
    d->hand(true);
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        // Wakes every 50 ms to call waiting() with the lock released; held, it would keep the
        // thread from taking pieces or reporting its end.
        while (!d->changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return d->compressed; })) {
            if (waiting) {
                lock.unlock();
                waiting();
                lock.lock();
            }
        }
    }
    d->compressor.join();
    d->endEntry(d->sheet);
    d->addEntry("xl/styles.xml", xlsx::styles(d->usedStyles()));

    const quint32 directory = quint32(d->written);
    QByteArray central;
    // Repeats each local header, now with checksum and sizes filled in, and adds the header's
    // offset; readers find the parts through this list.
    for (const Private::Entry &e : std::as_const(d->entries)) {
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0x0808);
        put16(central, 8);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, e.crc);
        put32(central, e.packed);
        put32(central, e.size);
        put16(central, quint32(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, e.offset);
        central.append(e.name);
    }
    // Taken before the end record is appended to the same array, which must not be counted.
    const quint32 directorySize = quint32(central.size());
    put32(central, 0x06054b50);
    put16(central, 0);
    put16(central, 0);
    put16(central, quint32(d->entries.size()));
    put16(central, quint32(d->entries.size()));
    put32(central, directorySize);
    put32(central, directory);
    put16(central, 0);
    d->write(central.constData(), central.size());
    // The zip's sizes and places are 32-bit: a sheet past 4 GB cannot be told in them.
    if (d->written > 0xffffffffULL)
        d->fail(QStringLiteral("无法写入文件%1！\n文件超过4GB").arg(d->file.fileName()));
    // Buffered data may fail only now; without this check a cut-off file would pass as complete.
    if (!d->file.flush())
        d->fail(QStringLiteral("无法写入文件%1！\n%2").arg(d->file.fileName(), d->file.errorString()));
    d->file.close();
    if (!d->error.isEmpty())
        QFile::remove(d->file.fileName());
    return d->error.isEmpty();
}

void XlsxSheetWriter::discard()
{
    // The thread must be joined before the file it writes to is closed.
    d->stopCompressor();
    d->file.close();
    QFile::remove(d->file.fileName());
}

QString XlsxSheetWriter::error() const
{
    return d->error;
}

} // namespace platform
