#pragma once

#include <QDialog>

class QCheckBox;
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

namespace invoices {

// What the two queries of window invoices issued by other programs share: an invoice date range, a
// fuzzy and an exact condition, the grid with its footer and its printout. The real-estate query
// also narrows to one office or the query jurisdiction.
class OtherWindowInvoiceWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Kind
    {
        ConstructionTaxData, // kind "262"
        RealEstate,          // kind "362"
    };
    OtherWindowInvoiceWindow(Kind kind, shell::AppContext &context, QWidget *parent);

private:
    void find();
    void print();

    const Kind m_kind;
    shell::AppContext &m_context;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *cbb_mhcxtj = nullptr;
    QLineEdit *ed_mhcxtj = nullptr;
    QComboBox *cbb_jqcxtj = nullptr;
    QLineEdit *ed_jqcxtj = nullptr;
    QComboBox *cbb_swjg = nullptr; // real estate only
    QCheckBox *cb_all = nullptr;   // real estate only
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_fpcx = nullptr;
};

} // namespace invoices
