/*
 * Exercises the report engine end to end: a template is parsed from XML, bracketed variables are
 * filled in, a table model supplies the rows, and the resulting document is checked in memory or
 * after export to PDF or XLSX. Variables live in static state shared by the whole process, so the
 * fixture clears them before each test, and a test has to set them before it constructs a
 * document, because their values are taken at that moment. Layout checks read the text elements of
 * a page directly, while export checks read the written file back through outside tools. Broken
 * templates and footer variants run as parameterized tests on top of the same fixture.
 */
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/ReportVariables.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;
using report_test::makeModel;
using report_test::pdfText;

namespace {

// Hands its rows over in batches of ten, as a SQL model does with a large result.
class BatchedModel : public QAbstractTableModel
{
public:
    // The total must be at least 10, because m_fetched starts at 10 and rowCount reports it
    // without comparing it with the total.
    explicit BatchedModel(int total) : m_total(total) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat table has no children, so a valid parent yields 0 as Qt expects. For the root
        // only the rows handed over so far are counted, so a caller that skips fetchMore sees 10
        // rows whatever the total.
        return parent.isValid() ? 0 : m_fetched;
    }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Rows not yet fetched give an invalid QVariant, so reading ahead of fetchMore yields
        // blanks instead of values.
        if (role != Qt::DisplayRole || index.row() >= m_fetched)
            return QVariant();
        // The number column equals the one-based row number, so the sum over n rows is n(n+1)/2
        // and the tests can state it exactly: 630 for 35 rows, 5000050000 for 100000.
        return index.column() == 0 ? QVariant(QStringLiteral("行%1").arg(index.row() + 1))
                                   : QVariant(double(index.row() + 1));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return QVariant();
        return section == 0 ? QStringLiteral("mc") : QStringLiteral("je");
    }
    bool canFetchMore(const QModelIndex &) const override { return m_fetched < m_total; }
    // Adds up to ten rows per call. With a total of 35 the count goes 10, 20, 30, 35, the last
    // batch holding five. Call it only while canFetchMore is true: at the end n would be 0 and the
    // inserted range would finish before it starts.
    void fetchMore(const QModelIndex &) override
    {
        const int n = std::min(10, m_total - m_fetched);
        // Qt takes the last row inclusively, hence the -1, and the count may change only between
        // the begin and end calls so that attached views and proxies stay consistent.
        beginInsertRows(QModelIndex(), m_fetched, m_fetched + n - 1);
        m_fetched += n;
        endInsertRows();
    }

private:
    int m_total;
    int m_fetched = 10;
};

// The page geometry is relied on by the tests: A4 with 10 mm margins leaves 190 by 277 mm, and the
// heights of header, footer, column header and row decide where pages break. [PAGE] and [PAGES]
// are filled by the engine; the other bracketed names come from ReportVariables. Column sources
// are matched to the model's header names when the grid brings no columns of its own.
const QByteArray gridTemplate = R"(<report>
  <page size="A4" orientation="portrait" left="10" top="10" right="10" bottom="10"/>
  <header height="20">
    <text x="0" y="0" width="190" height="8" size="14" bold="true" align="center">发票清单 [title]</text>
    <text x="0" y="10" width="190" height="6">日期：[rq1] 至 [rq2] 金额：[je]</text>
  </header>
  <table header-height="8" row-height="7" size="9">
    <column title="单位名称" source="dwmc" width="60"/>
    <column title="开票金额" source="kpje" width="30" align="right" sum="true" format="0.00"/>
  </table>
  <footer height="8">
    <text x="0" y="0" width="190" height="6" align="center">第[PAGE]页 共[PAGES]页</text>
  </footer>
</report>)";

class ReportEngine : public ::testing::Test
{
protected:
    // The variables are static and outlast a test, so without this a value set by one test would
    // show up in the printouts of the next.
    void SetUp() override { ReportVariables::clear(); }

    // Returns the full path of the written file. The QFile closes when it goes out of scope, which
    // flushes the content before the caller opens the path. An existing file of the same name is
    // overwritten.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

    // Goes through a real file so that load is exercised and not just parse. It uses EXPECT
    // because the fatal ASSERT macros can only be used in functions returning void; a test
    // therefore continues even when the template was rejected.
    ReportTemplate loadGridTemplate()
    {
        QString error;
        ReportTemplate t = ReportTemplate::load(write(QStringLiteral("grid.rls"), gridTemplate), &error);
        EXPECT_TRUE(t.isValid()) << error.toStdString();
        return t;
    }

    // Collects the text elements of one zero-based page in document order and skips other kinds of
    // element. Each entry is the full text of an element, so contains and count on the result
    // compare whole strings, not fragments.
    static QStringList texts(const ReportDocument &doc, int page)
    {
        QStringList out;
        for (const ReportElement &e : doc.page(page).elements) {
            if (e.kind == ReportElement::Kind::Text)
                out.append(e.text);
        }
        return out;
    }

    // GoogleTest builds a new fixture object for each test, so each gets its own folder and fixed
    // names such as out.pdf cannot collide. The folder is removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(ReportEngine, PdfHoldsVariablesRowsAndFooterInChinese)
{
    ReportVariables::set(QStringLiteral("title"), QStringLiteral("建筑安装"));
    ReportVariables::set(QStringLiteral("rq1"), QStringLiteral("2014年01月01日"));
    ReportVariables::set(QStringLiteral("rq2"), QStringLiteral("2014年01月31日"));
    ReportVariables::set(QStringLiteral("je"), 1234.5);
    // The grid receives a bare pointer, so the test keeps ownership. Declared before the document,
    // the model is also destroyed after it.
    std::unique_ptr<QStandardItemModel> model(
        makeModel({QStringLiteral("dwmc"), QStringLiteral("kpje")},
                  {{QStringLiteral("某某建筑公司"), 100.25}, {QStringLiteral("某某装饰公司"), 0.5}}));

    // With the grid's column list empty, the template's two columns are used, and with its footer
    // texts empty the engine sums kpje itself: 100.25 + 0.5 = 100.75.
    const ReportDocument doc(loadGridTemplate(), ReportGrid{model.get(), {}, {}});
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QString error;
    ASSERT_TRUE(doc.exportPdf(pdf, &error)) << error.toStdString();

    const QString text = pdfText(pdf);
    // The amount in the header has no format and prints as 1234.5, whereas the kpje column has
    // format 0.00, which turns 0.5 into 0.50.
    for (const char *expected :
         {"发票清单 建筑安装", "日期：2014年01月01日 至 2014年01月31日 金额：1234.5", "单位名称", "开票金额",
          "某某建筑公司", "100.25", "0.50", "合计", "100.75", "第1页 共1页"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
}

TEST_F(ReportEngine, VariablesNotSetKeepTheirLastValue)
{
    const ReportTemplate t = loadGridTemplate();
    ReportVariables::set(QStringLiteral("rq1"), QStringLiteral("A日"));
    ReportVariables::set(QStringLiteral("rq2"), QStringLiteral("B日"));
    // The texts are read only after rq2 has changed, yet this document must still show B日: a
    // finished document does not follow later changes to the variables.
    const ReportDocument first(t);

    // The next printout sets only rq2: rq1 keeps what the first one gave it.
    ReportVariables::set(QStringLiteral("rq2"), QStringLiteral("C日"));
    const ReportDocument second(t);

    // Nothing sets je here, so its placeholder prints as empty text and not as the literal [je].
    EXPECT_TRUE(texts(first, 0).contains(QStringLiteral("日期：A日 至 B日 金额：")));
    EXPECT_TRUE(texts(second, 0).contains(QStringLiteral("日期：A日 至 C日 金额：")));
    EXPECT_EQ(ReportVariables::value(QStringLiteral("rq1")).toString(), QStringLiteral("A日"));
}

// Two items share the format #.00 and differ only in zero="blank", so each case shows the effect
// of that attribute next to the plain result. The format has no mandatory integer digit: 0 gives
// .00 and 0.5 gives .50.
TEST_F(ReportEngine, BlankZeroItemsPrintNothingForZero)
{
    const QByteArray content = R"(<report>
  <page size="A5" left="10" top="10" right="10" bottom="10"/>
  <header height="20">
    <text x="0" y="0" width="40" height="6" format="#.00" zero="blank">[amount]</text>
    <text x="0" y="8" width="40" height="6" format="#.00">[plain]</text>
  </header>
</report>)";
    QString error;
    const ReportTemplate t = ReportTemplate::parse(content, QStringLiteral("zero.rmf"), &error);
    ASSERT_TRUE(t.isValid()) << error.toStdString();
    // Covers a zero given as a number and as text, since both must count as zero. Text that is not
    // a number, such as 无, passes through both items without being formatted.
    const struct
    {
        QVariant value;
        const char *blankZero;
        const char *plain;
    } cases[] = {
        {0, "", ".00"},
        {QStringLiteral("0"), "", ".00"},
        {0.5, ".50", ".50"},
        {QStringLiteral("12.3"), "12.30", "12.30"},
        {QStringLiteral("无"), "无", "无"},
    };
    for (const auto &c : cases) {
        ReportVariables::set(QStringLiteral("amount"), c.value);
        ReportVariables::set(QStringLiteral("plain"), c.value);
        // A new document is built for each case because the variable values are fixed at
        // construction.
        const QStringList shown = texts(ReportDocument(t), 0);
        // A blanked item still counts as an element with empty text. Stopping here on any other
        // count also keeps the at() calls below in range.
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown.at(0), QString::fromUtf8(c.blankZero)) << c.value.toString().toStdString();
        EXPECT_EQ(shown.at(1), QString::fromUtf8(c.plain)) << c.value.toString().toStdString();
    }
}

TEST_F(ReportEngine, LongListingRepeatsHeaderOnEveryPageAndPrintsEachRowOnce)
{
    // 277 mm less the 20 mm header, 8 mm footer and 8 mm column header: 34 rows of 7 mm a page.
    QList<QVariantList> rows;
    for (int i = 1; i <= 68; ++i)
        rows.append({QStringLiteral("单位%1").arg(i), double(i)});
    // The amounts run from 1 to 68, so the expected sum is 68 * 69 / 2 = 2346, printed as 2346.00
    // by the column format.
    std::unique_ptr<QStandardItemModel> model(
        makeModel({QStringLiteral("dwmc"), QStringLiteral("kpje")}, rows));
    const ReportDocument doc(loadGridTemplate(), ReportGrid{model.get(), {}, {}});

    // 68 rows fill two pages exactly, so the sum footer starts a third.
    ASSERT_EQ(doc.pageCount(), 3);
    QStringList all;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList page = texts(doc, p);
        EXPECT_TRUE(page.contains(QStringLiteral("单位名称"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("第%1页 共3页").arg(p + 1))) << p;
        all += page;
    }
    // Counting compares whole strings, so 单位1 is not also found in 单位10. A row lost at a page
    // break would count 0, and one printed on both pages would count 2.
    for (int i = 1; i <= 68; ++i)
        EXPECT_EQ(all.count(QStringLiteral("单位%1").arg(i)), 1) << i;
    EXPECT_TRUE(texts(doc, 2).contains(QStringLiteral("合计")));
    EXPECT_TRUE(texts(doc, 2).contains(QStringLiteral("2346.00")));
}

// The model reports 10 rows at first, so an engine that trusted the first rowCount would print 10
// rows and a sum of 55.
TEST_F(ReportEngine, FetchesEveryRowBeforePrinting)
{
    BatchedModel model(35);
    // An empty template is enough here because the grid brings its own columns: title, model
    // column, alignment, whether to sum, and format.
    const ReportDocument doc(ReportTemplate(),
                             ReportGrid{&model,
                                        {{QStringLiteral("名称"), 0, Qt::AlignLeft, false, {}},
                                         {QStringLiteral("金额"), 1, Qt::AlignRight, true, {}}},
                                        {}});
    EXPECT_EQ(doc.rowCount(), 35);
    // The second column is summed, so its footer cell holds the sum and not the row count. Without
    // a format, 630 prints with no decimals.
    EXPECT_EQ(doc.footerTexts(), QStringList({QStringLiteral("合计"), QStringLiteral("630")}));
}

struct XlsxCase
{
    // Becomes part of the test name, so it must be unique within the suite and hold only letters,
    // digits and underscores.
    const char *name;
    QStringList footer;         // as the grid supplies it
    QStringList expectedFooter; // as it must reach the sheet
};

// ReportEngine already derives from ::testing::Test, so only the parameter interface is added;
// deriving from TestWithParam as well would bring in a second Test base.
class ReportXlsx : public ReportEngine, public ::testing::WithParamInterface<XlsxCase>
{};

// The grid shows three of the model's four columns: the hidden one must not reach the sheet.
TEST_P(ReportXlsx, HoldsOnlyTheVisibleColumnsAndTheFooter)
{
    std::unique_ptr<QStandardItemModel> model(makeModel(
        {QStringLiteral("qy_id"), QStringLiteral("fkdw"), QStringLiteral("dwmc"), QStringLiteral("kpje")},
        {{QStringLiteral("370100000001"), QStringLiteral("隐藏付款人"), QStringLiteral("甲公司"), 10.5},
         {QStringLiteral("370100000002"), QStringLiteral("隐藏付款人"), QStringLiteral("乙公司"), 2.25}}));
    // Model columns 0, 2 and 3 are listed and column 1 is left out. These columns take precedence
    // over the two in the template, which is why 微机编码 is expected as a caption below.
    const ReportGrid grid{model.get(),
                          {{QStringLiteral("微机编码"), 0, Qt::AlignLeft, false, {}},
                           {QStringLiteral("开票单位"), 2, Qt::AlignLeft, false, {}},
                           {QStringLiteral("开票金额"), 3, Qt::AlignRight, true, QStringLiteral("0.00")}},
                          GetParam().footer};
    const ReportDocument doc(loadGridTemplate(), grid);
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    QString error;
    ASSERT_TRUE(doc.exportXlsx(path, &error)) << error.toStdString();

    // The cells as a reader that is not ours reads them, numbers as their shortest text.
    const QJsonObject sheet = report_test::readSheet(path);
    // The reader reports its own failure under the key error; stopping here shows that message
    // instead of a string of missing cells.
    ASSERT_FALSE(sheet.contains(QStringLiteral("error")))
        << sheet.value(QStringLiteral("error")).toString().toStdString();
    // All rows are flattened into one list of strings, captions and footer included. A numeric
    // cell gives its bare value, so the amount is looked up as 10.5 even though its column format
    // is 0.00.
    QStringList cells;
    for (const QJsonValue &row : sheet.value(QStringLiteral("rows")).toArray()) {
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toObject().value(QStringLiteral("value")).toVariant().toString());
    }
    for (const QString &expected :
         {QStringLiteral("微机编码"), QStringLiteral("开票单位"), QStringLiteral("开票金额"),
          QStringLiteral("370100000002"), QStringLiteral("乙公司"), QStringLiteral("10.5")})
        EXPECT_TRUE(cells.contains(expected)) << expected.toStdString();
    // Both the hidden values and the hidden field name are checked, so neither data nor caption of
    // column 1 may leak.
    EXPECT_FALSE(cells.contains(QStringLiteral("隐藏付款人")));
    EXPECT_FALSE(cells.contains(QStringLiteral("fkdw")));
    EXPECT_EQ(doc.footerTexts(), GetParam().expectedFooter);
    // The footer line: its numbers (the rows' count, the sums) as numbers.
    const QJsonArray footer = sheet.value(QStringLiteral("rows")).toArray().last().toArray();
    // The footer has to be the last row of the sheet with one cell per visible column; the loop
    // below indexes both lists by the same position.
    ASSERT_EQ(footer.size(), GetParam().expectedFooter.size());
    for (int c = 0; c < footer.size(); ++c) {
        const QString expected = GetParam().expectedFooter[c];
        const QJsonObject cell = footer[c].toObject();
        bool isNumber = false;
        // The expected text decides the cell type: 2, 12.75 and 99.99 parse and must be stored as
        // numbers, while 合计 and 共2户 do not and must stay text. This applies equally to numbers the
        // grid passed in as text.
        const double number = expected.toDouble(&isNumber);
        EXPECT_EQ(cell.value(QStringLiteral("kind")).toString(),
                  isNumber ? QStringLiteral("number") : QStringLiteral("text"))
            << expected.toStdString();
        if (isNumber)
            EXPECT_DOUBLE_EQ(cell.value(QStringLiteral("value")).toDouble(), number);
        else
            EXPECT_EQ(cell.value(QStringLiteral("value")).toString(), expected);
    }
}

// The rows add up to 10.5 + 2.25 = 12.75. The grid's own 99.99 differs on purpose from that, so
// the second case can tell a text taken over from one computed again. In the third case the footer
// list has two entries for three columns, and only the missing one is computed.
INSTANTIATE_TEST_SUITE_P(
    Footers, ReportXlsx,
    ::testing::Values(
        // No footer from the grid: label, row count and the engine's own sum.
        XlsxCase{"EngineSums", {}, {QStringLiteral("合计"), QStringLiteral("2"), QStringLiteral("12.75")}},
        // The grid's footer texts (sums from the database) print as given.
        XlsxCase{"GridFooter",
                 {QStringLiteral("合计"), QStringLiteral("共2户"), QStringLiteral("99.99")},
                 {QStringLiteral("合计"), QStringLiteral("共2户"), QStringLiteral("99.99")}},
        // A summed column the grid leaves without text is summed by the engine.
        XlsxCase{"GapsFilled",
                 {QStringLiteral("合计"), QStringLiteral("2")},
                 {QStringLiteral("合计"), QStringLiteral("2"), QStringLiteral("12.75")}}),
    [](const auto &info) { return std::string(info.param.name); });

struct BrokenCase
{
    const char *name;
    const char *content; // nullptr: the file does not exist
    // Separates a file that is not there from one that was read but cannot be used.
    ReportTemplate::Status status;
    // Only a fragment is compared, since the full message can also hold the file name and
    // position.
    const char *errorPart;
};

// Uses the parameter interface alone for the same reason as ReportXlsx: the fixture already
// supplies the Test base.
class ReportTemplateErrors : public ReportEngine, public ::testing::WithParamInterface<BrokenCase>
{};

TEST_P(ReportTemplateErrors, GiveAClearErrorAndStillPrintABlankPage)
{
    const BrokenCase &c = GetParam();
    // For the missing file only a path is formed and nothing is written. The other cases use the
    // name bad.rmf, which the BadNumber case expects to find in its message.
    const QString path =
        c.content ? write(QStringLiteral("bad.rmf"), c.content) : dir.filePath(QStringLiteral("none.rmf"));
    QString error;
    const ReportTemplate t = ReportTemplate::load(path, &error);
    EXPECT_FALSE(t.isValid());
    EXPECT_EQ(t.status(), c.status);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorPart))) << error.toStdString();

    // What a print window shows when its template cannot be used: an empty report.
    const ReportDocument doc(t);
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_TRUE(doc.exportPdf(dir.filePath(QStringLiteral("blank.pdf"))));
}

INSTANTIATE_TEST_SUITE_P(
    Templates, ReportTemplateErrors,
    ::testing::Values(
        BrokenCase{"Missing", nullptr, ReportTemplate::Status::Missing, "不存在"},
        BrokenCase{"NotXml", "<report><page>", ReportTemplate::Status::Malformed, "not well-formed XML"},
        BrokenCase{"OtherFormat", "\x01\x02binary", ReportTemplate::Status::Malformed, "not well-formed XML"},
        BrokenCase{"WrongRoot", "<form/>", ReportTemplate::Status::Malformed,
                   "root element must be <report>"},
        BrokenCase{"BadNumber",
                   "<report>\n<header height=\"20\">\n<text x=\"abc\" y=\"0\" width=\"9\">t</text>"
                   "</header></report>",
                   ReportTemplate::Status::Malformed, "bad.rmf: line 3: attribute x=\"abc\""},
        BrokenCase{"UnknownPaper", "<report><page size=\"A9\"/></report>", ReportTemplate::Status::Malformed,
                   "unknown paper size \"A9\""},
        BrokenCase{"NoRoomLeft", "<report><page size=\"A5\" left=\"100\" right=\"100\"/></report>",
                   ReportTemplate::Status::Malformed, "margins leave no room"},
        BrokenCase{"UnknownElement", "<report><picture/></report>", ReportTemplate::Status::Malformed,
                   "<picture> is not expected"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReportEngine, ExportsToAnUnwritablePlaceFailWithAReason)
{
    std::unique_ptr<QStandardItemModel> model(makeModel({QStringLiteral("dwmc")}, {{QStringLiteral("甲")}}));
    const ReportDocument doc(loadGridTemplate(), ReportGrid{model.get(), {}, {}});
    // The parent folders do not exist, so neither export can create its file, and the message has
    // to name the file concerned.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/out"));
    QString error;
    EXPECT_FALSE(doc.exportPdf(path + QStringLiteral(".pdf"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("out.pdf")));
    // The same error string is passed again, so the check for out.xlsx holds only if this call
    // reports its own message over the earlier one.
    EXPECT_FALSE(doc.exportXlsx(path + QStringLiteral(".xlsx"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("out.xlsx")));
    // A printout without a grid has nothing to put into a sheet.
    EXPECT_FALSE(ReportDocument().exportXlsx(dir.filePath(QStringLiteral("x.xlsx")), &error));
}

TEST_F(ReportEngine, ColumnsWiderThanThePaperAreNarrowedToFit)
{
    // The model has fields but no rows: column widths must be settled even for an empty listing.
    std::unique_ptr<QStandardItemModel> model(makeModel({QStringLiteral("a"), QStringLiteral("b")}, {}));
    const ReportTemplate t = ReportTemplate::parse(
        R"(<report><page size="A4" left="10" right="10"/><table>
             <column source="a" width="150"/><column source="b" width="150"/></table></report>)",
        QStringLiteral("wide.rls"));
    ASSERT_TRUE(t.isValid());
    const ReportDocument doc(t, ReportGrid{model.get(), {}, {}});
    // The columns ask for 300 mm, but A4 is 210 mm wide and the margins take 20, leaving 190. Only
    // the total is checked, not how the reduction is shared between the columns.
    EXPECT_NEAR(doc.columnWidth(0) + doc.columnWidth(1), 190.0, 0.01);
}

TEST_F(ReportEngine, ShippedOperationLogTemplatePrintsTheLogGrid)
{
    // The template is read from the source tree named by the environment variable. Without that
    // variable the path begins at /report, loading fails and the test stops at the assertion
    // below.
    const QString path =
        qEnvironmentVariable("TARNXT_SOURCE_DIR") + QStringLiteral("/report/report_strz.rmf");
    QString error;
    const ReportTemplate t = ReportTemplate::load(path, &error);
    ASSERT_TRUE(t.isValid()) << error.toStdString();

    ReportVariables::set(QStringLiteral("rq1"), QStringLiteral("2014-03-01"));
    ReportVariables::set(QStringLiteral("rq2"), QStringLiteral("2014-03-31"));
    // These are the field names by which the template's columns find their data, because the grid
    // passed below lists no columns.
    const QStringList fields = {QStringLiteral("qy_id"), QStringLiteral("dwmc"), QStringLiteral("czcd"),
                                QStringLiteral("czrz"),  QStringLiteral("czrq"), QStringLiteral("xmbm"),
                                QStringLiteral("xmmc"),  QStringLiteral("czymc")};
    // The date goes in as a QDateTime, so the expected 2014-03-05 09:30:00 also checks how a date
    // value is turned into text.
    std::unique_ptr<QStandardItemModel> model(
        makeModel(fields, {{QStringLiteral("370100000000123"), QStringLiteral("某某建筑公司"),
                            QStringLiteral("修改建筑安装预算数据"), QStringLiteral("预算由100改为200"),
                            QDateTime(QDate(2014, 3, 5), QTime(9, 30, 0)), QStringLiteral("GC001"),
                            QStringLiteral("综合楼"), QStringLiteral("张三")}}));
    const ReportDocument doc(t, ReportGrid{model.get(), {}, {}});
    ASSERT_TRUE(doc.exportPdf(dir.filePath(QStringLiteral("strz.pdf")), &error)) << error.toStdString();

    const QString text = pdfText(dir.filePath(QStringLiteral("strz.pdf")));
    for (const char *expected :
         {"系统操作日志", "2014-03-01 至 2014-03-31", "操作日志", "370100000000123", "修改建筑安装预算数据",
          "2014-03-05 09:30:00", "张三", "合计", "第1页 共1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// A grid printout of the log: the menu column widens to its whole caption, and a log text longer
// than the paper is wide wraps onto more lines of a taller row instead of being cut.
TEST_F(ReportEngine, GridPrintoutColumnsFitTheirContentAndWrapWhatIsTooLong)
{
    const QString path =
        qEnvironmentVariable("TARNXT_SOURCE_DIR") + QStringLiteral("/report/report_strz.rmf");
    QString error;
    const ReportTemplate t = ReportTemplate::load(path, &error);
    ASSERT_TRUE(t.isValid()) << error.toStdString();
    const QStringList fields = {QStringLiteral("qy_id"), QStringLiteral("dwmc"), QStringLiteral("czcd"),
                                QStringLiteral("czrz"),  QStringLiteral("czrq"), QStringLiteral("xmbm"),
                                QStringLiteral("xmmc"),  QStringLiteral("czymc")};
    // The twelve parts carry different numbers, so a part that is lost, repeated or out of order
    // changes the text compared at the end.
    QString longLog;
    for (int i = 1; i <= 12; ++i)
        longLog += QStringLiteral("第%1项预算总额由一百万元改为二百万元；").arg(i);
    std::unique_ptr<QStandardItemModel> model(makeModel(
        fields,
        {{QStringLiteral("370100000000123"), QStringLiteral("某某建筑公司"),
          QStringLiteral("修改建筑安装预算数据"), longLog, QDateTime(QDate(2014, 3, 5), QTime(9, 30, 0)),
          QStringLiteral("GC001"), QStringLiteral("综合楼"), QStringLiteral("张三")},
         {QStringLiteral("370100000000124"), QStringLiteral("另一建筑公司"),
          QStringLiteral("修改售房合同数据"), QStringLiteral("短"),
          QDateTime(QDate(2014, 3, 6), QTime(8, 0, 0)), QStringLiteral("GC002"), QStringLiteral("住宅楼"),
          QStringLiteral("李四")}}));
    const QStringList titles = {QStringLiteral("微机编码"), QStringLiteral("开票单位"),
                                QStringLiteral("操作菜单"), QStringLiteral("操作日志"),
                                QStringLiteral("操作日期"), QStringLiteral("项目编号"),
                                QStringLiteral("项目名称"), QStringLiteral("操作员")};
    // Listing the columns in the grid is what makes this a grid printout: captions and order come
    // from here, each title standing for the model column with the same index.
    ReportGrid grid{model.get(), {}, {}};
    for (int i = 0; i < titles.size(); ++i)
        grid.columns.append({titles.at(i), i, Qt::AlignLeft, false, {}});
    // Column 4 holds the QDateTime. The space in this format later splits the printed value into
    // two words.
    grid.columns[4].format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const ReportDocument doc(t, grid);
    double total = 0;
    for (int i = 0; i < titles.size(); ++i)
        total += doc.columnWidth(i);
    // Widening one column has to be paid for by the others, so that together they still fill the
    // 277 mm available.
    EXPECT_NEAR(total, 277.0, 0.01);
    const QString pdf = dir.filePath(QStringLiteral("wrap.pdf"));
    ASSERT_TRUE(doc.exportPdf(pdf, &error)) << error.toStdString();

    // Every printed piece of text lies within its own column: the words of a column end before
    // the next column begins.
    QProcess p;
    // With -bbox, pdftotext lists each word with the corners of its box. If the tool cannot run,
    // the output is empty, menuRight stays at -1 and the first check below fails.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
    // The groups are left edge, top edge, right edge and the word itself; the bottom edge is
    // matched but not captured.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    QString logText;
    // The start values mean not found. The left edges start huge and the right edge at 0, so the
    // minimum and maximum take over the first real word. A log text that was not found passes the
    // position checks, but the comparison of the whole text still catches it.
    double menuRight = -1;
    double logLeft = 1e9;
    double logRight = 0;
    double dateLeft = 1e9;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString w = m.captured(4);
        if (w == QStringLiteral("修改建筑安装预算数据"))
            menuRight = m.captured(3).toDouble();
        // Picks the lines of the wrapped log text; the page number also starts with 第 but has no
        // 项. A line starting in the middle of a part would not be collected, so the final
        // comparison also requires each line to begin with a numbered part.
        if (w.startsWith(QStringLiteral("第")) && w.contains(QStringLiteral("项"))) {
            logText += w;
            // Takes the outermost edges over all the wrapped lines, so a single line that sticks
            // out into a neighbouring column is enough to fail.
            logLeft = std::min(logLeft, m.captured(1).toDouble());
            logRight = std::max(logRight, m.captured(3).toDouble());
        }
        // The date and the time are separate words, so the date alone is compared. The second row
        // is dated a day later and does not match.
        if (w == QStringLiteral("2014-03-05"))
            dateLeft = m.captured(1).toDouble();
    }
    EXPECT_GT(menuRight, 0) << "the menu caption is not printed whole\n" << boxes.toStdString();
    EXPECT_LT(menuRight, logLeft);
    EXPECT_LT(logRight, dateLeft);
    EXPECT_EQ(logText.toStdString(), longLog.toStdString()) << "the long log text is not printed whole";
}

// A year's listing: building, summing and drawing the last page must stay linear in the rows.
TEST_F(ReportEngine, HundredThousandRowsStayQuick)
{
    BatchedModel model(100000);
    QElapsedTimer timer;
    timer.start();
    // The timing covers loading the template, fetching 100000 rows ten at a time, summing them and
    // laying out the pages. A step that went through all rows again for each batch or page would
    // show up here.
    const ReportDocument doc(loadGridTemplate(),
                             ReportGrid{&model,
                                        {{QStringLiteral("名称"), 0, Qt::AlignLeft, false, {}},
                                         {QStringLiteral("金额"), 1, Qt::AlignRight, true, {}}},
                                        {}});
    // At 34 rows a page, 100000 rows leave 6 for the last one, so the final row and the sum are
    // both expected there.
    const QStringList last = texts(doc, doc.pageCount() - 1);
    EXPECT_TRUE(last.contains(QStringLiteral("行100000")));
    // The sum is larger than a 32-bit integer can hold and must print in full digits, not in
    // exponent form.
    EXPECT_TRUE(last.contains(QStringLiteral("5000050000")));
    EXPECT_LT(timer.elapsed(), 10000);
}

} // namespace
