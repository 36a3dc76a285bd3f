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

// "销售不动产三个月未使用管理": lists the real-estate sellers that issued no invoice for 100
// days, lets the operator spare some and suspends the invoicing of the others at once.
class TForm_xxbdc_3no : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_3no(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void refresh();
    void find();
    void spareCurrent();
    void suspendAll();
    void quit();

    shell::AppContext &m_context;
    QDateEdit *dt_sj = nullptr;
    QPushButton *bsSkinButton1 = nullptr;
    QPushButton *bb_notk = nullptr;
    QPushButton *bb_tk = nullptr;
    QPushButton *bb_quit = nullptr;
    platform::ResultGrid *DBGridEh1 = nullptr;
};

} // namespace taxpayers
