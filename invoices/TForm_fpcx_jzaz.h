#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace invoices {

// "建筑安装发票填开查询": the construction invoices issued at the window, by invoice date, payer or
// project, invoice number or project code, operator and status, with their printout.
class TForm_fpcx_jzaz : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcx_jzaz(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void loadOperators();
    void find();
    void print();

    shell::AppContext &m_context;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *cbb_mhcxtj = nullptr;
    QLineEdit *ed_mhcxtj = nullptr;
    QComboBox *cbb_jqcxtj = nullptr;
    QLineEdit *ed_jqcxtj = nullptr;
    QComboBox *cbb_swjg = nullptr;
    QCheckBox *cb_all = nullptr;
    QTreeWidget *tv_czy = nullptr;
    QRadioButton *rb_1 = nullptr;
    QRadioButton *rb_2 = nullptr;
    QRadioButton *rb_3 = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_fpcx = nullptr;
};

} // namespace invoices
