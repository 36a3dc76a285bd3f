#pragma once

#include <QDialog>

class QPushButton;
class QWidget;

namespace platform {
class ReportDocument;
class ReportPreviewWidget;
} // namespace platform

namespace shell {
class AppContext;
}

namespace invoices {

// The print window "建筑安装发票打印窗口": the construction window invoice named by the hand-over
// values SelectedInvoiceCode and SelectedInvoiceNumber, laid out on the invoice form and shown in
// the embedded preview, from where it is printed. With either value empty the preview stays empty.
class TForm_fptk_jzaz_design : public QDialog
{
    Q_OBJECT

public:
    // Reads the invoice and builds the printout at once.
    explicit TForm_fptk_jzaz_design(shell::AppContext &context, QWidget *owner = nullptr);

    // Opens the print window modally over `owner` for the invoice the hand-over values name
    // (the issuing window sets them after a save) and frees it when closed.
    static void printSelectedInvoice(shell::AppContext &context, QWidget *owner);

    // The printout as prepared; the empty report when nothing was built.
    const platform::ReportDocument &document() const;
    // Whether the named invoice was found when the printout was built.
    bool invoiceFound() const { return m_found; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void print();

    shell::AppContext &m_context;
    bool m_found = false;
    QWidget *m_buttons = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_design = nullptr;
    platform::ReportPreviewWidget *m_preview = nullptr;
};

} // namespace invoices
