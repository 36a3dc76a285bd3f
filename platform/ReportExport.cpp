#include "platform/ReportExport.h"

#include "platform/Prompter.h"
#include "platform/ReportPreview.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace platform {

namespace {

// Exports are offered in the clerk's documents folder, where they look for them afterwards,
// not in the program's directory; without one, in the home folder.
QString exportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

QString askExportPath(QWidget *parent, ReportExportFormat format)
{
    const bool pdf = format == ReportExportFormat::Pdf;
    return QFileDialog::getSaveFileName(
        parent, pdf ? QStringLiteral("导出PDF") : QStringLiteral("导出Excel"), exportFolder(),
        pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("Excel (*.xlsx)"));
}

bool exportReport(const ReportDocument &document, ReportExportFormat format, const QString &path,
                  QString *error, const ReportProgress &progress)
{
    return format == ReportExportFormat::Pdf ? document.exportPdf(path, error, progress)
                                             : document.exportXlsx(path, error, progress);
}

bool exportReportWithProgress(QWidget *parent, Prompter *prompter, ReportExportFormat format,
                              const std::function<bool(QString *, const ReportProgress &)> &work)
{
    QString error;
    const bool done = runWithProgress(parent,
                                      format == ReportExportFormat::Pdf ? QStringLiteral("正在导出PDF……")
                                                                        : QStringLiteral("正在导出Excel……"),
                                      [&](const ReportProgress &progress) { return work(&error, progress); });
    if (!done)
        reportExportFailure(parent, prompter, error);
    return done;
}

void reportExportFailure(QWidget *parent, Prompter *prompter, const QString &error)
{
    if (prompter && error != QStringLiteral("已取消"))
        prompter->message(parent, QStringLiteral("导出或打印失败！\n%1").arg(error), Prompter::Icon::Warning);
}

} // namespace platform
