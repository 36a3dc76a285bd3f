#pragma once

#include "realestate/MasterDataQueryWindow.h"

namespace realestate {

// The listing of the house units, sold and for sale ("销售不动产--房产开发明细查询").
class TForm_xxbdc_fckfcx : public MasterDataQueryWindow
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_fckfcx(shell::AppContext &context, QWidget *parent = nullptr)
        : MasterDataQueryWindow(MasterData::Unit, context, parent)
    {}
};

} // namespace realestate
