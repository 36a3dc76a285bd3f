#pragma once

#include "invoices/WindowIssuing.h"

#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace shell {
class AppContext;
class TConvertUpperCase;
} // namespace shell

namespace invoices {

// "建筑安装发票填开": issues a construction-and-installation invoice at the window from the
// window unit's stock and permission, for a looked-up taxpayer and project, and hands it to the
// print window.
class TForm_fptk_jzaz : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fptk_jzaz(shell::AppContext &context, QWidget *owner = nullptr);

    // InitIssueWindow: empties the form and reads the stock and permission again.
    void InitIssueWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addEdit(const char *name, const char *table = nullptr, const char *column = nullptr);
    void buildForm();
    // `saving`: the leave runs for 保存, so a refused figure is shown as the save's failure.
    bool leave(QObject *edit, bool saving = false);
    void clearForm();
    void loadStockAndPermission();
    void showPermission(const IssuePermission &permission);
    void startOver(const IssueResult &saved);
    void refreshAfterRefusedSave();
    // Shows the project's remainder as it stands now.
    void refreshRemainder();
    void lookUpTaxpayer(bool fromButton);
    void lookUpProject();
    void showProject(const std::optional<Project> &project);
    void forgetProject();
    bool leaveItemNumber(int item, bool saving);
    bool RecalcTotal(bool saving = false);
    void refuseFigures(const QString &error, bool saving);
    void clearTotal();
    std::array<IssueItem, 3> typedItems() const;
    void openProjectPicker();
    IssueRequest issueRequest() const;
    void save();
    void print();
    void updateSaveEnabled();

    shell::AppContext &m_context;

    QLineEdit *ed_qyid = nullptr;
    QLabel *lb_kpdw = nullptr;
    QLabel *lb_swdjzh = nullptr;
    QLabel *lb_fpmc = nullptr;
    QLabel *lb_fpdm = nullptr;
    QLabel *lb_fphm = nullptr;
    QLabel *lb_kprq = nullptr;
    QLabel *lb_ts = nullptr;
    QWidget *m_topPanel = nullptr;
    QLineEdit *ed_xmbm = nullptr;
    QLineEdit *ed_xmmc = nullptr;
    QLineEdit *ed_jzmj = nullptr;
    QLineEdit *ed_gcys = nullptr;
    QLineEdit *ed_xmjl = nullptr;
    QLineEdit *ed_jgrq = nullptr;
    QLineEdit *ed_fkdw = nullptr;
    QLineEdit *ed_gclb = nullptr;
    std::array<QLineEdit *, 3> ed_xm{};
    std::array<QLineEdit *, 3> ed_dw{};
    std::array<QLineEdit *, 3> ed_sl{};
    std::array<QLineEdit *, 3> ed_dj{};
    std::array<QLineEdit *, 3> ed_je{};
    QLineEdit *ed_glfy = nullptr;
    QPlainTextEdit *me_bz = nullptr;
    QLineEdit *ed_dxje = nullptr;
    QLineEdit *ed_xxje = nullptr;
    QLineEdit *ed_cjdw = nullptr;
    QLineEdit *ed_jsfs = nullptr;
    QLineEdit *ed_khyh = nullptr;
    QLineEdit *ed_yhzh = nullptr;
    QStatusBar *sb_ts = nullptr;
    QLabel *m_hint = nullptr;      // panel 0
    QLabel *m_remainder = nullptr; // panel 1
    QPushButton *sb_findqyid = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    shell::TConvertUpperCase *cuc_1 = nullptr;

    // The two gates of the initialisation and the confirmed look-ups.
    bool m_stockAvailable = false;
    IssuePermission m_permission;
    std::optional<Payee> m_payee;
    std::optional<Project> m_project;
    bool m_initialising = false;
};

} // namespace invoices
