#pragma once

#include "taxpayers/QualificationSuspension.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace platform {
class ResultGrid;
}
namespace shell {
class AppContext;
}

namespace taxpayers {

// "暂停开票资格登记": lists the taxpayers that declared less than their invoices call for in a
// booked month and suspends the invoicing of those ticked.
class TForm_kpzg_zt : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_kpzg_zt(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();
    void apply();

    shell::AppContext &m_context;
    QList<TickedTaxpayer> m_listed; // the tree's children, in tree order

    QComboBox *cbb_fplx = nullptr;
    QSpinBox *se_year = nullptr;
    QSpinBox *se_month = nullptr;
    QPushButton *sb_find = nullptr;
    platform::ResultGrid *DBGridEh_qc = nullptr;
    QTreeWidget *crt_qyid = nullptr;
    QPlainTextEdit *memo_bz = nullptr;
    QLineEdit *ed_czy = nullptr;
    QDateEdit *dtp_pzrq = nullptr;
    QPushButton *sb_apply = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace taxpayers
