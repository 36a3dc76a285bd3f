/*
 * Runs a result grid's PDF and Excel exports against a real table and reads the written files back
 * as text. The fixture fills the table, lays out the columns and gives the grid a recording
 * prompter and a path chooser that answers without a dialog. A test then calls open() to run the
 * query, and starts an export either by triggering a menu action or by calling exportReport() with
 * its own path and progress callback. Success is judged by the text in the file, failure by what
 * the prompter recorded or by the error string, together with what is left in the temporary
 * directory.
 */
#include "ReportTestSupport.h"
#include "platform/DbSession.h"
#include "platform/QueryBuilder.h"
#include "platform/ReportExport.h"
#include "platform/ReportPreview.h"
#include "platform/ReportTemplate.h"
#include "platform/ResultGrid.h"
#include "tests/support/GridTotals.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTableView>
#include <QTemporaryDir>

using platform::GridColumn;
using platform::ReportExportFormat;

namespace {

const QString kTaxpayerId = QStringLiteral("410101000012345");
// Every row carries this value in the hidden column, so finding it once in an exported text proves
// that the column leaked.
const QString kHidden = QStringLiteral("HIDDEN4711");

// A grid over three taxpayers with their amounts summed in the footer and a column hidden from the
// operator (as for want of the query right), exported from its context menu.
class ResultGridExportTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns only from that function, so it has
        // to be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral(
            "create table exported (n integer, qy_id varchar(20), mc varchar(60), je numeric(14,2), "
            "mm varchar(20))"));
        for (int n = 0; n < 3; ++n)
            row(n);
        // The columns match the select list in open() by position: qy_id, mc, je, mm. Changing one
        // order means changing the other.
        QList<GridColumn> columns(4);
        const char *titles[] = {"纳税人识别号", "纳税人名称", "金额", "密码"};
        for (int i = 0; i < 4; ++i)
            columns[i].title = QString::fromUtf8(titles[i]);
        columns[0].footer = GridColumn::Footer::Label;
        columns[2].kind = GridColumn::Kind::Number;
        columns[2].decimals = 2;
        columns[2].footer = GridColumn::Footer::Sum;
        columns[2].sumExpression = QStringLiteral("je");
        columns[3].hidden = true;
        grid.setColumns(columns);
        grid.setPrompter(&prompter);
        // The paths are read when the chooser is called, not when it is set, so a test can point
        // pdfPath or xlsxPath elsewhere after SetUp().
        grid.setExportPathChooser([this](ReportExportFormat format) {
            ++asked;
            return format == ReportExportFormat::Pdf ? pdfPath : xlsxPath;
        });
        grid.resize(600, 300);
        grid.show();
    }
    // The amount cycles with n % 3 through 100.25, 200.50 and 300.75, so the three rows from
    // SetUp() add up to 601.50, the sum the export test looks for.
    void row(int n)
    {
        db().exec(QStringLiteral("insert into exported values (:n,:id,:mc,:je,:mm)"),
                  {{QStringLiteral("n"), n},
                   {QStringLiteral("id"), n == 0 ? kTaxpayerId : QStringLiteral("41010100009%1").arg(n)},
                   {QStringLiteral("mc"), QStringLiteral("某某商贸有限公司%1").arg(n)},
                   {QStringLiteral("je"), 100.25 * (n % 3 + 1)},
                   {QStringLiteral("mm"), kHidden}});
    }
    void open()
    {
        grid.open(db(),
                  platform::QueryBuilder(QStringLiteral("qy_id,mc,je,mm"), QStringLiteral("from exported")),
                  QStringLiteral("n"));
        // The footer's sum has to be there before an export is compared with it. A failed
        // assertion here leaves only open(), and the calling test carries on.
        ASSERT_TRUE(testing_support::waitForTotals(grid));
    }
    QAction *action(ReportExportFormat format) const
    {
        // The actions are found by object name among the view's children. A renamed action gives a
        // null pointer, which the tests dereference unchecked.
        return grid.view()->findChild<QAction *>(format == ReportExportFormat::Pdf
                                                     ? QStringLiteral("act_exportPdf")
                                                     : QStringLiteral("act_exportXlsx"));
    }
    static bool previewShown()
    {
        // topLevelWidgets() lists hidden windows too, so a preview that was created but not made
        // visible also counts.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<platform::ReportPreview *>(w))
                return true;
        return false;
    }

    // The order of these members matters: both paths are built from dir, and grid comes last so
    // that it is destroyed before the prompter it points to.
    QTemporaryDir dir;
    QString pdfPath = dir.filePath(QStringLiteral("清单.pdf"));
    QString xlsxPath = dir.filePath(QStringLiteral("清单.xlsx"));
    int asked = 0;
    testing_support::RecordingPrompter prompter;
    platform::ResultGrid grid;
};

// The context menu writes the result straight to the file, as the window's printout shows it: the
// template's heading, the shown columns, every row and the footer's sum, never the hidden column;
// no preview is laid out on the way. Without rows there is nothing to export.
TEST_F(ResultGridExportTest, TheContextMenuExportsTheShownColumnsWithoutAPreview)
{
    // With this policy the view's own actions form its context menu, so triggering an action
    // stands for choosing the menu entry.
    ASSERT_EQ(grid.view()->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(action(ReportExportFormat::Xlsx)->text(), QStringLiteral("导出Excel..."));
    EXPECT_EQ(action(ReportExportFormat::Pdf)->text(), QStringLiteral("导出PDF..."));
    for (ReportExportFormat format : {ReportExportFormat::Pdf, ReportExportFormat::Xlsx})
        EXPECT_FALSE(action(format)->isEnabled());

    grid.setReportTemplate(platform::ReportTemplate::parse(
        "<report version=\"1\"><page size=\"A4\" orientation=\"portrait\"/><header height=\"10\">"
        "<text x=\"0\" y=\"0\" width=\"190\" height=\"8\" size=\"14\">纳税人发票清单</text></header>"
        "<table/></report>",
        QStringLiteral("fpqd.rmf")));
    open();
    const struct
    {
        // Each entry pairs a format with its own way of reading the file back. The sum is expected
        // as 601.50 in the PDF, which holds formatted text, but as 601.5 in the sheet, where the
        // cell's value is turned into text without padding.
        ReportExportFormat format;
        QString path;
        std::function<QString(const QString &)> text;
        QStringList expected;
    } exports[] = {
        {ReportExportFormat::Pdf,
         pdfPath,
         [](const QString &p) { return report_test::pdfText(p); },
         {QStringLiteral("纳税人发票清单"), QStringLiteral("合计"), QStringLiteral("601.50")}},
        {ReportExportFormat::Xlsx,
         xlsxPath,
         [](const QString &p) {
             // The cells as a reader that is not ours reads them, a line to a line.
             QString text;
             const QJsonArray rows = report_test::readSheet(p).value(QStringLiteral("rows")).toArray();
             for (const QJsonValue &row : rows) {
                 // The blank after each cell keeps neighbouring values from running together into
                 // a text that neither of them holds.
                 for (const QJsonValue &cell : row.toArray())
                     text += cell.toObject().value(QStringLiteral("value")).toVariant().toString() + u' ';
                 text += u'\n';
             }
             return text;
         },
         {QStringLiteral("合计"), QStringLiteral("601.5")}},
    };
    for (const auto &e : exports) {
        SCOPED_TRACE(e.path.toStdString());
        ASSERT_TRUE(action(e.format)->isEnabled());
        action(e.format)->trigger();
        EXPECT_FALSE(previewShown());
        EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
        const QString text = e.text(e.path);
        // An empty text would pass the checks for the hidden column below, so the test stops here
        // if nothing could be read.
        ASSERT_FALSE(text.isEmpty());
        // These hold for both formats: the first row's number, the last row's name, a column title
        // and the second row's amount. 200.5 is also found within 200.50.
        for (const QString &t :
             e.expected + QStringList{kTaxpayerId, QStringLiteral("纳税人名称"),
                                      QStringLiteral("某某商贸有限公司2"), QStringLiteral("200.5")})
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        // Neither the hidden column's values nor its title may appear.
        for (const QString &t : {kHidden, QStringLiteral("密码")})
            EXPECT_FALSE(text.contains(t)) << t.toStdString();
    }
    // The chooser was asked once for each of the two exports.
    EXPECT_EQ(asked, 2);

    grid.clear();
    for (ReportExportFormat format : {ReportExportFormat::Pdf, ReportExportFormat::Xlsx})
        EXPECT_FALSE(action(format)->isEnabled());
}

// A file that cannot be written is told in Chinese with its reason.
TEST_F(ResultGridExportTest, AFailedExportIsToldWithItsReason)
{
    open();
    for (ReportExportFormat format : {ReportExportFormat::Pdf, ReportExportFormat::Xlsx}) {
        // The parent directory does not exist, so neither writer can create its file. The chooser
        // picks up the new path at the next trigger.
        pdfPath = xlsxPath = dir.filePath(QStringLiteral("没有的目录/清单"));
        prompter.clear();
        action(format)->trigger();
        EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("导出或打印失败！\n")));
        // A text longer than the fixed first line means that a reason follows it.
        EXPECT_GT(prompter.last().size(), QStringLiteral("导出或打印失败！\n").size());
        EXPECT_FALSE(QFile::exists(pdfPath));
    }
}

// The operator's cancel stops a long export and leaves no file behind, nor touches an older file
// of the name.
TEST_F(ResultGridExportTest, ACancelledExportLeavesNoFileAndAnOlderFileAsItWas)
{
    {
        // Adds 1200 rows to the three from SetUp(), in one transaction rather than one commit per
        // row.
        platform::ScopedTransaction t(db());
        for (int n = 3; n < 1203; ++n)
            row(n);
        t.commit();
    }
    open();
    const QByteArray older = "an older file of that name";
    // The pass without older files has to come first, because the second pass leaves its files in
    // the directory.
    for (const bool olderFile : {false, true}) {
        for (const auto &[format, path] :
             {std::pair{ReportExportFormat::Pdf, pdfPath}, std::pair{ReportExportFormat::Xlsx, xlsxPath}}) {
            SCOPED_TRACE(path.toStdString() + (olderFile ? " over an older file" : ""));
            if (olderFile) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(older);
            }
            QString error;
            int heard = 0;
            // The callback cancels at its first call: heard becomes 1, and 1 < 1 is false.
            EXPECT_FALSE(
                grid.exportReport(format, path, &error, [&](qint64, qint64) { return ++heard < 1; }));
            // Shows that the export really consulted the callback and did not fail before reaching
            // it.
            EXPECT_GT(heard, 0);
            EXPECT_EQ(error, QStringLiteral("已取消"));
            QFile f(path);
            // The file may exist only if this test put it there beforehand; its content is then
            // compared byte for byte.
            EXPECT_EQ(f.exists(), olderFile);
            if (olderFile && f.open(QIODevice::ReadOnly))
                EXPECT_EQ(f.readAll(), older);
            // Nor anything of its own, begun beside it.
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                EXPECT_TRUE(name == QFileInfo(pdfPath).fileName() || name == QFileInfo(xlsxPath).fileName())
                    << name.toStdString();
        }
    }
}

} // namespace
