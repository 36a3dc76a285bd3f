#pragma once

#include "realestate/AgreementCorrectionDialog.h"

class QComboBox;

namespace realestate {

// "修改房地产合同信息": corrects one field of a sales agreement at a time and logs the change.
class TForm_xxbdc_xght : public AgreementCorrectionDialog
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_xght(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    void agreementChanged() override;

private:
    void find();
    void chooseField(int index);
    void save();
    QLineEdit *editOf(AgreementField field) const;

    QComboBox *cbb_option = nullptr;
};

} // namespace realestate
