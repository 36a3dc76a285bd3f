#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace realestate {

// "由房产协议号查发票开具信息": every invoice of every agreement with a number, of any status and any
// developer; voided ones show their status in red.
class TForm_fpcx_fccfp : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcx_fccfp(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();

    shell::AppContext &m_context;
    QLineEdit *ed_hth = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_find = nullptr;
};

} // namespace realestate
