#pragma once

#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>

namespace platform {

// One printed element of a band. Positions and sizes are millimetres from the band's top-left
// corner; font sizes are points.
struct ReportItem
{
    enum class Kind
    {
        Text,
        Line,
        Rect
    };
    Kind kind = Kind::Text;
    QRectF rect;  // text box or rectangle
    QLineF line;  // lines only
    QString text; // may hold [name] placeholders and the built-ins [PAGE] and [PAGES]
    double fontSize = 10;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;      // long texts wrap inside the box; otherwise they are clipped at its edge
    QString format;         // number pattern ("0.00", "#.00", "#,##0.00") or date pattern for values
    bool blankZero = false; // a variable whose value is the number 0 prints as nothing
    double penWidth = 0.2;
};

// A strip of items placed on every page: the page header at the top, the page footer at the
// bottom of the printable area.
struct ReportBand
{
    double height = 0;
    QList<ReportItem> items;
};

// A column as the template describes it. A grid that names its own columns uses the template's
// column of the same title (or of the same source) only for width, format and alignment.
struct ReportTableColumn
{
    QString title;
    QString source;   // the row source's column name
    double width = 0; // 0: share the remaining width
    Qt::Alignment alignment = Qt::AlignLeft;
    bool hasAlignment = false;
    bool summed = false;
    QString format;
};

// The table band: column header repeated on every page, one line per row, sum footer after the
// last row.
struct ReportTable
{
    bool present = false;
    double headerHeight = 7;
    double rowHeight = 6;
    double fontSize = 9;
    bool footer = true;
    QString footerLabel = QStringLiteral("合计");
    QList<ReportTableColumn> columns;
};

// A printout template: our own small XML format. Loading never throws and never shows a
// message; the caller decides what to tell the operator. Lengths are millimetres.
//
//   <report version="1">
//     <page size="A4" orientation="landscape" left="10" top="10" right="10" bottom="10"/>
//                                          (or width="..." height="..." for a custom paper)
//     <header height="20">                 printed at the top of every page
//       <text x="0" y="0" width="277" height="10" size="16" bold="true" align="center"
//             valign="middle" wrap="false" format="#.00" zero="blank">标题 [name]</text>
//                                          (zero="blank": a variable holding 0 prints nothing,
//                                           as on unused lines of a paper form)
//       <line x1="0" y1="19" x2="277" y2="19" pen="0.3"/>
//       <rect x="0" y="0" width="50" height="10"/>
//     </header>
//     <table header-height="8" row-height="7" size="9" footer="true" footer-label="合计">
//       <column title="金额" source="kpje" width="30" align="right" sum="true" format="0.00"/>
//     </table>
//     <footer height="8">...</footer>      printed at the bottom of every page
//   </report>
//
// [name] is replaced by the report variable of that name (empty when never set); [PAGE] and
// [PAGES] by the page number and the page count. A text box clips what does not fit unless it
// wraps. A column without a width shares what the others leave of the paper's width.
class ReportTemplate
{
public:
    enum class Status
    {
        Empty, // default-constructed: prints one blank page
        Loaded,
        Missing,  // the file does not exist or cannot be read
        Malformed // the file exists but is not a template we understand
    };

    ReportTemplate();

    // Reads the template at path. On failure the result is not valid, status() says why and
    // error (when given) receives a sentence naming the file and, for malformed files, the line.
    static ReportTemplate load(const QString &path, QString *error = nullptr);
    // The same from the file's content; path only names the template in error texts.
    static ReportTemplate parse(const QByteArray &content, const QString &path, QString *error = nullptr);

    bool isValid() const { return m_status == Status::Loaded; }
    Status status() const { return m_status; }
    QString path() const { return m_path; }

    // Paper size, orientation and margins (millimetres).
    QPageLayout pageLayout() const { return m_pageLayout; }
    const ReportBand &header() const { return m_header; }
    const ReportBand &footer() const { return m_footer; }
    const ReportTable &table() const { return m_table; }

private:
    Status m_status = Status::Empty;
    QString m_path;
    QPageLayout m_pageLayout;
    ReportBand m_header;
    ReportBand m_footer;
    ReportTable m_table;
};

} // namespace platform
