#pragma once

#include "realestate/EstateInvoiceQueries.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace shell {
class AppContext;
}

namespace realestate {

// "由发票号码查询房产信息": the house a real-estate invoice was issued for (found by code and number),
// and on its second page every invoice with that number, each with its code; choosing one shows it.
class TForm_fpcx_fcxx : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcx_fcxx(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();
    void pageChanged(int page);
    void loadHouse(const QString &number);
    void loadInvoices(const QString &number);
    void showInvoice(int row);

    shell::AppContext &m_context;
    QLineEdit *ed_fpdm = nullptr;
    QLineEdit *ed_fphm = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *bsSkinButton2 = nullptr;
    QTabWidget *pc_fpcx = nullptr;
    QLabel *lb_qyid = nullptr;
    QLabel *lb_dwmc = nullptr;
    QLabel *lb_xqmc = nullptr;
    QLabel *lb_dz = nullptr;
    QLabel *lb_kfqh = nullptr;
    QLabel *lb_lh = nullptr;
    QLabel *lb_sh = nullptr;
    QLabel *lb_jzmj = nullptr;
    QLabel *lb_dj = nullptr;
    QLabel *lb_fcje = nullptr;
    QLabel *lb_fczt = nullptr;
    QLabel *lb_hth = nullptr;
    QLabel *lb_qyid1 = nullptr;
    QLabel *lb_dwmc1 = nullptr;
    QLabel *lb_fpdm = nullptr;
    QLabel *lb_fphm = nullptr;
    QLabel *lb_kpje = nullptr;
    QLabel *lb_kprq = nullptr;
    QLabel *lb_fpzt = nullptr;
    QLabel *lb_fkdw = nullptr;
    QTableWidget *tw_fpxx = nullptr;
    QList<NumberedInvoice> m_invoices;
};

} // namespace realestate
