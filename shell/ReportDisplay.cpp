#include "shell/ReportDisplay.h"

#include "platform/report/ReportDocument.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/ReportVariables.h"
#include "shell/AppContext.h"
#include "shell/ReportTemplateFile.h"

#include <QApplication>

#include <memory>

namespace shell {

bool ShowReportTemplate(AppContext &context, QWidget *parent, const QString &fileName,
                        const QVariantMap &variables, MissingTemplate variant,
                        const platform::ReportGrid &grid)
{
    const ReportTemplateFile file =
        loadReportTemplateFile(reportTemplatePath(context.settings().installationDir, fileName));
    platform::Prompter &prompter = context.prompter();
    if (!file.exists) {
        switch (variant) {
        case MissingTemplate::Silent:
            break;
        case MissingTemplate::FormatMissing:
            prompter.message(parent, QStringLiteral("报表格式不存在！"));
            break;
        case MissingTemplate::PrintFormatMissing:
            prompter.message(parent, QStringLiteral("打印格式文件不存在！"));
            break;
        case MissingTemplate::LoadChecked:
            prompter.message(parent, QStringLiteral("没有找到打印文件!"));
            break;
        }
        return false;
    }
    const platform::ReportTemplate &reportTemplate = file.layout;
    if (!reportTemplate.isValid()) {
        if (variant == MissingTemplate::LoadChecked)
            prompter.message(parent, QStringLiteral("打印文件加载失败!"));
        else
            prompter.error(parent, file.error);
        return false;
    }
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        platform::ReportVariables::set(it.key(), it.value());

    // The document reads the grid's rows while the preview is open; the preview is modal to the
    // window, so the grid cannot be queried anew meanwhile. The slot holding the document is
    // released only when the preview's connections go, after its children are gone. A long
    // result's widest values and first rows are read first without holding up the window: the
    // preview opens once they are here, and not at all if the window is closed meanwhile.
    QObject *owner = parent ? static_cast<QObject *>(parent) : qApp;
    platform::whenFirstPageReady(grid, owner, [reportTemplate, grid, parent, prompter = &prompter] {
        auto document = std::make_shared<platform::ReportDocument>(reportTemplate, grid);
        auto *preview = new platform::ReportPreview(*document, prompter, parent);
        preview->setObjectName(QStringLiteral("reportPreview"));
        preview->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(preview, &QObject::destroyed, preview, [document] {});
        preview->setWindowModality(Qt::WindowModal);
        preview->show();
    });
    return true;
}

} // namespace shell
