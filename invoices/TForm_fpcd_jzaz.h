#pragma once

#include "invoices/InvoiceNumberDialog.h"

class QLabel;

namespace invoices {

// The reprint dialog "建筑安装业发票重打": finds a valid construction window invoice of the window
// unit by code and number, hands it over and opens the print window for it.
class TForm_fpcd_jzaz : public InvoiceNumberDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcd_jzaz(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find() override;
    void act() override;

    QLabel *m_hint = nullptr;
};

} // namespace invoices
