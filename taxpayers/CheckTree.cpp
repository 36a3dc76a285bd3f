/*
 * Fills a two-level check tree and reads the ticks back as child indexes, which match the
 * positions in the childTexts last passed to fillCheckTree.
 */
#include "taxpayers/CheckTree.h"

#include <QTreeWidget>

namespace taxpayers {

void fillCheckTree(QTreeWidget *tree, const QString &rootText, const QStringList &childTexts)
{
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {rootText});
    // Auto-tristate ties the root to its children: ticking it ticks them all, and a partial choice
    // shows it half-ticked.
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    root->setCheckState(0, Qt::Unchecked);
    for (const QString &text : childTexts) {
        auto *child = new QTreeWidgetItem(root, {text});
        child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
        child->setCheckState(0, Qt::Unchecked);
    }
    tree->expandAll();
}

QList<int> tickedChildren(const QTreeWidget *tree)
{
    QList<int> ticked;
    // A tree not yet filled has no root to read.
    if (tree->topLevelItemCount() == 0)
        return ticked;
    const QTreeWidgetItem *root = tree->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->checkState(0) == Qt::Checked)
            ticked << i;
    }
    return ticked;
}

} // namespace taxpayers
