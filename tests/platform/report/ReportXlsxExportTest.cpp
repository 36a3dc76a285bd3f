// The Excel writer's sheet as a spreadsheet reader other than ours reads it, with the process under
// a German locale (decimal comma), as a clerk's desktop may run.
#include "platform/report/ReportXlsxExport.h"
#include "platform/report/ReportTemplate.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform;
using report_test::readSheet;
using report_test::sheetCell;

namespace {

// Rows from a list, counting how many were asked for.
class ListedRows : public ReportRowCursor
{
public:
    explicit ListedRows(QList<QVariantList> rows) : m_rows(std::move(rows)) {}
    bool next(QVariantList &values) override
    {
        ++asked;
        if (m_next >= m_rows.size())
            return false;
        values = m_rows[m_next++];
        return true;
    }
    int asked = 0;

private:
    QList<QVariantList> m_rows;
    qsizetype m_next = 0;
};

const QByteArray kOlder = "an older file of that name";

class ReportXlsxExport : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(german.active()) << "the process does not print numbers in German"; }

    QString older(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(kOlder);
        return path;
    }
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    report_test::GermanLocale german;
    QTemporaryDir dir;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// The columns of the sheet below: a text, an amount summed in the footer, a date, a date-time.
ReportSheet fourColumns(qint64 rows)
{
    ReportSheet sheet;
    sheet.columns = {{QStringLiteral("名称"), 0, QString(), 25, false},
                     {QStringLiteral("金额"), 1, QStringLiteral("0.00"), 20, true},
                     {QStringLiteral("日期"), 2, QStringLiteral("yyyy-MM-dd"), 20, false},
                     {QStringLiteral("时间"), 3, QStringLiteral("yyyy-MM-dd HH:mm:ss"), 30, false}};
    sheet.footer = {QStringLiteral("合计"), QStringLiteral("1,234.50"), QString::number(rows)};
    sheet.rowCount = rows;
    return sheet;
}

// Every value reads back as given: texts whole (markup, blanks at either end, characters beyond
// the basic plane, a carriage return, a text that spells a character as the sheet would, a
// control character), numbers as numbers with their format and their digits, dates as dates;
// NaN and infinity leave their cell empty. The footer's count and sum are number cells, and
// the widths hold under the German locale.
TEST_F(ReportXlsxExport, CellsReadBackAsGiven)
{
    const struct
    {
        const char *name;
        int column;
        QVariant value;
        const char *kind;
        QJsonValue expected;
    } cases[] = {
        {"markup", 0, QStringLiteral("A&B <甲> \"乙\""), "text", QStringLiteral("A&B <甲> \"乙\"")},
        {"blanks", 0, QStringLiteral(" 前后有空格 "), "text", QStringLiteral(" 前后有空格 ")},
        {"rare", 0, QStringLiteral("𠀀鎔"), "text", QStringLiteral("𠀀鎔")},
        {"carriage return", 0, QStringLiteral("回车\r换行\n"), "text", QStringLiteral("回车\r换行\n")},
        {"spelled", 0, QStringLiteral("_x0041_"), "text", QStringLiteral("_x0041_")},
        {"spelled twice", 0, QStringLiteral("_x0041_x0042_"), "text", QStringLiteral("_x0041_x0042_")},
        {"control", 0, QStringLiteral("响\x01铃"), "text", QStringLiteral("响\x01铃")},
        {"digits", 0, QStringLiteral("370100000001"), "text", QStringLiteral("370100000001")},
        {"amount", 1, 1.5, "number", 1.5},
        {"fifteen digits", 1, 123456789012.345, "number", 123456789012.345},
        {"amount as text", 1, QStringLiteral("2.25"), "number", 2.25},
        {"NaN", 1, kNaN, "empty", QJsonValue(QJsonValue::Undefined)},
        {"infinity", 1, kInfinity, "empty", QJsonValue(QJsonValue::Undefined)},
        {"minus infinity", 1, -kInfinity, "empty", QJsonValue(QJsonValue::Undefined)},
        {"NaN as text", 1, QStringLiteral("NaN"), "empty", QJsonValue(QJsonValue::Undefined)},
        {"date", 2, QDate(2014, 3, 5), "date", QStringLiteral("2014-03-05T00:00:00")},
        {"date-time", 3, QDateTime(QDate(2014, 3, 5), QTime(18, 0, 1)), "date",
         QStringLiteral("2014-03-05T18:00:01")},
        {"stored date-time", 3, QStringLiteral("2014-03-05 18:00:00.000"), "date",
         QStringLiteral("2014-03-05T18:00:00")},
    };
    const int count = int(std::size(cases));
    QList<QVariantList> rows;
    for (const auto &c : cases) {
        QVariantList row(4);
        row[c.column] = c.value;
        rows.append(row);
    }
    ListedRows listed(rows);
    const QString path = dir.filePath(QStringLiteral("cells.xlsx"));
    QString error;
    ASSERT_TRUE(writeReportXlsx(fourColumns(count), &listed, path, &error)) << error.toStdString();

    const QJsonObject sheet = readSheet(path);
    ASSERT_FALSE(sheet.contains(QStringLiteral("error")))
        << sheet.value(QStringLiteral("error")).toString().toStdString();
    ASSERT_EQ(sheet.value(QStringLiteral("rows")).toArray().size(), count + 2);
    EXPECT_EQ(sheetCell(sheet, 0, 1).value(QStringLiteral("value")).toString(), QStringLiteral("金额"));
    EXPECT_TRUE(sheetCell(sheet, 0, 1).value(QStringLiteral("bold")).toBool());
    const char *formats[] = {"General", "0.00", "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss"};
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].name);
        const QJsonObject cell = sheetCell(sheet, i + 1, cases[i].column);
        EXPECT_EQ(cell.value(QStringLiteral("kind")).toString(), QLatin1String(cases[i].kind));
        EXPECT_EQ(cell.value(QStringLiteral("value")), cases[i].expected);
        if (cell.value(QStringLiteral("kind")) != QLatin1String("empty"))
            EXPECT_EQ(cell.value(QStringLiteral("format")).toString(),
                      QLatin1String(formats[cases[i].column]));
    }
    const struct
    {
        int column;
        const char *kind;
        QJsonValue value;
        const char *format;
    } footer[] = {{0, "text", QStringLiteral("合计"), "General"},
                  {1, "number", 1234.5, "0.00"},
                  {2, "number", count, "General"}};
    for (const auto &f : footer) {
        SCOPED_TRACE(f.column);
        const QJsonObject cell = sheetCell(sheet, count + 1, f.column);
        EXPECT_EQ(cell.value(QStringLiteral("kind")).toString(), QLatin1String(f.kind));
        EXPECT_EQ(cell.value(QStringLiteral("value")), f.value);
        EXPECT_EQ(cell.value(QStringLiteral("format")).toString(), QLatin1String(f.format));
        EXPECT_TRUE(cell.value(QStringLiteral("bold")).toBool());
    }
    // About 2 mm a character: 25 mm are some 12.5 characters.
    EXPECT_NEAR(sheet.value(QStringLiteral("widths")).toObject().value(QStringLiteral("A")).toDouble(), 12.5,
                1);
}

// A column printed without the widest value of the whole result (an export straight from the
// grid, which does not wait for it) is widened to the longest text or number written into it, a
// Chinese character counting two letters; a column whose printed width knew it keeps that width.
TEST_F(ReportXlsxExport, ColumnsLaidOutWithoutTheWidestValueFitTheValuesWritten)
{
    const QString longest = QStringLiteral("某某市某某区某某街道某某房地产开发有限责任公司");
    const struct
    {
        const char *letter;
        bool fitToValues;
        QVariant value;
        double least;
        double most;
    } cases[] = {
        {"A", true, longest, 46, 50},      // 23 characters
        {"B", true, 1234567890.5, 13, 16}, // "1234567890.50"
        {"C", false, longest, 11.5, 13.5}, // 25 mm as printed
    };
    ReportSheet sheet;
    QVariantList wide;
    QVariantList narrow;
    for (int c = 0; c < int(std::size(cases)); ++c) {
        sheet.columns.append({QStringLiteral("列"), c, c == 1 ? QStringLiteral("0.00") : QString(), 25, false,
                              cases[c].fitToValues});
        wide.append(cases[c].value);
        narrow.append(cases[c].value.typeId() == QMetaType::QString ? QVariant(QStringLiteral("短"))
                                                                    : QVariant(1.0));
    }
    sheet.rowCount = 3;
    ListedRows listed({narrow, wide, narrow});
    const QString path = dir.filePath(QStringLiteral("widths.xlsx"));
    QString error;
    ASSERT_TRUE(writeReportXlsx(sheet, &listed, path, &error)) << error.toStdString();
    const QJsonObject widths = readSheet(path).value(QStringLiteral("widths")).toObject();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.letter);
        const double width = widths.value(QLatin1String(c.letter)).toDouble();
        EXPECT_GE(width, c.least);
        EXPECT_LE(width, c.most);
    }
}

// A sheet holds 1,048,576 lines with the titles and the footer line: a longer result is refused
// before a row is read or a file begun, saying so and offering PDF, and an older file stays.
TEST_F(ReportXlsxExport, AResultLongerThanASheetIsRefusedBeforeAnythingIsWritten)
{
    const struct
    {
        qint64 rows;
        bool footer;
        bool fits;
    } cases[] = {
        {1048574, true, true},
        {1048575, true, false},
        {1048575, false, true},
        {1048576, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << (c.footer ? " with footer" : ""));
        const QString path = older(QStringLiteral("long.xlsx"));
        ReportSheet sheet = fourColumns(c.rows);
        if (!c.footer)
            sheet.footer.clear();
        // The rows end at once: the extent alone decides.
        ListedRows none({});
        QString error;
        EXPECT_EQ(fitsOneSheet(sheet), c.fits);
        EXPECT_EQ(writeReportXlsx(sheet, &none, path, &error), c.fits);
        if (c.fits) {
            EXPECT_FALSE(readSheet(path).contains(QStringLiteral("error")));
            continue;
        }
        EXPECT_EQ(error, QStringLiteral("结果超过 Excel 工作表的最大行数，请导出为 PDF"));
        EXPECT_EQ(none.asked, 0);
        EXPECT_EQ(contents(path), kOlder);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("long.xlsx")});
    }
}

// A cancel midway leaves the older file of the name as it was and no file of its own open or
// begun: a clerk may cancel many exports in a day's session.
TEST_F(ReportXlsxExport, ACancelLeavesTheOlderFileAndNothingOpen)
{
    QList<QVariantList> rows;
    for (int i = 0; i < 3000; ++i)
        rows.append({QStringLiteral("付款人%1").arg(i), i / 4.0, QDate(2014, 3, 5), QVariant()});
    const auto openFiles = [] {
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    const qsizetype before = openFiles();
    for (int i = 0; i < 3; ++i) {
        const QString path = older(QStringLiteral("cancelled.xlsx"));
        ListedRows listed(rows);
        QString error;
        EXPECT_FALSE(writeReportXlsx(fourColumns(rows.size()), &listed, path, &error,
                                     [](qint64 done, qint64) { return done < 2000; }));
        EXPECT_EQ(error, QStringLiteral("已取消"));
        EXPECT_EQ(contents(path), kOlder);
    }
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("cancelled.xlsx")});
}

} // namespace
