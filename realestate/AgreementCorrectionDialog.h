#pragma once

#include "realestate/AgreementCorrection.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace shell {
class AppContext;
}

namespace realestate {

// What the two agreement corrections share: the developer, checked for the operate right when
// its field is left; the agreement found by "查询" and its fourteen read-only fields; the invoice
// notice. A save writes only the agreement the last "查询" confirmed; editing the developer or
// the agreement number forgets it.
class AgreementCorrectionDialog : public QDialog
{
    Q_OBJECT

public:
    AgreementCorrectionDialog(shell::AppContext &context, QWidget *parent);

protected:
    // The agreement panel in its start state: empty, read-only and grey.
    void clearAgreementPanel();
    void setWritable(QLineEdit *edit, bool writable);
    // Runs "查询"; returns whether an agreement was found (and is now kept).
    bool findAgreementRow();
    // Called when the kept agreement is forgotten or found; the dialogs set their buttons.
    virtual void agreementChanged() = 0;
    CorrectionLog correctionLog() const;
    // The taxpayer field's look-up (leaving ed_qyid).
    void lookUpDeveloper();
    void forgetDeveloper();
    void forgetAgreement();

    shell::AppContext &m_context;
    QString m_confirmedDeveloper;
    std::optional<FoundAgreement> m_agreement;
    QList<QLineEdit *> m_panel; // the fourteen agreement edits
    QVBoxLayout *m_layout = nullptr;

    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_hth = nullptr;
    QLineEdit *ed_dwmc = nullptr;
    QPushButton *sb_find = nullptr;
    QLabel *ts_fp = nullptr;
    QLineEdit *ed_gfrmc = nullptr;
    QLineEdit *ed_sfzh = nullptr;
    QLineEdit *ed_gfrdz = nullptr;
    QLineEdit *ed_lxdh = nullptr;
    QLineEdit *ed_xqmc = nullptr;
    QLineEdit *ed_qh = nullptr;
    QLineEdit *ed_ldh = nullptr;
    QLineEdit *ed_csh = nullptr;
    QLineEdit *ed_fcdz = nullptr;
    QLineEdit *ed_jzmj = nullptr;
    QLineEdit *ed_dj = nullptr;
    QLineEdit *ed_fcje = nullptr;
    QLineEdit *ed_ysje = nullptr;
    QLineEdit *ed_lrrq = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_close = nullptr;

private:
    void showAgreement(const FoundAgreement &a);
};

} // namespace realestate
