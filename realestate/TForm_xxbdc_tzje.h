#pragma once

#include "realestate/AgreementCorrectionDialog.h"

namespace realestate {

// "销售不动产业调整房产总金额": sets a new total price of a sales agreement, derives the unit
// price from the floor area and logs the change.
class TForm_xxbdc_tzje : public AgreementCorrectionDialog
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_tzje(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    void agreementChanged() override {}

private:
    void find();
    void deriveUnitPrice();
    void save();

    QLineEdit *ed_tzfj = nullptr;
    QLineEdit *ed_tzdj = nullptr;
};

} // namespace realestate
