#pragma once

#include "taxpayers/TaxpayerInfo.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "开票人资料录入" (Part 2.101): registers a new invoicing unit from its registration data on
// the tax service bus. The save stores the id that the last successful look-up confirmed.
class TForm_zllr : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_zllr(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearAll();
    void find();
    void save();
    void showInfo(const TaxpayerInfo &info);
    TaxpayerInfo fieldTexts() const;
    void forgetConfirmedId();

    shell::AppContext &m_context;
    TaxpayerInfo m_held; // the codes of the last successful look-up
    QString m_confirmedId;

    QLineEdit *m_qyid = nullptr;
    QLineEdit *m_qymc = nullptr;
    QLineEdit *m_frdb = nullptr;
    QLineEdit *m_yyzhh = nullptr;
    QLineEdit *m_swdjh = nullptr;
    QLineEdit *m_zy = nullptr;
    QLineEdit *m_fy = nullptr;
    QLineEdit *m_dz = nullptr;
    QLineEdit *m_lxdh = nullptr;
    QLineEdit *m_sjh = nullptr;
    QLineEdit *m_zclx = nullptr;
    QLineEdit *m_hymx = nullptr;
    QLineEdit *m_swjg = nullptr;
    QLineEdit *m_swlxr = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace taxpayers
