#pragma once

#include "shell/ServiceBusReply.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace invoices {

// The invoice stock receipt "发票领入": fetches a registered taxpayer's usage approval and
// purchase records from the tax service bus and records the bought invoices as a receipt and a
// stock roll of the taxpayer; lists the taxpayer's receipts as a tree.
class TForm_fplr : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fplr(shell::AppContext &context, QWidget *parent = nullptr);

private:
    // Leaving the purchase kind code: a code of another length is named, a good one upper-cased.
    void purchaseKindLeft();
    void find();
    void requestPurchase();
    void save();
    void deleteReceipt();
    void showApproval(const shell::ReplyCheck &check);
    void showPurchase(const shell::ReplyCheck &check);
    void loadTree(const QString &taxpayerId);
    void treeClicked(QTreeWidgetItem *item);
    void clearReceiptFields();
    void forgetTaxpayer();

    shell::AppContext &m_context;
    // The taxpayer the last query found registered; requests and the save use only this id.
    QString m_confirmedId;
    QString m_treeTaxpayer;
    QString m_heldItemCode;
    QString m_heldCategoryCode;

    QLineEdit *m_id = nullptr;
    QPushButton *m_find = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_approvedKind = nullptr;
    QLineEdit *m_approvedName = nullptr;
    QLineEdit *m_industry = nullptr;
    QLineEdit *m_monthly = nullptr;
    QLineEdit *m_purchaseKind = nullptr;
    QLineEdit *m_purchaseNumber = nullptr;
    QPushButton *m_request = nullptr;
    QLineEdit *m_paperKind = nullptr;
    QLineEdit *m_paperName = nullptr;
    QLineEdit *m_invoiceCode = nullptr;
    QLineEdit *m_first = nullptr;
    QLineEdit *m_last = nullptr;
    QLineEdit *m_count = nullptr;
    QComboBox *m_kind = nullptr;
    QComboBox *m_person = nullptr;
    QComboBox *m_firstNumbers = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_add = nullptr;    // sb_add: hidden, does nothing
    QPushButton *m_delete = nullptr; // sb_del: hidden in the delivered form
    QTreeWidget *m_tree = nullptr;
    platform::ResultGrid *m_grid = nullptr;
};

} // namespace invoices
