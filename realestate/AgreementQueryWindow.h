#pragma once

#include "realestate/AgreementQueries.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace realestate {

// What the agreement query and the agreement master/detail query share: the filter panel and the
// agreement list. The agreement query prints its list and opens the agreement display on a
// double-click; the master/detail query shows under the list the invoices of the agreement under
// the cursor.
class AgreementQueryWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Kind
    {
        Agreements,
        MasterDetail,
    };
    AgreementQueryWindow(Kind kind, shell::AppContext &context, QWidget *parent);

private:
    void find();
    void print();
    void statusChosen();
    void openAgreement();
    void showInvoicesOfCurrent();
    AgreementFilter::Status status() const;

    const Kind m_kind;
    shell::AppContext &m_context;
    QComboBox *cbb_tj = nullptr;
    QLineEdit *ed_tj = nullptr;
    QLabel *Lb_rq = nullptr;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *scb_swjg = nullptr;
    QCheckBox *cb_all = nullptr;
    QRadioButton *rb_1 = nullptr;
    QRadioButton *rb_2 = nullptr;
    QRadioButton *rb_3 = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_xxbdc = nullptr;
    platform::ResultGrid *DBGridEh_kpcx = nullptr; // master/detail only
    QStringList m_fields;
};

} // namespace realestate
