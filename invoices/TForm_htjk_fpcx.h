#pragma once

#include <QDialog>

class QDateEdit;
class QPushButton;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace invoices {

// "发票在线查询监控管理": the look-ups of invoices that the on-line look-up recorded, by the day of
// the look-up.
class TForm_htjk_fpcx : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_htjk_fpcx(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();

    shell::AppContext &m_context;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_fpcx = nullptr;
};

} // namespace invoices
