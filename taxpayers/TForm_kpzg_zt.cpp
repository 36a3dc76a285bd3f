/*
 * Finds taxpayers for a year, month and invoice kind and suspends the invoicing of those ticked. A
 * search makes two reads with the same choices: one fills the grid, the other fills m_listed, from
 * which the tick tree is rebuilt. Saving maps ticked positions back through m_listed, so list and
 * tree have to be replaced together. The save button stays locked until a search has brought rows,
 * and the batch's outcome decides between a success message and a list of the names that failed.
 */
#include "taxpayers/TForm_kpzg_zt.h"

#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/SaveTransaction.h"
#include "taxpayers/CheckTree.h"
#include "taxpayers/ComparisonKinds.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedLabel;

TForm_kpzg_zt::TForm_kpzg_zt(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_kpzg_zt"));
    setWindowTitle(QStringLiteral("暂停发票开具资格"));

    // Read once so that both ends of the year range agree: in 2024 the box runs from 2019 to 2024,
    // six years in all.
    const int thisYear = QDate::currentDate().year();
    cbb_fplx = shell::namedCombo(QStringLiteral("cbb_fplx"));
    se_year = new QSpinBox;
    se_year->setObjectName(QStringLiteral("se_year"));
    se_year->setRange(thisYear - 5, thisYear);
    se_month = new QSpinBox;
    se_month->setObjectName(QStringLiteral("se_month"));
    se_month->setRange(1, 12);
    sb_find = namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    DBGridEh_qc = shell::resultGrid(QStringLiteral("DBGridEh_qc"), suspensionListColumns());
    crt_qyid = new QTreeWidget;
    crt_qyid->setObjectName(QStringLiteral("crt_qyid"));
    crt_qyid->setHeaderHidden(true);
    memo_bz = new QPlainTextEdit;
    memo_bz->setObjectName(QStringLiteral("memo_bz"));
    ed_czy = shell::namedEdit(QStringLiteral("ed_czy"));
    ed_czy->setReadOnly(true);
    dtp_pzrq = shell::namedDatePicker(QStringLiteral("dtp_pzrq"));
    dtp_pzrq->setDate(QDate::currentDate());
    sb_apply = namedButton(QStringLiteral("保存"), QStringLiteral("sb_apply"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *top = new QHBoxLayout;
    top->addWidget(namedLabel(QStringLiteral("发票类型："), QStringLiteral("lb_fplx")));
    top->addWidget(cbb_fplx, 1);
    top->addWidget(namedLabel(QStringLiteral("比对年度："), QStringLiteral("lb_year")));
    top->addWidget(se_year);
    top->addWidget(namedLabel(QStringLiteral("月份："), QStringLiteral("lb_month")));
    top->addWidget(se_month);
    top->addWidget(sb_find);
    auto *list = new QGroupBox(QStringLiteral("少缴税款清册"));
    list->setObjectName(QStringLiteral("gb_qc"));
    (new QVBoxLayout(list))->addWidget(DBGridEh_qc);
    auto *ticks = new QGroupBox(QStringLiteral("请选中开票企业"));
    ticks->setObjectName(QStringLiteral("gb_qyid"));
    (new QVBoxLayout(ticks))->addWidget(crt_qyid);
    auto *form = new QGridLayout;
    form->addWidget(namedLabel(QStringLiteral("暂停开票资格原因："), QStringLiteral("lb_bz")), 0, 0);
    form->addWidget(memo_bz, 0, 1);
    form->addWidget(namedLabel(QStringLiteral("操作员："), QStringLiteral("lb_czy")), 1, 0);
    form->addWidget(ed_czy, 1, 1);
    form->addWidget(namedLabel(QStringLiteral("批准日期："), QStringLiteral("lb_pzrq")), 2, 0);
    form->addWidget(dtp_pzrq, 2, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(ticks, 1);
    right->addLayout(form);
    auto *middle = new QHBoxLayout;
    middle->addWidget(list, 2);
    middle->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sb_apply);
    buttons->addWidget(sb_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // Nothing has been searched yet; find unlocks the button.
    sb_apply->setEnabled(false);
    // Both reads share one try block. If the kinds cannot be read, the operator's name is not
    // asked for either, and the window still opens after the message.
    try {
        cbb_fplx->addItems(enabledKindNames(m_context.db()));
        ed_czy->setText(m_context.db()
                            .scalar(QStringLiteral("select czymc from dy_czy where czybm=:bm"),
                                    {{QStringLiteral("bm"), m_context.login().currentOperatorCode}})
                            .toString());
    } catch (const platform::DbError &e) {
        m_context.prompter().message(this, e.message());
    }
    // Placed after the try block so that it holds on success and failure alike; it undoes Qt's
    // automatic choice of the first item added.
    cbb_fplx->setCurrentIndex(-1);
    // Comes after the ranges are set, because a spin box forces its value into the range it has at
    // that moment.
    shell::DefaultPreviousMonth(se_year, se_month);

    connect(sb_find, &QPushButton::clicked, this, &TForm_kpzg_zt::find);
    connect(sb_apply, &QPushButton::clicked, this, &TForm_kpzg_zt::apply);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

// Runs the search and brings grid, list, save button and tree into step. Everything after the try
// block also runs on failure, so a failed search leaves an empty tree instead of the names of the
// search before.
void TForm_kpzg_zt::find()
{
    try {
        // The name's lookup reads the database too, so it belongs inside the try block; the code
        // found here then serves both reads.
        const QString kind = kindCodeForName(m_context.db(), cbb_fplx->currentText());
        DBGridEh_qc->open(
            m_context.db(),
            suspensionListQuery(se_year->value(), se_month->value(), kind, m_context.login().queryOffices),
            suspensionListOrder());
        m_listed = suspensionCandidates(m_context, se_year->value(), se_month->value(), kind);
    } catch (const platform::DbError &e) {
        // The grid may already be open when the second read throws; clearing both keeps rows from
        // standing beside an empty tree.
        DBGridEh_qc->clear();
        m_listed.clear();
        m_context.prompter().message(this, e.message());
    }
    // The button follows the grid's rows, not the ticks in the tree.
    sb_apply->setEnabled(DBGridEh_qc->hasRows());
    QStringList names;
    for (const TickedTaxpayer &taxpayer : m_listed)
        names << taxpayer.name;
    fillCheckTree(crt_qyid, QStringLiteral("企业名称"), names);
}

// Resolves the kind first and returns if that fails, so nothing is suspended without a kind code.
// The ticked taxpayers then go to suspendGrants in one call, together with the year, the month and
// the approval date.
void TForm_kpzg_zt::apply()
{
    QString kind;
    try {
        kind = kindCodeForName(m_context.db(), cbb_fplx->currentText());
    } catch (const platform::DbError &e) {
        m_context.prompter().message(this, e.message());
        return;
    }
    // Ticks come back as child positions. With ticks on the first and third child the indexes are
    // 0 and 2, which pick m_listed[0] and m_listed[2].
    QList<TickedTaxpayer> ticked;
    for (int index : tickedChildren(crt_qyid))
        ticked << m_listed.at(index);
    const BatchOutcome outcome =
        suspendGrants(m_context, ticked, se_year->value(), se_month->value(), kind, dtp_pzrq->date());
    // The outcome counts as a success only when no name failed; otherwise the names are joined
    // into one line and the reasons are listed one to a line.
    if (outcome.failedNames.isEmpty())
        m_context.prompter().message(this, QStringLiteral("更改开票资格成功！"));
    else
        shell::ShowFailure(m_context.prompter(), this,
                           QStringLiteral("更改开票资格失败！\n未能暂停：") +
                               outcome.failedNames.join(QStringLiteral("、")),
                           outcome.failureReasons.join(QLatin1Char('\n')));
}

} // namespace taxpayers
