/*
 * Joins the parts by copying whole objects, not by drawing pages again. Each part is read into
 * memory and its cross-reference table gives the place of its objects; then every object to be
 * kept gets a number unique in the joined document, and the objects are written one after another
 * while their new offsets are noted for the table at the end. All parts are parsed before the
 * output is opened, so a malformed one stops the join early. The output goes through QSaveFile:
 * until the commit at the end, a file already at the target stays as it was.
 */
#include "platform/report/PdfParts.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

// One part as QPdfWriter writes it: objects one after another, a plain cross-reference table,
// a trailer naming the catalogue.
struct Part
{
    QByteArray data;
    qsizetype xref = 0;
    QMap<int, qsizetype> offsets;  // object number -> where it begins
    std::vector<qsizetype> starts; // the same, in order
    int root = 0;
    int info = 0;
    int pages = 0;

    // The bytes of object `n`, up to the next object or the table.
    QByteArray object(int n) const
    {
        // An unknown number would give offset 0, so callers pass only numbers found in the table.
        // With starts 15, 200 and 900 and the table at 1500, the object at 200 ends before 900 and
        // the one at 900 before 1500.
        const qsizetype from = offsets.value(n);
        const auto after = std::upper_bound(starts.cbegin(), starts.cend(), from);
        const qsizetype to = after == starts.cend() ? xref : *after;
        return data.mid(from, to - from);
    }
};

// The digits after the first `key` at or after `from`: "/Root 12 0 R" gives 12. -1 means that the
// key is absent or no digit follows it.
int numberAfter(const QByteArray &data, const QByteArray &key, qsizetype from = 0)
{
    const qsizetype at = data.indexOf(key, from);
    if (at < 0)
        return -1;
    qsizetype i = at + key.size();
    while (i < data.size() && (data[i] == ' ' || data[i] == '\n' || data[i] == '\r'))
        ++i;
    int n = 0;
    bool any = false;
    while (i < data.size() && data[i] >= '0' && data[i] <= '9') {
        n = n * 10 + (data[i++] - '0');
        any = true;
    }
    return any ? n : -1;
}

bool parse(Part &part)
{
    const qsizetype start = part.data.lastIndexOf("startxref");
    if (start < 0)
        return false;
    part.xref = numberAfter(part.data, "startxref", start);
    if (part.xref <= 0 || !part.data.mid(part.xref).startsWith("xref\n0 "))
        return false;
    const int count = numberAfter(part.data, "xref\n0 ", part.xref);
    // Skips "xref\n" to reach the line with the entry count; the entries begin after that line's
    // end.
    qsizetype line = part.data.indexOf('\n', part.xref + 5) + 1;
    // Entries have a fixed width of 20 bytes: "0000000200 00000 n \n" puts the object at 200. The
    // letter at index 17 tells used entries from free ones, which are left out, as is entry 0.
    for (int n = 0; n < count; ++n, line += 20) {
        const QByteArray entry = part.data.mid(line, 20);
        if (entry.size() < 18)
            return false;
        if (n > 0 && entry[17] == 'n')
            part.offsets.insert(n, entry.left(10).toLongLong());
    }
    for (const qsizetype at : std::as_const(part.offsets))
        part.starts.push_back(at);
    std::sort(part.starts.begin(), part.starts.end());
    // `line` is now past the last entry, so the word cannot be matched inside an object.
    const qsizetype trailer = part.data.indexOf("trailer", line);
    part.root = numberAfter(part.data, "/Root", trailer);
    part.info = numberAfter(part.data, "/Info", trailer);
    // The catalogue is required, the information dictionary is not: -1 for it later matches no
    // object.
    if (part.root <= 0 || !part.offsets.contains(part.root))
        return false;
    part.pages = numberAfter(part.object(part.root), "/Pages");
    return part.pages > 0 && part.offsets.contains(part.pages);
}

// The object with its number and the references in its dictionary renumbered; a stream's data
// stays as it is.
QByteArray renumbered(const QByteArray &object, const QMap<int, int> &numbers)
{
    // The look-behind keeps a match from starting inside a longer number, the look-ahead keeps "0
    // RG" from passing for a reference.
    static const QRegularExpression reference(QStringLiteral("(?<![0-9])([0-9]+) 0 (R|obj)(?![A-Za-z])"));
    qsizetype end = object.indexOf(">>\nstream\n");
    end = end < 0 ? object.size() : end;
    // Latin-1 maps each byte to one character and back, so bytes outside the references survive
    // unchanged.
    const QString head = QString::fromLatin1(object.left(end));
    QString out;
    qsizetype last = 0;
    for (auto it = reference.globalMatch(head); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(head).mid(last, m.capturedStart() - last);
        // A number missing from the map, such as a dropped catalogue, becomes 0, which is never a
        // used object.
        out +=
            QString::number(numbers.value(m.captured(1).toInt(), 0)) + QStringLiteral(" 0 ") + m.captured(2);
        last = m.capturedEnd();
    }
    out += QStringView(head).mid(last);
    return out.toLatin1() + object.mid(end);
}

} // namespace

bool joinPdfParts(const QStringList &paths, const QString &path, QString *error)
{
    const auto fail = [error, &path](const QString &reason) {
        if (error)
            *error = QStringLiteral("文件%1未能完整写入！\n%2").arg(path, reason);
        return false;
    };
    QList<Part> parts;
    for (const QString &p : paths) {
        QFile file(p);
        if (!file.open(QIODevice::ReadOnly))
            return fail(file.errorString());
        Part part;
        part.data = file.readAll();
        if (!parse(part))
            return fail(QStringLiteral("分段文件格式不符"));
        parts.append(std::move(part));
    }
    if (parts.isEmpty())
        return fail(QStringLiteral("没有页"));

    // New numbers: the first part keeps its own; each later part follows, without its own
    // information dictionary and catalogue.
    QList<QMap<int, int>> numbers(parts.size());
    // If the first part's highest number is 9, `next` ends at 10. A second part with objects 1 to
    // 5, of which 1 and 2 are dropped, then maps 3, 4, 5 to 10, 11, 12.
    int next = 1;
    for (int j = 0; j < parts.size(); ++j) {
        for (auto it = parts[j].offsets.cbegin(); it != parts[j].offsets.cend(); ++it) {
            if (j == 0)
                next = std::max(next, it.key() + 1);
            if (j == 0 || (it.key() != parts[j].info && it.key() != parts[j].root))
                numbers[j].insert(it.key(), j == 0 ? it.key() : next++);
        }
    }
    const Part &first = parts.front();
    // Parts of 50, 50 and 12 pages give a count of 112.
    int count = 0;
    QByteArray kids;
    for (int j = 0; j < parts.size(); ++j) {
        const QByteArray tree = parts[j].object(parts[j].pages);
        count += numberAfter(tree, "/Count");
        if (j > 0)
            kids += QByteArray::number(numbers[j].value(parts[j].pages)) + " 0 R\n";
    }

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    // Everything before the first object, the PDF header, is taken from the first part. From here
    // `at` must equal the bytes written, as the new table is built from it.
    QByteArray head = first.data.left(std::min_element(first.offsets.cbegin(), first.offsets.cend()).value());
    out.write(head);
    qint64 at = head.size();
    QMap<int, qint64> placed;
    for (int j = 0; j < parts.size(); ++j) {
        QList<int> order = numbers[j].keys();
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return parts[j].offsets.value(a) < parts[j].offsets.value(b); });
        for (int n : std::as_const(order)) {
            QByteArray object = j == 0 ? parts[j].object(n) : renumbered(parts[j].object(n), numbers[j]);
            if (j == 0 && n == first.pages) {
                // The first part's page tree holds the later parts' trees after its own pages.
                const qsizetype kidsAt = object.indexOf("/Kids");
                const qsizetype close = object.indexOf(']', kidsAt);
                const qsizetype countAt = object.indexOf("/Count");
                if (kidsAt < 0 || close < 0 || countAt < 0)
                    return fail(QStringLiteral("分段文件格式不符"));
                const qsizetype countEnd = object.indexOf('\n', countAt);
                // Puts the new references before the closing bracket and replaces the old count up
                // to its line end. This relies on /Count standing after the /Kids array.
                object = object.left(kidsAt) + object.mid(kidsAt, close - kidsAt) + kids +
                         object.mid(close, countAt - close) + "/Count " + QByteArray::number(count) +
                         object.mid(countEnd);
            } else if (j > 0 && n == parts[j].pages) {
                const qsizetype type = object.indexOf("/Type /Pages");
                if (type < 0)
                    return fail(QStringLiteral("分段文件格式不符"));
                // 12 is the length of "/Type /Pages". The line goes in after renumbering, so the
                // first part's number is not mapped again.
                object.insert(type + 12, "\n/Parent " + QByteArray::number(first.pages) + " 0 R");
            }
            placed.insert(numbers[j].value(n), at);
            out.write(object);
            at += object.size();
        }
    }
    // The size includes entry 0, hence the highest number plus one.
    const int size = placed.isEmpty() ? 1 : placed.lastKey() + 1;
    QByteArray table = "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    for (int n = 1; n < size; ++n) {
        // 20 bytes for the entry and one for the terminating null, which is not appended.
        char entry[21];
        // Numbers the first part left free stay as gaps and need an entry too, since an entry's
        // position is its object number.
        if (placed.contains(n))
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(placed.value(n)));
        else
            std::snprintf(entry, sizeof entry, "0000000000 00000 f \n");
        table.append(entry, 20);
    }
    table += "trailer\n<<\n/Size " + QByteArray::number(size) + "\n";
    if (first.info > 0)
        table += "/Info " + QByteArray::number(first.info) + " 0 R\n";
    table += "/Root " + QByteArray::number(first.root) + " 0 R\n>>\nstartxref\n" + QByteArray::number(at) +
             "\n%%EOF\n";
    out.write(table);
    // Earlier write errors also surface here, which is why the writes above are not checked one by
    // one.
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

} // namespace platform
