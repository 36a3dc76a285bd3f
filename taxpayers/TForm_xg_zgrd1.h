#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "开票认定资格修改": changes one grant (limit, status, invoice count, end of validity, monthly
// amounts, item flag, printer number). The save is possible only when the grant was found,
// and it writes that grant.
class TForm_xg_zgrd1 : public QDialog
{
    Q_OBJECT

public:
    TForm_xg_zgrd1(shell::AppContext &context, const QString &grantNo, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reset();
    void load(const QString &grantNo);
    void save();

    shell::AppContext &m_context;
    QString m_confirmedGrantNo;

    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_kprmc = nullptr;
    QLineEdit *ed_fplx = nullptr;
    QLineEdit *ed_skzzh = nullptr;
    QLineEdit *ed_skfwh = nullptr;
    QLineEdit *ed_yxqxq = nullptr;
    QLineEdit *ed_rdrq = nullptr;
    QComboBox *cbb_kpxe = nullptr;
    QLineEdit *ed_kpfs = nullptr;
    QDateEdit *dtp_yxrqz = nullptr;
    QLineEdit *ed_ykpje = nullptr;
    QLineEdit *ed_yzfje = nullptr;
    QRadioButton *rb_1 = nullptr;
    QRadioButton *rb_2 = nullptr;
    QRadioButton *rb_3 = nullptr;
    QCheckBox *cb_fwy = nullptr;
    QLineEdit *ed_printno = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_cancel = nullptr;
};

} // namespace taxpayers
