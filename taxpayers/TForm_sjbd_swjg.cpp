/*
 * Lets the operator tick tax offices in a tree and hands the ticked codes back as an office list.
 * The tree is loaded on the first show and starts with the operator's own jurisdiction ticked.
 * Only the confirm button copies the ticks into the result, so closing the dialog another way
 * leaves the result as it was.
 */
#include "taxpayers/TForm_sjbd_swjg.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/OfficeTree.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace taxpayers {

TForm_sjbd_swjg::TForm_sjbd_swjg(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_sjbd_swjg"));
    setWindowTitle(QStringLiteral("请选择税务机关"));
    ctr_cxswjg = new shell::OfficeTree;
    ctr_cxswjg->setObjectName(QStringLiteral("ctr_cxswjg"));
    ctr_cxswjg->setCheckable(true);
    sb_close = shell::namedButton(QStringLiteral("确定"), QStringLiteral("sb_close"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ctr_cxswjg, 1);
    layout->addWidget(sb_close, 0, Qt::AlignRight);
    connect(sb_close, &QPushButton::clicked, this, &TForm_sjbd_swjg::confirm);
}

void TForm_sjbd_swjg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loaded)
        return;
    // Set before the load, so a later show neither rebuilds the tree over the operator's ticks nor
    // retries after a database error.
    m_loaded = true;
    try {
        shell::BuildOfficeTree(ctr_cxswjg, m_context, shell::OfficeTreeVariant::QueryRoot);
        // Ticking needs the nodes to exist, so it has to follow the building of the tree.
        ctr_cxswjg->tickOffices(shell::operatorJurisdiction(m_context.db(), QStringLiteral("cxswjg"),
                                                            m_context.login().currentOperatorCode)
                                    .codes());
        ctr_cxswjg->expandAll();
    } catch (const platform::DbError &e) {
        m_context.prompter().message(this, e.message());
    }
}

void TForm_sjbd_swjg::confirm()
{
    // The nodes carry their office codes; two offices of one name stay two offices.
    m_chosen = shell::OfficeList(ctr_cxswjg->tickedOfficeCodes());
    accept();
}

} // namespace taxpayers
