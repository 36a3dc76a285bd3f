#include "platform/db/DbSession.h"
#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridReport.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTableFit.h"
#include "platform/report/ReportTemplate.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/GridTotals.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>

using platform::GridColumn;

namespace {

const QString kTaxpayerId = QStringLiteral("410101000012345");
const QString kIdCard = QStringLiteral("410101199001011234");
const QString kLicence = QStringLiteral("L4101012014000123");
const QString kSum = QStringLiteral("1383277873.10");

// The printout of a result grid: a taxpayer's id, an id-card number and a licence number, a long
// name, a date-time, and two pairs of 差异额/差异率 told apart by their group headings, the
// first 差异额 summed in the footer. Printed on paper too narrow for every column at its
// natural width, so that the names wrap.
class ResultGridPrintoutTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral(
            "create table printed (n integer, qy_id varchar(20), sfzh varchar(20), "
            "xkzh varchar(20), dwmc varchar(100), rq timestamp(3), "
            "yscy numeric(14,2), yscyl numeric(8,2), jjcy numeric(14,2), jjcyl numeric(8,2))"));
        const double amounts[] = {461092624.36, 461092624.37, 461092624.37};
        for (int n = 0; n < 3; ++n)
            row(n, n == 2 ? kTaxpayerId : QStringLiteral("4101010000%1").arg(n), n == 1 ? kIdCard : QString(),
                n == 0 ? kLicence : QStringLiteral("L%1").arg(n), amounts[n]);
        QList<GridColumn> columns(9);
        const char *titles[] = {"纳税人识别号", "身份证号码", "许可证号", "单位名称", "开票日期",
                                "差异额",       "差异率",     "差异额",   "差异率"};
        for (int i = 0; i < 9; ++i) {
            columns[i].title = QString::fromUtf8(titles[i]);
            columns[i].width = 40; // narrower than every value: the grid widens what must be whole
        }
        columns[0].footer = GridColumn::Footer::Label;
        columns[4].kind = GridColumn::Kind::DateTime;
        for (int i = 5; i < 9; ++i) {
            columns[i].kind = GridColumn::Kind::Number;
            columns[i].alignment = Qt::AlignRight | Qt::AlignVCenter;
            columns[i].group = QString::fromUtf8(i < 7 ? "预算" : "警戒");
        }
        columns[5].footer = GridColumn::Footer::Sum;
        columns[5].sumExpression = QStringLiteral("yscy");
        grid.setColumns(columns);
        grid.resize(500, 300);
        grid.show();
        grid.open(db(),
                  platform::QueryBuilder(QStringLiteral("qy_id,sfzh,xkzh,dwmc,rq,yscy,yscyl,jjcy,jjcyl"),
                                         QStringLiteral("from printed")),
                  QStringLiteral("n"));
        ASSERT_TRUE(testing_support::waitForTotals(grid));
    }
    void row(int n, const QString &id, const QString &card, const QString &licence, double amount)
    {
        db().exec(
            QStringLiteral("insert into printed values (:n,:id,:card,:licence,:name,:rq,:a,:ar,:b,:br)"),
            {{QStringLiteral("n"), n},
             {QStringLiteral("id"), id},
             {QStringLiteral("card"), card},
             {QStringLiteral("licence"), licence},
             {QStringLiteral("name"),
              QStringLiteral(
                  "某某市某某区某某街道某某房地产开发有限责任公司第%1分公司某某项目部某某工程指挥部")
                  .arg(n)},
             {QStringLiteral("rq"),
              platform::DbSession::dateTimeValue(QDateTime(QDate(2014, 3, 5), QTime(18, 0)))},
             {QStringLiteral("a"), amount},
             {QStringLiteral("ar"), -12.5},
             {QStringLiteral("b"), 1.25},
             {QStringLiteral("br"), 3.75}});
    }
    static platform::ReportTemplate landscape()
    {
        return platform::ReportTemplate::parse(
            "<report version=\"1\"><page size=\"A4\" orientation=\"landscape\" left=\"10\" top=\"10\" "
            "right=\"10\" bottom=\"10\"/><header height=\"10\"><text x=\"0\" y=\"0\" width=\"277\" "
            "height=\"8\" "
            "size=\"14\" align=\"center\">成本评估</text></header><table header-height=\"8\" "
            "row-height=\"7\" "
            "size=\"9\" footer=\"true\"/><footer height=\"8\"><text x=\"0\" y=\"0\" width=\"277\" "
            "height=\"6\" "
            "size=\"9\" align=\"center\">第[PAGE]页 共[PAGES]页</text></footer></report>",
            QStringLiteral("portrait.rmf"));
    }

    platform::ResultGrid grid;
};

// Ids, numbers, dates and the footer's sum print whole, each on one line; the names wrap instead;
// the group headings tell the two pairs apart.
TEST_F(ResultGridPrintoutTest, PrintsIdsNumbersDatesAndTheSumWholeWithTheGroupHeadings)
{
    const platform::ReportDocument doc(landscape(), platform::reportGridOf(grid));
    const platform::ReportTextMeasure plain(9, false);
    const platform::ReportTextMeasure bold(9, true);
    const struct
    {
        int column;
        QString widest;
        const platform::ReportTextMeasure &measure;
    } whole[] = {
        {0, kTaxpayerId, plain}, {1, kIdCard, plain},
        {2, kLicence, plain},    {4, QStringLiteral("2014-03-05 18:00:00"), plain},
        {5, kSum, bold},
    };
    for (const auto &w : whole) {
        SCOPED_TRACE(w.widest.toStdString());
        EXPECT_GE(doc.columnWidth(w.column), w.measure.width(w.widest) + 1.6);
    }
    EXPECT_EQ(doc.footerTexts().value(5), kSum);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printout.pdf"));
    QString error;
    ASSERT_TRUE(doc.exportPdf(pdf, &error)) << error.toStdString();
    const QString text = report_test::pdfText(pdf);
    for (const QString &t : {kTaxpayerId, kIdCard, kLicence, kSum, QStringLiteral("2014-03-05 18:00:00"),
                             QStringLiteral("461092624.37"), QStringLiteral("预算"), QStringLiteral("警戒"),
                             QStringLiteral("成本评估"), QStringLiteral("第1页 共1页")})
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("差异率")), 2) << text.toStdString();
    // The long name wrapped: it is not on one line.
    EXPECT_FALSE(text.contains(
        QStringLiteral("某某市某某区某某街道某某房地产开发有限责任公司第0分公司某某项目部某某工程指挥部")));
}

// On screen the ids, numbers and dates are never cut to "…" either, the sum included.
TEST_F(ResultGridPrintoutTest, TheGridShowsIdsNumbersAndDatesWhole)
{
    const QFontMetrics metrics = grid.view()->fontMetrics();
    QFont boldFont = grid.footer()->font();
    boldFont.setBold(true);
    const struct
    {
        int column;
        QString widest;
        QFontMetrics metrics;
    } whole[] = {
        {0, kTaxpayerId, metrics},
        {1, kIdCard, metrics},
        {2, kLicence, metrics},
        {4, QStringLiteral("2014-03-05 18:00:00"), metrics},
        {5, kSum, QFontMetrics(boldFont)},
    };
    for (const auto &w : whole) {
        SCOPED_TRACE(w.widest.toStdString());
        EXPECT_GT(grid.view()->columnWidth(w.column), w.metrics.horizontalAdvance(w.widest));
    }
    EXPECT_EQ(grid.view()->columnWidth(3), 40); // a name keeps the width its window gives it
    EXPECT_EQ(grid.footerText(5), kSum);
}

// Printing, the PDF and the Excel file stop when the operator cancels, and leave no file behind.
TEST_F(ResultGridPrintoutTest, CancelStopsTheExportAndLeavesNoFile)
{
    const platform::ReportDocument doc(landscape(), platform::reportGridOf(grid));
    QTemporaryDir dir;
    const struct
    {
        const char *what;
        QString path;
        std::function<bool(const QString &, QString *, const platform::ReportProgress &)> run;
    } exports[] = {
        {"PDF", dir.filePath(QStringLiteral("p.pdf")),
         [&](const QString &p, QString *e, const platform::ReportProgress &g) {
             return doc.exportPdf(p, e, g);
         }},
        {"Excel", dir.filePath(QStringLiteral("p.xlsx")),
         [&](const QString &p, QString *e, const platform::ReportProgress &g) {
             return doc.exportXlsx(p, e, g);
         }},
    };
    for (const auto &e : exports) {
        SCOPED_TRACE(e.what);
        int asked = 0;
        QString error;
        // Excel hears every thousand rows; three rows make it hear of none, so it is cancelled
        // by a progress that refuses at once only where it is asked.
        const bool done = e.run(e.path, &error, [&](qint64, qint64) {
            ++asked;
            return false;
        });
        if (asked == 0) {
            EXPECT_TRUE(done);
            continue;
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(error, QStringLiteral("已取消"));
        EXPECT_FALSE(QFile::exists(e.path));
    }
}

// A result longer than the preview lays out at once shows its first page, lays out the rest while
// the window keeps answering, and its cancel closes the preview.
TEST_F(ResultGridPrintoutTest, ThePreviewLaysOutALongResultMeanwhileAndCancelClosesIt)
{
    {
        platform::ScopedTransaction t(db());
        for (int n = 3; n < 3003; ++n)
            row(n, QStringLiteral("4101010001%1").arg(n, 5, 10, QLatin1Char('0')), QString(), QString(), n);
        t.commit();
    }
    grid.open(db(),
              platform::QueryBuilder(QStringLiteral("qy_id,sfzh,xkzh,dwmc,rq,yscy,yscyl,jjcy,jjcyl"),
                                     QStringLiteral("from printed")),
              QStringLiteral("n"));
    ASSERT_TRUE(testing_support::waitForTotals(grid));
    const platform::ReportDocument doc(landscape(), platform::reportGridOf(grid));
    ASSERT_FALSE(doc.isLaidOut());
    const int firstPages = doc.pageCount();
    EXPECT_GT(firstPages, 1);

    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "laid out");
        auto *preview = new platform::ReportPreview(doc, nullptr);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<platform::ReportPreview> alive(preview);
        preview->show();
        EXPECT_FALSE(preview->isLaidOut());
        if (cancel) {
            preview->findChild<QAction *>(QStringLiteral("act_cancel"))->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull());
            continue;
        }
        for (int i = 0; i < 1000 && !preview->isLaidOut(); ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(preview->isLaidOut());
        EXPECT_GT(preview->document().pageCount(), firstPages);
        EXPECT_EQ(preview->document().rowsLaidOut(), 3003);
        delete preview;
    }
}

} // namespace
