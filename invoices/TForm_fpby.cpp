/*
 * Lets an operator confirm a taxpayer, settle on an invoice kind and then generate, inspect,
 * cancel or submit that taxpayer's detail batches. find stores the confirmed id; the kind comes
 * from find when the taxpayer has a single one, otherwise from chooseKind, and both refill the
 * batch tree. Selecting a batch loads its lines, which decides whether it can be submitted. The
 * actions hand the stored id and kind to DetailVerification or DetailSubmission and refill the
 * tree on success. Editing the taxpayer id drops the confirmation together with the tree and the
 * lines.
 */
#include "invoices/TForm_fpby.h"

#include "invoices/CaptionedFields.h"
#include "invoices/DetailSubmission.h"
#include "invoices/DetailVerification.h"
#include "platform/db/DbSession.h"
#include "platform/db/QueryBuilder.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/GridColumns.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace invoices {

using shell::gridColumn;

using platform::DbError;
using platform::DbSession;
using platform::GridColumn;

namespace {

// The tree node of a batch holds the batch key; its caption is only the month.
constexpr int kBatchKeyRole = Qt::UserRole;
// Columns of the line grid shown in red: the reversed invoice of a red-letter line.
constexpr int kReversedCodeColumn = 11;
// Both numbers are zero-based positions in lineColumns, where the reversed code and number are the
// twelfth and thirteenth entries; they must move when a column is inserted before them.
constexpr int kReversedNumberColumn = 12;

// The inner line edit is looked up as a child because QAbstractSpinBox keeps its own accessor for
// it protected.
QSpinBox *spinBox(const QString &name, int from, int to)
{
    auto *box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(from, to);
    // Spin buttons only: a typed year or month could name a period nobody meant.
    if (auto *edit = box->findChild<QLineEdit *>())
        edit->setReadOnly(true);
    return box;
}

// Shows the issue date of a line as "yyyymmdd", the way the central system writes dates.
class CompactDateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the displayed text changes, the model keeps its value: what the base class renders as
    // 2024-03-05 appears as 20240305. A separator other than the hyphen would stay.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        return QStyledItemDelegate::displayText(value, locale).remove(QLatin1Char('-'));
    }
};

// The order must match the select list in showBatch, field for field. The sum expressions use the
// alias b, which is the one that query gives to fp_fpbymx.
QList<GridColumn> lineColumns()
{
    using Kind = GridColumn::Kind;
    using Footer = GridColumn::Footer;
    return {gridColumn("发票编码", 70, Kind::Text, Footer::Label),
            gridColumn("发票代码", 100, Kind::Text, Footer::Count),
            gridColumn("发票号码", 80),
            gridColumn("使用方式", 60),
            gridColumn("营业税税目", 80),
            gridColumn("填开项目", 160),
            gridColumn("填开金额", 90, Kind::Number, Footer::Sum, "b.kpje"),
            gridColumn("应税金额", 90, Kind::Number, Footer::Sum, "b.ysje"),
            gridColumn("重大项目编码", 90),
            gridColumn("填开日期", 80, Kind::Date),
            gridColumn("备注", 120),
            gridColumn("被红冲发票代码", 100),
            gridColumn("被红冲发票号码", 100)};
}

} // namespace

TForm_fpby::TForm_fpby(shell::AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpby"));
    setWindowTitle(QStringLiteral("发票明细查验管理"));

    const int thisYear = QDate::currentDate().year();
    ed_qyid = shell::namedEdit(QStringLiteral("ed_qyid"), "fp_fpbyzb", "qy_id");
    ed_dwmc = shell::namedEdit(QStringLiteral("ed_dwmc"));
    ed_dwmc->setReadOnly(true);
    lb_fplx = shell::namedLabel(QStringLiteral("发票类型："), QStringLiteral("lb_fplx"));
    cbb_fplx = shell::namedCombo(QStringLiteral("cbb_fplx"));
    cbb_fplx->setMinimumContentsLength(12);
    // The current year is always within reach, and five years back.
    se_year = spinBox(QStringLiteral("se_year"), thisYear - 5, thisYear);
    se_month = spinBox(QStringLiteral("se_month"), 1, 12);
    sb_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    sb_save = shell::namedButton(QStringLiteral("生成报验"), QStringLiteral("sb_save"));
    sb_cancel = shell::namedButton(QStringLiteral("撤消报验"), QStringLiteral("sb_cancel"));
    sb_out = shell::namedButton(QStringLiteral("导出报验"), QStringLiteral("sb_out"));
    sb_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    tv_byml = new QTreeWidget;
    tv_byml->setObjectName(QStringLiteral("tv_byml"));
    tv_byml->setHeaderHidden(true);
    DBGridEh_bymx = shell::resultGrid(QStringLiteral("DBGridEh_bymx"), lineColumns());
    // Column 9 is 填开日期, counted from zero in lineColumns. The view does not take ownership of a
    // delegate, so the grid is made its parent.
    DBGridEh_bymx->view()->setItemDelegateForColumn(9, new CompactDateDelegate(DBGridEh_bymx));
    DBGridEh_bymx->setForegroundRule([](const QAbstractItemModel &, int, int column) {
        return column == kReversedCodeColumn || column == kReversedNumberColumn ? QColor(Qt::red) : QColor();
    });

    auto *fields = new QGridLayout;
    addCaptionedFields(fields, {{"纳税人识别号:", "lb_qyid", ed_qyid}, {"单位名称：", "lb_dwmc", ed_dwmc}});
    fields->addWidget(sb_find, 0, 2);
    fields->addWidget(lb_fplx, 2, 0);
    fields->addWidget(cbb_fplx, 2, 1);
    auto *period = new QHBoxLayout;
    period->addWidget(se_year);
    period->addWidget(se_month);
    fields->addWidget(shell::namedLabel(QStringLiteral("报验年月："), QStringLiteral("lb_bynf")), 3, 0);
    fields->addLayout(period, 3, 1);

    auto *batches = new QGroupBox(QStringLiteral("生成信息"));
    batches->setObjectName(QStringLiteral("gb_scxx"));
    auto *batchLayout = new QVBoxLayout(batches);
    batchLayout->addWidget(tv_byml);
    auto *lines = new QGroupBox(QStringLiteral("报验数据"));
    lines->setObjectName(QStringLiteral("gb_bysj"));
    auto *lineLayout = new QVBoxLayout(lines);
    lineLayout->addWidget(DBGridEh_bymx);

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(batches, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(lines, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {sb_save, sb_cancel, sb_out, sb_close})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    shell::DefaultPreviousMonth(se_year, se_month);
    // A click on 查询 completes the id itself, so the leave handler waits for it.
    shell::WhenLeft(
        ed_qyid, [this] { shell::CompleteTaxpayerId(ed_qyid, shell::IdCompletion::Below15Keep8, m_context); },
        {sb_find});
    shell::EnterToNext(ed_qyid, sb_find);
    // This fires for text set by code as well as for typing, which is why find completes the id
    // before it stores anything.
    connect(ed_qyid, &QLineEdit::textChanged, this, [this] { forgetConfirmedTaxpayer(); });
    connect(cbb_fplx, &QComboBox::currentIndexChanged, this, [this] { chooseKind(); });
    // Following the current item rather than clicks means that moving through the tree with the
    // keyboard loads a batch too.
    connect(tv_byml, &QTreeWidget::currentItemChanged, this, [this] { showBatch(); });
    connect(sb_find, &QPushButton::clicked, this, [this] { find(); });
    connect(sb_save, &QPushButton::clicked, this, [this] { generate(); });
    connect(sb_cancel, &QPushButton::clicked, this, [this] { cancelBatch(); });
    connect(sb_out, &QPushButton::clicked, this, [this] { submitBatch(); });
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
    // Has to come after the widgets are created, since it clears and disables them; it gives the
    // new window the same state as an edited id.
    forgetConfirmedTaxpayer();
}

// Without a confirmed id, rebuildTree, generate, cancelBatch and submitBatch all return before
// reaching the database, so the state is closed even apart from the disabled buttons.
void TForm_fpby::forgetConfirmedTaxpayer()
{
    m_confirmedId.clear();
    m_kindCode.clear();
    m_kindName.clear();
    tv_byml->clear();
    DBGridEh_bymx->clear();
    sb_save->setEnabled(false);
    sb_cancel->setEnabled(false);
    sb_out->setEnabled(false);
}

// An id counts as confirmed only when it passes check_czqx and the unit query returns a row. A
// refused or unregistered id leaves the window as forgetConfirmedTaxpayer set it.
void TForm_fpby::find()
{
    // Completion may rewrite the edit, and the change signal would then wipe a confirmation made
    // earlier in this method, so it has to come first.
    shell::CompleteTaxpayerId(ed_qyid, shell::IdCompletion::Below15Keep8, m_context);
    forgetConfirmedTaxpayer();
    const QString id = ed_qyid->text().trimmed();
    try {
        if (id.isEmpty() || !shell::check_czqx(m_context, this, id))
            return;
        const QVariantMap binds{{QStringLiteral("qyid"), DbSession::keyText(id)},
                                {QStringLiteral("syzt"), QStringLiteral("01")}};
        // The inner join means that a unit whose swjgbm has no row in dy_swjg is not found either.
        QSqlQuery unit = m_context.db().exec(QStringLiteral("select a.dwmc,b.swjgmc from dy_kpdw a,dy_swjg b "
                                                            "where a.swjgbm=b.swjgbm and a.qy_id=:qyid"),
                                             binds);
        if (!unit.next())
            return;
        ed_dwmc->setText(unit.value(0).toString());
        m_confirmedId = id;
        sb_save->setEnabled(true);

        QStringList names;
        QStringList codes;
        QSqlQuery kinds =
            m_context.db().exec(QStringLiteral("select a.fplxmc,b.fplxbm from bm_fplx a,dy_kpzg b "
                                               "where a.fplxbm=b.fplxbm and b.qy_id=:qyid and "
                                               "b.syzt=:syzt order by b.fplxbm,b.rdwdh"),
                                binds);
        // Both lists grow in step, so the same position in each belongs to the same row; the
        // single-kind case below relies on it.
        while (kinds.next()) {
            names << kinds.value(0).toString();
            codes << kinds.value(1).toString();
        }
        {
            // The id is already confirmed here, and addItems on an empty box selects its first
            // entry. Unblocked, that would run chooseKind and load batches for a kind nobody
            // picked.
            const QSignalBlocker quiet(cbb_fplx);
            cbb_fplx->clear();
            cbb_fplx->addItems(names);
            // With no entry selected, picking even the first one is a change and reaches
            // chooseKind.
            cbb_fplx->setCurrentIndex(-1);
        }
        // A taxpayer of a single kind needs no choice; with several the operator chooses one.
        const bool single = names.size() == 1;
        // A taxpayer without any kind also gets the box, but empty; m_kindCode then stays empty
        // and generate asks for a kind.
        lb_fplx->setVisible(!single);
        cbb_fplx->setVisible(!single);
        if (single) {
            m_kindName = names.first();
            m_kindCode = codes.first();
        }
        // With several kinds m_kindCode is still empty at this point, so the call merely clears
        // the tree until chooseKind runs it again.
        rebuildTree();
    } catch (const DbError &e) {
        m_context.prompter().error(this, e.message());
    }
}

// The box holds names only, so the code is looked up by name. Should two kinds share a name, the
// ordering puts the lowest code first.
void TForm_fpby::chooseKind()
{
    if (m_confirmedId.isEmpty())
        return;
    try {
        const QString name = cbb_fplx->currentText();
        const QVariant code = m_context.db().scalar(
            QStringLiteral("select fplxbm from bm_fplx where fplxmc=:fplxmc order by fplxbm"),
            {{QStringLiteral("fplxmc"), DbSession::keyText(name)}});
        m_kindCode = code.toString();
        m_kindName = name;
        rebuildTree();
    } catch (const DbError &e) {
        m_context.prompter().error(this, e.message());
    }
}

// Builds two levels, the kind as root and one child for each batch. Clearing deletes the old
// nodes, so no node pointer may be kept across this call.
void TForm_fpby::rebuildTree()
{
    tv_byml->clear();
    if (m_confirmedId.isEmpty() || m_kindCode.isEmpty())
        return;
    try {
        auto *root = new QTreeWidgetItem(tv_byml, QStringList(m_kindName));
        root->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
        for (const DetailBatch &batch : detailBatches(m_context.db(), m_confirmedId, m_kindCode)) {
            auto *node = new QTreeWidgetItem(root, QStringList(batch.ssrq));
            node->setData(0, kBatchKeyRole, batch.key);
            node->setIcon(0, style()->standardIcon(batch.submitted ? QStyle::SP_DialogApplyButton
                                                                   : QStyle::SP_FileIcon));
        }
        tv_byml->expandAll();
    } catch (const DbError &e) {
        m_context.prompter().error(this, e.message());
    }
}

// The root has no parent, which tells it from a batch. Nothing selected and root selected both
// give an empty key, so callers need a single test.
QString TForm_fpby::selectedBatchKey() const
{
    const QTreeWidgetItem *item = tv_byml->currentItem();
    return item && item->parent() ? item->data(0, kBatchKeyRole).toString() : QString();
}

void TForm_fpby::showBatch()
{
    const QString key = selectedBatchKey();
    // Submitting stays off until the lines have arrived. An empty batch or a failed read can
    // therefore be cancelled but not submitted.
    sb_out->setEnabled(false);
    sb_cancel->setEnabled(!key.isEmpty());
    if (key.isEmpty())
        return;
    try {
        // The fields follow lineColumns: kprq stands at index 9 for the date delegate, chfpdm and
        // chfphm at 11 and 12 for the red text.
        const platform::QueryBuilder query(
            QStringLiteral("b.fpbm,b.fpdm,b.fphm,b.syfs,b.yyssm,b.kpxm,b.kpje,b.ysje,b.zdxmbm,b.kprq,b.bz,"
                           "b.chfpdm,b.chfphm"),
            QStringLiteral("from fp_fpbymx b where b.wdh_byzb=:key"), {{QStringLiteral("key"), key}});
        sb_out->setEnabled(DBGridEh_bymx->open(m_context.db(), query, QStringLiteral("b.wdxh")) > 0);
    } catch (const DbError &e) {
        m_context.prompter().error(this, e.message());
    }
}

void TForm_fpby::generate()
{
    // The lines on show belong to an earlier selection, not to the batch about to be made.
    DBGridEh_bymx->clear();
    if (m_confirmedId.isEmpty())
        return;
    if (m_kindCode.isEmpty()) {
        m_context.prompter().message(this, QStringLiteral("请选择发票类型！"));
        return;
    }
    // Year and month are read at the moment of the press, while id and kind are the stored ones.
    // An empty key means there is no new batch to show, and the tree stays.
    const QString key = DetailVerification(m_context, this)
                            .generate(m_confirmedId, m_kindCode, se_year->value(), se_month->value());
    if (!key.isEmpty())
        rebuildTree();
}

void TForm_fpby::cancelBatch()
{
    // The key is copied out of the node, so it outlives the nodes that rebuildTree deletes.
    const QString key = selectedBatchKey();
    if (key.isEmpty() || m_confirmedId.isEmpty())
        return;
    DBGridEh_bymx->clear();
    // If this returns false, the tree and its selection stay, and the operator can press the
    // button again.
    if (DetailVerification(m_context, this).cancel(m_confirmedId, m_kindCode, key))
        rebuildTree();
}

void TForm_fpby::submitBatch()
{
    const QString key = selectedBatchKey();
    if (key.isEmpty() || m_confirmedId.isEmpty())
        return;
    // Unlike cancelBatch, the lines stay on screen when this does not succeed, because the grid is
    // cleared only afterwards.
    if (!DetailSubmission(m_context, this).submit(m_confirmedId, m_kindCode, key))
        return;
    // The submitted batch shows as such, and nothing is selected for the buttons to act on.
    DBGridEh_bymx->clear();
    rebuildTree();
    sb_out->setEnabled(false);
    sb_cancel->setEnabled(false);
}

} // namespace invoices
