#pragma once

#include <QDialog>

class QLineEdit;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace realestate {

// "显示协议内容": one sales agreement, named by the hand-over values SelectedTaxpayerId and
// SelectedDocumentKey, with its buyer, house and amounts and its valid invoices. Read once when
// the window is made; an agreement not found leaves the fields and the grid empty.
class TForm_fpcx_fdcxy : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcx_fdcxy(shell::AppContext &context, QWidget *owner = nullptr);

    // Opens the window modally over `owner` for the agreement the hand-over values name and frees
    // it when closed.
    static void showSelectedAgreement(shell::AppContext &context, QWidget *owner);

private:
    void load();

    shell::AppContext &m_context;
    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_dwmc = nullptr;
    QLineEdit *ed_hth = nullptr;
    QLineEdit *ed_gfrmc = nullptr;
    QLineEdit *ed_sfzh = nullptr;
    QLineEdit *ed_gfrdz = nullptr;
    QLineEdit *ed_lxdh = nullptr;
    QLineEdit *ed_fcdz = nullptr;
    QLineEdit *ed_xqmc = nullptr;
    QLineEdit *ed_qh = nullptr;
    QLineEdit *ed_ldh = nullptr;
    QLineEdit *ed_csh = nullptr;
    QLineEdit *ed_jzmj = nullptr;
    QLineEdit *ed_dj = nullptr;
    QLineEdit *ed_fcje = nullptr;
    QLineEdit *ed_ysje = nullptr;
    QLineEdit *ed_lrrq = nullptr;
    platform::ResultGrid *DBGridEh_kpxx = nullptr;
};

} // namespace realestate
