#include "platform/ResultGridReport.h"

#include "platform/ResultGrid.h"
#include "platform/ResultGridModel.h"

namespace platform {

ReportGrid reportGridOf(const ResultGrid &grid)
{
    ReportGrid report;
    report.model = grid.model();
    for (int column : grid.visibleColumns()) {
        const GridColumn &c = grid.columns().at(column);
        ReportGridColumn printed;
        printed.title = c.title;
        printed.modelColumn = column;
        printed.alignment = c.alignment;
        printed.summed = c.footer == GridColumn::Footer::Sum;
        report.columns.append(printed);
        report.footer.append(grid.footerText(column));
    }
    return report;
}

} // namespace platform
