/*
 * Shows the tax kinds registered for one taxpayer as a checkable list and returns the codes of the
 * ticked ones. The list is filled on the first show, using the taxpayer id given to the
 * constructor. Saving gathers the ticked codes and accepts; cancelling rejects without touching
 * them.
 */
#include "taxpayers/TForm_sjbd_sz.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "taxpayers/DeclaredTaxComparison.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace taxpayers {

TForm_sjbd_sz::TForm_sjbd_sz(shell::AppContext &context, const QString &taxpayerId, QWidget *parent)
    : QDialog(parent), m_context(context), m_taxpayerId(taxpayerId)
{
    setObjectName(QStringLiteral("Form_sjbd_sz"));
    setWindowTitle(QStringLiteral("请选择开票申报所需比对的税种"));

    lv_sz = new QTreeWidget;
    lv_sz->setObjectName(QStringLiteral("lv_sz"));
    lv_sz->setRootIsDecorated(false);
    lv_sz->setHeaderLabels({QStringLiteral("税种编码"), QStringLiteral("税种名称")});
    lv_sz->setColumnWidth(0, 100);
    cb_all = new QCheckBox(QStringLiteral("全选"));
    cb_all->setObjectName(QStringLiteral("cb_all"));
    sb_save = shell::namedButton(QStringLiteral("确定"), QStringLiteral("sb_save"));
    sb_close = shell::namedButton(QStringLiteral("取消"), QStringLiteral("sb_close"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cb_all);
    buttons->addStretch(1);
    buttons->addWidget(sb_save);
    buttons->addWidget(sb_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lv_sz, 1);
    layout->addLayout(buttons);
    resize(360, 300);

    // Works in one direction only: unticking a single row later does not change this box.
    connect(cb_all, &QCheckBox::toggled, this, [this](bool all) {
        for (int i = 0; i < lv_sz->topLevelItemCount(); ++i)
            lv_sz->topLevelItem(i)->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
    });
    connect(sb_save, &QPushButton::clicked, this, &TForm_sjbd_sz::save);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_sjbd_sz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_filled)
        return;
    // Set before filling, so showing the dialog again keeps the operator's ticks; a failed load is
    // not repeated either.
    m_filled = true;
    fill();
}

void TForm_sjbd_sz::fill()
{
    lv_sz->clear();
    try {
        for (const CodeName &kind : registeredTaxKinds(m_context, m_taxpayerId)) {
            // Passing the tree as parent appends the item and gives the tree ownership of it.
            // Column 0 carries both the code and the check box, which save() relies on.
            auto *item = new QTreeWidgetItem(lv_sz, {kind.code, kind.name});
            item->setCheckState(0, Qt::Unchecked);
        }
    } catch (const platform::DbError &e) {
        // The picker stays open: the operator can still leave it.
        m_context.prompter().error(this, e.message());
    }
}

void TForm_sjbd_sz::save()
{
    // Starts afresh so that codes from an earlier confirmation cannot pile up. The result follows
    // list order: with three rows and the first and third ticked, it holds two codes. With nothing
    // ticked the dialog is still accepted with an empty list, so callers tell this from a cancel
    // by the dialog result.
    m_chosen.clear();
    for (int i = 0; i < lv_sz->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lv_sz->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            m_chosen.append(item->text(0));
    }
    accept();
}

} // namespace taxpayers
