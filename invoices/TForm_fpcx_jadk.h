#pragma once

#include "invoices/OtherWindowInvoiceWindow.h"

namespace invoices {

// "建筑安装代开发票数据查询": the valid construction window invoices with tax data (kind 262) of every
// office, with their tax data and operator.
class TForm_fpcx_jadk : public OtherWindowInvoiceWindow
{
    Q_OBJECT

public:
    explicit TForm_fpcx_jadk(shell::AppContext &context, QWidget *parent = nullptr)
        : OtherWindowInvoiceWindow(Kind::ConstructionTaxData, context, parent)
    {}
};

} // namespace invoices
