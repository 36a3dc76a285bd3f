#pragma once

#include <QList>
#include <QStringList>

class QTreeWidget;

namespace taxpayers {

// Fills a check tree with one root and a checkable child per text, fully expanded.
void fillCheckTree(QTreeWidget *tree, const QString &rootText, const QStringList &childTexts);

// The indexes of the ticked children, in tree order.
QList<int> tickedChildren(const QTreeWidget *tree);

} // namespace taxpayers
