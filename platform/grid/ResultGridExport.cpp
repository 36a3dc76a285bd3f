// The grid's own exports: its result written to Excel or PDF as its printout shows it, straight
// from the grid's statement, without a preview laid out first.
#include "platform/Prompter.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridReport.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportTemplate.h"

#include <QAction>

namespace platform {

void ResultGrid::setReportTemplate(const ReportTemplate &reportTemplate)
{
    m_reportTemplate = std::make_unique<ReportTemplate>(reportTemplate);
}

void ResultGrid::setPrompter(Prompter *prompter)
{
    m_prompter = prompter;
}

void ResultGrid::setExportPathChooser(std::function<QString(ReportExportFormat)> chooser)
{
    m_exportPath = std::move(chooser);
}

bool ResultGrid::exportReport(ReportExportFormat format, const QString &path, QString *error,
                              const ReportProgress &progress) const
{
    if (!hasRows()) {
        if (error)
            *error = QStringLiteral("没有可导出的数据！");
        return false;
    }
    const ReportDocument document(m_reportTemplate ? *m_reportTemplate : ReportTemplate(),
                                  reportGridOf(*this));
    return platform::exportReport(document, format, path, error, progress);
}

void ResultGrid::exportWithDialog(ReportExportFormat format)
{
    if (!hasRows())
        return;
    const QString path = m_exportPath ? m_exportPath(format) : askExportPath(this, format);
    if (path.isEmpty())
        return;
    static MessageBoxPrompter messageBoxes;
    // The export's footer is the grid's: a count still running is waited for by its signal.
    whenTotalsReady(this, [this, format, path] {
        if ((m_export && m_export->isRunning()) || !hasRows())
            return;
        m_export =
            startExport(this, m_prompter ? m_prompter : &messageBoxes, format,
                        m_reportTemplate ? *m_reportTemplate : ReportTemplate(), reportGridOf(*this), path);
        connect(m_export, &ReportExportTask::finished, this, &ResultGrid::updateExportActions);
        updateExportActions();
    });
}

void ResultGrid::updateExportActions()
{
    const bool rows = hasRows();
    const bool running = m_export && m_export->isRunning();
    act_exportXlsx->setEnabled(rows && !running);
    act_exportPdf->setEnabled(rows && !running);
}

} // namespace platform
