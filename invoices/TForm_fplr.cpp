/*
 * Takes in a taxpayer's invoice rolls in steps that unlock one another. A taxpayer is looked up in
 * the database, an approval reply from the service bus enables the purchase request, and a
 * purchase reply that yields a range and an invoicing person enables saving. The saved receipt
 * then appears in the tree, whose nodes choose what the grid lists. The confirmed id ties the
 * steps together: editing the id field clears it and locks both buttons, so a request or receipt
 * is made for the id that was looked up, not for the text in the field.
 */
#include "invoices/TForm_fplr.h"

#include "invoices/CaptionedFields.h"
#include "invoices/StockQueries.h"
#include "invoices/StockReceipt.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/SaveTransaction.h"
#include "shell/ServiceBusClient.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace invoices {

namespace {

// Number of characters a paper kind code must have when the operator leaves the purchase kind
// field.
const int kPaperKindCodeLength = 6;

// For fields whose length is not tied to a database column. The read-only ones are filled from
// replies and can't be typed into.
QLineEdit *edit(const QString &name, bool readOnly = false)
{
    QLineEdit *e = shell::namedEdit(name);
    e->setReadOnly(readOnly);
    return e;
}

// A field whose text the receipt stores: it holds no more than its column.
QLineEdit *storedEdit(const QString &name, const char *table, const char *column)
{
    return shell::namedEdit(name, table, column);
}

// An empty combo would be very narrow; the minimum of 12 characters keeps its width while the
// names are not loaded yet.
QComboBox *combo(const QString &name)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    c->setMinimumContentsLength(12);
    return c;
}

// Fills a combo with `names`; a single name is chosen at once, otherwise the operator chooses.
void fillChoice(QComboBox *combo, const QStringList &names)
{
    // With one name the index becomes 0. With none or several it becomes -1, so the current text
    // is empty until the operator chooses, and no name is taken by accident.
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(names.size() == 1 ? 0 : -1);
}

} // namespace

TForm_fplr::TForm_fplr(shell::AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fplr"));
    setWindowTitle(QStringLiteral("发票领入"));

    m_id = storedEdit(QStringLiteral("ed_nsrsbh"), "fp_fplr", "qy_id");
    m_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    m_name = shell::namedLabel(QString(), QStringLiteral("lb_nsrmc"));
    m_status = shell::namedLabel(QString(), QStringLiteral("lb_ts"));
    m_status->setStyleSheet(QStringLiteral("color: red"));
    m_approvedKind = edit(QStringLiteral("ed_fpzl"), true);
    m_approvedName = edit(QStringLiteral("ed_fpmc"), true);
    m_industry = edit(QStringLiteral("ed_hymx"), true);
    m_monthly = edit(QStringLiteral("ed_sl"));
    auto *approval = new QGroupBox(QStringLiteral("用票核定"));
    approval->setObjectName(QStringLiteral("gb_yphd"));
    auto *approvalLayout = new QGridLayout(approval);
    // The returned row is the next free one: the status line goes there across three columns, and
    // the second set of fields starts one row below it.
    int row = addCaptionedFields(
        approvalLayout, {{"纳税人识别号:", "lb_nsrsbh", m_id}, {"纳税人名称:", "lb_nsrmc_title", m_name}});
    approvalLayout->addWidget(m_find, 0, 2);
    approvalLayout->addWidget(m_status, row, 0, 1, 3);
    addCaptionedFields(approvalLayout,
                       {{"发票种类代码:", "lb_fpzl", m_approvedKind},
                        {"发票种类名称:", "lb_fpmc", m_approvedName},
                        {"行业明细:", "lb_hymx", m_industry},
                        {"月购票数量:", "lb_sl", m_monthly}},
                       1, row + 1);

    m_purchaseKind = edit(QStringLiteral("ed_lgfpdm"));
    m_purchaseNumber = edit(QStringLiteral("ed_lgfphm"));
    m_request = shell::namedButton(QStringLiteral("申请"), QStringLiteral("sb_fpsq"));
    auto *purchase = new QGroupBox(QStringLiteral("发票领购"));
    purchase->setObjectName(QStringLiteral("gb_fplg"));
    auto *purchaseLayout = new QGridLayout(purchase);
    row = addCaptionedFields(purchaseLayout, {{"领购发票种类代码:", "lb_lgfpdm", m_purchaseKind},
                                              {"领购发票号码:", "lb_lgfphm", m_purchaseNumber}});
    purchaseLayout->addWidget(m_request, row, 1);

    m_paperKind = storedEdit(QStringLiteral("ed_fpzldm"), "dy_yphd", "zgfpbm");
    m_paperName = storedEdit(QStringLiteral("ed_fpzlmc"), "dy_yphd", "zgfpmc");
    m_invoiceCode = storedEdit(QStringLiteral("ed_fplrdm"), "fp_fplr", "fpdm");
    m_first = storedEdit(QStringLiteral("ed_fplrqh"), "fp_fplr", "fpqh");
    m_last = storedEdit(QStringLiteral("ed_fplrzh"), "fp_fplr", "fpzh");
    // Built without a column limit, unlike the fields around it. The count stays text here and
    // goes as text into the receipt that checkReceipt examines.
    m_count = edit(QStringLiteral("ed_fplrfs"));
    m_firstNumbers = combo(QStringLiteral("cbb_fplrqh"));
    m_kind = combo(QStringLiteral("cbb_fplx"));
    m_person = combo(QStringLiteral("cbb_kpczy"));
    m_save = shell::namedButton(QStringLiteral("领入确认"), QStringLiteral("sb_save"));
    auto *receipt = new QGroupBox(QStringLiteral("发票领入"));
    receipt->setObjectName(QStringLiteral("gb_fplr"));
    auto *receiptLayout = new QGridLayout(receipt);
    row = addCaptionedFields(receiptLayout, {{"发票种类代码:", "lb_fpzldm", m_paperKind},
                                             {"发票种类名称:", "lb_fpzlmc", m_paperName},
                                             {"发票代码：", "lb_fplrdm", m_invoiceCode},
                                             {"发票起号:", "lb_fplrqh", m_first},
                                             {"发票止号:", "lb_fplrzh", m_last},
                                             {"领入份数:", "lb_fplrfs", m_count},
                                             {"Orvane类型:", "lb_fplx", m_kind},
                                             {"选择开票人:", "lb_kpczy", m_person}});
    // The hidden list of start numbers takes the place of the start number field.
    receiptLayout->addWidget(m_firstNumbers, 3, 1);
    // Uses the row that addCaptionedFields returned, so it moves down by itself when a field is
    // added. The fixed row 3 of the list above does not: it has to follow m_first if fields are
    // inserted before it.
    receiptLayout->addWidget(m_save, row, 1);

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("tv_fplr"));
    m_tree->setHeaderHidden(true);
    m_grid = shell::resultGrid(QStringLiteral("DBGridEh_fplrmx"), receiptColumns());

    m_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    m_add = shell::namedButton(QStringLiteral("新增"), QStringLiteral("sb_add"));
    m_delete = shell::namedButton(QStringLiteral("删除"), QStringLiteral("sb_del"));
    m_add->setVisible(false);
    m_delete->setVisible(false);

    auto *left = new QVBoxLayout;
    left->addWidget(approval);
    left->addWidget(purchase);
    left->addWidget(receipt);
    left->addStretch(1);
    left->addWidget(m_add);
    left->addWidget(m_delete);
    left->addWidget(m_close);
    auto *right = new QVBoxLayout;
    right->addWidget(m_tree, 1);
    right->addWidget(m_grid, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(1000, 680);

    shell::EnterToNext(m_id, m_find);
    shell::EnterToNext(m_purchaseKind, m_purchaseNumber);
    shell::EnterToNext(m_purchaseNumber, m_request);
    shell::WhenLeft(m_purchaseKind, [this] { purchaseKindLeft(); });

    m_monthly->setText(QStringLiteral("0"));
    // Both steps start locked. showApproval unlocks the request and showPurchase unlocks saving.
    m_request->setEnabled(false);
    m_save->setEnabled(false);
    // Needs all receipt widgets to exist, and also hides the list of start numbers, which is
    // visible by default like any other child widget.
    clearReceiptFields();

    // The signal textChanged also fires when code sets the text, so any later setText on this
    // field withdraws the confirmation too.
    connect(m_id, &QLineEdit::textChanged, this, &TForm_fplr::forgetTaxpayer);
    connect(m_find, &QPushButton::clicked, this, &TForm_fplr::find);
    connect(m_request, &QPushButton::clicked, this, &TForm_fplr::requestPurchase);
    connect(m_save, &QPushButton::clicked, this, &TForm_fplr::save);
    connect(m_delete, &QPushButton::clicked, this, &TForm_fplr::deleteReceipt);
    connect(m_tree, &QTreeWidget::itemClicked, this, &TForm_fplr::treeClicked);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

void TForm_fplr::purchaseKindLeft()
{
    // The length is tested on the trimmed text, and an empty field passes. With \"ab12\" the size
    // is 4, so the message appears and the text stays as typed; \"ab1234\" has 6 characters and
    // becomes \"AB1234\". Nothing else is blocked here. Surrounding blanks stay in the field, and
    // requestPurchase trims them itself.
    const QString code = m_purchaseKind->text().trimmed();
    if (!code.isEmpty() && code.size() != kPaperKindCodeLength)
        m_context.prompter().message(this, QStringLiteral("请输入6位发票种类代码！"));
    else
        m_purchaseKind->setText(m_purchaseKind->text().toUpper());
}

void TForm_fplr::forgetTaxpayer()
{
    // A changed id is no longer the taxpayer whose approval and purchase records are shown.
    m_confirmedId.clear();
    // The fields and the tree still show the earlier taxpayer, so both actions have to be locked
    // until find has confirmed the new id.
    m_request->setEnabled(false);
    m_save->setEnabled(false);
}

void TForm_fplr::find()
{
    // The trimmed id is used throughout: for the lookup, as the confirmed id, for the service call
    // and for the tree.
    const QString id = m_id->text().trimmed();
    std::optional<QString> name;
    try {
        name = shell::registeredTaxpayerName(m_context.db(), id);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    // An unknown taxpayer or a database error ends the search before the confirmed id, the buttons
    // or the displayed name are touched.
    if (!name)
        return;
    // Set before the service is asked. If the reply fails below, the id stays confirmed but both
    // buttons remain disabled, so nothing can be done with it.
    m_confirmedId = id;
    // A new query starts over: nothing may be requested or received until its replies allow it.
    m_request->setEnabled(false);
    m_save->setEnabled(false);
    m_name->setText(*name);

    // The settings are loaded for each query, so changed service settings take effect without
    // reopening the window.
    const shell::ServiceBusClient client(shell::ServiceBusSettings::load(m_context.settings()));
    const shell::ReplyCheck check = client.getFphdxx(shell::ReplyReader::FphdxxReceipt,
                                                     QString::fromLatin1(shell::kChannelL0PMVB), id, this);
    if (!check.ok()) {
        shell::ShowReplyCheck(m_context.prompter(), this, check);
        return;
    }
    // showApproval alone may enable the request button. The tree is loaded even when there is no
    // approval, so existing receipts can still be looked at.
    showApproval(check);
    loadTree(id);
    // Removes the range and the invoicing persons of an earlier purchase reply, which would
    // otherwise stand beside the new taxpayer.
    clearReceiptFields();
}

void TForm_fplr::showApproval(const shell::ReplyCheck &check)
{
    // Cleared first so that a reply without data can't leave the item code of an earlier taxpayer
    // to be stored with a receipt.
    m_heldItemCode.clear();
    if (check.hasData) {
        // Only the first record is used, however many arrive. Taking it requires a non-empty list,
        // so this relies on hasData meaning at least one record.
        const shell::ServiceBusRecord &item = check.records.first();
        m_approvedKind->setText(item.field(QStringLiteral("FPZL_DM")));
        m_approvedName->setText(item.field(QStringLiteral("FPZL_MC")));
        m_monthly->setText(item.field(QStringLiteral("YGPSL")));
        m_industry->setText(item.field(QStringLiteral("HYMX_MC")));
        // Item and category code have no field on the form. They are held here until save copies
        // them into the receipt.
        m_heldItemCode = item.field(QStringLiteral("KPXM_DM"));
        m_heldCategoryCode = QStringLiteral("02");
        m_request->setEnabled(true);
        m_status->setText(QStringLiteral("该户可以正常供票"));
        return;
    }
    // A reply with neither data nor a message changes nothing more; called from find, the buttons
    // are already disabled at this point.
    if (check.message.isEmpty())
        return;
    shell::ShowReplyCheck(m_context.prompter(), this, check);
    m_status->setText(QStringLiteral("无该户发票核定信息，无法供票！"));
    m_request->setEnabled(false);
    m_save->setEnabled(false);
}

void TForm_fplr::requestPurchase()
{
    // Without a confirmed taxpayer there is nobody to ask for.
    if (m_confirmedId.isEmpty())
        return;
    // Withdraws the permission an earlier purchase reply gave. Every way out of this method that
    // fails leaves saving disabled.
    m_save->setEnabled(false);
    const shell::ServiceBusClient client(shell::ServiceBusSettings::load(m_context.settings()));
    // The id comes from the confirmation and not from the field. Kind and number may be empty and
    // are sent that way.
    const shell::ReplyCheck check = client.getFplgxx(m_confirmedId, m_purchaseKind->text().trimmed(),
                                                     m_purchaseNumber->text().trimmed(), this);
    if (!check.ok()) {
        shell::ShowReplyCheck(m_context.prompter(), this, check);
        return;
    }
    // showPurchase reads the database several times and may throw after some fields are already
    // filled. What is shown then stays, but the handler keeps it from being saved.
    try {
        showPurchase(check);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        m_save->setEnabled(false);
    }
}

void TForm_fplr::showPurchase(const shell::ReplyCheck &check)
{
    // Without data the range fields keep their contents, and saving stays disabled as
    // requestPurchase left it.
    if (!check.hasData) {
        if (check.message.isEmpty())
            return;
        shell::ShowReplyCheck(m_context.prompter(), this, check);
        m_status->setText(QStringLiteral("无该户发票信息，无法供票！"));
        return;
    }
    // The records can hold several ranges; choosePurchasedRange uses the database to settle on the
    // one to show and also gives the start numbers, an optional range and an error text. A range
    // and an error can come together.
    const PurchaseChoice choice = choosePurchasedRange(m_context.db(), check.records);
    m_firstNumbers->addItems(choice.firstNumbers);
    // A count that is no whole number ends the reading at its range: the free range read before
    // it is shown, and nothing else follows.
    if (choice.shown) {
        m_paperKind->setText(choice.shown->paperKindCode);
        m_paperName->setText(choice.shown->paperKindName);
        m_invoiceCode->setText(choice.shown->invoiceCode);
        m_first->setText(choice.shown->firstNumber);
        m_last->setText(choice.shown->lastNumber);
        m_count->setText(choice.shown->count);
    }
    // Tested after the range is shown, so the operator sees what was read. Returning here skips
    // the lists below and the line that enables saving.
    if (!choice.error.isEmpty()) {
        m_context.prompter().error(this, choice.error);
        return;
    }
    m_status->setText(QStringLiteral("该户可以正常领票"));
    // A sole kind is chosen at once; with several, the text stays empty until the operator picks
    // one, and checkReceipt gets it as it is. The same holds for the persons.
    fillChoice(m_kind, qualifiedKindNames(m_context.db(), m_confirmedId));
    const QStringList persons = invoicingPersonNames(m_context.db(), m_confirmedId);
    fillChoice(m_person, persons);
    // Every roll belongs to one of the taxpayer's invoicing persons.
    m_save->setEnabled(!persons.isEmpty());
}

void TForm_fplr::save()
{
    if (m_confirmedId.isEmpty())
        return;
    // The range is taken from the fields, not from the purchase reply, so corrections made by the
    // operator are what is checked and stored. The taxpayer is the confirmed one.
    ReceiptInput input;
    input.taxpayerId = m_confirmedId;
    // Both names are empty strings when nothing is chosen in the combos, which checkReceipt has to
    // judge.
    input.kindName = m_kind->currentText();
    input.personName = m_person->currentText();
    input.range.paperKindCode = m_paperKind->text();
    input.range.paperKindName = m_paperName->text();
    input.range.invoiceCode = m_invoiceCode->text();
    input.range.firstNumber = m_first->text();
    input.range.lastNumber = m_last->text();
    input.range.count = m_count->text();
    input.heldItemCode = m_heldItemCode;
    input.heldCategoryCode = m_heldCategoryCode;

    platform::Prompter &prompter = m_context.prompter();
    try {
        // The messages are shown before the result is tested, so a check that passes can still
        // warn. With two messages and a passed check, the operator confirms both and saving goes
        // on.
        const ReceiptCheck check = checkReceipt(m_context.db(), input);
        for (const QString &message : check.messages)
            prompter.message(this, message, platform::Prompter::Icon::Warning);
        if (!check.ok())
            return;
    } catch (const platform::DbError &error) {
        prompter.error(this, error.message());
        return;
    }
    const QString operatorCode = m_context.login().currentOperatorCode;
    // The write runs inside the transaction and reports success or failure with the texts given.
    // The lambda holds references to local variables, so it has to be finished before save
    // returns.
    const bool saved = shell::SaveInTransaction(
        m_context.db(), {prompter, this, QStringLiteral("数据保存成功！"), QStringLiteral("数据保存失败！")},
        [&] { writeReceipt(m_context.db(), input, operatorCode); });
    // After a failed save the fields and the button stay as they are, so the operator can try
    // again without a new request.
    if (!saved)
        return;
    // Reads the receipts again from the database, which brings the new one into the tree.
    loadTree(m_confirmedId);
    clearReceiptFields();
    // The next receipt needs the next purchase record and its invoicing person.
    m_save->setEnabled(false);
}

void TForm_fplr::deleteReceipt()
{
    // The root has no parent and stands for all receipts, so it can't be deleted; neither can
    // anything when no node is current.
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || !node->parent())
        return;
    // The receipt of the taxpayer whose receipts the tree lists, not of the edit's current text.
    const QString taxpayerId = m_treeTaxpayer;
    // The voucher is recovered from the displayed text. ReceiptNode::text and voucherOfNode
    // therefore have to agree on the format, and a change to one needs the other.
    const QString voucher = voucherOfNode(node->text(0));
    platform::Prompter &prompter = m_context.prompter();
    try {
        // Tested before the question, so the operator is not asked to confirm a deletion that
        // would then be refused.
        if (!receiptDeletable(m_context.db(), taxpayerId, voucher)) {
            prompter.message(this, kReceiptInUse);
            return;
        }
    } catch (const platform::DbError &error) {
        prompter.error(this, error.message());
        return;
    }
    if (prompter.question(this, QStringLiteral("您真的要删除该发票号码？"),
                          platform::Prompter::Icon::Warning) != platform::Prompter::Answer::Yes)
        return;
    // The tree is read again only after a successful deletion; otherwise the node stays selected.
    if (shell::SaveInTransaction(m_context.db(),
                                 {prompter, this, QStringLiteral("删除成功！"), QStringLiteral("删除失败！")},
                                 [&] { deleteUnusedReceipt(m_context.db(), taxpayerId, voucher); }))
        loadTree(taxpayerId);
}

void TForm_fplr::loadTree(const QString &taxpayerId)
{
    // Clearing deletes the old nodes, so pointers to them must not be used afterwards.
    m_tree->clear();
    // Recorded together with the new contents, because treeClicked and deleteReceipt take the
    // taxpayer from here even after the id field has been edited.
    m_treeTaxpayer = taxpayerId;
    // The root belongs to the tree and the receipts to the root. If the read fails, the root
    // remains with no children and can still be clicked.
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("发票领入")});
    try {
        for (const ReceiptNode &node : receiptNodes(m_context.db(), taxpayerId))
            new QTreeWidgetItem(root, {node.text()});
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    m_tree->expandAll();
}

void TForm_fplr::treeClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The root lists every receipt of the taxpayer shown in the tree, a child those of its own
    // voucher. Both use the same order and the same grid, so one replaces the other.
    if (!item->parent())
        shell::openGrid(m_grid, m_context, this, taxpayerReceiptsQuery(m_treeTaxpayer), receiptsOrder());
    else
        shell::openGrid(m_grid, m_context, this, voucherReceiptsQuery(voucherOfNode(item->text(0))),
                        receiptsOrder());
}

void TForm_fplr::clearReceiptFields()
{
    // Used at start, after a taxpayer query and after a save, so each purchase reply begins with
    // empty range fields.
    for (QLineEdit *field : {m_paperKind, m_paperName, m_invoiceCode, m_first, m_last, m_count})
        field->clear();
    // The start number field and the list share one cell of the layout, so showing one goes with
    // hiding the other.
    m_first->setVisible(true);
    m_firstNumbers->clear();
    m_firstNumbers->setVisible(false);
    m_person->clear();
}

} // namespace invoices
