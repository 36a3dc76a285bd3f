#pragma once

#include "realestate/AgreementQueryWindow.h"

namespace realestate {

// "销售不动产客户协议查询": the agreements of one office or the query jurisdiction, printable, each
// opening the agreement display on a double-click.
class TForm_fpcx_xxbdcht : public AgreementQueryWindow
{
    Q_OBJECT

public:
    explicit TForm_fpcx_xxbdcht(shell::AppContext &context, QWidget *parent = nullptr)
        : AgreementQueryWindow(Kind::Agreements, context, parent)
    {}
};

} // namespace realestate
