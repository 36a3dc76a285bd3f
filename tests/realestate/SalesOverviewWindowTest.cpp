/*
 * Drives the sales overview window as an operator would: it sets the search fields, clicks the
 * find button, picks a phase in the tree and a building in the list, and reads the figures from
 * labels. The data are the shared developer's rows plus the rows a test inserts itself. The steps
 * build on one another: a search fills the tree, the clicked phase decides the buildings listed,
 * and the clicked building decides the figures and what the detail dialog shows. Expected values
 * are worked out from the fixture's agreements, invoices and units, so a change to those rows has
 * to be followed here.
 */
#include "platform/db/DbSession.h"
#include "realestate/TForm_fpcx_xxbdcxm.h"
#include "realestate/TForm_fpcx_xxbdcxmfc.h"
#include "tests/realestate/RealEstateWindowTest.h"
#include "tests/support/GridTotals.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

using namespace realestate_windows;

// The helpers find widgets by object name and send real mouse events, so the window's own handlers
// fill the next list. Item pointers are taken from the tree after a search, since a search changes
// which items it holds.
class SalesOverviewWindowTest : public RealEstateWindowTest
{
protected:
    QTreeWidget *tree() { return control<QTreeWidget>("tr_qyid"); }
    QListWidget *buildings() { return control<QListWidget>("lv_ld"); }
    // The developers and, under each, "community/phase" of every phase node.
    QStringList shownTree()
    {
        QStringList shown;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *developer = tree()->topLevelItem(i);
            shown.append(developer->text(0));
            // Reading the first child of a community node is enough because two phases of one
            // community appear as two community nodes with one phase each, such as 阳光花园/一期 and
            // 阳光花园/二期. It relies on every community node having a phase below it.
            for (int c = 0; c < developer->childCount(); ++c)
                shown.append(developer->child(c)->text(0) + QLatin1Char('/') +
                             developer->child(c)->child(0)->text(0));
        }
        return shown;
    }
    void clickTreeItem(QTreeWidgetItem *item)
    {
        // visualItemRect() gives viewport coordinates, so an item scrolled out of view has to be
        // brought in first or the click would miss it. Item views take mouse events on their
        // viewport, not on the widget itself.
        tree()->scrollToItem(item);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(item).center());
    }
    void clickBuilding(const QString &number)
    {
        const QList<QListWidgetItem *> found = buildings()->findItems(number, Qt::MatchExactly);
        // A failed ASSERT leaves this helper but not the test that called it; the label checks
        // after it then run against whichever building was clicked before.
        ASSERT_EQ(found.size(), 1) << number.toStdString();
        QTest::mouseClick(buildings()->viewport(), Qt::LeftButton, {},
                          buildings()->visualItemRect(found.first()).center());
    }
    QString label(const char *name) { return control<QLabel>(name)->text(); }
    QStringList shownBuildings()
    {
        QStringList shown;
        for (int i = 0; i < buildings()->count(); ++i)
            shown.append(buildings()->item(i)->text());
        return shown;
    }
    void findYear()
    {
        setRange(QDate(2013, 1, 1), QDate(2013, 12, 31));
        click("sb_find");
    }
};

// One window serves all the searches, so each case sets both dates, the condition and the text
// again; a value left over from the case before would narrow the next result.
TEST_F(SalesOverviewWindowTest, TreeNarrowsByDateNameCommunityAndOffice)
{
    // A second qualification of the developer: it still shows once.
    insertRow(QStringLiteral("dy_kpzg"), {{QStringLiteral("rdwdh"), QStringLiteral("RD2")},
                                          {QStringLiteral("qy_id"), QString::fromLatin1(kDeveloper)},
                                          {QStringLiteral("fplxbm"), QStringLiteral("361")},
                                          {QStringLiteral("syzt"), QStringLiteral("01")}});
    open<realestate::TForm_fpcx_xxbdcxm>();
    const QString developer = QString::fromUtf8(kDeveloperName);
    const QString other = u("宏图置业有限公司");
    const struct
    {
        const char *what;
        QDate from;
        // Index in cbb_tj: 0 searches by developer id, 1 by name, 2 by community, and -1 leaves
        // the combo box without a choice, so that the dates alone narrow the tree.
        int condition;
        QString text;
        QStringList tree;
    } cases[] = {
        {"the year's projects",
         QDate(2013, 1, 1),
         -1,
         {},
         {developer, u("阳光花园/一期"), u("阳光花园/二期"), other, u("宏图家园/一期")}},
        {"projects outside the range leave their developer out",
         QDate(2013, 9, 1),
         -1,
         {},
         {developer, u("阳光花园/二期")}},
        {"by developer name", QDate(2013, 1, 1), 1, u("宏图"), {other, u("宏图家园/一期")}},
        {"by developer id",
         QDate(2013, 1, 1),
         0,
         QString::fromLatin1(kDeveloper),
         {developer, u("阳光花园/一期"), u("阳光花园/二期")}},
        {"by community", QDate(2013, 1, 1), 2, u("宏图"), {other, u("宏图家园/一期")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setRange(c.from, QDate(2013, 12, 31));
        control<QComboBox>("cbb_tj")->setCurrentIndex(c.condition);
        control<QLineEdit>("ed_lr")->setText(c.text);
        click("sb_find");
        EXPECT_EQ(shownTree(), c.tree);
    }
    // The name and one office together.
    setRange(QDate(2013, 1, 1), QDate(2013, 12, 31));
    control<QComboBox>("cbb_tj")->setCurrentIndex(1);
    control<QLineEdit>("ed_lr")->setText(u("安居"));
    // With cb_all off the office chosen in cbb_swjg counts too. The first office together with the
    // name finds one developer; with no office chosen the same name finds none.
    control<QCheckBox>("cb_all")->setChecked(false);
    control<QComboBox>("cbb_swjg")->setCurrentIndex(0);
    click("sb_find");
    EXPECT_EQ(tree()->topLevelItemCount(), 1);
    control<QComboBox>("cbb_swjg")->setCurrentIndex(-1);
    click("sb_find");
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
}

TEST_F(SalesOverviewWindowTest, BuildingFiguresAreTheSumsOfItsUnitsAndAgreements)
{
    open<realestate::TForm_fpcx_xxbdcxm>();
    findYear();
    QTreeWidgetItem *developer = tree()->topLevelItem(0);
    clickTreeItem(developer->child(0)); // a community node lists nothing
    EXPECT_EQ(buildings()->count(), 0);
    clickTreeItem(developer->child(0)->child(0));
    EXPECT_EQ(shownBuildings(), (QStringList{"1", "2"}));

    clickBuilding(QStringLiteral("1"));
    // lb_1 and lb_11 are the number and the area of the units of house kind 1. A kind without
    // units shows a count of 0 but an empty area, as lb_3 and lb_33 do.
    EXPECT_EQ(label("lb_1"), QStringLiteral("2"));
    EXPECT_EQ(label("lb_11"), QStringLiteral("220.5"));
    EXPECT_EQ(label("lb_3"), QStringLiteral("0"));
    EXPECT_TRUE(label("lb_33").isEmpty());
    // lb_sl1 counts the unsold units and lb_sl2 the sold ones. The money is 200000.00 + 337400.00
    // = 537400.00 received, 300000.00 + 337400.00 = 637400.00 agreed, and the difference of
    // 100000.00 is still owed on HT-2014-001.
    EXPECT_EQ(label("lb_sl1"), QStringLiteral("0"));
    EXPECT_EQ(label("lb_sl2"), QStringLiteral("2"));
    EXPECT_EQ(label("lb_sl3"), QStringLiteral("537400.00"));
    EXPECT_EQ(label("lb_sl4"), QStringLiteral("637400.00"));
    EXPECT_EQ(label("lb_sl5"), QStringLiteral("100000.00"));

    // A building without agreements.
    clickBuilding(QStringLiteral("2"));
    EXPECT_EQ(label("lb_1"), QStringLiteral("0"));
    EXPECT_EQ(label("lb_2"), QStringLiteral("1"));
    EXPECT_EQ(label("lb_22"), QStringLiteral("80"));
    EXPECT_EQ(label("lb_sl1"), QStringLiteral("1"));
    EXPECT_EQ(label("lb_sl2"), QStringLiteral("0"));
    // Without agreements the sums are zero and not empty, and the money format writes zero without
    // a digit before the point.
    EXPECT_EQ(label("lb_sl3"), QStringLiteral(".00"));
    EXPECT_EQ(label("lb_sl5"), QStringLiteral(".00"));

    // A sold unit entered without a house kind counts as sold, and in no kind.
    insertRow(QStringLiteral("dy_xxbdc_fckfmx"), {{QStringLiteral("wdh"), QStringLiteral("FC0005")},
                                                  {QStringLiteral("fwdh"), QString::fromLatin1(kProject1)},
                                                  {QStringLiteral("qy_id"), QString::fromLatin1(kDeveloper)},
                                                  {QStringLiteral("lh"), QStringLiteral("2")},
                                                  {QStringLiteral("fh"), QStringLiteral("102")},
                                                  {QStringLiteral("jzmj"), 50.0},
                                                  {QStringLiteral("sybz"), QStringLiteral("1")}});
    // Clicking the building that is already current reads its figures again, which is how the row
    // just inserted comes into them.
    clickBuilding(QStringLiteral("2"));
    EXPECT_EQ(label("lb_1"), QStringLiteral("0"));
    EXPECT_EQ(label("lb_2"), QStringLiteral("1"));
    EXPECT_EQ(label("lb_22"), QStringLiteral("80"));
    // The unsold count stays at 1 while the sold count goes from 0 to 1. The building now has two
    // units but the kinds add up to one, so neither total may be derived from the other.
    EXPECT_EQ(label("lb_sl1"), QStringLiteral("1"));
    EXPECT_EQ(label("lb_sl2"), QStringLiteral("1"));
}

TEST_F(SalesOverviewWindowTest, PhasesOfTheSameNameShowTheirOwnProject)
{
    // Another phase one of the same community under the same developer, with its own building.
    insertRow(QStringLiteral("dy_xxbdc_tdsy"),
              {{QStringLiteral("wdh"), QStringLiteral("XM0003")},
               {QStringLiteral("qy_id"), QString::fromLatin1(kDeveloper)},
               {QStringLiteral("kfxqmc"), u("阳光花园")},
               {QStringLiteral("qs"), u("一期")},
               {QStringLiteral("lrrq"),
                platform::DbSession::dateTimeValue(QDateTime(QDate(2013, 3, 6), QTime(9, 0)))}});
    // Building 9 exists in the added project alone, so it tells which of the two phases with the
    // same name a click has opened.
    insertRow(QStringLiteral("dy_xxbdc_fckfmx"), {{QStringLiteral("wdh"), QStringLiteral("FC0009")},
                                                  {QStringLiteral("fwdh"), QStringLiteral("XM0003")},
                                                  {QStringLiteral("qy_id"), QString::fromLatin1(kDeveloper)},
                                                  {QStringLiteral("lh"), QStringLiteral("9")},
                                                  {QStringLiteral("fh"), QStringLiteral("901")},
                                                  {QStringLiteral("fclx"), QStringLiteral("1")},
                                                  {QStringLiteral("jzmj"), 90.0},
                                                  {QStringLiteral("sybz"), QStringLiteral("0")}});
    open<realestate::TForm_fpcx_xxbdcxm>();
    findYear();
    QTreeWidgetItem *developer = tree()->topLevelItem(0);
    // Two nodes are the fixture's phases and the third is the added project, which comes last.
    ASSERT_EQ(developer->childCount(), 3);
    clickTreeItem(developer->child(0)->child(0));
    // If the window looked buildings up by developer, community and phase name, both phase one
    // nodes would list 1, 2 and 9. The separate lists show that a node stands for its own project.
    EXPECT_EQ(shownBuildings(), (QStringList{"1", "2"}));
    clickTreeItem(developer->child(2)->child(0));
    EXPECT_EQ(shownBuildings(), QStringList{"9"});
    clickBuilding(QStringLiteral("9"));
    EXPECT_EQ(label("lb_1"), QStringLiteral("1"));
    EXPECT_EQ(label("lb_sl1"), QStringLiteral("1"));
}

TEST_F(SalesOverviewWindowTest, BuildingDetailListsRoomsUnitsAndInvoices)
{
    open<realestate::TForm_fpcx_xxbdcxm>();
    findYear();
    clickTreeItem(tree()->topLevelItem(0)->child(0)->child(0));
    clickBuilding(QStringLiteral("1"));
    // The dialog is gone by the time the checks run, so everything read from it is copied here.
    // The numbers start at -1, which no expected value equals: the check for 0 invoice rows cannot
    // pass unless the grid was read.
    struct Seen
    {
        QStringList rooms, units, invoices, soldUnits, soldInvoices, unsoldUnits, room101Invoices;
        qint64 unsoldInvoiceRows = -1;
        double sum = -1, room101Sum = -1;
    } seen;
    // Triggering N1 blocks in the dialog's own event loop, so the code that works the dialog is
    // queued beforehand and runs inside that loop. It has to close the dialog at its end, or
    // trigger() would not return.
    QTimer::singleShot(0, [&seen] {
        auto *detail = qobject_cast<realestate::TForm_fpcx_xxbdcxmfc *>(QApplication::activeModalWidget());
        ASSERT_NE(detail, nullptr);
        auto *rooms = detail->findChild<QListWidget *>(QStringLiteral("lv_csxx"));
        auto *units = detail->findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_csxx"));
        auto *invoiceGrid = detail->findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_kpxx"));
        for (int i = 0; i < rooms->count(); ++i)
            seen.rooms.append(rooms->item(i)->text());
        seen.units = shownColumn(units, 3);
        seen.invoices = shownColumn(invoiceGrid, 3);
        // The grid works out its totals beside loading the first page, so columnSum() is read
        // after they have arrived.
        testing_support::waitForTotals(*invoiceGrid);
        seen.sum = invoiceGrid->columnSum(4);
        // rb_2 narrows both grids to unsold units and rb_1 to sold ones. Both units of building 1
        // are sold, so the first choice empties the grids and the second brings everything back.
        detail->findChild<QRadioButton *>(QStringLiteral("rb_2"))->click();
        seen.unsoldUnits = shownColumn(units, 3);
        seen.unsoldInvoiceRows = invoiceGrid->rowCount();
        detail->findChild<QRadioButton *>(QStringLiteral("rb_1"))->click();
        seen.soldUnits = shownColumn(units, 3);
        seen.soldInvoices = shownColumn(invoiceGrid, 3);
        QTest::mouseClick(rooms->viewport(), Qt::LeftButton, {},
                          rooms->visualItemRect(rooms->item(0)).center());
        seen.room101Invoices = shownColumn(invoiceGrid, 3);
        testing_support::waitForTotals(*invoiceGrid);
        seen.room101Sum = invoiceGrid->columnSum(4);
        detail->close();
    });
    buildings()->findChild<QAction *>(QStringLiteral("N1"))->trigger();
    EXPECT_EQ(seen.rooms, (QStringList{"101", "102"}));
    EXPECT_EQ(seen.units, (QStringList{"101", "102"}));
    // The list is compared in the order shown, which is not by number: 00000003 stands between
    // 00000001 and 00000002. The sum is 150000.00 + 337400.00 + 50000.00 = 537400.00.
    EXPECT_EQ(seen.invoices,
              (QStringList{QString::fromLatin1(kSaleInvoice1), QString::fromLatin1(kSaleInvoicePaid),
                           QString::fromLatin1(kSaleInvoice2)}));
    EXPECT_DOUBLE_EQ(seen.sum, 537400.0);
    EXPECT_TRUE(seen.unsoldUnits.isEmpty());
    EXPECT_EQ(seen.unsoldInvoiceRows, 0);
    EXPECT_EQ(seen.soldUnits, (QStringList{"101", "102"}));
    EXPECT_EQ(seen.soldInvoices.size(), 3);
    // Room 101 is the unit of HT-2014-001, so its two invoices remain: 150000.00 + 50000.00 =
    // 200000.00.
    EXPECT_EQ(seen.room101Invoices,
              (QStringList{QString::fromLatin1(kSaleInvoice1), QString::fromLatin1(kSaleInvoice2)}));
    EXPECT_DOUBLE_EQ(seen.room101Sum, 200000.0);
}

} // namespace
