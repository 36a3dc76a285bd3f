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

namespace realestate {

// "二手房交易信息查询": second-hand housing transactions by entry date, buyer, seller, community and
// agency. The office list is shown but takes no part.
class TForm_xxbdc_esfjy : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_esfjy(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();
    void print();

    shell::AppContext &m_context;
    QComboBox *cbb_tj = nullptr;
    QLineEdit *ed_tj = nullptr;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *scb_swjg = nullptr;
    QCheckBox *cb_all = nullptr;
    QComboBox *cbb_zjjg = nullptr;
    QLineEdit *ed_zjjg = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_xxbdc = nullptr;
};

} // namespace realestate
