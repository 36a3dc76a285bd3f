#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace realestate {

// "登记经济适用房": registers one of a developer's house units as affordable housing. A find
// confirms the developer; the lists and the save use that confirmed developer, and editing the id
// withdraws it until the next find.
class TForm_dj_jjsyf : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_dj_jjsyf(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reset();
    void find();
    void showRegistrations();
    void levelChanged(int level);
    void save();

    shell::AppContext &m_context;
    QLineEdit *ed_qyid = nullptr;
    QPushButton *sb_find = nullptr;
    QLineEdit *ed_qymc = nullptr;
    QComboBox *cbb_xqmc = nullptr;
    QComboBox *cbb_qs = nullptr;
    QComboBox *cbb_ldh = nullptr;
    QComboBox *cbb_csh = nullptr;
    QLineEdit *ed_jzmj = nullptr;
    QLineEdit *ed_dz = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_result = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_mx = nullptr;
    QString m_developer; // confirmed by the last find
};

} // namespace realestate
