#pragma once

#include "taxpayers/TaxpayerInfo.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "变更税务登记信息" (Part 2.102): refreshes a unit's register row with the registration data the
// service bus holds now. Saving needs a successful look-up of the same id.
class TForm_djgl_chswdj : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_djgl_chswdj(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void clearAll();
    void find();
    void save();
    void showInfo(const TaxpayerInfo &info);
    TaxpayerInfo fieldTexts() const;
    void forgetConfirmedId();

    shell::AppContext &m_context;
    TaxpayerInfo m_held;
    QString m_confirmedId;

    QLineEdit *m_qyid = nullptr;
    QLabel *m_nsrmc = nullptr;
    QLabel *m_swdjhOld = nullptr;
    QLabel *m_fr = nullptr;
    QLineEdit *m_qymc = nullptr;
    QLineEdit *m_frdb = nullptr;
    QLineEdit *m_yyzhh = nullptr;
    QLineEdit *m_swdjh = nullptr;
    QLineEdit *m_lxdh = nullptr;
    QLineEdit *m_zy = nullptr;
    QLineEdit *m_fy = nullptr;
    QLineEdit *m_sjh = nullptr;
    QLineEdit *m_dz = nullptr;
    QLineEdit *m_zclx = nullptr;
    QLineEdit *m_hymx = nullptr;
    QLineEdit *m_swjg = nullptr;
    QLineEdit *m_swlxr = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace taxpayers
