#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace realestate {

// "销售不动产定金台帐": the developers' monthly deposit ledger, by unit and optionally by month, of one
// office or the query jurisdiction.
class TForm_xxbdc_djtz : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_djtz(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find();
    void print();

    shell::AppContext &m_context;
    QComboBox *cbb_tj = nullptr;
    QLineEdit *ed_tj = nullptr;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *scb_swjg = nullptr;
    QCheckBox *cb_all = nullptr;
    QSpinBox *ed_yy = nullptr;
    QSpinBox *ed_mm = nullptr;
    QCheckBox *rb_sj = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_djtz = nullptr;
};

} // namespace realestate
