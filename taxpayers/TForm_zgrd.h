#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "开票人资格认定": grants a registered taxpayer the qualification to issue invoices
// of one kind. The save grants to the id that the look-up confirmed.
class TForm_zgrd : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_zgrd(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void fillKindTree();
    void reset();
    void find();
    void save();
    void forgetConfirmedId();
    QString selectedKindName() const;

    shell::AppContext &m_context;
    QString m_confirmedId;

    QTreeWidget *m_kinds = nullptr;
    QLineEdit *m_qyid = nullptr;
    QPushButton *m_find = nullptr;
    QLineEdit *m_kprmc = nullptr;
    QComboBox *m_kpxe = nullptr;
    QLineEdit *m_kpfs = nullptr;
    QLineEdit *m_skzzh = nullptr;
    QLineEdit *m_skfwh = nullptr;
    QDateEdit *m_rq1 = nullptr;
    QDateEdit *m_rq2 = nullptr;
    QDateEdit *m_rdrq = nullptr;
    QLineEdit *m_ykpje = nullptr;
    QLineEdit *m_yzfje = nullptr;
    QCheckBox *m_fwy = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace taxpayers
