#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "修改开票人资格": lists the grants of one taxpayer by grant date and opens the edit window on
// the chosen one. Only a taxpayer that passed the operate-right check is listed; editing the id
// empties the list.
class TForm_xg_zgrd : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_xg_zgrd(shell::AppContext &context, QWidget *parent = nullptr);

    // SelectedGrantNo: the grant chosen for editing by the last "修改".
    QString selectedGrantNo() const { return m_selectedGrantNo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forgetList();
    void lookUp();
    void edit();

    shell::AppContext &m_context;
    QString m_selectedGrantNo;

    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_nsrmc = nullptr;
    QListWidget *lv_rdzg = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_edit = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace taxpayers
