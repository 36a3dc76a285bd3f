#pragma once

#include "realestate/AgreementQueryWindow.h"

namespace realestate {

// "销售不动产明细数据查询": the agreements with, under them, the invoices of the agreement under the
// cursor.
class TForm_fpcx_xxbdczc : public AgreementQueryWindow
{
    Q_OBJECT

public:
    explicit TForm_fpcx_xxbdczc(shell::AppContext &context, QWidget *parent = nullptr)
        : AgreementQueryWindow(Kind::MasterDetail, context, parent)
    {}
};

} // namespace realestate
