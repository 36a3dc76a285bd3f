#pragma once

#include <QDialog>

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

namespace taxpayers {

// "销售不动产退房许可查询" (the menu text is its caption): the return permissions entered in a date range,
// those not yet used drawn on red.
class TForm_fpcx_tfxk : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcx_tfxk(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();

    shell::AppContext &m_context;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *cbb_tj = nullptr;
    QLineEdit *ed_lr = nullptr;
    QPushButton *bt_find = nullptr;
    QPushButton *bt_close = nullptr;
    platform::ResultGrid *DBGridEh_find = nullptr;
};

} // namespace taxpayers
