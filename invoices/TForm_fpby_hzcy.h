#pragma once

#include "invoices/SummaryVerification.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace invoices {

// "发票汇总查验": lists a taxpayer's unverified window invoices of a month, records verified
// ranges as lines of the day's summary batch, shows the unsubmitted summary batches as a tree,
// and cancels or submits a batch to the central system.
class TForm_fpby_hzcy : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpby_hzcy(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void taxpayerLeft();
    void codeLeft();
    void firstNumberLeft();
    void lastNumberLeft();
    void countLeft();
    void showRangeFigures();
    void find();
    void save();
    void cancelBatch();
    void submitBatch();
    void rebuildTree();
    void treeClicked(QTreeWidgetItem *item);
    void resetEntry();
    void forgetQuery();
    // The batch node selected in the tree, or null when the selection is no batch.
    QTreeWidgetItem *selectedBatch() const;
    QString taxpayerText() const;

    shell::AppContext &m_context;
    // What the last query confirmed: the taxpayer (operate right checked), the kind found by the
    // chosen name and the taxpayer's approval of it. Lines are recorded, batches listed,
    // cancelled and submitted only for these; editing the taxpayer or the kind forgets them.
    QString m_taxpayer;
    QString m_kindCode;
    std::optional<SummaryApproval> m_approval;
    // The id whose missing operate right leaving the id edit has just reported; a query of the
    // same id is refused without telling the operator a second time.
    QString m_refusedId;

    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_dwmc = nullptr;
    QComboBox *cbb_fplx = nullptr;
    QSpinBox *se_year = nullptr;
    QSpinBox *se_month = nullptr;
    QLineEdit *ed_fpqh = nullptr;
    QLineEdit *ed_fpzh = nullptr;
    QPushButton *sb_find = nullptr;
    platform::ResultGrid *DBGridEh_fpcy = nullptr;
    QLineEdit *ed_fpzl = nullptr;
    QLineEdit *ed_fpcydm = nullptr;
    QLineEdit *ed_fpcyfs = nullptr;
    QLineEdit *ed_fpcyqh = nullptr;
    QLineEdit *ed_fpcyzh = nullptr;
    QLineEdit *ed_zhfpdm = nullptr;
    QLineEdit *ed_zhfphm = nullptr;
    QDateEdit *dtp_rqq = nullptr;
    QDateEdit *dtp_rqz = nullptr;
    QLineEdit *ed_kpje = nullptr;
    QPushButton *sb_save = nullptr;
    QTreeWidget *tv_byml = nullptr;
    platform::ResultGrid *DBGridEh_bymx = nullptr;
    QPushButton *sb_cancel = nullptr;
    QPushButton *sb_out = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace invoices
