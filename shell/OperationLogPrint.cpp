/*
 * Passes the grid's rows, converted by reportGridOf, to the shared report display with the
 * template's file name and the two date texts, which go through unchanged.
 */
#include "shell/OperationLogPrint.h"

#include "platform/grid/ResultGridReport.h"
#include "shell/ReportDisplay.h"

namespace shell {

void printOperationLog(AppContext &context, QWidget *parent, const platform::ResultGrid &grid,
                       const QString &from, const QString &to)
{
    ShowReportTemplate(context, parent, QStringLiteral("report_strz.rmf"),
                       {{QStringLiteral("rq1"), from}, {QStringLiteral("rq2"), to}},
                       MissingTemplate::PrintFormatMissing, platform::reportGridOf(grid));
}

} // namespace shell
