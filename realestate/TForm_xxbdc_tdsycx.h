#pragma once

#include "realestate/MasterDataQueryWindow.h"

namespace realestate {

// The listing of the development projects, community and phase ("销售不动产--土地开发查询").
class TForm_xxbdc_tdsycx : public MasterDataQueryWindow
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_tdsycx(shell::AppContext &context, QWidget *parent = nullptr)
        : MasterDataQueryWindow(MasterData::Project, context, parent)
    {}
};

} // namespace realestate
