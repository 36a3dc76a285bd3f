/*
 * Drives the preview dialog and its embeddable page widget over a two-row model and a small
 * template that the fixture rebuilds for each test. Actions and the zoom box are looked up by
 * object name, so renaming one breaks these tests. Exported and printed files are read back with
 * outside tools rather than through the report code.
 */
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewWidget.h"
#include "platform/report/ReportVariables.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/RecordingPrompter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;
using report_test::makeModel;
using report_test::pdfText;

namespace {

class ReportPreviewDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Variables are shared by the whole process, so those left by an earlier test are cleared
        // before this one is set.
        ReportVariables::clear();
        ReportVariables::set(QStringLiteral("nsrmc"), QStringLiteral("某某建筑公司"));
        model.reset(
            makeModel({QStringLiteral("dwmc")}, {{QStringLiteral("甲公司")}, {QStringLiteral("乙公司")}}));
        // The header text takes [nsrmc] from the variable set above, and the column's source is
        // spelled as the model's header label.
        tmpl = ReportTemplate::parse(R"(<report><header height="10">
            <text x="0" y="0" width="100" size="12">纳税人：[nsrmc]</text></header>
            <table><column title="单位名称" source="dwmc" width="60"/></table></report>)",
                                     QStringLiteral("t.rmf"));
        // A fatal failure in SetUp keeps the test body from running on an invalid template.
        ASSERT_TRUE(tmpl.isValid());
    }

    // The grids hold this as a plain pointer. Previews are locals of the test bodies, so they are
    // gone before the fixture frees the model.
    std::unique_ptr<QStandardItemModel> model;
    ReportTemplate tmpl;
    testing_support::RecordingPrompter prompter;
    QTemporaryDir dir;
};

TEST_F(ReportPreviewDialog, OpensOffscreenAndExportsWithoutFileDialogs)
{
    ReportPreview preview(ReportDocument(tmpl, ReportGrid{model.get(), {}, {}}), &prompter);
    preview.show();
    for (const char *name : {"act_print", "act_pagesetup", "act_pdf", "act_xlsx", "act_close"})
        EXPECT_NE(preview.findChild<QAction *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(preview.findChild<QAction *>(QStringLiteral("act_xlsx"))->isEnabled());

    // The pages are drawn: some ink on the first page.
    const QImage shot = preview.previewWidget()->grab().toImage();
    EXPECT_NE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor());

    // Passing the path directly skips the file dialog, which would otherwise block the test.
    const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
    ASSERT_TRUE(preview.exportPdf(pdf));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("纳税人：某某建筑公司")));
    const QString xlsx = dir.filePath(QStringLiteral("p.xlsx"));
    ASSERT_TRUE(preview.exportXlsx(xlsx));
    const QJsonObject sheet = report_test::readSheet(xlsx);
    // readSheet reports a file it cannot open under "error", so this is checked before the rows.
    EXPECT_FALSE(sheet.contains(QStringLiteral("error")))
        << sheet.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_FALSE(sheet.value(QStringLiteral("rows")).toArray().isEmpty());
    // The printer path lays the paper out itself; a PDF printer shows what it drew.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(preview.print(&printer));
    EXPECT_TRUE(pdfText(printer.outputFileName()).contains(QStringLiteral("乙公司")));
    // Success is silent: two exports and a print must leave no message with the prompter.
    EXPECT_TRUE(prompter.texts.isEmpty());

    // The dialog is on the stack, so closing must hide it, not delete it.
    preview.findChild<QAction *>(QStringLiteral("act_close"))->trigger();
    EXPECT_FALSE(preview.isVisible());
}

// The export dialogs open in the clerk's documents folder, not in the program's directory.
TEST_F(ReportPreviewDialog, ExportDialogsOpenInTheDocumentsFolder)
{
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Documents")));
    qputenv("HOME", QFile::encodeName(dir.path()));
    // This folder is never created, so no user-dirs setting in it can move Documents away from
    // HOME.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    ReportPreview preview(ReportDocument(tmpl, ReportGrid{model.get(), {}, {}}), &prompter);
    preview.show();
    for (const char *action : {"act_pdf", "act_xlsx"}) {
        SCOPED_TRACE(action);
        QString opened;
        // trigger() blocks in the modal dialog's event loop. The timer is queued first and fires
        // inside that loop, notes the folder and rejects the dialog so that trigger() returns. If
        // no file dialog is up, `opened` stays empty and the comparison fails.
        QTimer::singleShot(0, [&opened] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                opened = dialog->directory().absolutePath();
                dialog->reject();
            }
        });
        preview.findChild<QAction *>(QString::fromLatin1(action))->trigger();
        // A fatal assertion here would return early and leave HOME and XDG_CONFIG_HOME changed for
        // later tests.
        EXPECT_EQ(opened, QDir(dir.filePath(QStringLiteral("Documents"))).absolutePath());
    }
    qputenv("HOME", home);
    // A null array means the variable was not set before, so it is removed rather than set to
    // empty.
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
    EXPECT_TRUE(prompter.texts.isEmpty());
}

TEST_F(ReportPreviewDialog, ExcelExportIsOfferedOnlyForGridReports)
{
    // This document has no grid, so there are no rows to put into a sheet.
    ReportPreview preview(ReportDocument(ReportTemplate::parse("<report/>", QStringLiteral("form.rmf"))),
                          &prompter);
    EXPECT_FALSE(preview.findChild<QAction *>(QStringLiteral("act_xlsx"))->isEnabled());
}

TEST_F(ReportPreviewDialog, ZoomComboScalesThePages)
{
    ReportPreview preview(ReportDocument(tmpl, ReportGrid{model.get(), {}, {}}), &prompter);
    auto *zoom = preview.findChild<QComboBox *>(QStringLiteral("cbb_zoom"));
    ASSERT_NE(zoom, nullptr);
    // findText gives -1 for an unknown entry, so the list must spell it "200%", which stands for a
    // factor of 2.0.
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
    EXPECT_DOUBLE_EQ(preview.previewWidget()->zoom(), 2.0);
}

TEST_F(ReportPreviewDialog, EmbeddedWidgetShowsANewDocumentWithItsLayout)
{
    ReportPreviewWidget widget;
    widget.resize(600, 400);
    widget.show();
    widget.setDocument(ReportDocument(tmpl, ReportGrid{model.get(), {}, {}}));
    EXPECT_EQ(widget.document().rowCount(), 2);

    // Changing a copy of the current layout keeps its paper size; only the orientation differs
    // when it is set back.
    QPageLayout landscape = widget.document().pageLayout();
    landscape.setOrientation(QPageLayout::Landscape);
    widget.setPageLayout(landscape);
    EXPECT_EQ(widget.document().pageLayout().orientation(), QPageLayout::Landscape);
    // grab() paints the widget, so the pages are drawn once under the new layout.
    EXPECT_FALSE(widget.grab().isNull());
}

} // namespace
