#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace taxpayers {

// "登记底册查询": lists the invoicing units registered in a date range within the operator's
// query jurisdiction or one office, narrowed by one fuzzy and one exact condition, and prints
// the list.
class TForm_djdccx : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_djdccx(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void exactChosen();
    void find();
    void print();

    shell::AppContext &m_context;
    QComboBox *cbb_swjg = nullptr;
    QCheckBox *cb_all = nullptr;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *cbb_mhcx = nullptr;
    QLineEdit *ed_mhcx = nullptr;
    QComboBox *cbb_jqcx = nullptr;
    QLineEdit *ed_jqcx = nullptr;
    QComboBox *cbb_tj = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_djdc = nullptr;
};

} // namespace taxpayers
