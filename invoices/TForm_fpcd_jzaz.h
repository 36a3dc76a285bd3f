#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace invoices {

// The reprint dialog "建筑安装业发票重打": finds a valid construction window invoice of the window
// unit by code and number, hands it over and opens the print window for it.
class TForm_fpcd_jzaz : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcd_jzaz(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find();
    void print();
    void codeOrNumberEdited();

    shell::AppContext &m_context;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_number = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace invoices
