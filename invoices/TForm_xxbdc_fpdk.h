#pragma once

#include <QDialog>

namespace shell {
class AppContext;
}

namespace invoices {

// "销售不动产发票代开": the window form for real-estate sale invoices, not yet in service. It opens
// with empty fields and today's date; saving and printing do nothing.
class TForm_xxbdc_fpdk : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_fpdk(shell::AppContext &context, QWidget *owner = nullptr);
};

} // namespace invoices
