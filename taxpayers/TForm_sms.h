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

namespace taxpayers {

// "短信管理中心": the short messages invoicing units sent to the office in a date range, the
// ones already read drawn on red.
class TForm_sms : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_sms(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();

    shell::AppContext &m_context;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_send = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_sms = nullptr;
};

} // namespace taxpayers
