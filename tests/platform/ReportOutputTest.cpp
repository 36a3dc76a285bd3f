// What the PDF and Excel writers put into their files, compared with what the page drawing and
// the cells' values say they should hold.
#include "ReportTestSupport.h"
#include "platform/ReportDocument.h"
#include "platform/ReportTemplate.h"
#include "platform/ReportVariables.h"

#include <QDate>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace platform;
using report_test::makeModel;
using report_test::zipMember;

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

// The sheet's texts are XML: markup characters escaped, blanks at either end kept, characters
// beyond the basic plane whole, control characters (which XML cannot hold) left out, and the
// file a zip that unpacks without error.
TEST_F(ReportOutput, ExcelTextsSurviveTheSheetsMarkup)
{
    const QStringList given = {QStringLiteral("A&B <甲> \"乙\""), QStringLiteral(" 前后有空格 "),
                               QStringLiteral("𠀀字"), QStringLiteral("响\x01铃")};
    const QStringList expected = {given[0], given[1], given[2], QStringLiteral("响铃")};
    QList<QVariantList> rows;
    for (const QString &t : given)
        rows.append({t});
    std::unique_ptr<QStandardItemModel> model(makeModel({QStringLiteral("mc")}, rows));
    ReportGrid grid{
        model.get(), {{QStringLiteral("名称"), 0, Qt::AlignLeft, false, {}}}, {}, Qt::DisplayRole, {}};
    const ReportDocument doc(listing(), grid);
    const QString path = dir.filePath(QStringLiteral("texts.xlsx"));
    QString error;
    ASSERT_TRUE(doc.exportXlsx(path, &error)) << error.toStdString();

    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    unzip.waitForFinished(60000);
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();

    QXmlStreamReader sheet(zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QStringList texts;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("t"))
            texts.append(sheet.readElementText());
    }
    ASSERT_FALSE(sheet.hasError()) << sheet.errorString().toStdString();
    // The title, the rows, and the footer's label.
    ASSERT_GE(texts.size(), expected.size() + 1);
    EXPECT_EQ(texts.mid(1, expected.size()), expected);
}

} // namespace
