#pragma once

#include "invoices/ProjectCorrectionDialog.h"

namespace invoices {

// "建筑安装预算数据修改": changes the budget and floor area of a project whose final accounts are still open.
// Neither figure may fall below what has been invoiced; every change is logged.
class TForm_jzazys_xg : public ProjectCorrectionDialog
{
    Q_OBJECT

public:
    explicit TForm_jzazys_xg(shell::AppContext &context, QWidget *parent = nullptr)
        : ProjectCorrectionDialog(ProjectCorrection::Budget, context, parent)
    {}
};

} // namespace invoices
