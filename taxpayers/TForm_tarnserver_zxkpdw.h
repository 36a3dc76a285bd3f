#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "注销开票单位": the place kept for the deregistration of an invoicing unit. It shows the unit's
// id, name and reason for deregistering, and what it bought and issued, and only closes: it
// reads and writes nothing. The main window opens it for the code N_1030, which no menu item
// carries.
class TForm_tarnserver_zxkpdw : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_tarnserver_zxkpdw(shell::AppContext &context, QWidget *parent = nullptr);

private:
    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_zxyy = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace taxpayers
