#pragma once

#include "invoices/OtherWindowInvoiceWindow.h"

namespace invoices {

// "销售不动产代开发票填用查询": the valid real-estate window invoices (kind 362) of one office or the query
// jurisdiction, with their sale data.
class TForm_fpcx_xxbdcdk : public OtherWindowInvoiceWindow
{
    Q_OBJECT

public:
    explicit TForm_fpcx_xxbdcdk(shell::AppContext &context, QWidget *parent = nullptr)
        : OtherWindowInvoiceWindow(Kind::RealEstate, context, parent)
    {}
};

} // namespace invoices
