#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace invoices {

// What the project list and the final-accounts list share: a date range, a fuzzy and an exact
// condition, one office or the query jurisdiction, the grid with its printout, and a double-click
// that shows the project of the row in the project detail.
class ProjectListWindow : public QDialog
{
    Q_OBJECT

public:
    enum class List
    {
        Projects,      // by entry date, with the origin of the project
        FinalAccounts, // by the date of the final accounts
    };
    ProjectListWindow(List list, shell::AppContext &context, QWidget *parent);

private:
    void find();
    void print();
    void showProject();

    const List m_list;
    shell::AppContext &m_context;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *cbb_tj1 = nullptr;
    QLineEdit *ed_tj1 = nullptr;
    QComboBox *cbb_tj2 = nullptr;
    QLineEdit *ed_tj2 = nullptr;
    QComboBox *cbb_swjg = nullptr;
    QCheckBox *cb_all = nullptr;
    QRadioButton *rb_1 = nullptr; // project list only
    QRadioButton *rb_2 = nullptr;
    QRadioButton *rb_3 = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_gcxmmx = nullptr;
};

} // namespace invoices
