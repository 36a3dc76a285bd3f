/*
 * Looks up a taxpayer, brings its approved paper kinds into staging from the service bus, and
 * stores one of them together with an online kind. Control runs from find(), which confirms the id
 * in m_confirmedId, through importApprovals() and the two choice handlers to save(), which then
 * reloads the tree. Editing the id undoes the confirmation, so import and save refuse to run until
 * the next query. m_kindChosenFor ties the chosen online kind to one paper kind, while
 * m_treeTaxpayer lets tree clicks go on working for the taxpayer that was listed.
 */
#include "invoices/TForm_fpby_yphd.h"

#include "invoices/CaptionedFields.h"
#include "invoices/StockReceipt.h"
#include "invoices/UsageApproval.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveLocks.h"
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

QLineEdit *readOnlyEdit(const QString &name)
{
    QLineEdit *e = shell::namedEdit(name);
    e->setReadOnly(true);
    return e;
}

// A combo whose text may be one that is not among its items, as the stored approval shows it.
QComboBox *textCombo(const QString &name, bool typed)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(true);
    // Without NoInsert, pressing Enter on a typed text would add it to the list, and the item
    // count decides in offerKindChoice() whether the combo is shown.
    c->setInsertPolicy(QComboBox::NoInsert);
    // With typed false the operator can only pick from the list, but code can still set a text
    // that is not in it.
    c->lineEdit()->setReadOnly(!typed);
    c->setMinimumContentsLength(16);
    return c;
}

// Dropping the current index first keeps the combo from pointing at one item while it shows
// another text. Neither call emits textActivated or textEdited, so filling a combo this way never
// runs paperKindChosen() or onlineKindChosen().
void setComboText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

// Adds `items` to the combo's list; what the combo shows stays as it was.
void addItemsKeepingText(QComboBox *combo, const QStringList &items)
{
    // Qt makes the first item current when items go into an empty combo. The text is therefore
    // saved before and put back after, or an import would look as if the operator had picked the
    // first code.
    const QString shown = combo->currentText();
    combo->addItems(items);
    setComboText(combo, shown);
}

} // namespace

TForm_fpby_yphd::TForm_fpby_yphd(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpby_yphd"));
    setWindowTitle(QStringLiteral("用票核定"));

    ed_qyid = shell::namedEdit(QStringLiteral("ed_qyid"), "dy_yphd", "qy_id");
    ed_dwmc = readOnlyEdit(QStringLiteral("ed_dwmc"));
    sb_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    auto *header = new QGridLayout;
    addCaptionedFields(header, {{"纳税人识别号:", "lb_qyid", ed_qyid}, {"单位名称：", "lb_dwmc", ed_dwmc}});
    header->addWidget(sb_find, 0, 2);

    tv_yphd = new QTreeWidget;
    tv_yphd->setObjectName(QStringLiteral("tv_yphd"));
    tv_yphd->setHeaderHidden(true);
    auto *approvals = new QGroupBox(QStringLiteral("用票核定"));
    approvals->setObjectName(QStringLiteral("gb_yphd"));
    auto *approvalsLayout = new QVBoxLayout(approvals);
    approvalsLayout->addWidget(tv_yphd);

    cbb_fpzl = textCombo(QStringLiteral("cbb_fpzl"), true);
    cbb_fpzl->lineEdit()->setMaxLength(shell::columnWidth("dy_yphd", "zgfpbm"));
    ed_fpmc = readOnlyEdit(QStringLiteral("ed_fpmc"));
    ed_smbm = readOnlyEdit(QStringLiteral("ed_smbm"));
    ed_kpxe = readOnlyEdit(QStringLiteral("ed_kpxe"));
    ed_kpxm = readOnlyEdit(QStringLiteral("ed_kpxm"));
    cbb_zxfplx = textCombo(QStringLiteral("cbb_zxfplx"), false);
    lb_ts = shell::namedLabel(QString(), QStringLiteral("lb_ts"));
    lb_ts->setStyleSheet(QStringLiteral("color: red"));
    auto *fields = new QGridLayout;
    addCaptionedFields(fields, {{"发票编码：", "lb_fpzl", cbb_fpzl},
                                {"发票名称:", "lb_fpmc", ed_fpmc},
                                {"征收品目:", "lb_smbm", ed_smbm},
                                {"开票限额：", "lb_kpxe", ed_kpxe},
                                {"开票项目：", "lb_kpxm", ed_kpxm},
                                {"Orvane类型：", "lb_zxfplx", cbb_zxfplx}});

    sb_input = shell::namedButton(QStringLiteral("导入核定信息"), QStringLiteral("sb_input"));
    sb_input->setToolTip(QStringLiteral("从征管软件中导入核定信息"));
    sb_save = shell::namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(sb_input);
    buttons->addStretch(1);
    buttons->addWidget(sb_save);
    buttons->addWidget(sb_close);

    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(lb_ts);
    right->addStretch(1);
    right->addLayout(buttons);
    auto *body = new QHBoxLayout;
    body->addWidget(approvals, 1);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(body, 1);
    resize(760, 460);
    // The caption label of the online kind is found only once the fields are in the window.
    lb_zxfplx = findChild<QLabel *>(QStringLiteral("lb_zxfplx"));

    shell::EnterToNext(ed_qyid, sb_find);
    // find() runs the same completion itself when sb_find is clicked, so the id is completed the
    // same way on both paths.
    shell::WhenLeft(
        ed_qyid, [this] { shell::CompleteTaxpayerId(ed_qyid, shell::IdCompletion::Below15Keep8, m_context); },
        {sb_find});

    // Both calls use the widgets directly, so they must come after all of them are created. They
    // set the starting state: empty fields, with import and save off.
    clearApprovalFields();
    forgetTaxpayer();

    // textChanged also fires when code rewrites the field, so an id altered by the completion
    // loses its confirmation just as a typed change does.
    connect(ed_qyid, &QLineEdit::textChanged, this, &TForm_fpby_yphd::forgetTaxpayer);
    connect(sb_find, &QPushButton::clicked, this, &TForm_fpby_yphd::find);
    connect(sb_input, &QPushButton::clicked, this, &TForm_fpby_yphd::importApprovals);
    connect(sb_save, &QPushButton::clicked, this, &TForm_fpby_yphd::save);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
    // Picking from the list and typing are separate signals, and both must lead to the same
    // handler. Both come from the operator alone, which is what lets setComboText() fill the combo
    // without side effects.
    connect(cbb_fpzl, &QComboBox::textActivated, this, &TForm_fpby_yphd::paperKindChosen);
    connect(cbb_fpzl->lineEdit(), &QLineEdit::textEdited, this, &TForm_fpby_yphd::paperKindChosen);
    connect(cbb_zxfplx, &QComboBox::textActivated, this, &TForm_fpby_yphd::onlineKindChosen);
    connect(tv_yphd, &QTreeWidget::itemClicked, this, &TForm_fpby_yphd::treeClicked);
}

// Only the confirmation and the two buttons are reset. The tree and the fields keep showing the
// earlier taxpayer, and m_treeTaxpayer keeps its id for clicks.
void TForm_fpby_yphd::forgetTaxpayer()
{
    // Another id is no longer the taxpayer the query confirmed: nothing may be imported or
    // stored for it until it is queried.
    m_confirmedId.clear();
    sb_input->setEnabled(false);
    sb_save->setEnabled(false);
}

void TForm_fpby_yphd::find()
{
    // A click on the button does the work of leaving the id field.
    shell::CompleteTaxpayerId(ed_qyid, shell::IdCompletion::Below15Keep8, m_context);
    // Needed even when the text did not change, as when the same id is queried twice: if the right
    // is now refused or the database fails, the earlier confirmation must not survive.
    forgetTaxpayer();
    const QString id = ed_qyid->text().trimmed();
    if (id.isEmpty())
        return;
    try {
        if (!shell::check_czqx(m_context, this, id))
            return;
        // An id with no registered name is not confirmed: its stored approvals are still listed
        // below, but import and save stay off.
        if (const std::optional<QString> name = registeredNameWithOffice(m_context.db(), id)) {
            ed_dwmc->setText(*name);
            m_confirmedId = id;
            sb_input->setEnabled(true);
            sb_save->setEnabled(true);
        }
        showStoredApprovals(id);

        const QStringList kinds = qualifiedKindNames(m_context.db(), id);
        // showStoredApprovals() may just have put the stored online kind into this combo, so its
        // text is carried over the refill. Hence the list must be filled after the approvals are
        // shown.
        const QString shown = cbb_zxfplx->currentText();
        cbb_zxfplx->clear();
        // A single kind is not listed here. The count then stays 0, and offerKindChoice() would
        // hide the combo.
        if (kinds.size() > 1)
            cbb_zxfplx->addItems(kinds);
        setComboText(cbb_zxfplx, shown);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

// The number of stored approvals picks the view: with 0 the tree and fields stay empty, with 1 the
// fields are filled at once, and with 2 or more the fields stay empty until a node is clicked.
void TForm_fpby_yphd::showStoredApprovals(const QString &taxpayerId)
{
    tv_yphd->clear();
    m_treeTaxpayer = taxpayerId;
    switch (storedApprovalCount(m_context.db(), taxpayerId)) {
    case 0:
        clearApprovalFields();
        break;
    case 1:
        showSingleApproval(taxpayerId);
        break;
    default:
        showApprovalTree(taxpayerId);
        clearApprovalFields();
        break;
    }
}

QTreeWidgetItem *TForm_fpby_yphd::newTreeRoot(const QString &taxpayerId)
{
    tv_yphd->clear();
    m_treeTaxpayer = taxpayerId;
    // The tree owns the root and, through it, the child nodes, so clear() deletes them all. No
    // pointer to a node may be kept across a reload.
    return new QTreeWidgetItem(tv_yphd, {ed_dwmc->text().trimmed()});
}

void TForm_fpby_yphd::showSingleApproval(const QString &taxpayerId)
{
    QTreeWidgetItem *root = newTreeRoot(taxpayerId);
    const QList<ApprovalFields> approvals = approvalsWithKind(m_context.db(), taxpayerId);
    // The count and these rows come from separate queries, so an empty result is allowed for and
    // gives a node without a caption.
    new QTreeWidgetItem(root, {approvals.isEmpty() ? QString() : approvals.first().paperKindCode});
    tv_yphd->expandAll();
    if (approvals.size() != 1)
        return;
    showApproval(approvals.first());
    setComboText(cbb_zxfplx, approvals.first().kindName);
    // The taxpayer's online kind is the one of its approval: there is nothing to choose.
    cbb_zxfplx->setVisible(false);
    lb_zxfplx->setVisible(false);
}

void TForm_fpby_yphd::showApprovalTree(const QString &taxpayerId)
{
    QTreeWidgetItem *root = newTreeRoot(taxpayerId);
    // The caption is also the key: treeClicked() reads the paper kind code back from it, so
    // changing what is displayed here would break the lookup.
    for (const ApprovalFields &approval : approvalsWithPaperName(m_context.db(), taxpayerId))
        new QTreeWidgetItem(root, {approval.paperKindCode});
    tv_yphd->expandAll();
    cbb_zxfplx->setVisible(true);
    lb_zxfplx->setVisible(true);
}

// Leaves the online kind to the caller, since not every approval has one. The paper kind is set
// without signals, so paperKindChosen() does not run and overwrite these stored values with staged
// ones.
void TForm_fpby_yphd::showApproval(const ApprovalFields &approval)
{
    setComboText(cbb_fpzl, approval.paperKindCode);
    ed_fpmc->setText(approval.paperKindName);
    ed_smbm->setText(approval.taxItemCode);
    ed_kpxe->setText(approval.limit);
    ed_kpxm->setText(approval.invoicingItem);
}

void TForm_fpby_yphd::treeClicked(QTreeWidgetItem *item)
{
    // Accepts only nodes directly below the root: the root has no parent, and anything deeper
    // would have a grandparent.
    if (!item || !item->parent() || item->parent()->parent())
        return;
    const QString code = item->text(0).trimmed();
    // An approval with a known online kind shows that kind as text and hides the choice. One
    // without it is read by the other query and the combo stays visible.
    try {
        // The approvals of the taxpayer the tree lists, whatever the id field holds now.
        if (approvalHasKind(m_context.db(), m_treeTaxpayer, code)) {
            const QList<ApprovalFields> found = approvalsWithKind(m_context.db(), m_treeTaxpayer, code);
            if (found.isEmpty())
                return;
            showApproval(found.first());
            setComboText(cbb_zxfplx, found.first().kindName);
            cbb_zxfplx->setVisible(false);
            lb_zxfplx->setVisible(false);
        } else {
            const QList<ApprovalFields> found = approvalsWithPaperName(m_context.db(), m_treeTaxpayer, code);
            if (found.isEmpty())
                return;
            showApproval(found.first());
            cbb_zxfplx->setVisible(true);
            lb_zxfplx->setVisible(true);
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_fpby_yphd::importApprovals()
{
    if (m_confirmedId.isEmpty())
        return;
    // The copy keeps one id for the service call, the staging and the kind lookup, even if
    // m_confirmedId is cleared in the meantime.
    const QString id = m_confirmedId;
    const shell::ServiceBusClient client(shell::ServiceBusSettings::load(m_context.settings()));
    const shell::ReplyCheck check = client.getFphdxx(shell::ReplyReader::FphdxxApproval,
                                                     QString::fromLatin1(shell::kChannelL0QNDRV), id, this);
    // A call that failed leaves the staged approvals as they were.
    if (!check.ok()) {
        shell::ShowReplyCheck(m_context.prompter(), this, check);
        return;
    }
    try {
        // The reply is in hand: the staging is replaced in one short transaction.
        const QList<StagedApproval> staged = replaceStagedApprovals(
            m_context.db(), id, check.hasData ? check.records : QList<shell::ServiceBusRecord>());
        if (!staged.isEmpty()) {
            QStringList codes;
            for (const StagedApproval &approval : staged)
                codes.append(approval.paperKindCode);
            addItemsKeepingText(cbb_fpzl, codes);
            // With one row there is nothing to pick, so the fields are filled here directly;
            // setComboText() would not trigger paperKindChosen() to do it. With several rows the
            // hint asks for a choice, and that handler fills the fields.
            if (staged.size() == 1) {
                setComboText(cbb_fpzl, staged.first().paperKindCode);
                ed_fpmc->setText(staged.first().paperKindName);
                ed_smbm->setText(staged.first().taxItemCode);
                ed_kpxe->setText(staged.first().limit);
                ed_kpxm->setText(staged.first().industryName);
                lb_ts->clear();
            } else {
                lb_ts->setText(QStringLiteral("请选择票种"));
            }
        } else {
            shell::ShowReplyCheck(m_context.prompter(), this, check);
        }

        // Only a taxpayer with one online kind can be stored without choosing it.
        cbb_zxfplx->clear();
        const QStringList kinds = qualifiedKindNames(m_context.db(), id);
        cbb_zxfplx->addItems(kinds);
        // addItems() on the emptied combo has made the first kind current. Blanking the text and
        // m_kindChosenFor makes sure a kind counts as chosen only after the operator picks it.
        setComboText(cbb_zxfplx, QString());
        m_kindChosenFor.clear();
        offerKindChoice();
        // With two kinds, for example, the button goes off here and onlineKindChosen() turns it on
        // again.
        sb_save->setEnabled(kinds.size() == 1);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

// Runs on every keystroke as well as on a pick. If a kind was chosen for "A" and the operator
// types on to "AB", the choice is dropped; going back to "A" does not restore it, because
// m_kindChosenFor is empty by then.
void TForm_fpby_yphd::paperKindChosen()
{
    // An online kind chosen or shown for another paper kind is not this one's.
    if (m_kindChosenFor != cbb_fpzl->currentText().trimmed()) {
        m_kindChosenFor.clear();
        setComboText(cbb_zxfplx, QString());
        offerKindChoice();
    }
    const QString code = cbb_fpzl->currentText().trimmed();
    if (code.isEmpty())
        return;
    try {
        const std::optional<StagedApproval> staged =
            stagedApproval(m_context.db(), ed_qyid->text().trimmed(), code);
        // A half-typed code normally matches no staged row, so finding none is an ordinary case
        // and gives no message.
        if (!staged)
            return;
        ed_fpmc->setText(staged->paperKindName);
        ed_smbm->setText(staged->taxItemCode);
        ed_kpxe->setText(staged->limit);
        ed_kpxm->setText(staged->industryName);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_fpby_yphd::offerKindChoice()
{
    const bool offered = cbb_zxfplx->count() > 0;
    cbb_zxfplx->setVisible(offered);
    lb_zxfplx->setVisible(offered);
}

void TForm_fpby_yphd::onlineKindChosen()
{
    // Records which paper kind the choice belongs to, so the paper kind has to be entered before
    // the online kind. save() compares the two.
    m_kindChosenFor = cbb_fpzl->currentText().trimmed();
    if (!m_confirmedId.isEmpty())
        sb_save->setEnabled(true);
}

void TForm_fpby_yphd::save()
{
    if (m_confirmedId.isEmpty())
        return;
    ApprovalInput input;
    input.taxpayerId = m_confirmedId;
    input.paperKindCode = cbb_fpzl->currentText().trimmed();
    input.kindName = cbb_zxfplx->currentText();
    if (input.paperKindCode.isEmpty())
        return;
    platform::Prompter &prompter = m_context.prompter();
    try {
        // A paper kind the taxpayer holds an approval for is passed over silently.
        if (approvalExists(m_context.db(), input.taxpayerId, input.paperKindCode))
            return;
    } catch (const platform::DbError &error) {
        prompter.error(this, error.message());
        return;
    }
    // The online kind is stored only as the operator chose it for this paper kind.
    if (input.kindName.trimmed().isEmpty() || m_kindChosenFor != input.paperKindCode) {
        prompter.message(this, QStringLiteral("请选择Orvane类型！"));
        return;
    }
    const QString operatorCode = m_context.login().currentOperatorCode;
    const bool saved = shell::SaveInTransaction(
        m_context.db(), {prompter, this, QStringLiteral("保存成功！"), QStringLiteral("保存失败！")}, [&] {
            // The lock comes first so that the right check and the insert both run under it. The
            // right was checked in find(), but time has passed since, so it is required again
            // within the same transaction as the write.
            shell::lockTaxpayer(m_context.db(), input.taxpayerId);
            shell::requireOperateRight(m_context.db(), m_context.login().operateOffices, input.taxpayerId);
            storeApproval(m_context.db(), input, operatorCode);
        });
    // After a failed save the entry and the choice stay as they are, so the operator can try
    // again.
    if (!saved)
        return;
    m_kindChosenFor.clear();
    try {
        // The approval is already stored, so an error here concerns only the display. After a
        // first approval the count is 1 and it appears in the fields; after a second the tree
        // lists both and the fields are emptied.
        showStoredApprovals(input.taxpayerId);
    } catch (const platform::DbError &error) {
        prompter.error(this, error.message());
    }
}

void TForm_fpby_yphd::clearApprovalFields()
{
    // clear() also drops the imported codes from the list. The text is emptied separately because
    // it need not be one of the items.
    cbb_fpzl->clear();
    setComboText(cbb_fpzl, QString());
    for (QLineEdit *field : {ed_fpmc, ed_smbm, ed_kpxe, ed_kpxm})
        field->clear();
    cbb_zxfplx->clear();
    setComboText(cbb_zxfplx, QString());
}

} // namespace invoices
