/*
 * Checks how office and operator trees are built from a root office and an ordered list of member
 * codes, and how the tree widget shows them. The builders return plain nodes, which shape() turns
 * into one line of text, so structure, order and operator images are compared in one step. The
 * widget tests then load trees through the application context and look at selection, drawn icons
 * and ticks.
 */
#include "shell/OfficeTree.h"
#include "tests/shell/OperatorsTestSupport.h"

#include <QIcon>
#include <QImage>

namespace {

using shell::OfficeTreeNode;

// The tree as text: each node's text, its children in brackets; operators carry their image.
QString shape(const std::vector<OfficeTreeNode> &nodes)
{
    QStringList parts;
    for (const OfficeTreeNode &node : nodes) {
        // A node without a name adds nothing here but still gets its brackets, so a nameless root
        // over one office reads "(西区分局)".
        QString part = node.text;
        if (node.kind == OfficeTreeNode::Kind::Operator)
            part += QLatin1Char('#') + QString::number(node.image);
        if (!node.children.empty())
            part += QLatin1Char('(') + shape(node.children) + QLatin1Char(')');
        parts.append(part);
    }
    return parts.join(QLatin1Char(','));
}

class OfficeTreeTest : public testing_support::OperatorsTest
{
protected:
    // Adds a level-2 office under the west office, so that both level-1 offices have a sub-office
    // that can land in the wrong place.
    void SetUp() override
    {
        OperatorsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addOffice(QStringLiteral("14401020100"), QStringLiteral("西区税务所"), code(kWest), 2);
    }
};

TEST_F(OfficeTreeTest, ListOrderAndRootLevelDecideTheShape)
{
    const QString west1 = QStringLiteral("14401020100");
    struct Case
    {
        const char *what;
        QString root;
        QStringList members;
        QString expected;
    };
    // Under a level-0 root the list is walked once: a level-1 office opens a branch, and a level-2
    // office joins the latest branch, whatever its stored parent is. With east, station, west1,
    // west the west sub-office thus lands under east. Under a level-1 root everything listed is
    // attached flat, even the city office, and a level-2 root takes no children.
    const Case cases[] = {
        {"level-0 root: level-2 offices under the level-1 office listed before them",
         code(kCity),
         {code(kEast), code(kStation), code(kWest), west1},
         QStringLiteral("市局(东区分局(东区税务所),西区分局(西区税务所))")},
        {"a level-2 office listed before its own parent goes under the previous level-1 office",
         code(kCity),
         {code(kEast), code(kStation), west1, code(kWest)},
         QStringLiteral("市局(东区分局(东区税务所,西区税务所),西区分局)")},
        {"a level-2 office before any level-1 office and an unknown code are left out",
         code(kCity),
         {code(kStation), QStringLiteral("99999999999"), code(kWest)},
         QStringLiteral("市局(西区分局)")},
        {"level-1 root: every further office flat under it",
         code(kEast),
         {code(kStation), code(kCity), west1},
         QStringLiteral("东区分局(东区税务所,市局,西区税务所)")},
        {"level-2 root stands alone", code(kStation), {code(kWest)}, QStringLiteral("东区税务所")},
        {"no root, no tree", QString(), {code(kWest)}, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shape(shell::officeTreeNodes(db(), c.root, c.members)), c.expected) << c.what;

    // A root office that is not enabled keeps its place but shows no name in the office tree;
    // the operator tree still names it.
    db().exec(QStringLiteral("update dy_swjg set qybj='00' where swjgbm=:bm"),
              {{QStringLiteral("bm"), code(kCity)}});
    // Nothing stands before the bracket: the root is present but has no text.
    EXPECT_EQ(shape(shell::officeTreeNodes(db(), code(kCity), {code(kWest)})), QStringLiteral("(西区分局)"));
    EXPECT_EQ(
        shape(shell::operatorTreeNodes(db(), code(kCity), {code(kWest)}, shell::OperatorTreeVariant::All)),
        QStringLiteral("市局(管理员#2,西区分局)"));
}

TEST_F(OfficeTreeTest, OperatorsHangUnderTheirOfficeBeforeItsSubOffices)
{
    // Three operators in the east office: one stopped, one active, and one active but marked as no
    // tax operator. The last is missing from both expected trees, so that mark alone keeps him
    // out.
    Operator stopped;
    stopped.code = QStringLiteral("NQ00001");
    stopped.login = QStringLiteral("old");
    stopped.name = QStringLiteral("老王");
    stopped.unit = code(kEast);
    stopped.status = QStringLiteral("02");
    addOperator(stopped);
    Operator active = stopped;
    active.code = QStringLiteral("NQ00002");
    active.login = QStringLiteral("new");
    active.name = QStringLiteral("小李");
    active.status = QStringLiteral("01");
    addOperator(active);
    Operator enterprise = active;
    enterprise.code = QStringLiteral("NQ00003");
    enterprise.login = QStringLiteral("ent");
    enterprise.taxOperator = QStringLiteral("0");
    addOperator(enterprise);

    const QStringList members = {code(kEast), code(kStation)};
    EXPECT_EQ(shape(shell::operatorTreeNodes(db(), code(kCity), members, shell::OperatorTreeVariant::All)),
              QStringLiteral("市局(管理员#2,东区分局(老王#4,小李#2,东区税务所))"));
    // Same offices and same order as above, with only the stopped operator gone.
    EXPECT_EQ(
        shape(shell::operatorTreeNodes(db(), code(kCity), members, shell::OperatorTreeVariant::ActiveOnly)),
        QStringLiteral("市局(管理员#2,东区分局(小李#2,东区税务所))"));

    // The widget keeps each node's codes: an operator node gives its operator, an office none.
    shell::OfficeTree tree;
    shell::BuildOperatorTree(&tree, *context, shell::OperatorTreeVariant::All);
    // The list runs depth first with parents before their children: 0 is the city office, 1 its
    // administrator, 2 the east office, 3 and 4 its two operators.
    const QList<QTreeWidgetItem *> items = tree.allItems();
    ASSERT_GE(items.size(), 4);
    tree.setCurrentItem(items.at(3)); // 老王 under 东区分局
    EXPECT_EQ(tree.selectedOperatorCode(), QStringLiteral("NQ00001"));
    // An operator node also answers with the office it hangs under.
    EXPECT_EQ(tree.selectedOfficeCode(), code(kEast));
    tree.setCurrentItem(items.at(2));
    EXPECT_EQ(tree.selectedOperatorCode(), QString());

    // The view draws each node's image: a stopped operator is pictured unlike an active one, an
    // office unlike an operator, the root unlike the other offices.
    const auto picture = [&tree](QTreeWidgetItem *item) {
        const QModelIndex index = tree.indexFromItem(item);
        const QIcon icon = qvariant_cast<QIcon>(tree.model()->data(index, Qt::DecorationRole));
        EXPECT_FALSE(icon.isNull()) << item->text(0).toStdString();
        return icon.pixmap(16, 16).toImage();
    };
    const QImage root = picture(items.at(0));   // 市局
    const QImage admin = picture(items.at(1));  // 管理员, active
    const QImage office = picture(items.at(2)); // 东区分局
    const QImage old = picture(items.at(3));    // 老王, stopped
    const QImage young = picture(items.at(4));  // 小李, active
    // Active operators share one picture, whichever office they belong to.
    EXPECT_EQ(admin, young);
    EXPECT_NE(old, young);
    EXPECT_NE(office, young);
    EXPECT_NE(root, office);
}

TEST_F(OfficeTreeTest, LoadOfficeTreeTicksTheOperatorsColumn)
{
    Operator op;
    op.code = QStringLiteral("NQ00001");
    op.login = QStringLiteral("zs");
    // Only the query column is filled; the other two jurisdictions stay empty for the checks at
    // the end.
    op.queryOffices = code(kEast) + QLatin1Char(',') + code(kWest) + QLatin1Char(',');
    addOperator(op);

    shell::OfficeTree tree;
    tree.setCheckable(true);
    shell::LoadOfficeTree(&tree, *context, QStringLiteral("cxswjg"), QStringLiteral("NQ00001"));
    EXPECT_EQ(tree.tickedOfficeCodes(), (QStringList{code(kEast), code(kWest)}));
    // Four nodes but two ticks: the column decides what is ticked, not which offices are shown.
    EXPECT_EQ(tree.allItems().size(), 4);

    // An empty column, or an operator without a row, ticks nothing.
    for (const char *column : {"czswjg", "jzswjg"}) {
        // The same widget is loaded again while two offices are ticked, so an empty result shows
        // that loading clears earlier ticks.
        shell::LoadOfficeTree(&tree, *context, QString::fromLatin1(column), QStringLiteral("NQ00001"));
        EXPECT_TRUE(tree.tickedOfficeCodes().isEmpty()) << column;
    }
    shell::LoadOfficeTree(&tree, *context, QStringLiteral("cxswjg"), QStringLiteral("NQ09999"));
    EXPECT_TRUE(tree.tickedOfficeCodes().isEmpty());
}

} // namespace
