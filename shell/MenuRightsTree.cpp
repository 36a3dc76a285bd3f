/*
 * Moves menu nodes between two partnered trees, their names going along under NameRole. A drop
 * asks the partner to hand over its current item; moveTo() then finds or creates the receiving
 * root, moves the items and removes a source root that has become empty. Both trees need
 * setPartner() before drags between them work, since a drop from any other source is ignored.
 */
#include "shell/MenuRightsTree.h"

#include <QDropEvent>
#include <QHeaderView>

namespace shell {

MenuRightsTree::MenuRightsTree(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

QTreeWidgetItem *MenuRightsTree::addRoot(const QString &caption, const QString &name)
{
    auto *root = new QTreeWidgetItem(this);
    root->setText(0, caption);
    root->setData(0, NameRole, name);
    return root;
}

QTreeWidgetItem *MenuRightsTree::addItem(QTreeWidgetItem *root, const QString &caption, const QString &name)
{
    auto *item = new QTreeWidgetItem(root);
    item->setText(0, caption);
    item->setData(0, NameRole, name);
    return item;
}

// Finds the receiving root by its visible text, not by its name, and creates it with the source's
// text and name when nothing matches. With `anyLevel` the search covers items too, and the first
// match in tree order wins.
QTreeWidgetItem *MenuRightsTree::rootFor(const QTreeWidgetItem *sourceRoot, bool anyLevel)
{
    const QString text = sourceRoot->text(0);
    if (anyLevel) {
        for (QTreeWidgetItemIterator it(this); *it; ++it) {
            if ((*it)->text(0) == text)
                return *it;
        }
    } else {
        for (int i = 0; i < topLevelItemCount(); ++i) {
            if (topLevelItem(i)->text(0) == text)
                return topLevelItem(i);
        }
    }
    return addRoot(text, sourceRoot->data(0, NameRole).toString());
}

void MenuRightsTree::moveTo(QTreeWidgetItem *node, MenuRightsTree *target)
{
    if (!node || !target || node->treeWidget() != this)
        return;
    QTreeWidgetItem *parent = node->parent();
    if (!parent) {
        QTreeWidgetItem *root = target->rootFor(node, true);
        // The children are detached first, because deleting a QTreeWidgetItem deletes the children
        // it still has.
        const QList<QTreeWidgetItem *> items = node->takeChildren();
        root->addChildren(items);
        delete node;
        root->setExpanded(true);
        return;
    }
    QTreeWidgetItem *root = target->rootFor(parent, false);
    // takeChild() gives up the item without deleting it, so the same object, with its name, moves
    // over.
    root->addChild(parent->takeChild(parent->indexOfChild(node)));
    root->setExpanded(true);
    if (parent->childCount() == 0)
        delete parent;
}

QStringList MenuRightsTree::names() const
{
    QStringList names;
    for (QTreeWidgetItemIterator it(const_cast<MenuRightsTree *>(this)); *it; ++it)
        names.append((*it)->data(0, NameRole).toString());
    return names;
}

bool MenuRightsTree::acceptsFrom(const QDropEvent *event) const
{
    return m_partner && event->source() == m_partner;
}

void MenuRightsTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsFrom(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MenuRightsTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsFrom(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MenuRightsTree::dropEvent(QDropEvent *event)
{
    if (!acceptsFrom(event)) {
        event->ignore();
        return;
    }
    // The move is done here; the source must not remove anything itself afterwards.
    m_partner->moveTo(m_partner->currentItem(), this);
    // After a MoveAction the source view would remove its selected rows itself; reporting a copy
    // prevents that.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace shell
