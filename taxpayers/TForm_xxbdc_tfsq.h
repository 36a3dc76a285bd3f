#pragma once

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace taxpayers {

// "销售不动产--退房处理授权许可": shows one sales agreement of a developer with its invoices and
// records a period in which the developer's invoicing client may process the return.
class TForm_xxbdc_tfsq : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_tfsq(shell::AppContext &context, QWidget *parent = nullptr);

    // The operate-right check on the developer, with its message.
    bool check_czqx(const QString &taxpayerId);

private:
    void reset();
    void taxpayerLeft();
    void find();
    void save();
    void forgetAgreement();

    shell::AppContext &m_context;
    // The developer and agreement the last look-up found; every save uses them.
    QString m_confirmedId;
    QString m_confirmedAgreement;

    QLineEdit *ed_qyid = nullptr;
    QLabel *lb_dwmc = nullptr;
    QLineEdit *ed_hth = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_close = nullptr;
    QLabel *lb_ts = nullptr;
    QLabel *lb_gfr = nullptr;
    QLabel *lb_sfzhm = nullptr;
    QLabel *lb_zz = nullptr;
    QLabel *lb_fcmc = nullptr;
    QLabel *lb_qh = nullptr;
    QLabel *lb_lh = nullptr;
    QLabel *lb_sh = nullptr;
    QLabel *lb_fcdz = nullptr;
    QLabel *lb_jzmj = nullptr;
    QLabel *lb_dj = nullptr;
    QLabel *lb_zje = nullptr;
    QLabel *lb_yfje = nullptr;
    platform::ResultGrid *DBGridEh_fp = nullptr;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QPushButton *sb_save = nullptr;
};

} // namespace taxpayers
