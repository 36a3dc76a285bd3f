#pragma once

#include <QString>

class QWidget;

namespace platform {
class ResultGrid;
}

namespace shell {

class AppContext;

// The printout of the operation-log viewer: report/report_strz.rmf as a grid report of the
// listed rows, with the record date range as the variables rq1 and rq2.
void printOperationLog(AppContext &context, QWidget *parent, const platform::ResultGrid &grid,
                       const QString &from, const QString &to);

} // namespace shell
