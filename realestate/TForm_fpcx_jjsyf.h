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

namespace realestate {

// "经济适用房信息查询": the affordable-housing registrations of every office and developer entered in a
// range. The office list, the fuzzy filter and "打印" are shown but take no part.
class TForm_fpcx_jjsyf : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcx_jjsyf(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();

    shell::AppContext &m_context;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *scb_swjg = nullptr;
    QCheckBox *cb_all = nullptr;
    QComboBox *cbb_tj1 = nullptr;
    QLineEdit *ed_lr1 = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_jjsyf = nullptr;
};

} // namespace realestate
