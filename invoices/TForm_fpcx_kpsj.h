/*
 * Declares a dialog whose build methods create the widgets of a tab and whose find methods read
 * the same widgets back into a query. The member pointers are the state they share: they start
 * null and a tab's builder sets them, so the builder has to run before anything searches or prints
 * that tab. On the received, stock, voided and surrendered tabs a click on the query button runs
 * the find method, which fills a filter and opens the tab's grid with it. Printing takes that same
 * grid together with a template file name.
 */
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace invoices {

// "发票数据查询": the taxpayers' invoices received, in stock, issued, voided and surrendered, one tab
// each with its conditions, result grid and (stock, issued, voided) printout. A double-click on an
// issued invoice opens the single-invoice display. Only reads.
class TForm_fpcx_kpsj : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcx_kpsj(shell::AppContext &context, QWidget *parent = nullptr);

private:
    QWidget *buildReceivedTab();
    QWidget *buildStockTab();
    QWidget *buildIssuedTab();
    QWidget *buildVoidedTab();
    QWidget *buildSurrenderedTab();
    void fillKinds();
    // Each time a tab is shown its conditions, dates and office choice start afresh.
    void initTab(int index);
    void findReceived();
    void findStock();
    void findIssued();
    void findVoided();
    void findSurrendered();
    void chooseExactCondition(int index);
    void showInvoice();
    void print(platform::ResultGrid *grid, const QString &templateFile);

    // Held by reference, so the context has to outlive the dialog. The searches read the login's
    // query offices from it at the time of the click.
    shell::AppContext &m_context;
    bool m_issuedWithAgreement = false;
    QTabWidget *pc_kpsj = nullptr;

    // 领用发票
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *cbb_lrtj = nullptr;
    QLineEdit *ed_lrtj = nullptr;
    QComboBox *cbb_lr_fplx = nullptr;
    QComboBox *scb_lrswjg = nullptr;
    QCheckBox *cb_lrall = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_lrclose = nullptr;
    platform::ResultGrid *DBGridEh_fplr = nullptr;

    // 库存发票
    QDateEdit *dtp_kc_rq1 = nullptr;
    QDateEdit *dtp_kc_rq2 = nullptr;
    QComboBox *cbb_kc_cxtj = nullptr;
    QLineEdit *ed_kc_cxtj = nullptr;
    // The checked button becomes the state number of the stock filter: rb_1 gives 1, rb_2 gives 2,
    // rb_3 gives 3, and no checked button gives 0.
    QRadioButton *rb_1 = nullptr;
    QRadioButton *rb_2 = nullptr;
    QRadioButton *rb_3 = nullptr;
    QComboBox *cbb_kc_fplx = nullptr;
    QComboBox *scb_kcswjg = nullptr;
    QCheckBox *cb_kcall = nullptr;
    QPushButton *sb_kc_find = nullptr;
    QPushButton *sb_kc_print = nullptr;
    QPushButton *sb_fpkc_close = nullptr;
    platform::ResultGrid *DBGridEh_kccx = nullptr;

    // 开票数据
    QDateEdit *dtp_kp_rq1 = nullptr;
    QDateEdit *dtp_kp_rq2 = nullptr;
    QComboBox *cbb_kp_mhcx = nullptr;
    QLineEdit *ed_kp_mhcx = nullptr;
    QComboBox *cbb_kp_jqcx = nullptr;
    QComboBox *cbb_kp_tj = nullptr;
    QLabel *lb_kp_tj = nullptr;
    QLineEdit *ed_kp_jqcx = nullptr;
    QRadioButton *rb_kp1 = nullptr;
    QRadioButton *rb_kp2 = nullptr;
    QRadioButton *rb_kp3 = nullptr;
    QComboBox *cbb_kp_fplx = nullptr;
    QComboBox *scb_kpswjg = nullptr;
    QCheckBox *cb_kpall = nullptr;
    QPushButton *sb_kp_find = nullptr;
    QPushButton *sb_kp_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_kpcx = nullptr;

    // 作废发票
    QDateEdit *dtp_zf_rq1 = nullptr;
    QDateEdit *dtp_zf_rq2 = nullptr;
    QComboBox *cbb_zf_cxtj = nullptr;
    QLineEdit *ed_zf_cxtj = nullptr;
    // The position of the chosen item, not its text, becomes the amount relation, and ed_zf_je
    // holds the amount it is compared with.
    QComboBox *cbb_zf_tj = nullptr;
    QLineEdit *ed_zf_je = nullptr;
    QComboBox *cbb_zf_fplx = nullptr;
    QComboBox *scb_zfswjg = nullptr;
    QCheckBox *cb_zfall = nullptr;
    QPushButton *sb_zf_find = nullptr;
    QPushButton *sb_zf_print = nullptr;
    QPushButton *sb_zfclose = nullptr;
    platform::ResultGrid *DBGridEh_zfcx = nullptr;

    // 缴销发票
    QDateEdit *dtp_jx_rq1 = nullptr;
    QDateEdit *dtp_jx_rq2 = nullptr;
    QComboBox *cbb_jx_cxtj = nullptr;
    QLineEdit *ed_jx_cxtj = nullptr;
    // Code and number go into filter fields of their own, beside the condition chosen in
    // cbb_jx_cxtj, so they can be filled in along with it.
    QLineEdit *ed_jx_fpdm = nullptr;
    QLineEdit *ed_jx_fphm = nullptr;
    QComboBox *cbb_jx_fplx = nullptr;
    QPushButton *sb_jx_find = nullptr;
    QPushButton *sb_jx_print = nullptr;
    QPushButton *sb_jxclose = nullptr;
    platform::ResultGrid *DBGridEh_jxcx = nullptr;
};

} // namespace invoices
