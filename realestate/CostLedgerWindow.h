#pragma once

#include "realestate/CostLedgerQueries.h"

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

// What the three cost ledger queries share: the conditions, the grid with its footer and the
// printout of the rows found. They differ in the ledger, the grid's name and the template.
class CostLedgerWindow : public QDialog
{
    Q_OBJECT

public:
    CostLedgerWindow(CostLedger ledger, const char *gridName, const QString &templateFile,
                     shell::AppContext &context, QWidget *parent);

private:
    void find();
    void print();
    void completeExactId();

    const CostLedger m_ledger;
    const QString m_template;
    shell::AppContext &m_context;

    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    QComboBox *cbb_swjg = nullptr;
    QCheckBox *cb_all = nullptr;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *cbb_mhcx = nullptr;
    QLineEdit *ed_mhcx = nullptr;
    QComboBox *cbb_jqcx = nullptr;
    QLineEdit *ed_jqcx = nullptr;
    platform::ResultGrid *m_grid = nullptr;
};

// "房地产开发企业-----土地成本台帐"
class TForm_xxbdc_tdcbcx : public CostLedgerWindow
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_tdcbcx(shell::AppContext &context, QWidget *parent = nullptr);
};

// "房地产开发企业---建筑安装工程成本统计"
class TForm_xxbdc_jacbcx : public CostLedgerWindow
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_jacbcx(shell::AppContext &context, QWidget *parent = nullptr);
};

// "房地产开发企业----附属工程成本查询"
class TForm_xxbdc_fscbcx : public CostLedgerWindow
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_fscbcx(shell::AppContext &context, QWidget *parent = nullptr);
};

} // namespace realestate
