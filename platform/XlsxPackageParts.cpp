// The parts of a workbook besides its sheet's rows: the package's content types and relations,
// the document properties, the workbook and its styles.
#include "platform/XlsxPackageParts.h"

namespace platform::xlsx {

// The header's extern declarations give these const arrays external linkage; without them the
// sheet writer, which starts its own XML with them, could not link.
const char xmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char mainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char relationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The caller writes the parts in list order, so the content types open the package. The sheet and
// the styles are announced here but added by the writer, so a new name for either must change in
// the content types, the relations and the writer together.
QList<std::pair<QByteArray, QByteArray>> fixedParts(const QDateTime &created)
{
    // A UTC time gets a trailing Z, as in 2024-05-01T08:30:00Z, which the W3CDTF type below needs
    // as its zone; a local time would come out with no zone at all.
    const QByteArray now = created.toString(Qt::ISODate).toUtf8();
    QList<std::pair<QByteArray, QByteArray>> parts;
    // Relation parts get their type from the extension default; the workbook, sheet, styles and
    // properties are named one by one. An override's name starts with a slash, while the name in
    // the zip has none.
    parts.append(
        {"[Content_Types].xml",
         xmlHead + QByteArray("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                              "<Default Extension=\"rels\" ContentType=\"application/"
                              "vnd.openxmlformats-package.relationships+xml\"/>"
                              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                              "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/"
                              "vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
                              "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
                              "vnd.openxmlformats-package.core-properties+xml\"/>"
                              "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                              "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                              "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                              "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                              "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                              "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>")});
    // A reader starts here and finds the workbook by the relation's type. Targets are relative to
    // the package's root, and ids count only within one part, so this rId1 does not clash with the
    // workbook's.
    parts.append(
        {"_rels/.rels",
         xmlHead +
             QByteArray(
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"") +
             relationships +
             "/officeDocument\" Target=\"xl/workbook.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
             "metadata/core-properties\" Target=\"docProps/core.xml\"/>"
             "<Relationship Id=\"rId3\" Type=\"" +
             relationships + "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>"});
    // The count of 1 and the title Sheet1 repeat what the workbook part says and must change with
    // it.
    parts.append(
        {"docProps/app.xml",
         xmlHead + QByteArray("<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "extended-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/"
                              "officeDocument/2006/docPropsVTypes\"><DocSecurity>0</DocSecurity>"
                              "<ScaleCrop>false</ScaleCrop><HeadingPairs><vt:vector size=\"2\" "
                              "baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>"
                              "<vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"
                              "<TitlesOfParts><vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>Sheet1"
                              "</vt:lpstr></vt:vector></TitlesOfParts></Properties>")});
    parts.append(
        {"docProps/core.xml",
         xmlHead +
             QByteArray("<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
                        "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                        "xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:xsi=\"http://www.w3.org/2001/"
                        "XMLSchema-instance\"><dcterms:created xsi:type=\"dcterms:W3CDTF\">") +
             now + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now +
             "</dcterms:modified></cp:coreProperties>"});
    // The sheet's r:id is looked up in the workbook's own relations, the next part, and leads from
    // there to the sheet's file.
    parts.append(
        {"xl/workbook.xml", xmlHead + QByteArray("<workbook xmlns=\"") + mainNamespace + "\" xmlns:r=\"" +
                                relationships +
                                "\"><bookViews><workbookView/></bookViews><sheets><sheet name=\"Sheet1\" "
                                "sheetId=\"1\" r:id=\"rId1\"/></sheets><calcPr calcId=\"124519\" "
                                "fullCalcOnLoad=\"1\"/></workbook>"});
    // These targets are relative to xl/, the workbook's folder: worksheets/sheet1.xml means
    // xl/worksheets/sheet1.xml in the zip.
    parts.append(
        {"xl/_rels/workbook.xml.rels",
         xmlHead +
             QByteArray(
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"") +
             relationships +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
             relationships + "/styles\" Target=\"styles.xml\"/></Relationships>"});

    return parts;
}

// A cell's s attribute is an index into the cellXfs list built here, so order matters: used[0]
// becomes entry 1. The loop runs before any output because it also collects the formats, which are
// written first.
QByteArray styles(const QList<XlsxSheetWriter::Style> &used)
{
    QList<QByteArray> formats;
    QByteArray xfs = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    for (const XlsxSheetWriter::Style &style : used) {
        int format = 0;
        if (!style.numberFormat.isEmpty()) {
            // Styles with the same format share its id: the formats 0.00, none, 0.00 and 0% give
            // 164, 0, 164 and 165. Ids below 164 are left to the built-in formats, of which 0 is
            // the general one.
            if (!formats.contains(style.numberFormat))
                formats.append(style.numberFormat);
            format = 164 + int(formats.indexOf(style.numberFormat));
        }
        xfs += "<xf numFmtId=\"" + QByteArray::number(format) + "\" fontId=\"" +
               QByteArray(style.bold ? "1" : "0") + "\" fillId=\"0\" borderId=\"0\" xfId=\"0\"" +
               QByteArray(format ? " applyNumberFormat=\"1\"" : "") +
               QByteArray(style.bold ? " applyFont=\"1\"" : "") + "/>";
    }
    QByteArray out = xmlHead;
    out += "<styleSheet xmlns=\"" + QByteArray(mainNamespace) + "\">";
    // The children of styleSheet must come in the schema's order: number formats, fonts, fills,
    // borders, then the cell formats.
    if (!formats.isEmpty()) {
        out += "<numFmts count=\"" + QByteArray::number(formats.size()) + "\">";
        for (int i = 0; i < formats.size(); ++i) {
            QByteArray code = formats[i];
            // The ampersand goes first, or it would escape the entities made by the other
            // replacements: a quote would end as &amp;quot;.
            code.replace('&', "&amp;").replace('"', "&quot;").replace('<', "&lt;").replace('>', "&gt;");
            out += "<numFmt numFmtId=\"" + QByteArray::number(164 + i) + "\" formatCode=\"" + code + "\"/>";
        }
        out += "</numFmts>";
    }
    // Fonts are picked by position, 0 plain and 1 bold. Spreadsheet programs keep fills 0 and 1
    // for none and gray125, so both are listed although the cells use only fill 0.
    out += "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
           "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs>";
    // One more than the styles used, for the plain entry 0: two styles give a count of 3.
    out += "<cellXfs count=\"" + QByteArray::number(used.size() + 1) + "\">" + xfs + "</cellXfs>";
    out += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
           "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
    return out;
}

} // namespace platform::xlsx
