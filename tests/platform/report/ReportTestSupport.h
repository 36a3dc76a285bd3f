#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// Small helpers the report tests share: reading back what the engine wrote.
namespace report_test {

// The text of a PDF as poppler extracts it.
inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first sheet of an .xlsx as a reader other than ours sees it (openpyxl, Debian's python3):
// "rows", one array of cells per line, each cell {"kind": "number"|"date"|"text"|"empty", "value",
// "format": its number format, "bold"}, and "widths", the columns' widths by letter. openpyxl
// leaves the "_xHHHH_" spellings of inline texts as stored; they are read as the spreadsheet
// programs read them. "error" holds the reader's complaint when it cannot open the file.
inline QJsonObject readSheet(const QString &path)
{
    static const char script[] = R"(
import datetime, json, sys
try:
    import openpyxl
    from openpyxl.utils.escape import unescape
    sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
    rows = []
    for line in sheet.iter_rows():
        cells = []
        for c in line:
            v = c.value
            if v is None:
                cell = {"kind": "empty"}
            elif isinstance(v, datetime.datetime):
                cell = {"kind": "date", "value": v.isoformat()}
            elif isinstance(v, (int, float)) and not isinstance(v, bool):
                cell = {"kind": "number", "value": v}
            else:
                cell = {"kind": "text", "value": unescape(str(v))}
            cell["format"] = c.number_format
            cell["bold"] = bool(c.font and c.font.b)
            cells.append(cell)
        rows.append(cells)
    widths = {k: d.width for k, d in sheet.column_dimensions.items()}
    json.dump({"rows": rows, "widths": widths}, sys.stdout)
except Exception as e:
    json.dump({"error": repr(e)}, sys.stdout)
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    p.waitForFinished(120000);
    const QJsonDocument json = QJsonDocument::fromJson(p.readAllStandardOutput());
    if (!json.isObject())
        return {{QStringLiteral("error"), QString::fromUtf8(p.readAllStandardError())}};
    return json.object();
}

// The cell at `row`, `column` (0-based) of a sheet read by readSheet; empty past the lines.
inline QJsonObject sheetCell(const QJsonObject &sheet, int row, int column)
{
    return sheet.value(QStringLiteral("rows")).toArray().at(row).toArray().at(column).toObject();
}

// The process under de_DE.UTF-8, whose numbers have a decimal comma, while this lives. A Debian
// machine holds the locale's sources (package `locales`) but compiles only the locales asked for,
// so it is made for the tests with localedef; active() tells whether printf now writes "1,5".
class GermanLocale
{
public:
    GermanLocale()
    {
        static QTemporaryDir made;
        static const bool compiled = [] {
            QProcess p;
            p.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                     QStringLiteral("UTF-8"), made.filePath(QStringLiteral("de_DE.UTF-8"))});
            return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        }();
        m_saved = std::setlocale(LC_ALL, nullptr);
        qputenv("LOCPATH", QFile::encodeName(made.path()));
        if (compiled)
            std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~GermanLocale()
    {
        std::setlocale(LC_ALL, m_saved.constData());
        qunsetenv("LOCPATH");
    }
    GermanLocale(const GermanLocale &) = delete;
    GermanLocale &operator=(const GermanLocale &) = delete;

    bool active() const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return qstrcmp(text, "1,5") == 0;
    }

private:
    QByteArray m_saved;
};

// The local time zone set to `zone` (as TZ names it) while this lives.
class LocalZone
{
public:
    explicit LocalZone(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    bool m_had;
    QByteArray m_saved;
};

// A model with a header per column and the given rows of texts and numbers.
inline QStandardItemModel *makeModel(const QStringList &headers, const QList<QVariantList> &rows,
                                     QObject *parent = nullptr)
{
    auto *model = new QStandardItemModel(int(rows.size()), int(headers.size()), parent);
    model->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            model->setData(model->index(r, c), rows[r][c]);
    }
    return model;
}

} // namespace report_test
