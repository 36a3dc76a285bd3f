#pragma once

#include "taxpayers/TaxpayerInfoFields.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "变更税务登记信息": refreshes a unit's register row with the registration data the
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
    void forgetConfirmedId();

    shell::AppContext &m_context;
    QString m_confirmedId;

    QLineEdit *m_qyid = nullptr;
    QLabel *m_nsrmc = nullptr;
    QLabel *m_swdjhOld = nullptr;
    QLabel *m_fr = nullptr;
    TaxpayerInfoFields m_fields; // the "变更后登记信息" group
    QPushButton *m_find = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace taxpayers
