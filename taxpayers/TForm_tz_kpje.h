#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "调整许可金额": grants a taxpayer an extra invoicing and voiding amount for the current month
// on one of its qualifications. The grant it loads is forgotten whenever the id or the kind
// changes, and the save needs the grant of that same taxpayer and kind.
class TForm_tz_kpje : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_tz_kpje(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reset();
    void forgetTaxpayer();
    void forgetGrant();
    void checkId();
    void find();
    void showGrant(const QString &kindCode);
    void save();

    shell::AppContext &m_context;
    QString m_confirmedId;
    QString m_loadedGrantNo; // LoadedGrantNo, for m_confirmedId and m_loadedKind
    QString m_loadedKind;

    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_nsrmc = nullptr;
    QComboBox *cbb_fplx = nullptr;
    QLineEdit *ed_rdkpje = nullptr;
    QLineEdit *ed_rdzfje = nullptr;
    QLineEdit *ed_kpje = nullptr;
    QLineEdit *ed_zfje = nullptr;
    QLineEdit *ed_zjkpje = nullptr;
    QLineEdit *ed_zjzfje = nullptr;
    QPlainTextEdit *Memo_bz = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_edit = nullptr;
    QPushButton *sb_view = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace taxpayers
