#pragma once

#include "realestate/MasterDataQueryWindow.h"

namespace realestate {

// The listing of the acquired land of the developers ("销售不动产行业-- 征用土地数据查询").
class TForm_xxbdc_zytdcx : public MasterDataQueryWindow
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_zytdcx(shell::AppContext &context, QWidget *parent = nullptr)
        : MasterDataQueryWindow(MasterData::Land, context, parent)
    {}
};

} // namespace realestate
