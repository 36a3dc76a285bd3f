#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "变更纳税人识别号": gives a registered taxpayer a new identification number, carrying its
// whole history over to it. Saving needs an old id that was found in the register and on which
// the operator holds the operate right.
class TForm_djgl_chnsrsbh : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_djgl_chnsrsbh(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void reset();
    void forgetConfirmedId();
    void oldIdLeft();
    void newIdLeft();
    // The new id is not registered yet; otherwise says so. Throws DbError.
    bool NewIdIsFree(const QString &newId);
    void save();

    shell::AppContext &m_context;
    // The old id whose look-up and rights check succeeded; the renumbering uses it.
    QString m_confirmedId;

    QLineEdit *ed_ynsrsbh = nullptr;
    QLineEdit *ed_xnsrsbh = nullptr;
    QLabel *lb_nsrmc = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace taxpayers
