#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTabWidget;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace invoices {

struct ProjectDetail;

// "显示建安工程信息": one construction project, named by the hand-over values SelectedTaxpayerId
// and SelectedDocumentKey (the project code), with its contract data, its final accounts and the
// lines of every invoice issued against it. A double-click on a line shows that invoice in the
// single-invoice display.
class TForm_fpcx_jzazmx : public QDialog
{
    Q_OBJECT

public:
    // Reads the project and its invoices at once.
    explicit TForm_fpcx_jzazmx(shell::AppContext &context, QWidget *owner = nullptr);

    // Opens the window modally over `owner` for the project the hand-over values name and frees it
    // when closed.
    static void showSelectedProject(shell::AppContext &context, QWidget *owner);

private:
    QLineEdit *field(const QString &name);
    void load();
    void showDetail(const ProjectDetail &p);
    void showInvoice();

    shell::AppContext &m_context;
    QTabWidget *pc_xm = nullptr;
    QComboBox *cbb_xmfl = nullptr;
    QDateEdit *dtp_qdrq = nullptr;
    QDateEdit *dtp_jgrq = nullptr;
    QCheckBox *cb_zcbr = nullptr;
    QCheckBox *cb_fcbr = nullptr;
    platform::ResultGrid *DBGridEh_kpxx = nullptr;
    QList<QLineEdit *> m_fields;
};

} // namespace invoices
