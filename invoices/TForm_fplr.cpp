#include "invoices/TForm_fplr.h"

#include "invoices/StockQueries.h"
#include "invoices/StockReceipt.h"
#include "platform/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/SaveTransaction.h"
#include "shell/ServiceBusClient.h"

#include <QComboBox>
#include <QFocusEvent>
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

const int kPaperKindCodeLength = 6;

QLabel *label(const QString &text, const QString &name)
{
    auto *l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

QLineEdit *edit(const QString &name, bool readOnly = false)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QPushButton *button(const QString &text, const QString &name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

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
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(names.size() == 1 ? 0 : -1);
}

} // namespace

TForm_fplr::TForm_fplr(shell::AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fplr"));
    setWindowTitle(QStringLiteral("发票领入"));

    m_id = edit(QStringLiteral("ed_nsrsbh"));
    m_find = button(QStringLiteral("查询"), QStringLiteral("sb_find"));
    m_name = label(QString(), QStringLiteral("lb_nsrmc"));
    m_status = label(QString(), QStringLiteral("lb_ts"));
    m_status->setStyleSheet(QStringLiteral("color: red"));
    m_approvedKind = edit(QStringLiteral("ed_fpzl"), true);
    m_approvedName = edit(QStringLiteral("ed_fpmc"), true);
    m_industry = edit(QStringLiteral("ed_hymx"), true);
    m_monthly = edit(QStringLiteral("ed_sl"));
    auto *approval = new QGroupBox(QStringLiteral("用票核定"));
    approval->setObjectName(QStringLiteral("gb_yphd"));
    auto *approvalLayout = new QGridLayout(approval);
    approvalLayout->addWidget(label(QStringLiteral("纳税人识别号:"), QStringLiteral("lb_nsrsbh")), 0, 0);
    approvalLayout->addWidget(m_id, 0, 1);
    approvalLayout->addWidget(m_find, 0, 2);
    approvalLayout->addWidget(label(QStringLiteral("纳税人名称:"), QStringLiteral("lb_nsrmc_title")), 1, 0);
    approvalLayout->addWidget(m_name, 1, 1, 1, 2);
    approvalLayout->addWidget(m_status, 2, 0, 1, 3);
    approvalLayout->addWidget(label(QStringLiteral("发票种类代码:"), QStringLiteral("lb_fpzl")), 3, 0);
    approvalLayout->addWidget(m_approvedKind, 3, 1, 1, 2);
    approvalLayout->addWidget(label(QStringLiteral("发票种类名称:"), QStringLiteral("lb_fpmc")), 4, 0);
    approvalLayout->addWidget(m_approvedName, 4, 1, 1, 2);
    approvalLayout->addWidget(label(QStringLiteral("行业明细:"), QStringLiteral("lb_hymx")), 5, 0);
    approvalLayout->addWidget(m_industry, 5, 1, 1, 2);
    approvalLayout->addWidget(label(QStringLiteral("月购票数量:"), QStringLiteral("lb_sl")), 6, 0);
    approvalLayout->addWidget(m_monthly, 6, 1, 1, 2);

    m_purchaseKind = edit(QStringLiteral("ed_lgfpdm"));
    m_purchaseNumber = edit(QStringLiteral("ed_lgfphm"));
    m_request = button(QStringLiteral("申请"), QStringLiteral("sb_fpsq"));
    auto *purchase = new QGroupBox(QStringLiteral("发票领购"));
    purchase->setObjectName(QStringLiteral("gb_fplg"));
    auto *purchaseLayout = new QGridLayout(purchase);
    purchaseLayout->addWidget(label(QStringLiteral("领购发票种类代码:"), QStringLiteral("lb_lgfpdm")), 0, 0);
    purchaseLayout->addWidget(m_purchaseKind, 0, 1);
    purchaseLayout->addWidget(label(QStringLiteral("领购发票号码:"), QStringLiteral("lb_lgfphm")), 1, 0);
    purchaseLayout->addWidget(m_purchaseNumber, 1, 1);
    purchaseLayout->addWidget(m_request, 2, 1);

    m_paperKind = edit(QStringLiteral("ed_fpzldm"));
    m_paperName = edit(QStringLiteral("ed_fpzlmc"));
    m_invoiceCode = edit(QStringLiteral("ed_fplrdm"));
    m_first = edit(QStringLiteral("ed_fplrqh"));
    m_last = edit(QStringLiteral("ed_fplrzh"));
    m_count = edit(QStringLiteral("ed_fplrfs"));
    m_firstNumbers = combo(QStringLiteral("cbb_fplrqh"));
    m_kind = combo(QStringLiteral("cbb_fplx"));
    m_person = combo(QStringLiteral("cbb_kpczy"));
    m_save = button(QStringLiteral("领入确认"), QStringLiteral("sb_save"));
    auto *receipt = new QGroupBox(QStringLiteral("发票领入"));
    receipt->setObjectName(QStringLiteral("gb_fplr"));
    auto *receiptLayout = new QGridLayout(receipt);
    receiptLayout->addWidget(label(QStringLiteral("发票种类代码:"), QStringLiteral("lb_fpzldm")), 0, 0);
    receiptLayout->addWidget(m_paperKind, 0, 1);
    receiptLayout->addWidget(label(QStringLiteral("发票种类名称:"), QStringLiteral("lb_fpzlmc")), 1, 0);
    receiptLayout->addWidget(m_paperName, 1, 1);
    receiptLayout->addWidget(label(QStringLiteral("发票代码："), QStringLiteral("lb_fplrdm")), 2, 0);
    receiptLayout->addWidget(m_invoiceCode, 2, 1);
    receiptLayout->addWidget(label(QStringLiteral("发票起号:"), QStringLiteral("lb_fplrqh")), 3, 0);
    receiptLayout->addWidget(m_first, 3, 1);
    receiptLayout->addWidget(m_firstNumbers, 3, 1);
    receiptLayout->addWidget(label(QStringLiteral("发票止号:"), QStringLiteral("lb_fplrzh")), 4, 0);
    receiptLayout->addWidget(m_last, 4, 1);
    receiptLayout->addWidget(label(QStringLiteral("领入份数:"), QStringLiteral("lb_fplrfs")), 5, 0);
    receiptLayout->addWidget(m_count, 5, 1);
    receiptLayout->addWidget(label(QStringLiteral("Orvane类型:"), QStringLiteral("lb_fplx")), 6, 0);
    receiptLayout->addWidget(m_kind, 6, 1);
    receiptLayout->addWidget(label(QStringLiteral("选择开票人:"), QStringLiteral("lb_kpczy")), 7, 0);
    receiptLayout->addWidget(m_person, 7, 1);
    receiptLayout->addWidget(m_save, 8, 1);

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("tv_fplr"));
    m_tree->setHeaderHidden(true);
    m_grid = new platform::ResultGrid;
    m_grid->setObjectName(QStringLiteral("DBGridEh_fplrmx"));
    m_grid->setColumns(receiptColumns());

    m_close = button(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *left = new QVBoxLayout;
    left->addWidget(approval);
    left->addWidget(purchase);
    left->addWidget(receipt);
    left->addStretch(1);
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
    m_purchaseKind->installEventFilter(this);

    m_monthly->setText(QStringLiteral("0"));
    m_request->setEnabled(false);
    m_save->setEnabled(false);
    clearReceiptFields();

    connect(m_id, &QLineEdit::textChanged, this, &TForm_fplr::forgetTaxpayer);
    connect(m_find, &QPushButton::clicked, this, &TForm_fplr::find);
    connect(m_request, &QPushButton::clicked, this, &TForm_fplr::requestPurchase);
    connect(m_save, &QPushButton::clicked, this, &TForm_fplr::save);
    connect(m_tree, &QTreeWidget::itemClicked, this, &TForm_fplr::treeClicked);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

bool TForm_fplr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_purchaseKind && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const QString code = m_purchaseKind->text().trimmed();
            if (!code.isEmpty() && code.size() != kPaperKindCodeLength)
                m_context.prompter().message(this, QStringLiteral("请输入6位发票种类代码！"));
            else
                m_purchaseKind->setText(m_purchaseKind->text().toUpper());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_fplr::forgetTaxpayer()
{
    // A changed id is no longer the taxpayer whose approval and purchase records are shown.
    m_confirmedId.clear();
    m_request->setEnabled(false);
    m_save->setEnabled(false);
}

void TForm_fplr::find()
{
    const QString id = m_id->text().trimmed();
    std::optional<QString> name;
    try {
        name = registeredTaxpayerName(m_context.db(), id);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    if (!name)
        return;
    m_confirmedId = id;
    // A new query starts over: nothing may be requested or received until its replies allow it.
    m_request->setEnabled(false);
    m_save->setEnabled(false);
    m_name->setText(*name);

    const shell::ServiceBusClient client(shell::ServiceBusSettings::load(m_context.settings()));
    const shell::ReplyCheck check = client.getFphdxx(shell::ReplyReader::FphdxxReceipt,
                                                     QString::fromLatin1(shell::kChannelL0PMVB), id, this);
    if (!check.ok()) {
        shell::ShowReplyCheck(m_context.prompter(), this, check);
        return;
    }
    showApproval(check);
    loadTree(id);
    clearReceiptFields();
}

void TForm_fplr::showApproval(const shell::ReplyCheck &check)
{
    m_heldItemCode.clear();
    if (check.hasData) {
        const shell::ServiceBusRecord &item = check.records.first();
        m_approvedKind->setText(item.field(QStringLiteral("FPZL_DM")));
        m_approvedName->setText(item.field(QStringLiteral("FPZL_MC")));
        m_monthly->setText(item.field(QStringLiteral("YGPSL")));
        m_industry->setText(item.field(QStringLiteral("HYMX_MC")));
        m_heldItemCode = item.field(QStringLiteral("KPXM_DM"));
        m_heldCategoryCode = QStringLiteral("02");
        m_request->setEnabled(true);
        m_status->setText(QStringLiteral("该户可以正常供票"));
        return;
    }
    if (check.message.isEmpty())
        return;
    shell::ShowReplyCheck(m_context.prompter(), this, check);
    m_status->setText(QStringLiteral("无该户发票核定信息，无法供票！"));
    m_request->setEnabled(false);
    m_save->setEnabled(false);
}

void TForm_fplr::requestPurchase()
{
    if (m_confirmedId.isEmpty())
        return;
    m_save->setEnabled(false);
    const shell::ServiceBusClient client(shell::ServiceBusSettings::load(m_context.settings()));
    const shell::ReplyCheck check = client.getFplgxx(m_confirmedId, m_purchaseKind->text().trimmed(),
                                                     m_purchaseNumber->text().trimmed(), this);
    if (!check.ok()) {
        shell::ShowReplyCheck(m_context.prompter(), this, check);
        return;
    }
    try {
        showPurchase(check);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        m_save->setEnabled(false);
    }
}

void TForm_fplr::showPurchase(const shell::ReplyCheck &check)
{
    if (!check.hasData) {
        if (check.message.isEmpty())
            return;
        shell::ShowReplyCheck(m_context.prompter(), this, check);
        m_status->setText(QStringLiteral("无该户发票信息，无法供票！"));
        return;
    }
    const PurchaseChoice choice = choosePurchasedRange(m_context.db(), check.records);
    m_firstNumbers->addItems(choice.firstNumbers);
    if (!choice.error.isEmpty()) {
        m_context.prompter().error(this, choice.error);
        return;
    }
    if (choice.shown) {
        m_paperKind->setText(choice.shown->paperKindCode);
        m_paperName->setText(choice.shown->paperKindName);
        m_invoiceCode->setText(choice.shown->invoiceCode);
        m_first->setText(choice.shown->firstNumber);
        m_last->setText(choice.shown->lastNumber);
        m_count->setText(choice.shown->count);
    }
    m_status->setText(QStringLiteral("该户可以正常领票"));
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
    ReceiptInput input;
    input.taxpayerId = m_confirmedId;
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
    const bool saved = shell::SaveInTransaction(
        m_context.db(), {prompter, this, QStringLiteral("数据保存成功！"), QStringLiteral("数据保存失败！")},
        [&] { writeReceipt(m_context.db(), input, operatorCode); });
    if (!saved)
        return;
    loadTree(m_confirmedId);
    clearReceiptFields();
    // The next receipt needs the next purchase record and its invoicing person.
    m_save->setEnabled(false);
}

void TForm_fplr::loadTree(const QString &taxpayerId)
{
    m_tree->clear();
    m_treeTaxpayer = taxpayerId;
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
    try {
        if (!item->parent())
            m_grid->open(m_context.db(), taxpayerReceiptsQuery(m_treeTaxpayer), receiptsOrder());
        else
            m_grid->open(m_context.db(), voucherReceiptsQuery(voucherOfNode(item->text(0))), receiptsOrder());
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_fplr::clearReceiptFields()
{
    for (QLineEdit *field : {m_paperKind, m_paperName, m_invoiceCode, m_first, m_last, m_count})
        field->clear();
    m_first->setVisible(true);
    m_firstNumbers->clear();
    m_firstNumbers->setVisible(false);
    m_person->clear();
}

} // namespace invoices
