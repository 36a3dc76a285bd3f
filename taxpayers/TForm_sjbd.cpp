/*
 * Compares a taxpayer's invoiced total with the tax it declared over a span of months, and offers
 * to suspend its invoicing. The work goes through stages, each unlocking the next button: an
 * accepted taxpayer unlocks extraction, extracted declarations unlock the calculation, and a
 * calculation that offers suspension unlocks the suspension. Editing the taxpayer's id locks all
 * three again, and editing the rate locks the suspension. m_confirmedId ties the stages together:
 * it is set only after the checks have passed, and extraction and suspension use it instead of the
 * text in the field. The totals travel between the stages as text in the read-only figure fields.
 */
#include "taxpayers/TForm_sjbd.h"

#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "taxpayers/DeclaredTaxComparison.h"
#include "taxpayers/TForm_sjbd_qyid.h"
#include "taxpayers/TForm_sjbd_sz.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedLabel;

namespace {

// Sets the range before the value, since a new QSpinBox runs from 0 to 99: with the order
// reversed, a year such as 2024 would be cut to 99.
QSpinBox *spinBox(const QString &name, int from, int to, int value)
{
    auto *box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(from, to);
    box->setValue(value);
    return box;
}

// The field cannot be typed into, so its text comes from this window alone. That matters because
// compare reads the totals back from these fields.
QLineEdit *figure(const QString &name)
{
    QLineEdit *edit = shell::namedEdit(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// A figure as displayed; an empty text counts as 0.
double shownNumber(const QLineEdit *edit)
{
    return edit->text().trimmed().toDouble();
}

} // namespace

TForm_sjbd::TForm_sjbd(shell::AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_sjbd"));
    setWindowTitle(QStringLiteral("纳税申报与发票开票数据比对"));

    // Taken once so that the years and months of both ends start from the same day. The span
    // begins as the current month alone, which counts as one month to compare.
    const QDate today = QDate::currentDate();
    ed_qyid = shell::namedEdit(QStringLiteral("ed_qyid"), "dy_kpdw", "qy_id");
    ed_qyid->setToolTip(QStringLiteral("双击查询"));
    bsSkinButton1 = namedButton(QStringLiteral("纳税人识别号"), QStringLiteral("bsSkinButton1"));
    ed_dwmc = shell::namedEdit(QStringLiteral("ed_dwmc"));
    ed_dwmc->setReadOnly(true);
    spe_year1 = spinBox(QStringLiteral("spe_year1"), today.year() - 5, today.year(), today.year());
    spe_month1 = spinBox(QStringLiteral("spe_month1"), 1, 12, today.month());
    spe_year2 = spinBox(QStringLiteral("spe_year2"), today.year() - 5, today.year(), today.year());
    spe_month2 = spinBox(QStringLiteral("spe_month2"), 1, 12, today.month());
    lv_fplx = new QTreeWidget;
    lv_fplx->setObjectName(QStringLiteral("lv_fplx"));
    lv_fplx->setRootIsDecorated(false);
    lv_fplx->setHeaderLabels({QStringLiteral("发票编码"), QStringLiteral("发票类型名称")});
    lv_fplx->setMaximumHeight(90);
    cb_sz = shell::namedCheck(QStringLiteral("选择税种"), QStringLiteral("cb_sz"));
    ed_sl = shell::namedEdit(QStringLiteral("ed_sl"));
    sb_check = namedButton(QStringLiteral("提取数据"), QStringLiteral("sb_check"));
    ed_fp = figure(QStringLiteral("ed_fp"));
    ed_sb = figure(QStringLiteral("ed_sb"));
    lb_jg = namedLabel(QStringLiteral("比对结果："), QStringLiteral("lb_jg"));
    ed_jg = figure(QStringLiteral("ed_jg"));
    sb_calc = namedButton(QStringLiteral("计算结果"), QStringLiteral("sb_calc"));
    sb_stop = namedButton(QStringLiteral("暂停开票"), QStringLiteral("sb_stop"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    DBGridEh_fpkp = shell::resultGrid(QStringLiteral("DBGridEh_fpkp"), invoicesColumns());
    DBGridEh_sbkp = shell::resultGrid(QStringLiteral("DBGridEh_sbkp"), declarationsColumns());
    sb_ts = new QStatusBar;
    sb_ts->setObjectName(QStringLiteral("sb_ts"));
    sb_ts->setSizeGripEnabled(false);

    pl_top = new QWidget;
    pl_top->setObjectName(QStringLiteral("pl_top"));
    auto *fields = new QGridLayout;
    fields->addWidget(bsSkinButton1, 0, 0);
    fields->addWidget(ed_qyid, 0, 1, 1, 3);
    fields->addWidget(namedLabel(QStringLiteral("纳税人名称："), QStringLiteral("lb_dwmc")), 0, 4);
    fields->addWidget(ed_dwmc, 0, 5, 1, 4);
    fields->addWidget(namedLabel(QStringLiteral("发票开具日期:"), QStringLiteral("lb_kjrq")), 1, 0);
    auto *span = new QHBoxLayout;
    span->addWidget(spe_year1);
    span->addWidget(namedLabel(QStringLiteral("年"), QStringLiteral("lb_year1")));
    span->addWidget(spe_month1);
    span->addWidget(namedLabel(QStringLiteral("月"), QStringLiteral("lb_month1")));
    span->addWidget(namedLabel(QStringLiteral("---"), QStringLiteral("lb_to")));
    span->addWidget(spe_year2);
    span->addWidget(namedLabel(QStringLiteral("年"), QStringLiteral("lb_year2")));
    span->addWidget(spe_month2);
    span->addWidget(namedLabel(QStringLiteral("月"), QStringLiteral("lb_month2")));
    span->addStretch(1);
    fields->addLayout(span, 1, 1, 1, 8);
    fields->addWidget(namedLabel(QStringLiteral("发票名称："), QStringLiteral("lb_fplx")), 2, 0);
    fields->addWidget(lv_fplx, 2, 1, 1, 6);
    fields->addWidget(cb_sz, 2, 7);
    fields->addWidget(namedLabel(QStringLiteral("税  率："), QStringLiteral("lb_sl")), 3, 0);
    fields->addWidget(ed_sl, 3, 1);
    fields->addWidget(namedLabel(QStringLiteral("发票开具合计："), QStringLiteral("lb_fp")), 4, 0);
    fields->addWidget(ed_fp, 4, 1, 1, 2);
    fields->addWidget(namedLabel(QStringLiteral("申报营业税合计："), QStringLiteral("lb_sb")), 4, 3);
    fields->addWidget(ed_sb, 4, 4, 1, 2);
    fields->addWidget(lb_jg, 4, 6);
    fields->addWidget(ed_jg, 4, 7, 1, 2);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {sb_check, sb_calc, sb_stop, sb_close})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *topLayout = new QHBoxLayout(pl_top);
    topLayout->addLayout(fields, 1);
    topLayout->addLayout(buttons);
    topLayout->setContentsMargins(0, 0, 10, 0);

    auto *invoices = new QGroupBox(QStringLiteral("发票开具数据"));
    invoices->setObjectName(QStringLiteral("gb_fpkp"));
    (new QVBoxLayout(invoices))->addWidget(DBGridEh_fpkp);
    auto *declarations = new QGroupBox(QStringLiteral("纳税申报数据"));
    declarations->setObjectName(QStringLiteral("gb_sbkp"));
    (new QVBoxLayout(declarations))->addWidget(DBGridEh_sbkp);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pl_top);
    layout->addWidget(invoices, 1);
    layout->addWidget(declarations, 1);
    layout->addWidget(sb_ts);
    resize(900, 680);

    ed_qyid->clear();
    ed_dwmc->clear();
    ed_sl->clear();
    // compare parses these texts, so they start as a number instead of blank.
    for (QLineEdit *e : {ed_fp, ed_sb, ed_jg})
        e->setText(QStringLiteral("0"));
    // Nothing is extracted before a taxpayer has been accepted.
    sb_check->setEnabled(false);
    sb_calc->setEnabled(false);
    sb_stop->setEnabled(false);

    shell::EnterToNext(ed_qyid, ed_sl);
    shell::NumericKeyFilter(ed_sl, shell::NumericKeys::Decimal);
    shell::WhenLeft(ed_qyid, [this] { checkTaxpayer(); }, {bsSkinButton1});
    shell::WhenLeft(ed_sl, [this] { showDifference(); }, {sb_calc});
    // The filter adds the double click, the pointer hint and the caption reset, for which
    // QLineEdit has no signals.
    ed_qyid->installEventFilter(this);
    pl_top->installEventFilter(this);

    // textEdited is emitted for typing but not for setText, so code that changes the id has to
    // call forgetTaxpayer itself, as pickTaxpayer does.
    connect(ed_qyid, &QLineEdit::textEdited, this, &TForm_sjbd::forgetTaxpayer);
    // The suspension rests on the figures of the last calculation.
    connect(ed_sl, &QLineEdit::textEdited, this, [this] { sb_stop->setEnabled(false); });
    connect(bsSkinButton1, &QPushButton::clicked, this, &TForm_sjbd::pickTaxpayer);
    connect(cb_sz, &QCheckBox::toggled, this, &TForm_sjbd::pickTaxKinds);
    connect(sb_check, &QPushButton::clicked, this, &TForm_sjbd::extract);
    connect(sb_calc, &QPushButton::clicked, this, &TForm_sjbd::calculate);
    connect(sb_stop, &QPushButton::clicked, this, &TForm_sjbd::suspend);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

// Handles events of the id field and of the top panel that surrounds it. Only the double click is
// consumed; the others are acted on and then passed to QDialog, so focus and hover keep their
// usual effect.
bool TForm_sjbd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ed_qyid) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            pickTaxpayer();
            // Returning true keeps the double click from the edit, which would otherwise select a
            // word after the picker has closed.
            return true;
        case QEvent::FocusIn:
            // compare writes its verdict into this caption; going back to the id field puts the
            // neutral caption in its place.
            lb_jg->setText(QStringLiteral("比对结果"));
            break;
        case QEvent::Enter:
            sb_ts->showMessage(QStringLiteral("双击查询微机编码"));
            break;
        default:
            break;
        }
    } else if (watched == pl_top && event->type() == QEvent::Enter) {
        sb_ts->clearMessage();
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the picker and then checks the id in the field, whether or not something was picked. After
// a cancel or a pick of the same id, an already confirmed taxpayer keeps its data, because
// checkTaxpayer returns early for it.
void TForm_sjbd::pickTaxpayer()
{
    TForm_sjbd_qyid picker(m_context, this);
    if (picker.exec() == QDialog::Accepted && picker.pickedId() != ed_qyid->text()) {
        ed_qyid->setText(picker.pickedId());
        // setText does not emit textEdited, so the old taxpayer's name and unlocked buttons have
        // to be dropped here.
        forgetTaxpayer();
    }
    // The button does the edit's work: the id now in the field is checked.
    checkTaxpayer();
}

// Acts only when the box becomes ticked and an id is present. An empty m_taxKinds stands for every
// kind, so a cancelled picker widens the comparison to all of them.
void TForm_sjbd::pickTaxKinds(bool ticked)
{
    if (!ticked || ed_qyid->text().trimmed().isEmpty())
        return;
    // Showing the picker forgets the earlier choice; "取消" leaves none.
    m_taxKinds.clear();
    TForm_sjbd_sz picker(m_context, ed_qyid->text().trimmed(), this);
    if (picker.exec() == QDialog::Accepted)
        m_taxKinds = picker.chosenCodes();
}

// Drops the confirmation and locks every later stage. The grids and figures keep their contents
// here; checkTaxpayer resets them once another taxpayer has been accepted.
void TForm_sjbd::forgetTaxpayer()
{
    m_confirmedId.clear();
    ed_dwmc->clear();
    sb_check->setEnabled(false);
    sb_calc->setEnabled(false);
    sb_stop->setEnabled(false);
}

// Accepts the id in the field or leaves the window locked. The confirmation is dropped first and
// set again only after the permission check, the name lookup and the list of granted kinds have
// all gone through. Each early return after that point therefore leaves m_confirmedId empty, and
// leaving the field again repeats the check instead of being skipped as unchanged.
void TForm_sjbd::checkTaxpayer()
{
    const QString id = ed_qyid->text().trimmed();
    // Leaving the field again without a change keeps what was extracted and compared.
    if (!id.isEmpty() && id == m_confirmedId)
        return;
    forgetTaxpayer();
    if (id.isEmpty())
        return;
    try {
        if (!shell::check_czqx(m_context, this, id))
            return;
        const std::optional<QString> name = shell::registeredTaxpayerName(m_context.db(), id);
        if (!name)
            return;
        ed_dwmc->setText(*name);
        lv_fplx->clear();
        for (const CodeName &kind : grantedInvoiceKinds(m_context.db(), id)) {
            auto *item = new QTreeWidgetItem(lv_fplx, {kind.code, kind.name});
            // Every granted kind starts ticked, so an extraction covers them all unless the
            // operator takes some out.
            item->setCheckState(0, Qt::Checked);
        }
    } catch (const platform::DbError &e) {
        m_context.prompter().error(this, e.message());
        return;
    }
    // Set only now: had it been set before the reads, a database error would leave an id that
    // counts as confirmed and is not checked again.
    m_confirmedId = id;
    // The chosen tax kinds and the figures belonged to the taxpayer before, so they go along with
    // the tick and the grid rows.
    m_taxKinds.clear();
    for (QLineEdit *e : {ed_fp, ed_sb, ed_jg})
        e->setText(QStringLiteral("0"));
    // toggled, unlike textEdited, is also emitted when code changes the box; the blocker keeps
    // this reset from calling pickTaxKinds.
    const QSignalBlocker quiet(cb_sz);
    cb_sz->setChecked(false);
    DBGridEh_fpkp->clear();
    DBGridEh_sbkp->clear();
    sb_check->setEnabled(true);
}

// Returns the codes in list order. Column 0 holds both the check box and the code, so the tick and
// the text are read from the same column.
QStringList TForm_sjbd::tickedInvoiceKinds() const
{
    QStringList codes;
    for (int i = 0; i < lv_fplx->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lv_fplx->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            codes.append(item->text(0));
    }
    return codes;
}

// Loads both sides of the comparison in a fixed order: checks first, then invoices from the
// database, then the declarations fetched month by month, and last the declared total and its
// rows. The checks come before anything is cleared, so a wrong span or an empty choice leaves the
// earlier result standing. An error at a later step returns with calculation and suspension still
// locked.
void TForm_sjbd::extract()
{
    const MonthSpan span{{spe_year1->value(), spe_month1->value()},
                         {spe_year2->value(), spe_month2->value()}};
    if (!span.ordered()) {
        m_context.prompter().message(this, QStringLiteral("起始日期应小于结束日期！"));
        return;
    }
    // A copy, so that all steps of this run work for the same taxpayer.
    const QString id = m_confirmedId;
    if (id.isEmpty())
        return;
    const QStringList kinds = tickedInvoiceKinds();
    if (kinds.isEmpty()) {
        m_context.prompter().message(this, QStringLiteral("请选择需要比对的发票类型！"));
        return;
    }
    // Locked before the first read, since the figures are replaced one after another and must not
    // be compared halfway.
    sb_calc->setEnabled(false);
    sb_stop->setEnabled(false);
    DBGridEh_fpkp->clear();
    DBGridEh_sbkp->clear();
    ed_sb->setText(QStringLiteral("0"));
    platform::DbSession &db = m_context.db();
    try {
        ed_fp->setText(shell::formatAmountWithZero(invoicedTotal(db, id, span, kinds)));
        DBGridEh_fpkp->open(db, invoicesQuery(id, span, kinds), invoicesOrder());
    } catch (const platform::DbError &e) {
        m_context.prompter().error(this, e.message());
        return;
    }

    const FetchOutcome fetched = fetchDeclarations(
        m_context, id, span,
        [this](int n, int total, const shell::YearMonth &month) {
            // The arguments fill the places in number order, year and month before the counters:
            // for February 2024 as the second of three months, the text reads
            // 正在提取2024年2月的申报数据（第2个月，共3个月）.
            sb_ts->showMessage(QStringLiteral("正在提取%1年%2月的申报数据（第%3个月，共%4个月）")
                                   .arg(month.year)
                                   .arg(month.month)
                                   .arg(n)
                                   .arg(total));
            // Lets the status bar repaint during the long fetch. User input is held back, so a
            // click cannot start a second extraction or change the taxpayer inside this one.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        this);
    sb_ts->clearMessage();
    // One failed fetch ends the run: a total over part of the span would make the taxpayer seem to
    // have declared too little.
    if (!fetched.ok()) {
        m_context.prompter().error(this, fetched.error);
        return;
    }
    try {
        // These reads take the id and the tax kinds but no span, so they have to come after the
        // fetch for the months in question.
        ed_sb->setText(shell::formatAmountWithZero(declaredTotal(db, id, m_taxKinds)));
        DBGridEh_sbkp->open(db, declarationsQuery(id, m_taxKinds), declarationsOrder());
    } catch (const platform::DbError &e) {
        m_context.prompter().error(this, e.message());
        return;
    }
    // Without declaration rows the calculation stays locked.
    sb_calc->setEnabled(DBGridEh_sbkp->hasRows());
}

// Takes the rate from its field and both totals as displayed, then shows the difference and the
// verdict. An empty or unreadable rate returns false before anything is changed. The caller may
// pass null when it has no use for the offer of suspension.
bool TForm_sjbd::compare(bool *offered)
{
    bool isNumber = false;
    const double rate = ed_sl->text().trimmed().toDouble(&isNumber);
    if (!isNumber)
        return false;
    const Comparison result =
        compareDeclared(shownNumber(ed_fp), rate, shownNumber(ed_sb), m_context.login().canOperate);
    ed_jg->setText(shell::formatAmount(result.difference));
    lb_jg->setText(result.verdict);
    if (offered)
        *offered = result.suspensionOffered;
    return true;
}

// The only place that unlocks the suspension, and it does so only if the comparison offers it for
// a confirmed taxpayer. Each press decides anew, so an earlier offer does not outlive a changed
// result.
void TForm_sjbd::calculate()
{
    bool offered = false;
    if (!compare(&offered)) {
        m_context.prompter().message(this, QStringLiteral("请输入税率"));
        return;
    }
    sb_stop->setEnabled(offered && !m_confirmedId.isEmpty());
}

// Runs when the rate field is left. It updates the figure and verdict but passes null for the
// offer, so the suspension still takes a press of the calculate button. An empty rate is passed
// over without a message.
void TForm_sjbd::showDifference()
{
    if (!ed_sl->text().isEmpty())
        compare(nullptr);
}

void TForm_sjbd::suspend()
{
    // Locked first, so one calculation allows one attempt; another needs a new press of the
    // calculate button.
    sb_stop->setEnabled(false);
    // The right to operate and the confirmed id are checked again at the moment of acting,
    // independently of the button's state.
    if (!m_context.login().canOperate || m_confirmedId.isEmpty())
        return;
    suspendActiveGrant(m_context, m_confirmedId, this);
}

} // namespace taxpayers
