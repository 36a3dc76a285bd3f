/*
 * Shows a two-level tree beside a grid and fills the grid from the node that is clicked. The
 * constructor builds the widgets, connects the signals and calls loadTree() once, which reads the
 * nodes of the current operator unit. A click then goes through treeClicked(), which turns the
 * node's text back into a voucher and opens the grid for the same unit. The bottom panel has no
 * layout, so the event filter keeps the close button in place whenever the panel changes size.
 */
#include "invoices/TForm_fpcx_fpkc.h"

#include "invoices/StockQueries.h"
#include "invoices/StockReceipt.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace invoices {

namespace {

// The close button keeps this distance from the right edge of the bottom panel.
constexpr int kCloseMargin = 40;

} // namespace

TForm_fpcx_fpkc::TForm_fpcx_fpkc(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcx_fpkc"));
    setWindowTitle(QStringLiteral("库存发票查询"));

    auto *header = new QLabel(QStringLiteral("【发票库存查询】"));
    header->setObjectName(QStringLiteral("lb_title"));
    header->setAlignment(Qt::AlignCenter);

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("tv_fpkc"));
    m_tree->setHeaderHidden(true);
    m_grid = shell::resultGrid(QStringLiteral("DBGridEh_fpkc"), windowStockColumns());

    auto *body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(m_grid, 1);

    // The bottom panel places its buttons itself, the close button at the right.
    m_bottom = new QWidget;
    m_bottom->setObjectName(QStringLiteral("pl_parent"));
    m_bottom->setMinimumHeight(40);
    m_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    m_find->setParent(m_bottom);
    m_find->move(8, 6);
    m_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    m_close->setParent(m_bottom);
    // The filter is installed after m_close is set, because eventFilter() uses that pointer on
    // each resize of the panel.
    m_bottom->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(body, 1);
    layout->addWidget(m_bottom);
    resize(900, 500);

    connect(m_tree, &QTreeWidget::itemClicked, this, &TForm_fpcx_fpkc::treeClicked);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    loadTree();
}

bool TForm_fpcx_fpkc::eventFilter(QObject *watched, QEvent *event)
{
    // With a panel 880 wide and a button 80 wide, the button goes to x = 880 - 80 - 40 = 760. The
    // event is still passed on to QDialog afterwards.
    if (watched == m_bottom && event->type() == QEvent::Resize)
        m_close->move(m_bottom->width() - m_close->width() - kCloseMargin, 6);
    return QDialog::eventFilter(watched, event);
}

void TForm_fpcx_fpkc::loadTree()
{
    // Clearing deletes the old items, so loading again does not add a second root.
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("库存发票")});
    try {
        for (const StockRollNode &node :
             windowStockNodes(m_context.db(), m_context.login().currentOperatorUnit))
            new QTreeWidgetItem(root, {node.text()});
    } catch (const platform::DbError &error) {
        // After a database error the window stays open with the root node in the tree.
        m_context.prompter().error(this, error.message());
    }
    m_tree->expandAll();
}

void TForm_fpcx_fpkc::treeClicked(QTreeWidgetItem *item)
{
    // The root has no parent and stands for no voucher, so a click on it leaves the grid as it
    // was.
    if (!item || !item->parent())
        return;
    // The voucher is taken from the displayed text, so node.text() and voucherOfNode() must agree
    // on the format of that text.
    shell::openGrid(m_grid, m_context, this,
                    windowStockRollQuery(m_context.login().currentOperatorUnit, voucherOfNode(item->text(0))),
                    windowStockOrder());
}

} // namespace invoices
