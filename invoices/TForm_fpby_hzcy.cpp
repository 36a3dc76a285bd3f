/*
 * Records summary lines, each covering a run of invoice numbers, for one taxpayer and invoice
 * kind, and cancels or submits the batches they form. find turns the query fields into stored
 * state, namely taxpayer, kind and approval, and loads the unverified invoices, a proposed next
 * range and the batch tree. Leaving the last number or the count completes the range and fetches
 * its amount and dates. save checks the line, records it in a transaction and runs find again,
 * while cancelBatch and submitBatch act on the batch selected in the tree. A change of taxpayer or
 * kind discards the stored state through forgetQuery.
 */
#include "invoices/TForm_fpby_hzcy.h"

#include "invoices/CaptionedFields.h"
#include "invoices/StockReceipt.h"
#include "invoices/SummarySubmission.h"
#include "invoices/WindowInvoicePrint.h"
#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/SaveTransaction.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace invoices {

using shell::namedButton;
using shell::namedEdit;

namespace {

// Shared by find and submitBatch, so a missing approval is reported in the same words in both
// places.
const QString kNoApproval = QStringLiteral("在线系统中没有做发票查验核定，无法导出！");
// These two are zero-based positions in batchLineColumns and must move with its columns.
const int kReversedCodeColumn = 10;
const int kReversedNumberColumn = 11;

// The box accepts typing but keeps its value within the range, so the month handed on by find
// cannot be 0 or 13.
QSpinBox *spinBox(const QString &name, int from, int to)
{
    auto *box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(from, to);
    return box;
}

QGroupBox *group(const QString &title, const QString &name)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(name);
    return box;
}

// A whole number typed into a number edit; none for an empty or non-numeric text.
std::optional<qint64> wholeNumber(const QString &text)
{
    // Leading zeros do no harm, as the text is read in base ten: 00000123 gives 123. A number too
    // large for 64 bits counts as none.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

TForm_fpby_hzcy::TForm_fpby_hzcy(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpby_hzcy"));
    setWindowTitle(QStringLiteral("发票汇总查验"));

    const int thisYear = QDate::currentDate().year();
    ed_qyid = namedEdit(QStringLiteral("ed_qyid"), "fp_fpbyzb", "qy_id");
    ed_dwmc = namedEdit(QStringLiteral("ed_dwmc"));
    ed_dwmc->setReadOnly(true);
    cbb_fplx = shell::namedCombo(QStringLiteral("cbb_fplx"));
    cbb_fplx->setMinimumContentsLength(12);
    // Today can always be chosen: the years run from five years back to this one.
    se_year = spinBox(QStringLiteral("se_year"), thisYear - 5, thisYear);
    se_month = spinBox(QStringLiteral("se_month"), 1, 12);
    ed_fpqh = namedEdit(QStringLiteral("ed_fpqh"));
    ed_fpzh = namedEdit(QStringLiteral("ed_fpzh"));
    sb_find = namedButton(QStringLiteral("查询未查验发票"), QStringLiteral("sb_find"));
    DBGridEh_fpcy = shell::resultGrid(QStringLiteral("DBGridEh_fpcy"), unverifiedInvoiceColumns());

    ed_fpzl = namedEdit(QStringLiteral("ed_fpzl"));
    ed_fpcydm = namedEdit(QStringLiteral("ed_fpcydm"), "fp_fpbymx", "fpdm");
    ed_fpcyfs = namedEdit(QStringLiteral("ed_fpcyfs"));
    ed_fpcyqh = namedEdit(QStringLiteral("ed_fpcyqh"), "fp_fpbymx", "fphm");
    ed_fpcyzh = namedEdit(QStringLiteral("ed_fpcyzh"), "fp_fpbymx", "fpzh");
    ed_zhfpdm = namedEdit(QStringLiteral("ed_zhfpdm"), "fp_fpbymx", "chfpdm");
    ed_zhfphm = namedEdit(QStringLiteral("ed_zhfphm"), "fp_fpbymx", "chfphm");
    dtp_rqq = shell::namedDatePicker(QStringLiteral("dtp_rqq"));
    dtp_rqz = shell::namedDatePicker(QStringLiteral("dtp_rqz"));
    ed_kpje = namedEdit(QStringLiteral("ed_kpje"));
    sb_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));

    tv_byml = new QTreeWidget;
    tv_byml->setObjectName(QStringLiteral("tv_byml"));
    tv_byml->setHeaderHidden(true);
    DBGridEh_bymx = shell::resultGrid(QStringLiteral("DBGridEh_bymx"), batchLineColumns());
    DBGridEh_bymx->setForegroundRule([](const QAbstractItemModel &, int, int column) {
        return column == kReversedCodeColumn || column == kReversedNumberColumn ? QColor(Qt::red) : QColor();
    });
    sb_cancel = namedButton(QStringLiteral("撤消报验"), QStringLiteral("sb_cancel"));
    sb_out = namedButton(QStringLiteral("导出报验"), QStringLiteral("sb_out"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *query = new QGridLayout;
    // The returned row is the next free one, and the month, range and button rows placed by hand
    // continue from it.
    int row = addCaptionedFields(query, {{"纳税人识别号:", "lb_qyid", ed_qyid},
                                         {"单位名称：", "lb_dwmc", ed_dwmc},
                                         {"发票类型：", "lb_fplx", cbb_fplx}});
    auto *month = new QHBoxLayout;
    month->addWidget(se_year);
    month->addWidget(se_month);
    query->addWidget(shell::namedLabel(QStringLiteral("开票年月:"), QStringLiteral("lb_kpny")), row, 0);
    query->addLayout(month, row++, 1);
    auto *range = new QHBoxLayout;
    range->addWidget(ed_fpqh);
    range->addWidget(ed_fpzh);
    query->addWidget(shell::namedLabel(QStringLiteral("发票起止:"), QStringLiteral("lb_fpqz")), row, 0);
    query->addLayout(range, row++, 1);
    query->addWidget(sb_find, row, 1);

    auto *issued = group(QStringLiteral("发票开具信息"), QStringLiteral("gb_fpkjxx"));
    (new QVBoxLayout(issued))->addWidget(DBGridEh_fpcy);

    auto *entry = group(QStringLiteral("发票汇总查验数据"), QStringLiteral("gb_hzcysj"));
    auto *entryLayout = new QGridLayout(entry);
    row = addCaptionedFields(entryLayout,
                             {{"发票种类:", "lb_fpzl", ed_fpzl},
                              {"发票代码:", "lb_fpcydm", ed_fpcydm},
                              {"发票份数:", "lb_fpcyfs", ed_fpcyfs},
                              {"起始号码:", "lb_fpcyqh", ed_fpcyqh},
                              {"终止号码:", "lb_fpcyzh", ed_fpcyzh},
                              {"冲红发票代码:", "lb_zhfpdm", ed_zhfpdm},
                              {"冲红发票号码:", "lb_zhfphm", ed_zhfphm},
                              {"所属日期起:", "lb_rqq", dtp_rqq},
                              {"所属日期止:", "lb_rqz", dtp_rqz},
                              {"开票金额:", "lb_kpje", ed_kpje}},
                             2);
    entryLayout->addWidget(sb_save, row, 3);

    auto *batches = group(QStringLiteral("生成汇总查验数据"), QStringLiteral("gb_schzcysj"));
    (new QVBoxLayout(batches))->addWidget(tv_byml);
    auto *lines = group(QStringLiteral("查验明细数据数据"), QStringLiteral("gb_cymxsj"));
    (new QVBoxLayout(lines))->addWidget(DBGridEh_bymx);

    auto *left = new QVBoxLayout;
    left->addLayout(query);
    left->addWidget(issued, 1);
    left->addWidget(entry);
    auto *right = new QVBoxLayout;
    right->addWidget(batches, 1);
    right->addWidget(lines, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sb_cancel);
    buttons->addWidget(sb_out);
    buttons->addWidget(sb_close);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    resize(1100, 700);

    shell::EnterToNext(ed_qyid, ed_dwmc);
    shell::NumericKeyFilter(ed_fpcydm, shell::NumericKeys::Digits, ed_fpcyfs);
    shell::NumericKeyFilter(ed_fpcyfs, shell::NumericKeys::Digits, ed_fpcyzh);
    shell::NumericKeyFilter(ed_fpcyqh, shell::NumericKeys::Digits, ed_fpcyzh);
    shell::NumericKeyFilter(ed_fpcyzh, shell::NumericKeys::Digits, ed_fpcyfs);
    shell::NumericKeyFilter(ed_kpje, shell::NumericKeys::DecimalLf, ed_zhfpdm);
    shell::EnterToNext(ed_zhfpdm, ed_zhfphm);
    shell::WhenLeft(ed_qyid, [this] { taxpayerLeft(); });
    shell::WhenLeft(ed_fpcydm, [this] { codeLeft(); });
    shell::WhenLeft(ed_fpcyqh, [this] { firstNumberLeft(); });
    shell::WhenLeft(ed_fpcyzh, [this] { lastNumberLeft(); });
    shell::WhenLeft(ed_fpcyfs, [this] { countLeft(); });

    shell::DefaultPreviousMonth(se_year, se_month);
    resetEntry();
    // Nothing is recorded, cancelled or submitted before a query confirmed taxpayer and kind.
    sb_save->setEnabled(false);
    sb_cancel->setEnabled(false);
    sb_out->setEnabled(false);

    connect(ed_qyid, &QLineEdit::textChanged, this, &TForm_fpby_hzcy::forgetQuery);
    // Refilling the box in taxpayerLeft changes its text too, so a loaded query is also dropped
    // when the kinds are listed anew.
    connect(cbb_fplx, &QComboBox::currentTextChanged, this, &TForm_fpby_hzcy::forgetQuery);
    connect(sb_find, &QPushButton::clicked, this, &TForm_fpby_hzcy::find);
    connect(sb_save, &QPushButton::clicked, this, &TForm_fpby_hzcy::save);
    connect(sb_cancel, &QPushButton::clicked, this, &TForm_fpby_hzcy::cancelBatch);
    connect(sb_out, &QPushButton::clicked, this, &TForm_fpby_hzcy::submitBatch);
    // Refilling the tree does not count as a click, so rebuildTree has to switch the batch buttons
    // off itself.
    connect(tv_byml, &QTreeWidget::itemClicked, this, &TForm_fpby_hzcy::treeClicked);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

QString TForm_fpby_hzcy::taxpayerText() const
{
    return ed_qyid->text().trimmed();
}

// Drops the result of the last query and everything shown for it, but leaves the entry fields
// alone. m_refusedId is kept as well, because find calls this before it compares the id with it.
void TForm_fpby_hzcy::forgetQuery()
{
    m_taxpayer.clear();
    m_kindCode.clear();
    m_approval.reset();
    sb_save->setEnabled(false);
    sb_cancel->setEnabled(false);
    sb_out->setEnabled(false);
    tv_byml->clear();
    DBGridEh_bymx->clear();
    DBGridEh_fpcy->clear();
}

// Runs when the id field is left, which happens before a click on sb_find is handled. It checks
// the right, shows the registered name and lists the taxpayer's kinds.
void TForm_fpby_hzcy::taxpayerLeft()
{
    const QString id = taxpayerText();
    if (id.isEmpty())
        return;
    // An earlier refusal is forgotten before the new check, so leaving the field again gives the
    // same id another chance.
    m_refusedId.clear();
    try {
        if (!shell::check_czqx(m_context, this, id)) {
            // Remembered so that find, perhaps started by the very click that left the field,
            // returns without checking the same id again.
            m_refusedId = id;
            return;
        }
        const std::optional<QString> name = shell::registeredTaxpayerName(m_context.db(), id);
        if (name)
            ed_dwmc->setText(*name);
        // Emptied for an unregistered id too, so the kinds of the previous taxpayer cannot be
        // chosen for it.
        cbb_fplx->clear();
        if (name) {
            cbb_fplx->addItems(activeKindNames(m_context.db(), id));
            // The operator chooses the kind.
            cbb_fplx->setCurrentIndex(-1);
        }
    } catch (const platform::DbError &e) {
        m_context.prompter().error(this, e.message());
    }
}

// Gives a message only: the text stays as typed and nothing is blocked here. An empty code passes
// without a word.
void TForm_fpby_hzcy::codeLeft()
{
    const QString code = ed_fpcydm->text().trimmed();
    if (!code.isEmpty() && code.size() != kInvoiceCodeLength)
        m_context.prompter().message(this, QStringLiteral("请输入12位发票代码！"));
}

// Changes just the form of the number. Count, amount and dates follow when the last number or the
// count is left.
void TForm_fpby_hzcy::firstNumberLeft()
{
    if (!ed_fpcyqh->text().trimmed().isEmpty())
        ed_fpcyqh->setText(padInvoiceNumber(ed_fpcyqh->text().trimmed()));
}

// Pads the last number, then derives the count from both ends. If either end is not a whole
// number, count and figures stay as they are.
void TForm_fpby_hzcy::lastNumberLeft()
{
    if (!ed_fpcyzh->text().trimmed().isEmpty())
        ed_fpcyzh->setText(padInvoiceNumber(ed_fpcyzh->text().trimmed()));
    const std::optional<qint64> first = wholeNumber(ed_fpcyqh->text());
    const std::optional<qint64> last = wholeNumber(ed_fpcyzh->text());
    if (!first || !last)
        return;
    // Both ends belong to the range, hence the added one: 101 to 150 makes 50 invoices.
    ed_fpcyfs->setText(QString::number(*last - *first + 1));
    showRangeFigures();
}

// Completes the range from its count, the counterpart of lastNumberLeft. Without a first number
// there is nothing to count from, and the last number stays untouched.
void TForm_fpby_hzcy::countLeft()
{
    const std::optional<qint64> first = wholeNumber(ed_fpcyqh->text());
    const std::optional<qint64> last = wholeNumber(ed_fpcyzh->text());
    // The range decides the count; a typed count only sets the end of a range without one.
    if (first && last)
        ed_fpcyfs->setText(QString::number(*last - *first + 1));
    if (!first)
        return;
    const qint64 count = wholeNumber(ed_fpcyfs->text()).value_or(0);
    // First number 101 with a count of 50 ends at 150. When both ends were given, the count was
    // just rewritten from them, so this yields the same last number again.
    ed_fpcyzh->setText(padInvoiceNumber(QString::number(*first + count - 1)));
    showRangeFigures();
}

// Fetches amount and issue dates for the range now in the fields. The kind is the one stored by
// the last find, not the current choice in the box. Both numbers are padded here again, so the
// query does not depend on the leave handlers having done it.
void TForm_fpby_hzcy::showRangeFigures()
{
    try {
        const RangeFigures figures = rangeFigures(
            m_context.db(), taxpayerText(), m_kindCode, ed_fpcydm->text(),
            padInvoiceNumber(ed_fpcyqh->text().trimmed()), padInvoiceNumber(ed_fpcyzh->text().trimmed()));
        ed_kpje->setText(shell::formatAmountWithZero(figures.amount));
        // A range without an issue date leaves the pickers on the dates they had.
        if (figures.firstIssued)
            dtp_rqq->setDate(*figures.firstIssued);
        if (figures.lastIssued)
            dtp_rqz->setDate(*figures.lastIssued);
    } catch (const platform::DbError &e) {
        m_context.prompter().error(this, e.message());
    }
}

void TForm_fpby_hzcy::find()
{
    const QString id = taxpayerText();
    const QString kindName = cbb_fplx->currentText().trimmed();
    // Cleared ahead of the checks, so each early return below leaves no stored query and all three
    // action buttons off.
    forgetQuery();
    if (id.isEmpty())
        return;
    platform::Prompter &prompter = m_context.prompter();
    platform::DbSession &db = m_context.db();
    if (id == m_refusedId)
        return;
    try {
        if (!shell::check_czqx(m_context, this, id))
            return;
        const shell::DateTimeRange month = shell::monthRange(se_year->value(), se_month->value());
        const QString kind = kindName.isEmpty() ? QString() : kindCodeByName(db, kindName);
        // An approval belongs to a taxpayer and a kind, so none is looked up until a kind is
        // chosen.
        const std::optional<SummaryApproval> approval =
            kind.isEmpty() ? std::nullopt : summaryApproval(db, id, kind);
        if (approval) {
            ed_fpzl->setText(approval->paperKind);
            ed_fpzl->setReadOnly(true);
        } else if (const std::optional<QString> item =
                       kind.isEmpty() ? std::nullopt : approvedTaxItemMissing(db, id, kind)) {
            // The approval is there; what stops the export is its tax item missing in the code table.
            prompter.message(this, QStringLiteral("税目代码表（dy_sm）中没有该户核定的征收品目 %1，无法导出！"
                                                  "请先导入税种税目代码。")
                                       .arg(*item));
        } else {
            prompter.message(this, kNoApproval);
        }
        // Stored even without an approval: the batches already made can then still be listed and
        // cancelled, while saving stays off and submitBatch refuses.
        m_taxpayer = id;
        m_kindCode = kind;
        m_approval = approval;
        if (kind.isEmpty()) {
            prompter.message(this, QStringLiteral("请选择发票类型！"));
        } else {
            // The list of unverified invoices below is opened either way; only recording needs the
            // approval.
            sb_save->setEnabled(approval.has_value());
            DBGridEh_fpcy->open(db, unverifiedInvoicesQuery(id, kind, month), unverifiedInvoicesOrder());
            // Proposes where to go on by filling in the code and the first number. The end of the
            // range is left to the operator.
            if (const std::optional<NextRange> next = nextUnverifiedRange(db, id, kind, month)) {
                ed_fpcydm->setText(next->code);
                ed_fpcyqh->setText(next->firstNumber);
            }
        }
        rebuildTree();
    } catch (const platform::DbError &e) {
        // The failure may have come after the state was stored and the grid filled, so the
        // half-loaded query is dropped as a whole.
        forgetQuery();
        prompter.error(this, e.message());
    }
}

// Builds three levels: the root, a node for each batch and below it one node for each line number.
// A DbError is not caught here but passes to the caller, so each caller needs its own handler.
void TForm_fpby_hzcy::rebuildTree()
{
    tv_byml->clear();
    DBGridEh_bymx->clear();
    sb_cancel->setEnabled(false);
    sb_out->setEnabled(false);
    auto *root = new QTreeWidgetItem(tv_byml, {QStringLiteral("发票报验")});
    for (const SummaryBatch &batch : openSummaryBatches(m_context.db(), m_taxpayer, m_kindCode)) {
        auto *node = new QTreeWidgetItem(root, {batch.day});
        // The node's caption is only the day; the actions take the batch by its key.
        node->setData(0, Qt::UserRole, batch.key);
        for (int number : batch.lineNumbers)
            new QTreeWidgetItem(node, {QString::number(number)});
    }
    tv_byml->expandAll();
}

// Accepts the middle level only: the root has no parent, and a line node has a grandparent. The
// pointer is valid until the tree is next cleared, so it must not be kept across rebuildTree.
QTreeWidgetItem *TForm_fpby_hzcy::selectedBatch() const
{
    QTreeWidgetItem *item = tv_byml->currentItem();
    if (!item || !item->parent() || item->parent()->parent())
        return nullptr;
    return item;
}

// Goes by the current item instead of the clicked one passed in, so the buttons are set for the
// same batch that cancelBatch and submitBatch will find through selectedBatch.
void TForm_fpby_hzcy::treeClicked(QTreeWidgetItem *)
{
    QTreeWidgetItem *batch = selectedBatch();
    if (!batch) {
        sb_cancel->setEnabled(false);
        sb_out->setEnabled(false);
        return;
    }
    try {
        const bool hasLines =
            DBGridEh_bymx->open(m_context.db(), batchLinesQuery(batch->data(0, Qt::UserRole).toString()),
                                batchLinesOrder()) > 0;
        // A batch without lines can still be cancelled, but there is nothing to submit.
        sb_cancel->setEnabled(true);
        sb_out->setEnabled(hasLines);
    } catch (const platform::DbError &e) {
        // After a failed read neither action is offered; a new click on the batch tries again.
        sb_cancel->setEnabled(false);
        sb_out->setEnabled(false);
        m_context.prompter().error(this, e.message());
    }
}

// Taxpayer, kind and approval come from the last query, everything else from the fields as typed,
// which checkSummaryLine has to judge. If any of the three is missing, the press amounts to a new
// query.
void TForm_fpby_hzcy::save()
{
    if (!m_taxpayer.isEmpty() && !m_kindCode.isEmpty() && m_approval) {
        SummaryLine line;
        line.taxpayerId = m_taxpayer;
        line.kindCode = m_kindCode;
        line.approval = *m_approval;
        line.code = ed_fpcydm->text();
        line.firstNumber = ed_fpcyqh->text();
        line.lastNumber = ed_fpcyzh->text();
        line.count = ed_fpcyfs->text();
        line.amount = ed_kpje->text();
        line.reversedCode = ed_zhfpdm->text();
        line.reversedNumber = ed_zhfphm->text();
        line.periodStart = dtp_rqq->date();
        line.periodEnd = dtp_rqz->date();
        platform::Prompter &prompter = m_context.prompter();
        // When the check throws, this keeps its initial values and the code below still tests it,
        // so LineCheck has to start with ok false.
        LineCheck check;
        try {
            check = checkSummaryLine(m_context.db(), line);
        } catch (const platform::DbError &e) {
            prompter.error(this, e.message());
        }
        // Message and verdict are tested separately, so a check can tell the operator something
        // and still let the line be recorded.
        if (!check.message.isEmpty())
            prompter.message(this, check.message);
        if (check.ok) {
            const QString operatorCode = m_context.login().currentOperatorCode;
            const shell::OfficeList offices = m_context.login().operateOffices;
            // The entry is reset only after a successful save. Otherwise the last number, amount
            // and reversed invoice stay as typed, though the find that follows may replace the
            // code and first number with its proposal.
            if (shell::SaveInTransaction(
                    m_context.db(),
                    {prompter, this, QStringLiteral("保存成功"), QStringLiteral("保存失败！")},
                    [&] { recordSummaryLine(m_context.db(), line, operatorCode, offices); }))
                resetEntry();
        }
    }
    // Whatever became of the press, the list, the proposed next range and the tree are fresh.
    find();
}

void TForm_fpby_hzcy::cancelBatch()
{
    QTreeWidgetItem *batch = selectedBatch();
    if (!batch)
        return;
    DBGridEh_bymx->clear();
    // Copied before rebuildTree deletes the node it comes from.
    const QString key = batch->data(0, Qt::UserRole).toString();
    platform::DbSession &db = m_context.db();
    if (!shell::SaveInTransaction(
            db,
            {m_context.prompter(), this, QStringLiteral("报验撤消成功！"), QStringLiteral("报验撤消失败！")},
            [&] {
                // Runs inside the transaction and ahead of the cancellation, so an exception
                // raised here keeps cancelSummaryBatch from being reached.
                shell::requireOperateRight(db, m_context.login().operateOffices, m_taxpayer);
                cancelSummaryBatch(db, m_taxpayer, m_kindCode, key);
            }))
        return;
    // The cancellation has already succeeded by now. A failure to reload the tree is caught on its
    // own, so it is not reported as a failed cancellation.
    try {
        rebuildTree();
    } catch (const platform::DbError &e) {
        m_context.prompter().error(this, e.message());
    }
}

void TForm_fpby_hzcy::submitBatch()
{
    QTreeWidgetItem *batch = selectedBatch();
    if (!batch)
        return;
    // The request carries the tax item of the approval the query loaded.
    if (!m_approval) {
        // sb_out goes by the batch's lines alone, so a batch can get this far although the query
        // found no approval.
        m_context.prompter().message(this, kNoApproval);
        return;
    }
    // On false the tree keeps its content and selection, so the same batch can be submitted again.
    if (!submitSummaryBatch(m_context, this, m_taxpayer, m_kindCode, batch->data(0, Qt::UserRole).toString(),
                            *m_approval))
        return;
    try {
        rebuildTree();
    } catch (const platform::DbError &e) {
        m_context.prompter().error(this, e.message());
    }
}

// Leaves ed_fpcydm and ed_fpzl as they are, as the next range may well have the same code and
// paper kind.
void TForm_fpby_hzcy::resetEntry()
{
    for (QLineEdit *edit : {ed_fpcyqh, ed_fpcyzh, ed_zhfpdm, ed_zhfphm, ed_kpje})
        edit->clear();
    // A count of one makes a single invoice the default: with first number 101, leaving the count
    // field gives 101 as the last number too.
    ed_fpcyfs->setText(QStringLiteral("1"));
    dtp_rqq->setDate(QDate::currentDate());
    dtp_rqz->setDate(QDate::currentDate());
}

} // namespace invoices
