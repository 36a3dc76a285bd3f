#pragma once

#include "shell/OfficeList.h"

#include <QTreeWidget>

#include <vector>

namespace platform {
class DbSession;
}

namespace shell {

class AppContext;

// One node of an office or operator tree: an office (its code and name) or a tax operator (its
// code and display name). Actions on a node use its codes, never its text.
struct OfficeTreeNode
{
    enum class Kind
    {
        Office,
        Operator,
    };
    // Images of the dialogs' image lists.
    enum Image
    {
        RootOffice = 0,
        Office = 1,
        ActiveOperator = 2,
        StoppedOperator = 4,
    };

    Kind kind = Kind::Office;
    QString officeCode; // the office's code, or for an operator the office it hangs under
    QString operatorCode;
    QString text;
    int image = Office;
    std::vector<OfficeTreeNode> children;
};

// Which operators an operator tree shows under each office.
enum class OperatorTreeVariant
{
    All,        // every tax operator; stopped ones with the stopped image
    ActiveOnly, // status "01" only
};

// The offices of a jurisdiction as a tree. `rootCode` is the root; `members` the further codes
// in list order. Under a level-0 root, level-1 offices hang under the root and level-2 offices
// under the last level-1 office listed before them; under a level-1 root every further office
// hangs flat; any other root stands alone. Codes without an office row, and a level-2 office
// listed before any level-1 office, are left out. The root's text is empty when the root office
// is not enabled. An empty root code gives no tree (an empty vector). Throws DbError.
std::vector<OfficeTreeNode> officeTreeNodes(platform::DbSession &db, const QString &rootCode,
                                            const QStringList &members);

// The same tree with the tax operators of each office under it, before its sub-offices; here
// the root keeps its name even when it is not enabled. Throws DbError.
std::vector<OfficeTreeNode> operatorTreeNodes(platform::DbSession &db, const QString &rootCode,
                                              const QStringList &members, OperatorTreeVariant variant);

// The offices of one jurisdiction column (cxswjg, czswjg or jzswjg) of an operator; empty when
// the operator has no row. Throws DbError.
OfficeList operatorJurisdiction(platform::DbSession &db, const QString &column, const QString &operatorCode);

// A tree of offices and operators whose nodes carry their codes; optionally with a check box
// on every node.
class OfficeTree : public QTreeWidget
{
    Q_OBJECT

public:
    enum Role
    {
        KindRole = Qt::UserRole,
        OfficeCodeRole,
        OperatorCodeRole,
        ImageRole,
    };

    explicit OfficeTree(QWidget *parent = nullptr);

    void setCheckable(bool checkable) { m_checkable = checkable; }
    bool isCheckable() const { return m_checkable; }

    // Replaces the tree's nodes.
    void setNodes(const std::vector<OfficeTreeNode> &nodes);

    // The operator code of the selected node; empty when no node or an office node is selected.
    QString selectedOperatorCode() const;
    QString selectedOfficeCode() const;

    // Ticks the office nodes whose code is in `codes`, clears the others.
    void tickOffices(const QStringList &codes);
    // The codes of the ticked office nodes, every level in index order.
    QStringList tickedOfficeCodes() const;

    // Every node, parents before their children, in index order.
    QList<QTreeWidgetItem *> allItems() const;

private:
    bool m_checkable = false;
};

// Which list gives the root and the members of an office tree.
enum class OfficeTreeVariant
{
    OperateRoot, // root and members from OperateOffices
    QueryRoot,   // root from QueryOffices item 0, members from OperateOffices items 1 onward
};

// BuildOfficeTree: fills `tree` with the offices of the logged-in operator's jurisdiction.
void BuildOfficeTree(OfficeTree *tree, AppContext &context, OfficeTreeVariant variant);
// LoadOfficeTree: BuildOfficeTree (operate-root), then ticks the offices of `column` of the
// operator `operatorCode` and expands the tree.
void LoadOfficeTree(OfficeTree *tree, AppContext &context, const QString &column,
                    const QString &operatorCode);
// BuildOperatorTree: the operate-root office tree with each office's tax operators under it.
void BuildOperatorTree(OfficeTree *tree, AppContext &context, OperatorTreeVariant variant);

} // namespace shell
