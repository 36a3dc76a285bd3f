#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/OfficeList.h"

#include <QList>
#include <QString>

namespace taxpayers {

// Which booked results the register lists.
enum class ResultFilter
{
    UnderDeclared, // "少申报": jg < 0
    OverDeclared,  // "多申报": jg > 0
    All,           // "全部"
};

struct RegisterFilter
{
    int year = 0;
    int month = 0;
    QString taxpayerId; // a confirmed id, or empty for every taxpayer
    QString kindCode;   // empty for every kind
    ResultFilter result = ResultFilter::All;
    shell::OfficeList offices; // empty: no office restriction
};

// The booked comparison rows of a month; columns as `registerColumns`, ordered by
// `registerOrder`.
platform::QueryBuilder registerQuery(const RegisterFilter &filter);
QString registerOrder();
QList<platform::GridColumn> registerColumns();

} // namespace taxpayers
