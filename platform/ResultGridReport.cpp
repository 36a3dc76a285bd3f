#include "platform/ResultGridReport.h"

#include "platform/ResultGrid.h"
#include "platform/ResultGridModel.h"

namespace platform {

ReportGrid reportGridOf(const ResultGrid &grid)
{
    ReportGrid report;
    report.model = grid.model();
    report.valueRole = ResultGridModel::ValueRole;
    for (int column : grid.visibleColumns()) {
        const GridColumn &c = grid.columns().at(column);
        ReportGridColumn printed;
        printed.title = c.title;
        printed.modelColumn = column;
        printed.alignment = c.alignment;
        printed.summed = c.footer == GridColumn::Footer::Sum;
        // Printed as the grid shows them; the pattern also tells the Excel export the type.
        switch (c.kind) {
        case GridColumn::Kind::DateTime:
            printed.format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
            break;
        case GridColumn::Kind::Date:
            printed.format = QStringLiteral("yyyy-MM-dd");
            break;
        case GridColumn::Kind::Number:
            printed.format = c.decimals > 0 ? QStringLiteral("0.") + QString(c.decimals, QLatin1Char('0'))
                                            : QStringLiteral("0");
            break;
        case GridColumn::Kind::Text:
            break;
        }
        report.columns.append(printed);
        report.footer.append(grid.footerText(column));
    }
    return report;
}

} // namespace platform
