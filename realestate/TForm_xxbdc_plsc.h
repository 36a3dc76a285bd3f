#pragma once

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace shell {
class AppContext;
}

namespace realestate {

// "销售不动产合同批量审查": the batch review of a developer's sales agreements. The window is laid
// out for the review, but its search and save were never given an action: the list stays empty
// and nothing is written.
class TForm_xxbdc_plsc : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_plsc(shell::AppContext &context, QWidget *parent = nullptr);

private:
    shell::AppContext &m_context;
    QLineEdit *ed_qyid;
    QDateEdit *dtp_1;
    QDateEdit *dtp_2;
    QPushButton *sb_find;
    QTableWidget *grid;
    QPlainTextEdit *memo_bz;
    QLineEdit *ed_czy;
    QDateEdit *dtp_pzrq;
    QPushButton *sb_apply;
};

} // namespace realestate
