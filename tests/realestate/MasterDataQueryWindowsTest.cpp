/*
 * Tests the land, project and housing unit queries through their windows: a test sets a date range
 * and filters, clicks the search button and compares grid values with what the seeded rows should
 * give. The windows use the same names for the filter item and its input, so one helper sets both.
 * Two tests read the printed text, and the project test expects the message for a template that is
 * not installed.
 */
#include "realestate/TForm_xxbdc_fckfcx.h"
#include "realestate/TForm_xxbdc_tdsycx.h"
#include "realestate/TForm_xxbdc_zytdcx.h"
#include "tests/realestate/RealEstateWindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

using namespace realestate_windows;

class MasterDataQueryWindowsTest : public RealEstateWindowTest
{
protected:
    // The item is set before the text because choosing another item empties the input, as the land
    // test checks; the other way round the text would be lost.
    void filter(int condition, const QString &text)
    {
        control<QComboBox>("cbb_tj")->setCurrentIndex(condition);
        control<QLineEdit>("ed_lr")->setText(text);
    }
    // One column's values in a fixed order (the collation of names differs between databases).
    static QStringList sorted(const platform::ResultGrid *grid, int column)
    {
        QStringList values = shownColumn(grid, column);
        // Strings compare by character code, so digits come before letters: 201 before B01,
        // whatever the database.
        std::sort(values.begin(), values.end());
        return values;
    }
};

// The approval number matches by part: 2013 finds the one plot that has it in brackets. Both plots
// were entered on 1 or 2 March 2013, so the rest of that month finds none.
TEST_F(MasterDataQueryWindowsTest, LandQueryNarrowsByApprovalNumberAndEntryDate)
{
    installTemplates({QStringLiteral("report_tdzymx.rmf")});
    open<realestate::TForm_xxbdc_zytdcx>();
    auto *grid = control<platform::ResultGrid>("DBGridEh_tdzycx");
    setRange(QDate(2013, 3, 1), QDate(2013, 3, 2));
    filter(2, QStringLiteral("2013"));
    click("sb_find");
    EXPECT_EQ(shownColumn(grid, 2), QStringList{u("城国土[2013]7号")});
    control<QComboBox>("cbb_tj")->setCurrentIndex(1); // another item empties the input
    EXPECT_TRUE(control<QLineEdit>("ed_lr")->text().isEmpty());
    // Item 1 is chosen but has no input, so it does not narrow and both plots come back.
    click("sb_find");
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(shownColumn(grid, 3), (QStringList{u("出让"), u("划拨")}));
    setRange(QDate(2013, 3, 3), QDate(2013, 3, 31));
    click("sb_find");
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(grid->isFooterShown());

    setRange(QDate(2013, 3, 1), QDate(2013, 3, 2));
    click("sb_find");
    click("sb_print");
    const QString printed = printedText();
    EXPECT_TRUE(printed.contains(u("征用土地数据查询"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(u("城东区阳光路9号")));
}

// Three projects are seeded: two phases of the first developer and one of the other. An item
// without input does not narrow here, unlike the empty unit code of the deposit ledger, which
// finds nothing.
TEST_F(MasterDataQueryWindowsTest, ProjectQueryNarrowsByCommunityNameAndOffice)
{
    open<realestate::TForm_xxbdc_tdsycx>();
    auto *grid = control<platform::ResultGrid>("DBGridEh_tdsy");
    EXPECT_NE(window->findChild<QPushButton *>(QStringLiteral("bsSkinButton1")), nullptr);
    setRange(QDate(2013, 1, 1), QDate(2013, 12, 31));
    const struct
    {
        const char *what;
        int condition;
        QString text;
        QStringList phases;
    } cases[] = {
        {"every project", -1, {}, {u("一期"), u("一期"), u("二期")}},
        {"an item without input", 2, {}, {u("一期"), u("一期"), u("二期")}},
        {"by community", 2, u("阳光"), {u("一期"), u("二期")}},
        {"by developer name", 1, u("宏图"), {u("一期")}},
        {"by taxpayer id", 0, QString::fromLatin1(kDeveloper), {u("一期"), u("二期")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        filter(c.condition, c.text);
        click("sb_find");
        EXPECT_EQ(sorted(grid, 3), c.phases);
        EXPECT_EQ(control<QPushButton>("sb_print")->isEnabled(), !c.phases.isEmpty());
    }
    // The developer name and one office together.
    control<QCheckBox>("cb_all")->setChecked(false);
    control<QComboBox>("cbb_swjg")->setCurrentIndex(0);
    filter(1, u("安居"));
    click("sb_find");
    EXPECT_EQ(grid->rowCount(), 2);
    control<QComboBox>("cbb_swjg")->setCurrentIndex(-1);
    click("sb_find");
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(control<QPushButton>("sb_print")->isEnabled());

    // The printout's file is missing from this installation.
    control<QComboBox>("cbb_swjg")->setCurrentIndex(0);
    // The empty search above disabled the print button, so the list is filled again before the
    // click.
    click("sb_find");
    click("sb_print");
    // The whole list of messages is compared, so the searches before this must have raised none.
    EXPECT_EQ(prompter.texts, QStringList{u("没有找到打印文件!")});
}

// Five units are seeded, four sold and one for sale. Room 101 occurs twice: the sold one is in
// building 1, the unsold one is not.
TEST_F(MasterDataQueryWindowsTest, UnitQueryNarrowsBySaleStatusAndUnitAndShowsUnsoldInSkyBlue)
{
    installTemplates({QStringLiteral("report_fckfmx.rmf")});
    open<realestate::TForm_xxbdc_fckfcx>();
    auto *grid = control<platform::ResultGrid>("DBGridEh_fckfmx");
    setRange(QDate(2013, 1, 1), QDate(2013, 12, 31));
    // unitCondition 0 is the phase and 1 the building. The filters combine: building 1 alone also
    // gives 201, which the community removes.
    const struct
    {
        const char *what;
        const char *status;
        int condition;
        QString text;
        int unitCondition;
        QString unitText;
        QStringList rooms;
    } cases[] = {
        {"every unit", "rb_3", -1, {}, -1, {}, {"101", "101", "102", "201", "B01"}},
        {"sold", "rb_1", -1, {}, -1, {}, {"101", "102", "201", "B01"}},
        {"for sale", "rb_2", -1, {}, -1, {}, {"101"}},
        {"by building", "rb_3", -1, {}, 1, QStringLiteral("1"), {"101", "102", "201"}},
        {"by building of a community", "rb_3", 2, u("阳光"), 1, QStringLiteral("1"), {"101", "102"}},
        {"by phase and sold", "rb_1", -1, {}, 0, u("二期"), {"B01"}},
        {"by developer id", "rb_3", 0, QString::fromLatin1(kOtherDeveloper), -1, {}, {"201"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        control<QRadioButton>(c.status)->setChecked(true);
        filter(c.condition, c.text);
        control<QComboBox>("cbb_fcmx")->setCurrentIndex(c.unitCondition);
        control<QLineEdit>("ed_fcmx")->setText(c.unitText);
        click("sb_find");
        EXPECT_EQ(sorted(grid, 7), c.rooms);
    }
    EXPECT_TRUE(grid->isColumnHidden(realestate::kUnitStatusColumn));

    control<QRadioButton>("rb_2")->setChecked(true);
    control<QLineEdit>("ed_fcmx")->clear();
    filter(-1, {});
    click("sb_find");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->view()->model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(166, 202, 240));

    // Leaving the input with an item and a text enables the unit filter; with none it is disabled.
    auto *units = control<QGroupBox>("sb_fcmx");
    // Item and text are already empty, but changing them from code does not update the group; it
    // is still enabled until the input loses focus.
    EXPECT_TRUE(units->isEnabled());
    auto *input = control<QLineEdit>("ed_lr");
    // Focus has to enter the input before it can leave it, and the leaving is what updates the
    // group.
    input->setFocus();
    control<QPushButton>("sb_find")->setFocus();
    EXPECT_FALSE(units->isEnabled());
    filter(2, u("阳光"));
    input->setFocus();
    control<QPushButton>("sb_find")->setFocus();
    EXPECT_TRUE(units->isEnabled());

    // No search has run since the one for the unsold unit, so that single row is what gets
    // printed.
    click("sb_print");
    const QString printed = printedText();
    EXPECT_TRUE(printed.contains(u("房产开发数据查询"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("400000.00"))) << printed.toStdString();
}

} // namespace
