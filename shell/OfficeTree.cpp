/*
 * Builds the trees of tax offices, with or without their operators, and shows them with optional
 * check boxes. TreeBuilder reads dy_swjg and dy_czy into plain OfficeTreeNode values;
 * OfficeTree::setNodes() turns these into items, whose roles hold the codes, kind and image that
 * the selection and tick methods read back. Codes go through keyText() on the way, so that a code
 * from a list and one from a table compare equal. Nodes have to be set before offices are ticked,
 * since setNodes() drops the old items.
 */
#include "shell/OfficeTree.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"

#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <optional>

namespace shell {

namespace {

// One row of dy_swjg. In build() the root's level picks the layout, and a member's level its place
// under a level-0 root.
struct OfficeRow
{
    QString code;
    QString name;
    int level = 0;
};

std::optional<OfficeRow> officeRow(platform::DbSession &db, const QString &code)
{
    QSqlQuery query =
        db.exec(QStringLiteral("select sjswjg,swjgmc,swjgbm,swjgjb from dy_swjg where swjgbm=:bm"),
                {{QStringLiteral("bm"), platform::DbSession::keyText(code)}});
    if (!query.next())
        return std::nullopt;
    return OfficeRow{platform::DbSession::keyText(query.value(2).toString()), query.value(1).toString(),
                     query.value(3).toInt()};
}

OfficeTreeNode officeNode(const QString &code, const QString &name, int image)
{
    OfficeTreeNode node;
    node.kind = OfficeTreeNode::Kind::Office;
    node.officeCode = platform::DbSession::keyText(code);
    node.text = name;
    node.image = image;
    return node;
}

// Builds the office levels once for both kinds of tree; `addOperators` hangs an office's
// operators under it right after the office is added, so they come before its sub-offices.
class TreeBuilder
{
public:
    TreeBuilder(platform::DbSession &db, std::optional<OperatorTreeVariant> operators)
        : m_db(db), m_operators(operators)
    {}

    // Gives one root with its offices, or nothing for an empty root code. Under a level-0 root the
    // order of `members` matters: a level-2 office goes under the last level-1 office named before
    // it. Members A (level 1), B (2), C (1), D (2) give A with B, and C with D, A and C both under
    // the root.
    std::vector<OfficeTreeNode> build(const QString &rootCode, const QStringList &members)
    {
        if (rootCode.isEmpty())
            return {};
        OfficeTreeNode root = officeNode(rootCode, rootName(rootCode), OfficeTreeNode::RootOffice);
        addOperators(root);
        const std::optional<OfficeRow> rootRow = officeRow(m_db, rootCode);
        // -1 stands for a root without a row in dy_swjg: it matches neither branch below, so the
        // root gets no offices.
        const int level = rootRow ? rootRow->level : -1;
        if (level == 0) {
            // An index, not a pointer: adding a further level-1 office may move the others.
            std::optional<size_t> currentLevel1;
            for (const QString &code : members) {
                const std::optional<OfficeRow> row = officeRow(m_db, code);
                if (!row)
                    continue;
                // A level-2 office named before any level-1 office is left out, and so is a member
                // of another level, such as a second level-0 office.
                if (row->level == 1) {
                    root.children.push_back(office(*row));
                    currentLevel1 = root.children.size() - 1;
                } else if (row->level == 2 && currentLevel1) {
                    root.children[*currentLevel1].children.push_back(office(*row));
                }
            }
        } else if (level == 1) {
            // Under a level-1 root the members that have a row hang directly, whatever their
            // level.
            for (const QString &code : members) {
                if (const std::optional<OfficeRow> row = officeRow(m_db, code))
                    root.children.push_back(office(*row));
            }
        }
        return {root};
    }

private:
    QString rootName(const QString &code)
    {
        QVariantMap binds{{QStringLiteral("bm"), platform::DbSession::keyText(code)}};
        QString sql = QStringLiteral("select swjgmc from dy_swjg where swjgbm=:bm");
        // The office tree shows a root that is not enabled without its name; the operator tree
        // names it anyway.
        if (!m_operators) {
            sql += QStringLiteral(" and qybj=:bj");
            binds.insert(QStringLiteral("bj"), QStringLiteral("01"));
        }
        return m_db.scalar(sql, binds).toString();
    }

    OfficeTreeNode office(const OfficeRow &row)
    {
        OfficeTreeNode node = officeNode(row.code, row.name, OfficeTreeNode::Office);
        addOperators(node);
        return node;
    }

    void addOperators(OfficeTreeNode &office)
    {
        if (!m_operators)
            return;
        // An operator belongs to an office through qy_id, which holds the office code.
        QString sql = QStringLiteral("select czybm,czymc,czyzt from dy_czy where swczy=:sw and qy_id=:qyid");
        QVariantMap binds{{QStringLiteral("sw"), QStringLiteral("1")},
                          {QStringLiteral("qyid"), office.officeCode}};
        if (*m_operators == OperatorTreeVariant::ActiveOnly) {
            sql += QStringLiteral(" and czyzt=:zt");
            binds.insert(QStringLiteral("zt"), QStringLiteral("01"));
        }
        QSqlQuery query = m_db.exec(sql + QStringLiteral(" order by czybm"), binds);
        while (query.next()) {
            OfficeTreeNode node;
            node.kind = OfficeTreeNode::Kind::Operator;
            // The operator carries its office's code too, so selectedOfficeCode() answers for
            // either kind of node.
            node.officeCode = office.officeCode;
            node.operatorCode = platform::DbSession::keyText(query.value(0).toString());
            node.text = query.value(1).toString();
            // Only status 02 gives the stopped picture; an empty or other status is drawn as
            // active.
            node.image = platform::DbSession::keyText(query.value(2).toString()) == QLatin1String("02")
                             ? OfficeTreeNode::StoppedOperator
                             : OfficeTreeNode::ActiveOperator;
            office.children.push_back(node);
        }
    }

    platform::DbSession &m_db;
    std::optional<OperatorTreeVariant> m_operators;
};

QStringList membersFrom(const OfficeList &list, qsizetype first)
{
    // mid() past the end gives an empty list, so a jurisdiction of one code or none leaves no
    // members.
    return list.codes().mid(first);
}

// The picture of a node's image, drawn here so that it needs no files: offices as buildings
// (the root darker), operators as a figure, green when active and grey with a red bar when
// stopped, so a stopped operator is told from an active one at a glance.
QIcon imageIcon(int image)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (image) {
    case OfficeTreeNode::RootOffice:
    case OfficeTreeNode::Office: {
        const QColor wall =
            image == OfficeTreeNode::RootOffice ? QColor(0x1f, 0x4e, 0x9c) : QColor(0x4a, 0x86, 0xd8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wall);
        painter.drawRect(3, 5, 10, 10);
        painter.drawPolygon(QPolygon({QPoint(2, 6), QPoint(8, 1), QPoint(14, 6)}));
        painter.setBrush(Qt::white);
        painter.drawRect(5, 8, 2, 2);
        painter.drawRect(9, 8, 2, 2);
        break;
    }
    default: {
        const bool stopped = image == OfficeTreeNode::StoppedOperator;
        painter.setPen(Qt::NoPen);
        painter.setBrush(stopped ? QColor(0x9e, 0x9e, 0x9e) : QColor(0x2e, 0x9d, 0x3f));
        painter.drawEllipse(5, 1, 6, 6);
        painter.drawRoundedRect(3, 8, 10, 7, 3, 3);
        if (stopped) {
            painter.setPen(QPen(QColor(0xd3, 0x2f, 0x2f), 2));
            painter.drawLine(2, 14, 14, 2);
        }
        break;
    }
    }
    // The painter is ended before the icon takes the pixmap, so the drawing is finished and the
    // pixmap no longer in use.
    painter.end();
    return QIcon(pixmap);
}

// Adds a node and, by recursion, its children in order. A null `parent` makes it a top-level item,
// the one case that needs `tree`.
void addItems(QTreeWidgetItem *parent, QTreeWidget *tree, const OfficeTreeNode &node, bool checkable)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, node.text);
    item->setData(0, OfficeTree::KindRole, static_cast<int>(node.kind));
    item->setData(0, OfficeTree::OfficeCodeRole, node.officeCode);
    item->setData(0, OfficeTree::OperatorCodeRole, node.operatorCode);
    item->setData(0, OfficeTree::ImageRole, node.image);
    item->setIcon(0, imageIcon(node.image));
    // An item shows a check box only once it has a check state, so a tree that is not checkable
    // gets none.
    if (checkable)
        item->setCheckState(0, Qt::Unchecked);
    for (const OfficeTreeNode &child : node.children)
        addItems(item, tree, child, checkable);
}

bool isOffice(const QTreeWidgetItem *item)
{
    return item->data(0, OfficeTree::KindRole).toInt() == static_cast<int>(OfficeTreeNode::Kind::Office);
}

} // namespace

std::vector<OfficeTreeNode> officeTreeNodes(platform::DbSession &db, const QString &rootCode,
                                            const QStringList &members)
{
    return TreeBuilder(db, std::nullopt).build(rootCode, members);
}

std::vector<OfficeTreeNode> operatorTreeNodes(platform::DbSession &db, const QString &rootCode,
                                              const QStringList &members, OperatorTreeVariant variant)
{
    return TreeBuilder(db, variant).build(rootCode, members);
}

OfficeList operatorJurisdiction(platform::DbSession &db, const QString &column, const QString &operatorCode)
{
    // The column comes from this fixed set, never from a value.
    static const QStringList columns = {QStringLiteral("cxswjg"), QStringLiteral("czswjg"),
                                        QStringLiteral("jzswjg")};
    // A column name cannot be a bound value and goes into the SQL text through arg(), so a name
    // outside the set throws before the query is built.
    if (!columns.contains(column))
        throw platform::DbError(QStringLiteral("无效的管辖范围列 %1").arg(column));
    const QVariant stored = db.scalar(QStringLiteral("select %1 from dy_czy where czybm=:bm").arg(column),
                                      {{QStringLiteral("bm"), operatorCode}});
    return OfficeList::parse(stored.toString());
}

OfficeTree::OfficeTree(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
}

void OfficeTree::setNodes(const std::vector<OfficeTreeNode> &nodes)
{
    // clear() deletes the old items, so item pointers held from before are no longer valid, and
    // ticks and expansion are lost with them.
    clear();
    for (const OfficeTreeNode &node : nodes)
        addItems(nullptr, this, node, m_checkable);
}

QString OfficeTree::selectedOperatorCode() const
{
    const QTreeWidgetItem *item = currentItem();
    if (!item || isOffice(item))
        return {};
    return item->data(0, OperatorCodeRole).toString();
}

QString OfficeTree::selectedOfficeCode() const
{
    const QTreeWidgetItem *item = currentItem();
    return item ? item->data(0, OfficeCodeRole).toString() : QString();
}

// Sets every office, so one that is not in `codes` loses its tick; operators stay as they are. The
// comparison is exact, so the codes have to come right-trimmed, as the nodes hold them.
void OfficeTree::tickOffices(const QStringList &codes)
{
    for (QTreeWidgetItem *item : allItems()) {
        if (isOffice(item))
            item->setCheckState(0, codes.contains(item->data(0, OfficeCodeRole).toString()) ? Qt::Checked
                                                                                            : Qt::Unchecked);
    }
}

// The codes come in tree order, an office before its sub-offices, not in the order they were
// stored or ticked.
QStringList OfficeTree::tickedOfficeCodes() const
{
    QStringList codes;
    for (QTreeWidgetItem *item : allItems()) {
        if (isOffice(item) && item->checkState(0) == Qt::Checked)
            codes.append(item->data(0, OfficeCodeRole).toString());
    }
    return codes;
}

QList<QTreeWidgetItem *> OfficeTree::allItems() const
{
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(const_cast<OfficeTree *>(this)); *it; ++it)
        items.append(*it);
    return items;
}

void BuildOfficeTree(OfficeTree *tree, AppContext &context, OfficeTreeVariant variant)
{
    const LoginState &login = context.login();
    // value(0) gives an empty string for an empty list; build() then returns no nodes and the tree
    // ends up empty. The variant changes only this root: the members come from operateOffices
    // either way.
    const QString root = variant == OfficeTreeVariant::OperateRoot ? login.operateOffices.codes().value(0)
                                                                   : login.queryOffices.codes().value(0);
    tree->setNodes(officeTreeNodes(context.db(), root, membersFrom(login.operateOffices, 1)));
}

void LoadOfficeTree(OfficeTree *tree, AppContext &context, const QString &column, const QString &operatorCode)
{
    // The offices shown are those of the operator logged in, while the ticks come from the
    // jurisdiction of `operatorCode`. Building comes first, as it would wipe ticks already set.
    BuildOfficeTree(tree, context, OfficeTreeVariant::OperateRoot);
    const OfficeList listed = operatorJurisdiction(context.db(), column, operatorCode);
    QStringList ticked;
    // Trimmed to match the codes in the nodes; a code that has no node in this tree ticks nothing.
    for (const QString &code : listed.codes())
        ticked.append(platform::DbSession::keyText(code));
    tree->tickOffices(ticked);
    tree->expandAll();
}

void BuildOperatorTree(OfficeTree *tree, AppContext &context, OperatorTreeVariant variant)
{
    // One list gives both root and members: for codes R, A, B the root is R, and A and B are
    // looked up as members.
    const OfficeList &offices = context.login().operateOffices;
    tree->setNodes(
        operatorTreeNodes(context.db(), offices.codes().value(0), membersFrom(offices, 1), variant));
    tree->expandAll();
}

} // namespace shell
