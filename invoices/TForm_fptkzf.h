#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace invoices {

// The void window "填用发票作废": looks a construction invoice of the window unit up by code and
// number and voids it.
class TForm_fptkzf : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fptkzf(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find();
    void voidInvoice();
    void codeOrNumberEdited();
    void clearInvoice();

    shell::AppContext &m_context;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_number = nullptr;
    QLabel *m_issueDate = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_payer = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_void = nullptr;
    QPushButton *m_close = nullptr;
    // The code and number the last "查询" found valid; "作废" acts on these only.
    QString m_confirmedCode;
    QString m_confirmedNumber;
};

} // namespace invoices
