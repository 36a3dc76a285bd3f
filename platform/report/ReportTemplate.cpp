/*
 * Turns an XML printout template into a ReportTemplate. load() reads the file and hands its bytes
 * to parse(), which walks the children of the root element and gives each to a reading function
 * for pages, bands or tables. These functions share one Reader: on a bad value they record the
 * problem, carry on with a fallback and leave the verdict to parse(). parse() checks the Reader at
 * the end and discards everything read if it holds an error, so a caller gets either a loaded
 * template or an otherwise default one whose status tells the failure.
 */
#include "platform/report/ReportTemplate.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>

namespace platform {

namespace {

// Reads attributes of one element and remembers the first problem with its line number, so a
// broken template names the line to mend instead of printing something half right.
class Reader
{
public:
    explicit Reader(const QString &path) : m_name(QFileInfo(path).fileName()) {}

    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Later problems are dropped, since they are often just consequences of the first. Callers may
    // therefore call this freely and go on reading.
    void fail(const QDomElement &e, const QString &what)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1: line %2: %3").arg(m_name).arg(e.lineNumber()).arg(what);
    }
    // For problems that have no element to take a line number from, such as XML that did not
    // parse.
    void failFile(const QString &what)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1: %2").arg(m_name, what);
    }

    // An absent optional attribute quietly gives the fallback. One that is present but empty,
    // negative or written like "10,5" is an error, and the fallback is returned merely so that the
    // caller can continue.
    double number(const QDomElement &e, const QString &name, double fallback, bool required = false)
    {
        if (!e.hasAttribute(name)) {
            if (required)
                fail(e, QStringLiteral("<%1> needs the attribute %2").arg(e.tagName(), name));
            return fallback;
        }
        bool ok = false;
        const double v = e.attribute(name).trimmed().toDouble(&ok);
        if (!ok || v < 0) {
            fail(e, QStringLiteral("attribute %1=\"%2\" is not a non-negative number")
                        .arg(name, e.attribute(name)));
            return fallback;
        }
        return v;
    }

    // Case and surrounding spaces do not matter, so " TRUE " counts as true. Any other word is an
    // error and not taken as false.
    bool flag(const QDomElement &e, const QString &name, bool fallback)
    {
        if (!e.hasAttribute(name))
            return fallback;
        const QString v = e.attribute(name).trimmed().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("no"))
            return false;
        fail(e, QStringLiteral("attribute %1=\"%2\" is not true or false").arg(name, e.attribute(name)));
        return fallback;
    }

    // Horizontal alignment from "left", "center" or "right".
    Qt::Alignment horizontal(const QDomElement &e, Qt::Alignment fallback, bool *given = nullptr)
    {
        // Tells whether the attribute was written at all, so that an explicit "left" can be told
        // from the left that is only the fallback.
        if (given)
            *given = e.hasAttribute(QStringLiteral("align"));
        if (!e.hasAttribute(QStringLiteral("align")))
            return fallback;
        const QString v = e.attribute(QStringLiteral("align")).trimmed().toLower();
        if (v == QLatin1String("left"))
            return Qt::AlignLeft;
        if (v == QLatin1String("center"))
            return Qt::AlignHCenter;
        if (v == QLatin1String("right"))
            return Qt::AlignRight;
        fail(e, QStringLiteral("align=\"%1\" is not left, center or right").arg(v));
        return fallback;
    }

    // Returns the vertical part alone; readItem() joins it with the horizontal part.
    Qt::Alignment vertical(const QDomElement &e, Qt::Alignment fallback)
    {
        if (!e.hasAttribute(QStringLiteral("valign")))
            return fallback;
        const QString v = e.attribute(QStringLiteral("valign")).trimmed().toLower();
        if (v == QLatin1String("top"))
            return Qt::AlignTop;
        if (v == QLatin1String("middle"))
            return Qt::AlignVCenter;
        if (v == QLatin1String("bottom"))
            return Qt::AlignBottom;
        fail(e, QStringLiteral("valign=\"%1\" is not top, middle or bottom").arg(v));
        return fallback;
    }

private:
    QString m_name;
    QString m_error;
};

// Builds the paper first and the margins last, because the margins can be judged only against the
// final size and orientation. An element without attributes gives A4 portrait with 10 mm margins.
QPageLayout readPage(Reader &r, const QDomElement &e)
{
    QPageSize size(QPageSize::A4);
    // Measures win over a named size, and one of them calls for the other: width="210" alone
    // reports the missing height. The message about sizes above 0 that follows is then dropped, as
    // the first error stands.
    if (e.hasAttribute(QStringLiteral("width")) || e.hasAttribute(QStringLiteral("height"))) {
        const double w = r.number(e, QStringLiteral("width"), 0, true);
        const double h = r.number(e, QStringLiteral("height"), 0, true);
        if (w > 0 && h > 0)
            size = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        else
            r.fail(e, QStringLiteral("the paper needs a width and a height above 0"));
    } else if (e.hasAttribute(QStringLiteral("size"))) {
        static const QList<QPair<QString, QPageSize::PageSizeId>> names = {
            {QStringLiteral("A3"), QPageSize::A3},
            {QStringLiteral("A4"), QPageSize::A4},
            {QStringLiteral("A5"), QPageSize::A5},
            {QStringLiteral("B5"), QPageSize::B5},
            {QStringLiteral("Letter"), QPageSize::Letter}};
        const QString name = e.attribute(QStringLiteral("size")).trimmed();
        bool known = false;
        for (const auto &n : names) {
            if (n.first.compare(name, Qt::CaseInsensitive) == 0) {
                size = QPageSize(n.second);
                known = true;
            }
        }
        if (!known)
            r.fail(e, QStringLiteral("unknown paper size \"%1\" (A3, A4, A5, B5, Letter)").arg(name));
    }
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    const QString o = e.attribute(QStringLiteral("orientation"), QStringLiteral("portrait")).trimmed();
    if (o.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
        orientation = QPageLayout::Landscape;
    else if (o.compare(QLatin1String("portrait"), Qt::CaseInsensitive) != 0)
        r.fail(e, QStringLiteral("orientation=\"%1\" is not portrait or landscape").arg(o));
    const QMarginsF margins(r.number(e, QStringLiteral("left"), 10), r.number(e, QStringLiteral("top"), 10),
                            r.number(e, QStringLiteral("right"), 10),
                            r.number(e, QStringLiteral("bottom"), 10));
    // Starts without margins so that the full paper can be measured with its orientation applied.
    // Left 110 and right 100 pass on A4 landscape, 297 mm wide, but fail on portrait, where they
    // use up all 210 mm.
    QPageLayout layout(size, orientation, QMarginsF(), QPageLayout::Millimeter);
    // Margins are checked against the paper ourselves: QPageLayout would silently clamp them.
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    if (margins.left() + margins.right() >= paper.width() ||
        margins.top() + margins.bottom() >= paper.height())
        r.fail(e, QStringLiteral("the margins leave no room on the paper"));
    else
        layout.setMargins(margins);
    return layout;
}

// The tag decides which fields are filled; the rest keep their defaults. readBand() lets only
// text, line and rect through, so whatever is neither a line nor a rect is read as text here.
ReportItem readItem(Reader &r, const QDomElement &e)
{
    ReportItem item;
    const QString tag = e.tagName();
    item.penWidth = r.number(e, QStringLiteral("pen"), 0.2);
    if (tag == QLatin1String("line")) {
        item.kind = ReportItem::Kind::Line;
        item.line =
            QLineF(r.number(e, QStringLiteral("x1"), 0, true), r.number(e, QStringLiteral("y1"), 0, true),
                   r.number(e, QStringLiteral("x2"), 0, true), r.number(e, QStringLiteral("y2"), 0, true));
        return item;
    }
    // The height stays 0 for now because its rule differs: a rect must state it, while a text can
    // derive it from its font size.
    item.rect = QRectF(r.number(e, QStringLiteral("x"), 0, true), r.number(e, QStringLiteral("y"), 0, true),
                       r.number(e, QStringLiteral("width"), 0, true), 0);
    if (tag == QLatin1String("rect")) {
        item.kind = ReportItem::Kind::Rect;
        item.rect.setHeight(r.number(e, QStringLiteral("height"), 0, true));
        return item;
    }
    item.kind = ReportItem::Kind::Text;
    item.text = e.text();
    item.fontSize = r.number(e, QStringLiteral("size"), 10);
    if (item.fontSize <= 0)
        r.fail(e, QStringLiteral("a font size must be above 0"));
    item.bold = r.flag(e, QStringLiteral("bold"), false);
    item.wrap = r.flag(e, QStringLiteral("wrap"), false);
    item.format = e.attribute(QStringLiteral("format"));
    // Only the exact word "blank" switches this on; another value is not reported and leaves it
    // off.
    item.blankZero = e.attribute(QStringLiteral("zero")) == QLatin1String("blank");
    // One line of the font, with a little air, when the template gives no height.
    item.rect.setHeight(r.number(e, QStringLiteral("height"), item.fontSize * 25.4 / 72 * 1.5));
    // The default depends on wrap, which must be read before: wrapped text starts at the top of
    // its box, a single line sits in the middle.
    item.alignment =
        r.horizontal(e, Qt::AlignLeft) | r.vertical(e, item.wrap ? Qt::AlignTop : Qt::AlignVCenter);
    return item;
}

// Items keep the order they have in the template. An unknown element is recorded as an error and
// skipped.
ReportBand readBand(Reader &r, const QDomElement &e)
{
    ReportBand band;
    band.height = r.number(e, QStringLiteral("height"), 0, true);
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName();
        if (tag == QLatin1String("text") || tag == QLatin1String("line") || tag == QLatin1String("rect"))
            band.items.append(readItem(r, c));
        else
            r.fail(c, QStringLiteral("<%1> is not an item (text, line, rect)").arg(tag));
    }
    return band;
}

// The defaults of ReportTable serve as fallbacks, so an attribute left out keeps the value set
// there, for example a row height of 6 mm.
ReportTable readTable(Reader &r, const QDomElement &e)
{
    ReportTable table;
    // Also lets parse() notice a second table.
    table.present = true;
    table.headerHeight = r.number(e, QStringLiteral("header-height"), table.headerHeight);
    table.rowHeight = r.number(e, QStringLiteral("row-height"), table.rowHeight);
    table.fontSize = r.number(e, QStringLiteral("size"), table.fontSize);
    table.footer = r.flag(e, QStringLiteral("footer"), true);
    table.footerLabel = e.attribute(QStringLiteral("footer-label"), table.footerLabel);
    // A header height of 0 is accepted, but rows and font must have a size.
    if (table.rowHeight <= 0 || table.fontSize <= 0)
        r.fail(e, QStringLiteral("the table needs a row height and a font size above 0"));
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() != QLatin1String("column")) {
            r.fail(c, QStringLiteral("<%1> inside <table> is not a column").arg(c.tagName()));
            continue;
        }
        ReportTableColumn col;
        col.title = c.attribute(QStringLiteral("title"));
        col.source = c.attribute(QStringLiteral("source"));
        // One of the two is enough, but with neither there would be nothing to match a grid's
        // column by.
        if (col.title.isEmpty() && col.source.isEmpty())
            r.fail(c, QStringLiteral("a column needs a title or a source"));
        // Leaving the width out and writing width="0" mean the same: the column shares the
        // remaining width.
        col.width = r.number(c, QStringLiteral("width"), 0);
        col.alignment = r.horizontal(c, Qt::AlignLeft, &col.hasAlignment);
        col.summed = r.flag(c, QStringLiteral("sum"), false);
        col.format = c.attribute(QStringLiteral("format"));
        table.columns.append(col);
    }
    return table;
}

} // namespace

// These values also stand when a template has no page element and when loading fails, so
// pageLayout() has a usable paper whatever the status.
ReportTemplate::ReportTemplate()
    : m_pageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                   QPageLayout::Millimeter)
{}

ReportTemplate ReportTemplate::load(const QString &path, QString *error)
{
    QFile file(path);
    // A file that is absent and one that cannot be opened both end as Missing; only the error text
    // tells them apart. Malformed is decided in parse().
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        ReportTemplate t;
        t.m_path = path;
        t.m_status = Status::Missing;
        if (error)
            *error = file.exists()
                         ? QStringLiteral("无法读取报表模板%1（%2）！").arg(path, file.errorString())
                         : QStringLiteral("报表模板%1不存在！").arg(path);
        return t;
    }
    return parse(file.readAll(), path, error);
}

ReportTemplate ReportTemplate::parse(const QByteArray &content, const QString &path, QString *error)
{
    ReportTemplate t;
    t.m_path = path;
    Reader r(path);
    QDomDocument doc;
    QString xmlError;
    int line = 0;
    // No document tree exists after this failure, so the line number comes from the XML parser and
    // is put into the text.
    if (!doc.setContent(content, &xmlError, &line)) {
        r.failFile(QStringLiteral("line %1: not well-formed XML: %2").arg(line).arg(xmlError));
    } else {
        const QDomElement root = doc.documentElement();
        if (root.tagName() != QLatin1String("report"))
            r.failFile(QStringLiteral("the root element must be <report>, not <%1>").arg(root.tagName()));
        // Stops after the first element with an error. A wrong root element has already failed the
        // Reader, so its children are not read at all.
        for (QDomElement e = root.firstChildElement(); !e.isNull() && !r.failed();
             e = e.nextSiblingElement()) {
            const QString tag = e.tagName();
            // A repeated page, header or footer replaces the earlier one. A second table does not:
            // its condition fails, and it falls through to the error at the end.
            if (tag == QLatin1String("page"))
                t.m_pageLayout = readPage(r, e);
            else if (tag == QLatin1String("header"))
                t.m_header = readBand(r, e);
            else if (tag == QLatin1String("footer"))
                t.m_footer = readBand(r, e);
            else if (tag == QLatin1String("table") && !t.m_table.present)
                t.m_table = readTable(r, e);
            else
                r.fail(e, QStringLiteral("<%1> is not expected here (page, header, table, footer)").arg(tag));
        }
    }
    if (r.failed()) {
        // A fresh object, so that pages, bands or columns read before the error cannot reach a
        // printout. Just the path and the status are carried over.
        ReportTemplate broken;
        broken.m_path = path;
        broken.m_status = Status::Malformed;
        if (error)
            *error = r.error();
        return broken;
    }
    t.m_status = Status::Loaded;
    // Clears what an earlier call may have left in the caller's string, so an empty text goes with
    // success.
    if (error)
        error->clear();
    return t;
}

} // namespace platform
