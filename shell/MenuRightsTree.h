#pragma once

#include <QTreeWidget>

namespace shell {

// One of the two menu trees of the rights dialog (not granted / granted): roots are the
// top-level menus, items under them; each node carries its menu item's name. A node dragged
// from the partner tree moves into this one.
class MenuRightsTree : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int NameRole = Qt::UserRole;

    explicit MenuRightsTree(QWidget *parent = nullptr);

    void setPartner(MenuRightsTree *partner) { m_partner = partner; }

    // Adds a root (a top-level menu) and returns it.
    QTreeWidgetItem *addRoot(const QString &caption, const QString &name);
    // Adds an item under `root`.
    static QTreeWidgetItem *addItem(QTreeWidgetItem *root, const QString &caption, const QString &name);

    // Moves `node` of this tree into `target`: a root with all its items under the node of the
    // same text in the target (a new root when there is none); an item under the target's root
    // of its old parent's caption (created when missing), dropping the old parent when it was
    // its last item.
    void moveTo(QTreeWidgetItem *node, MenuRightsTree *target);

    // The names of every node, roots and items, in index order.
    QStringList names() const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool acceptsFrom(const QDropEvent *event) const;
    QTreeWidgetItem *rootFor(const QTreeWidgetItem *sourceRoot, bool anyLevel);

    MenuRightsTree *m_partner = nullptr;
};

} // namespace shell
