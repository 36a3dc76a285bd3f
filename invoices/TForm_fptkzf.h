#pragma once

#include "invoices/InvoiceNumberDialog.h"

class QLabel;

namespace invoices {

// The void window "填用发票作废": looks a construction invoice of the window unit up by code and
// number and voids it.
class TForm_fptkzf : public InvoiceNumberDialog
{
    Q_OBJECT

public:
    explicit TForm_fptkzf(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find() override;
    void act() override;
    void codeLeft() override;
    void clearInvoice();

    QLabel *m_issueDate = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_payer = nullptr;
};

} // namespace invoices
