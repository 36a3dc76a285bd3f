#pragma once

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace invoices {

struct ProjectRegistration;

// "建筑安装工程资料登记": tax-office staff register a construction project for a taxpayer, so
// that window invoices can be issued against it. The save writes only for the taxpayer that the
// last look-up of the taxpayer field confirmed.
class TForm_jzaz_gczllr : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_jzaz_gczllr(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // An edit of the form; one saved to a project column holds no more than that column.
    QLineEdit *edit(const QString &name, const char *projectColumn = nullptr);
    void initialise(bool clearTaxpayer);
    void forgetTaxpayer();
    void lookUpTaxpayer();
    void checkProjectCode();
    void checkNumber(QLineEdit *field, const QString &message);
    ProjectRegistration typed() const;
    void save();

    shell::AppContext &m_context;
    QString m_confirmedTaxpayer;

    QLineEdit *m_qyid = nullptr;
    QLabel *m_dwmc = nullptr;
    QLabel *m_swdjzh = nullptr;
    QLabel *m_frdb = nullptr;
    QLabel *m_kyrq = nullptr;
    QLineEdit *m_xmbm = nullptr;
    QLineEdit *m_gcmc = nullptr;
    QLineEdit *m_gcdz = nullptr;
    QLineEdit *m_gclb = nullptr;
    QLineEdit *m_jzmj = nullptr;
    QLineEdit *m_gcys = nullptr;
    QLineEdit *m_xmjl = nullptr;
    QLineEdit *m_lxdh = nullptr;
    QLineEdit *m_mobile = nullptr;
    QDateEdit *m_htjdrq = nullptr;
    QDateEdit *m_jgrq = nullptr;
    QLineEdit *m_jsgq = nullptr;
    QLineEdit *m_yfje = nullptr;
    QLineEdit *m_cjdw = nullptr;
    QLineEdit *m_jzdw = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace invoices
