#pragma once

#include "platform/report/ReportGrid.h"

#include <QVariantMap>

class QWidget;

namespace shell {

class AppContext;

// What ShowReportTemplate does when the template file is missing.
enum class MissingTemplate
{
    Silent,             // nothing
    FormatMissing,      // "报表格式不存在！"
    PrintFormatMissing, // "打印格式文件不存在！"
    LoadChecked,        // "没有找到打印文件!"; a file that does not load: "打印文件加载失败!"
};

// ShowReportTemplate: loads report/<fileName> of the installation, sets `variables` into the
// program's report variables and opens the preview (window-modal over `parent`), from which the
// operator prints or exports. `grid` gives the rows of a grid report; where a printout job reads
// them, the preview opens once the job has measured their widest values. Returns whether the
// preview is opened (false: the template is missing or does not load).
bool ShowReportTemplate(AppContext &context, QWidget *parent, const QString &fileName,
                        const QVariantMap &variables, MissingTemplate variant,
                        const platform::ReportGrid &grid = platform::ReportGrid());

} // namespace shell
