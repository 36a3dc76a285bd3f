/*
 * Shows the operators in a tree beside the list of generated menu items, and opens the rights
 * dialog for the selected operator. generate writes the menu table from the main menu's
 * description, and fillMenuList reads it back, so the list shows what the database holds. The
 * context menu on the tree leads to openRights, which hands the selected operator's code to
 * TForm_right.
 */
#include "shell/TForm_menu.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/MainMenu.h"
#include "shell/MenuRights.h"
#include "shell/NamedWidgets.h"
#include "shell/OfficeTree.h"
#include "shell/TForm_right.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace shell {

TForm_menu::TForm_menu(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_menu"));
    setWindowTitle(QStringLiteral("操作员权限分配"));

    tv_user = new OfficeTree;
    tv_user->setObjectName(QStringLiteral("tv_user"));
    tv_user->setContextMenuPolicy(Qt::CustomContextMenu);
    pm_right = new QMenu(this);
    pm_right->setObjectName(QStringLiteral("pm_right"));
    N1 = pm_right->addAction(QStringLiteral("属性"));
    N1->setObjectName(QStringLiteral("N1"));

    lv_qx = new QTreeWidget;
    lv_qx->setObjectName(QStringLiteral("lv_qx"));
    lv_qx->setRootIsDecorated(false);
    lv_qx->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("权限名称"), QStringLiteral("权限编码"),
                            QStringLiteral("分配菜单")});
    sb_exec = namedButton(QStringLiteral("生成"), QStringLiteral("sb_exec"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ts_menu"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(lv_qx, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sb_exec);
    buttons->addWidget(sb_close);
    pageLayout->addLayout(buttons);
    auto *pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("pc_menu"));
    pages->addTab(page, QStringLiteral("分配菜单权限"));

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(tv_user, 1);
    layout->addWidget(pages, 2);
    resize(900, 560);

    // The position arrives in viewport coordinates, as for any scroll area, so it is mapped from
    // the viewport; mapping from the tree itself would be off by the header and frame.
    connect(tv_user, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pm_right->popup(tv_user->viewport()->mapToGlobal(pos)); });
    connect(N1, &QAction::triggered, this, &TForm_menu::openRights);
    connect(sb_exec, &QPushButton::clicked, this, &TForm_menu::generate);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);

    // One try covers both loads: if the tree fails, the list is not filled, and the dialog still
    // opens after the message.
    try {
        BuildOperatorTree(tv_user, m_context, OperatorTreeVariant::ActiveOnly);
        fillMenuList();
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

// The old rows go before the read, so a DbError leaves the list empty and not outdated. Numbering
// starts at 1, and the caption fills both the second and the fourth column.
void TForm_menu::fillMenuList()
{
    lv_qx->clear();
    int n = 1;
    for (const MenuTableRow &row : generatedMenuItems(m_context.db())) {
        auto *item = new QTreeWidgetItem(lv_qx, {QString::number(n++), row.caption, row.name, row.caption});
        item->setCheckState(0, Qt::Unchecked);
    }
}

void TForm_menu::generate()
{
    try {
        // The table comes from the same description the main window builds its menu from.
        generateMenuTable(m_context.db(), menuTableRows(mainMenuEntries()));
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    m_context.prompter().message(this, QStringLiteral("菜单生成完毕！"));
    // A separate try, because the table is already generated by now: a failure here concerns only
    // the display and must not look like a failed generation.
    try {
        fillMenuList();
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_menu::openRights()
{
    m_editedOperator = tv_user->selectedOperatorCode();
    // Without an operator code there is nobody whose rights could be edited.
    if (m_editedOperator.isEmpty())
        return;
    auto *rights = new TForm_right(m_context, m_editedOperator, this);
    // Deletes the dialog once exec ends, so rights must not be used after that call; otherwise
    // each opening would leave a dialog behind until this one is destroyed.
    rights->setAttribute(Qt::WA_DeleteOnClose);
    rights->exec();
}

} // namespace shell
