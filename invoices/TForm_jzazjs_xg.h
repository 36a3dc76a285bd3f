#pragma once

#include "invoices/ProjectCorrectionDialog.h"

namespace invoices {

// "修改建筑安装决算数据": changes the final amount and final floor area of a project whose final accounts are
// made. Neither figure may fall below what has been invoiced; every change is logged.
class TForm_jzazjs_xg : public ProjectCorrectionDialog
{
    Q_OBJECT

public:
    explicit TForm_jzazjs_xg(shell::AppContext &context, QWidget *parent = nullptr)
        : ProjectCorrectionDialog(ProjectCorrection::FinalAccounts, context, parent)
    {}
};

} // namespace invoices
