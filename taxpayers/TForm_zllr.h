#pragma once

#include "taxpayers/TaxpayerInfoFields.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "开票人资料录入": registers a new invoicing unit from its registration data on
// the tax service bus. The save stores the id that the last successful look-up confirmed.
class TForm_zllr : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_zllr(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void clearAll();
    void find();
    void save();
    void forgetConfirmedId();

    shell::AppContext &m_context;
    QString m_confirmedId;

    QLineEdit *m_qyid = nullptr;
    TaxpayerInfoFields m_fields;
    QPushButton *m_find = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace taxpayers
