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

// "调整限额数据查询": lists the monthly extras entered in a date range within the operator's
// query jurisdiction or one office, by taxpayer and kind, and prints the list.
class TForm_fpcx_tzxk : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcx_tzxk(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();
    void print();

    shell::AppContext &m_context;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *cbb_swjg = nullptr;
    QCheckBox *cb_all = nullptr;
    QComboBox *cbb_tj = nullptr;
    QLineEdit *ed_tj = nullptr;
    QComboBox *cbb_fplx = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *bsSkinButton1 = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_zgrd = nullptr;
};

} // namespace taxpayers
