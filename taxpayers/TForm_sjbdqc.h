#pragma once

#include "shell/OfficeList.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace platform {
class ResultGrid;
}
namespace shell {
class AppContext;
}

namespace taxpayers {

// "开票申报数据比对": the register of the booked comparison rows of a month, narrowed by
// taxpayer, invoice kind, result and offices, and its printout.
class TForm_sjbdqc : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_sjbdqc(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void chooseOffices();
    void checkId();
    void find();
    void print();

    shell::AppContext &m_context;
    shell::OfficeList m_offices; // the office condition: the query jurisdiction, or the picker's choice
    QString m_confirmedId;       // the id whose name the look-up showed

    QPushButton *sb_swjg = nullptr;
    QSpinBox *se_year = nullptr;
    QSpinBox *se_month = nullptr;
    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_qymc = nullptr;
    QComboBox *cbb_fplx = nullptr;
    QRadioButton *rb_1 = nullptr;
    QRadioButton *rb_2 = nullptr;
    QRadioButton *rb_3 = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_qc = nullptr;
};

} // namespace taxpayers
