#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace invoices {

// "发票明细查验管理": generates, for one taxpayer, invoice kind and month, the detail
// verification batch (one line per issued invoice), cancels an unsubmitted batch and submits a
// batch to the central system.
class TForm_fpby : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpby(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();
    void chooseKind();
    void rebuildTree();
    void showBatch();
    void generate();
    void cancelBatch();
    void submitBatch();
    void forgetConfirmedTaxpayer();
    QString selectedBatchKey() const;

    shell::AppContext &m_context;
    // The taxpayer the last query confirmed, and the kind it or the operator's choice fixed;
    // every action works on these, never on the edit's current text.
    QString m_confirmedId;
    QString m_kindCode;
    QString m_kindName;

    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_dwmc = nullptr;
    QLabel *lb_fplx = nullptr;
    QComboBox *cbb_fplx = nullptr;
    QSpinBox *se_year = nullptr;
    QSpinBox *se_month = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_cancel = nullptr;
    QPushButton *sb_out = nullptr;
    QPushButton *sb_close = nullptr;
    QTreeWidget *tv_byml = nullptr;
    platform::ResultGrid *DBGridEh_bymx = nullptr;
};

} // namespace invoices
