#pragma once

#include "invoices/ProjectListWindow.h"

namespace invoices {

// "建安工程决算数据查询": the final accounts of construction projects by their date, name, parties, code and
// office. A double-click shows the project in its detail window.
class TForm_fpcx_jazs : public ProjectListWindow
{
    Q_OBJECT

public:
    explicit TForm_fpcx_jazs(shell::AppContext &context, QWidget *parent = nullptr)
        : ProjectListWindow(List::FinalAccounts, context, parent)
    {}
};

} // namespace invoices
