#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace shell {
class AppContext;
}

namespace invoices {

struct ApprovalFields;

// The invoice usage approval "用票核定": imports a taxpayer's approved paper kinds from the tax
// service bus into staging, lets the operator pick one and the online kind it belongs to, and
// stores it as the taxpayer's approval; shows the approvals already stored as a tree.
class TForm_fpby_yphd : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpby_yphd(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void find();
    void importApprovals();
    void save();
    void paperKindChosen();
    void onlineKindChosen();
    void treeClicked(QTreeWidgetItem *item);
    void forgetTaxpayer();

    // The stored approvals of the taxpayer: none, one shown at once, or several as a tree.
    void showStoredApprovals(const QString &taxpayerId);
    void showSingleApproval(const QString &taxpayerId);
    void showApprovalTree(const QString &taxpayerId);
    void showApproval(const ApprovalFields &approval);
    QTreeWidgetItem *newTreeRoot(const QString &taxpayerId);
    void clearApprovalFields();
    // The online kind list is offered whenever it holds a kind to choose.
    void offerKindChoice();

    shell::AppContext &m_context;
    // The taxpayer the last query confirmed; the import and the save use only this id.
    QString m_confirmedId;
    // The taxpayer whose approvals the tree lists.
    QString m_treeTaxpayer;
    // The paper kind the operator chose the online kind for: a save stores the online kind only
    // for that paper kind, never one chosen or shown for another.
    QString m_kindChosenFor;

    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_dwmc = nullptr;
    QTreeWidget *tv_yphd = nullptr;
    QComboBox *cbb_fpzl = nullptr;
    QLineEdit *ed_fpmc = nullptr;
    QLineEdit *ed_smbm = nullptr;
    QLineEdit *ed_kpxe = nullptr;
    QLineEdit *ed_kpxm = nullptr;
    QComboBox *cbb_zxfplx = nullptr;
    QLabel *lb_zxfplx = nullptr;
    QLabel *lb_ts = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_input = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace invoices
