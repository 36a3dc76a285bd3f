/*
 * Drives the stock window of one operator unit: a tree of its rolls, and a grid with the roll
 * picked in that tree. The fixture stores five rolls, names the unit in the login data and then
 * builds and shows the form. The test reads the tree, emits its click signal for the root and for
 * a roll, and compares the grid after each click.
 */
#include "invoices/TForm_fpcx_fpkc.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "shell/AppContext.h"
#include "tests/invoices/StockDatabaseTest.h"
#include "tests/support/RecordingPrompter.h"

#include <QPushButton>
#include <QTreeWidget>

#include <memory>

namespace {

const QString kWindowUnit = QStringLiteral("14101010000");
const QString kCode = QStringLiteral("241010900111");

// The window unit's rolls in each state, received on different days, beside a taxpayer's roll
// and a roll of another kind.
class TForm_fpcx_fpkcTest : public testing_support::StockDatabaseTest
{
protected:
    void SetUp() override
    {
        StockDatabaseTest::SetUp();
        // A return inside the base SetUp does not end this one, so a skipped or failed database
        // setup has to be tested for here.
        if (IsSkipped() || HasFatalFailure())
            return;
        received(QStringLiteral("00000011"), kWindowUnit, kCode, QStringLiteral("00000001"),
                 QStringLiteral("00000050"), QDate(2024, 3, 2), QStringLiteral("01"));
        // In state 02 this roll must stay out of the tree, although its date precedes both
        // expected ones.
        received(QStringLiteral("00000012"), kWindowUnit, kCode, QStringLiteral("00000051"),
                 QStringLiteral("00000100"), QDate(2024, 1, 9), QStringLiteral("02"));
        received(QStringLiteral("00000013"), kWindowUnit, kCode, QStringLiteral("00000101"),
                 QStringLiteral("00000150"), QDate(2024, 2, 1), QStringLiteral("00"));
        received(QStringLiteral("00000014"), taxpayer(), kCode, QStringLiteral("00000151"),
                 QStringLiteral("00000200"), QDate(2024, 1, 1), QStringLiteral("00"));
        received(QStringLiteral("00000015"), kWindowUnit, kCode, QStringLiteral("00000201"),
                 QStringLiteral("00000250"), QDate(2024, 1, 2), QStringLiteral("00"));
        // Dated 2024-01-02, this roll would head the list; only its changed kind keeps it out.
        db().exec(QStringLiteral("update fp_fpkc set fplxbm='400' where pzhm='00000015'"));

        writeInstallation();
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase());
        context->login().currentOperatorUnit = kWindowUnit;
        form = std::make_unique<invoices::TForm_fpcx_fpkc>(*context);
        form->show();
    }
    void TearDown() override
    {
        // The form was built on the context and the context on the prompter, so they are taken
        // down in that order before the database goes.
        form.reset();
        context.reset();
        StockDatabaseTest::TearDown();
    }

    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<invoices::TForm_fpcx_fpkc> form;
};

TEST_F(TForm_fpcx_fpkcTest, ListsTheWindowUnitsOpenRollsOldestFirstAndShowsTheChosenOne)
{
    auto *tree = form->findChild<QTreeWidget *>(QStringLiteral("tv_fpkc"));
    auto *grid = form->findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_fpkc"));
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("库存发票"));
    // Of the five rolls, 00000013 and 00000011 remain. The first was stored later but received
    // earlier, so the order comes from the date and not from insertion.
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("00000013[2024-02-01]"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("00000011[2024-03-02]"));

    // The root stands for no single roll, so a click on it leaves the grid empty.
    emit tree->itemClicked(root, 0);
    EXPECT_FALSE(grid->hasRows());

    emit tree->itemClicked(root->child(1), 0);
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->model()->rawValue(0, 0).toString(), QStringLiteral("建筑安装业窗口发票"));
    EXPECT_EQ(grid->model()->rawValue(0, 2).toString(), QStringLiteral("00000001"));
    EXPECT_EQ(grid->model()->rawValue(0, 5).toString(), QStringLiteral("00000001"));
    EXPECT_TRUE(grid->isColumnHidden(7));
    EXPECT_FALSE(grid->isColumnHidden(6));

    // The close button keeps its place at the right of the bottom panel.
    auto *panel = form->findChild<QWidget *>(QStringLiteral("pl_parent"));
    auto *close = form->findChild<QPushButton *>(QStringLiteral("sb_close"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(close, nullptr);
    form->resize(1100, 500);
    // The expected place is computed from the panel's width after the resize, with a margin of 40
    // pixels, so it holds for whatever width the panel gets.
    EXPECT_EQ(close->x(), panel->width() - close->width() - 40);
    EXPECT_TRUE(prompter.texts.isEmpty());
}

} // namespace
