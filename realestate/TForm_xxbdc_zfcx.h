#pragma once

#include <QDialog>
#include <QStringList>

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

namespace realestate {

// "销售不动产作废发票查询": the voided real-estate invoices of a void-date range, one row per line, of
// one office or the query jurisdiction; a double-click opens the agreement display.
class TForm_xxbdc_zfcx : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_zfcx(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();
    void print();
    void openRow();

    shell::AppContext &m_context;
    QDateEdit *dtp_zf_rq1 = nullptr;
    QDateEdit *dtp_zf_rq2 = nullptr;
    QComboBox *scb_zfswjg = nullptr;
    QCheckBox *cb_zfall = nullptr;
    QComboBox *cbb_zf_fplx = nullptr;
    QComboBox *cbb_zf_tj = nullptr;
    QLineEdit *ed_zf_je = nullptr;
    QComboBox *cbb_zf_cxtj = nullptr;
    QLineEdit *ed_zf_cxtj = nullptr;
    QPushButton *sb_zf_find = nullptr;
    QPushButton *sb_zf_print = nullptr;
    QPushButton *sb_zfclose = nullptr;
    platform::ResultGrid *DBGridEh_zfcx = nullptr;
    QStringList m_fields;
};

} // namespace realestate
