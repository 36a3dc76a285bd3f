// What the PDF and Excel writers put into their files, compared with what the page drawing and
// the cells' values say they should hold.
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/ReportVariables.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QDate>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;
using report_test::makeModel;

namespace {

const QByteArray listingTemplate = R"(<report>
  <header height="12">
    <text x="0" y="0" width="190" height="8" size="12" bold="true" align="center">开票清单</text>
  </header>
  <table header-height="8" row-height="6" size="8"/>
  <footer height="8">
    <text x="0" y="0" width="190" height="6" align="center">第[PAGE]页 共[PAGES]页</text>
  </footer>
</report>)";

// Where pdftotext finds each word on each page, without the file's own dates.
QString wordBoxes(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(120000);
    QString boxes = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression meta(QStringLiteral("<meta [^>]*>"));
    return boxes.remove(meta);
}

class ReportOutput : public ::testing::Test
{
protected:
    void SetUp() override { ReportVariables::clear(); }

    ReportTemplate listing()
    {
        const QString path = dir.filePath(QStringLiteral("listing.rls"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(listingTemplate);
        f.close();
        QString error;
        ReportTemplate t = ReportTemplate::load(path, &error);
        EXPECT_TRUE(t.isValid()) << error.toStdString();
        return t;
    }

    QTemporaryDir dir;
    QObject owner;
};

// The PDF export shapes its texts ahead on other threads and, for a long listing, writes its
// pages in parts joined afterwards: every word must still stand where the painter's own text
// drawing puts it, on the same page: wrapped names, right-aligned amounts, centred titles and
// the page numbers of every part.
TEST_F(ReportOutput, PdfPagesAreThoseThePainterDraws)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= 18000; ++i) {
        const QString name =
            i % 9 ? QStringLiteral("付款人%1").arg(i)
                  : QStringLiteral("某某市某某区某某街道某某房地产开发有限责任公司第%1分公司").arg(i);
        rows.append(
            {name, QStringLiteral("A-%1 B").arg(i), double(i) / 4, QDate(2014, 3, 1).addDays(i % 300)});
    }
    std::unique_ptr<QStandardItemModel> model(makeModel(
        {QStringLiteral("fkdw"), QStringLiteral("bh"), QStringLiteral("je"), QStringLiteral("rq")}, rows));
    ReportGrid grid{model.get(), {}, {}, Qt::DisplayRole, {}};
    grid.columns = {{QStringLiteral("付款单位"), 0, Qt::AlignLeft, false, {}},
                    {QStringLiteral("编号"), 1, Qt::AlignHCenter, false, {}},
                    {QStringLiteral("开票金额"), 2, Qt::AlignRight, true, QStringLiteral("0.00")},
                    {QStringLiteral("开票日期"), 3, Qt::AlignLeft, false, QStringLiteral("yyyy-MM-dd")}};
    const ReportDocument doc(listing(), grid);
    const QString exported = dir.filePath(QStringLiteral("exported.pdf"));
    QString error;
    ASSERT_TRUE(doc.exportPdf(exported, &error)) << error.toStdString();
    ASSERT_GT(doc.pageCount(), 400);

    // The same pages drawn one after another with the painter's text drawing.
    const QString drawn = dir.filePath(QStringLiteral("drawn.pdf"));
    {
        QPdfWriter writer(drawn);
        writer.setCreator(QStringLiteral("tarnxt"));
        QPageLayout full = doc.pageLayout();
        full.setMargins(QMarginsF());
        writer.setPageLayout(full);
        writer.setResolution(600);
        QPainter painter(&writer);
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            doc.render(&painter, i, 600 / 25.4);
        }
    }
    const QString expected = wordBoxes(drawn);
    ASSERT_TRUE(expected.contains(QStringLiteral("第%1页").arg(doc.pageCount())));
    const QString actual = wordBoxes(exported);
    EXPECT_EQ(actual.size(), expected.size());
    EXPECT_TRUE(actual == expected) << "the exported PDF's words differ from the drawn pages' words";
}

// An export that fails or is cancelled leaves an older file of the name as it was, byte for byte,
// and nothing of its own beside it: a short PDF, a long one (written in parts and joined where
// the machine has the processors for it) and an Excel file.
TEST_F(ReportOutput, ACancelledExportLeavesAnOlderFileAsItWas)
{
    const auto document = [this](int rows, const char *rowHeight) {
        QList<QVariantList> values;
        for (int i = 1; i <= rows; ++i)
            values.append({QStringLiteral("付款人%1").arg(i), double(i) / 4});
        auto *model = makeModel({QStringLiteral("fkdw"), QStringLiteral("je")}, values, &owner);
        ReportGrid grid{model, {}, {}, Qt::DisplayRole, {}};
        grid.columns = {{QStringLiteral("付款单位"), 0, Qt::AlignLeft, false, {}},
                        {QStringLiteral("开票金额"), 1, Qt::AlignRight, true, QStringLiteral("0.00")}};
        QFile f(dir.filePath(QStringLiteral("tall.rls")));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(listingTemplate)
                    .replace("row-height=\"6\"", QByteArray("row-height=\"") + rowHeight + '"'));
        f.close();
        return std::make_unique<ReportDocument>(ReportTemplate::load(f.fileName()), grid);
    };
    const auto shortListing = document(3000, "6");
    // Two rows a page: some 450 pages, written in parts.
    const auto longListing = document(900, "120");
    shortListing->layOut();
    longListing->layOut();
    ASSERT_GT(longListing->pageCount(), 400);
    const struct
    {
        const char *name;
        const ReportDocument &doc;
        bool pdf;
    } exports[] = {{"short.pdf", *shortListing, true},
                   {"long.pdf", *longListing, true},
                   {"list.xlsx", *shortListing, false}};
    const QByteArray older = "an older file of that name";
    for (const auto &e : exports) {
        SCOPED_TRACE(e.name);
        const QString path = dir.filePath(QString::fromLatin1(e.name));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(older);
        }
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QString error;
        const ReportProgress cancel = [](qint64, qint64) {
            return false;
        };
        EXPECT_FALSE(e.pdf ? e.doc.exportPdf(path, &error, cancel) : e.doc.exportXlsx(path, &error, cancel));
        EXPECT_EQ(error, QStringLiteral("已取消"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), older);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }
}

} // namespace
