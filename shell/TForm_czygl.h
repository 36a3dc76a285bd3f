#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

class AppContext;

// "操作员管理": creates the enterprise users of an invoicing unit and prints the letter to the
// unit with its login name and initial password.
class TForm_czygl : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_czygl(AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearInputs();
    void find();
    void loginLeft();
    void save();
    void print();

    AppContext &m_context;
    // The unit the last find confirmed (with the operate right); every save uses it.
    QString m_unit;
    QString m_unitName;
    // What the letter prints, kept until the next find, save or closing.
    QString m_printUnit;
    QString m_printLogin;
    QString m_printPassword;

    QLineEdit *ed_qyid = nullptr;
    QPushButton *sb_find = nullptr;
    QLabel *lb_kpdw = nullptr;
    QLabel *lb_qyfr = nullptr;
    QLabel *lb_zgswjg = nullptr;
    QLabel *lb_dwdz = nullptr;
    QLabel *lb_kyrq = nullptr;
    QLineEdit *ed_dlm = nullptr;
    QLineEdit *me_password = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace shell
