#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTreeWidget;
class QWidget;

namespace platform {
class ResultGrid;
}
namespace shell {
class AppContext;
}

namespace taxpayers {

// "纳税申报与发票开票数据比对": for one taxpayer and a span of months, the valid invoices it
// issued against the tax it declared (fetched month by month from the service bus), the
// difference at the rate the operator types, and the suspension of its active grant when it
// declared too little.
class TForm_sjbd : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_sjbd(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pickTaxpayer();
    void pickTaxKinds(bool ticked);
    void forgetTaxpayer();
    void checkTaxpayer();
    void extract();
    void calculate();
    void showDifference();
    void suspend();
    QStringList tickedInvoiceKinds() const;
    // Steps of the calculation shared with leaving the rate: false when there is no rate.
    bool compare(bool *offered);

    shell::AppContext &m_context;
    QString m_confirmedId;  // the taxpayer whose name is shown and whose figures are compared
    QStringList m_taxKinds; // the tax kinds chosen in the picker; none: every kind

    QWidget *pl_top = nullptr;
    QLineEdit *ed_qyid = nullptr;
    QPushButton *bsSkinButton1 = nullptr;
    QLineEdit *ed_dwmc = nullptr;
    QSpinBox *spe_year1 = nullptr;
    QSpinBox *spe_month1 = nullptr;
    QSpinBox *spe_year2 = nullptr;
    QSpinBox *spe_month2 = nullptr;
    QTreeWidget *lv_fplx = nullptr;
    QCheckBox *cb_sz = nullptr;
    QLineEdit *ed_sl = nullptr;
    QPushButton *sb_check = nullptr;
    QLineEdit *ed_fp = nullptr;
    QLineEdit *ed_sb = nullptr;
    QLabel *lb_jg = nullptr;
    QLineEdit *ed_jg = nullptr;
    QPushButton *sb_calc = nullptr;
    QPushButton *sb_stop = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_fpkp = nullptr;
    platform::ResultGrid *DBGridEh_sbkp = nullptr;
    QStatusBar *sb_ts = nullptr;
};

} // namespace taxpayers
