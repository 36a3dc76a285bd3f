/*
 * Lets an operator pick an invoice kind, see the suspended grants of that kind and resume the
 * ticked ones. The refresh loads the grants into m_listed and rebuilds the tree from it, so a
 * child's position in the tree is also its index in the list. Resuming turns the ticks back into
 * grants, hands them over as one batch, then reloads the kinds and refreshes. A database error
 * while loading is shown as a message and the window stays open.
 */
#include "taxpayers/TForm_kpzg_hf.h"

#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/SaveTransaction.h"
#include "taxpayers/CheckTree.h"
#include "taxpayers/ComparisonKinds.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedLabel;

TForm_kpzg_hf::TForm_kpzg_hf(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_kpzg_hf"));
    setWindowTitle(QStringLiteral("恢复开票单位发票开具资格"));

    cbb_fplx = shell::namedCombo(QStringLiteral("cbb_fplx"));
    sb_find = namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    ctr_qyid = new QTreeWidget;
    ctr_qyid->setObjectName(QStringLiteral("ctr_qyid"));
    ctr_qyid->setHeaderHidden(true);
    DBGridEh_rdqc = shell::resultGrid(QStringLiteral("DBGridEh_rdqc"), suspensionLogColumns());
    sb_hf = namedButton(QStringLiteral("恢复开票"), QStringLiteral("sb_hf"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *top = new QHBoxLayout;
    top->addWidget(namedLabel(QStringLiteral("发票类型："), QStringLiteral("lb_fplx")));
    top->addWidget(cbb_fplx, 1);
    top->addWidget(sb_find);
    auto *details = new QGroupBox(QStringLiteral("详细信息"));
    details->setObjectName(QStringLiteral("gb_xxxx"));
    (new QVBoxLayout(details))->addWidget(DBGridEh_rdqc);
    auto *middle = new QHBoxLayout;
    middle->addWidget(ctr_qyid, 1);
    middle->addWidget(details, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sb_hf);
    buttons->addWidget(sb_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    loadKinds();
    // The tree's signal is not connected yet, so the button's first state has to be set by this
    // direct call.
    updateResumeButton();
    connect(sb_find, &QPushButton::clicked, this, &TForm_kpzg_hf::refresh);
    // Resuming needs a ticked grant; the button follows the ticks.
    connect(ctr_qyid, &QTreeWidget::itemChanged, this, &TForm_kpzg_hf::updateResumeButton);
    connect(sb_hf, &QPushButton::clicked, this, &TForm_kpzg_hf::resume);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

void TForm_kpzg_hf::loadKinds()
{
    // A second call comes from resume; without the clear the kinds would be listed twice.
    cbb_fplx->clear();
    try {
        cbb_fplx->addItems(enabledKindNames(m_context.db()));
    } catch (const platform::DbError &e) {
        m_context.prompter().message(this, e.message());
    }
    // Qt selects the first item when items are added to an empty combo box; -1 takes that back so
    // that no kind is preselected.
    cbb_fplx->setCurrentIndex(-1);
}

void TForm_kpzg_hf::refresh()
{
    const QString kindName = cbb_fplx->currentText();
    try {
        m_listed = suspendedGrants(m_context, kindName);
        DBGridEh_rdqc->open(m_context.db(), suspensionLogQuery(kindName), QStringLiteral("a.rdrq,a.wdh"));
    } catch (const platform::DbError &e) {
        // Either read can throw. If the grid fails, m_listed is already filled, so both are
        // emptied and the tree below is rebuilt without children that have no log beside them.
        m_listed.clear();
        DBGridEh_rdqc->clear();
        m_context.prompter().message(this, e.message());
    }
    QStringList texts;
    for (const TickedTaxpayer &grant : m_listed)
        texts << grant.id + QLatin1Char('|') + grant.name;
    // Keeps itemChanged from running updateResumeButton on a half-filled tree. The blocker lasts
    // until the function returns, hence the direct call at the end.
    const QSignalBlocker blocker(ctr_qyid);
    fillCheckTree(ctr_qyid, QStringLiteral("暂停企业名称"), texts);
    updateResumeButton();
}

void TForm_kpzg_hf::updateResumeButton()
{
    sb_hf->setEnabled(!tickedChildren(ctr_qyid).isEmpty());
}

void TForm_kpzg_hf::resume()
{
    QList<TickedTaxpayer> ticked;
    for (int index : tickedChildren(ctr_qyid))
        ticked << m_listed.at(index);
    const BatchOutcome outcome = resumeGrants(m_context, ticked);
    // A failure does not end the method: the names and reasons are shown, and the reload below
    // runs either way.
    if (!outcome.failedNames.isEmpty())
        shell::ShowFailure(m_context.prompter(), this,
                           QStringLiteral("恢复开票资格失败：") +
                               outcome.failedNames.join(QStringLiteral("、")),
                           outcome.failureReasons.join(QLatin1Char('\n')));
    DBGridEh_rdqc->clear();
    // The kind list is read again and loses its choice; the refresh under no kind shows an
    // empty tree until the operator picks a kind again.
    loadKinds();
    refresh();
}

} // namespace taxpayers
