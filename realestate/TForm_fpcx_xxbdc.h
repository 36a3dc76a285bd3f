#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace realestate {

// "销售不动产开票数据查询": the valid real-estate sale invoices of agreements entered in a range, of one
// office or the query jurisdiction. A double-click opens the single-invoice display ("查看发票"
// ticked) or the agreement display.
class TForm_fpcx_xxbdc : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcx_xxbdc(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();
    void print();
    void openRow();

    shell::AppContext &m_context;
    QDateEdit *dtp_kp_rq1 = nullptr;
    QDateEdit *dtp_kp_rq2 = nullptr;
    QComboBox *scb_kpswjg = nullptr;
    QCheckBox *cb_kpall = nullptr;
    QComboBox *cbb_kp_mhcx = nullptr;
    QLineEdit *ed_kp_mhcx = nullptr;
    QComboBox *cbb_kp_jqcx = nullptr;
    QLineEdit *ed_kp_jqcx = nullptr;
    QComboBox *cbb_fclx = nullptr;
    QRadioButton *rb_kp1 = nullptr;
    QRadioButton *rb_kp2 = nullptr;
    QRadioButton *rb_kp3 = nullptr;
    QCheckBox *sb_dpcx = nullptr;
    QPushButton *sb_kp_find = nullptr;
    QPushButton *sb_kp_print = nullptr;
    QPushButton *sb_fpkc_close = nullptr;
    platform::ResultGrid *DBGridEh_kpcx = nullptr;
    QStringList m_fields;
};

} // namespace realestate
