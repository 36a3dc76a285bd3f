#pragma once

#include "invoices/SingleInvoice.h"

#include <QDialog>

class QPrinter;
class QPushButton;

namespace platform {
class ReportDocument;
class ReportPreview;
} // namespace platform

namespace shell {
class AppContext;
}

namespace invoices {

// "单票显示": one issued invoice, named by the hand-over values SelectedTaxpayerId,
// SelectedInvoiceCode and SelectedInvoiceNumber, shown in the form of its printout in the
// embedded preview, from where (or with sb_print) it is printed. The query windows set the
// values and open it with showSelectedInvoice. An invoice not found, or of a kind without a
// layout, leaves the preview empty without a word.
class TForm_dpxs : public QDialog
{
    Q_OBJECT

public:
    // Reads the invoice and lays its printout out at once; the window reads nothing afterwards.
    explicit TForm_dpxs(shell::AppContext &context, QWidget *owner = nullptr);

    // Opens the window modally over `owner` for the invoice the hand-over values name and frees
    // it when closed.
    static void showSelectedInvoice(shell::AppContext &context, QWidget *owner);

    SingleInvoiceLayout layout() const { return m_layout; }
    // The printout as shown; the empty report when there is none.
    const platform::ReportDocument &document() const;
    // Prints the printout on `printer` as set up (what sb_print does after its print dialog).
    bool printOn(QPrinter *printer, QString *error = nullptr) const;

private:
    platform::ReportDocument build();
    void print();

    shell::AppContext &m_context;
    SingleInvoiceLayout m_layout = SingleInvoiceLayout::None;
    platform::ReportPreview *RMPreview_dpxs = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace invoices
