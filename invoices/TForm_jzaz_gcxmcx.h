#pragma once

#include "invoices/ProjectListWindow.h"

namespace invoices {

// "建筑安装工程项目查询": the registered construction projects by entry date, name, parties, code, office and
// origin. A double-click shows the project in its detail window.
class TForm_jzaz_gcxmcx : public ProjectListWindow
{
    Q_OBJECT

public:
    explicit TForm_jzaz_gcxmcx(shell::AppContext &context, QWidget *parent = nullptr)
        : ProjectListWindow(List::Projects, context, parent)
    {}
};

} // namespace invoices
