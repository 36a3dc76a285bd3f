/*
 * Tests how a taxpayer's invoice items are coded, stored, listed and deleted, first through the
 * plain functions and then through the window that uses them. Both fixtures start from the same
 * three taxpayers and their grants, seeded by addItemTaxpayers, with no items stored. The kinds an
 * item may have come from the taxpayer's grants, and the office of the taxpayer decides whether
 * the operator may touch it. The window tests add the button states, the prompts and a save that
 * meets another console's open one.
 */
#include "taxpayers/InvoiceItems.h"
#include "taxpayers/TForm_dy_kpxm.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RefusedWrites.h"
#include "tests/taxpayers/GrantTestData.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

using testing_support::GrantRow;

namespace {

const QString kUnitA = QStringLiteral("141010100000001"); // construction window and service trade
const QString kUnitC = QStringLiteral("141010100000003"); // no qualification
const QString kUnitB = QStringLiteral("141010200000002"); // another office
const QString kService = QStringLiteral("社会服务业发票");
const QString kConstruction = QStringLiteral("建筑安装业窗口发票");

// A template because the two fixtures have different base classes; it needs only addUnitRow,
// insert and the two office constants from them. Unit A gets grants of two kinds, B one grant in
// the other office, and C none, which gives the tests a normal, a refused and an empty case.
template <typename Test> void addItemTaxpayers(Test &test)
{
    test.addUnitRow(kUnitA, QStringLiteral("甲服务公司"), Test::kOwnOffice);
    test.addUnitRow(kUnitC, QStringLiteral("丙公司"), Test::kOwnOffice);
    test.addUnitRow(kUnitB, QStringLiteral("乙公司"), Test::kOtherOffice);
    // Status and printer number are left off, so each grant takes the default status 01.
    const GrantRow grants[] = {
        {QStringLiteral("RD201"), kUnitA, QStringLiteral("400"), QStringLiteral("01"), QDate(2014, 3, 1),
         QDate(2014, 3, 1), QDate(2030, 12, 31)},
        {QStringLiteral("RD202"), kUnitA, QStringLiteral("261"), QStringLiteral("01"), QDate(2014, 3, 2),
         QDate(2014, 3, 2), QDate(2030, 12, 31)},
        {QStringLiteral("RD203"), kUnitB, QStringLiteral("400"), QStringLiteral("01"), QDate(2014, 3, 3),
         QDate(2014, 3, 3), QDate(2030, 12, 31)},
    };
    for (const GrantRow &g : grants)
        test.insert(QStringLiteral("dy_kpzg"), testing_support::grantValues(g));
}

class InvoiceItemsTest : public testing_support::SharedRowsTest<testing_support::TaxpayerTest>
{
protected:
    void SetUp() override
    {
        TaxpayerTest::SetUp();
        // A return inside the base SetUp does not end this one, so a skip or failure there has to
        // be checked before rows are written.
        if (IsSkipped() || HasFatalFailure())
            return;
        addItemTaxpayers(*this);
    }
    // Saves with the login's operate offices as the jurisdiction. A null session means the
    // fixture's own; passing another one lets a test save as a second console.
    taxpayers::Outcome save(const QString &id, const QString &kind, const QString &name,
                            platform::DbSession *session = nullptr)
    {
        return taxpayers::saveInvoiceItem(session ? *session : db(), context->login().operateOffices, id,
                                          kind, name);
    }
    // One line per item, as code, name and kind name, so a single comparison checks the order and
    // all three values.
    QStringList listed(const QString &id)
    {
        QStringList rows;
        for (const taxpayers::InvoiceItem &item : taxpayers::invoiceItems(db(), id))
            rows.append(item.code + QLatin1Char(' ') + item.name + QLatin1Char(' ') + item.kindName);
        return rows;
    }
};

TEST_F(InvoiceItemsTest, EachNewItemTakesTheTaxpayersNextFourDigitCode)
{
    // The kinds do not come in grant order: the service grant RD201 was inserted first and dated
    // earlier, yet construction is listed first.
    EXPECT_EQ(taxpayers::itemKinds(db(), kUnitA), (QStringList{kConstruction, kService}));
    EXPECT_TRUE(taxpayers::itemKinds(db(), kUnitC).isEmpty());

    // The saves alternate between two sessions, so a next code remembered by one session would
    // give 0001 twice.
    std::unique_ptr<platform::DbSession> second = openSecondSession(QStringLiteral("second_console"));
    // The name ends in a space. The listing below has just one space between name and kind, so the
    // name was stored trimmed.
    EXPECT_EQ(save(kUnitA, kService, QStringLiteral("咨询服务 ")).message, QStringLiteral("保存成功！"));
    EXPECT_TRUE(save(kUnitA, kConstruction, QStringLiteral("安装工程"), second.get()).ok); // another console
    EXPECT_TRUE(save(kUnitA, kService, QStringLiteral("咨询服务")).ok);                    // names may repeat
    EXPECT_EQ(listed(kUnitA), (QStringList{QStringLiteral("0001 咨询服务 ") + kService,
                                           QStringLiteral("0002 安装工程 ") + kConstruction,
                                           QStringLiteral("0003 咨询服务 ") + kService}));
    EXPECT_EQ(column(QStringLiteral("select qybj from dy_kpxm where xmbm='0002'")), QStringLiteral("01"));

    // Each row breaks a single rule. Only the jurisdiction has a message of its own; the other
    // refusals share the general failure text.
    const struct
    {
        const char *what;
        QString id;
        QString kind;
        QString name;
        QString message;
    } refused[] = {
        {"a kind the taxpayer holds no grant of", kUnitA, QStringLiteral("销售不动产发票"),
         QStringLiteral("x"), QStringLiteral("保存失败！")},
        {"no kind: the taxpayer holds none", kUnitC, QString(), QStringLiteral("x"),
         QStringLiteral("保存失败！")},
        {"no confirmed taxpayer", QString(), kService, QStringLiteral("x"), QStringLiteral("保存失败！")},
        {"a name longer than the register holds", kUnitA, kService, QString(101, QLatin1Char('x')),
         QStringLiteral("保存失败！")},
        {"outside the operate jurisdiction", kUnitB, kService, QStringLiteral("x"),
         QStringLiteral("您没有该户的操作权限！")},
    };
    for (const auto &r : refused) {
        const taxpayers::Outcome outcome = save(r.id, r.kind, r.name);
        EXPECT_FALSE(outcome.ok) << r.what;
        EXPECT_EQ(outcome.message, r.message) << r.what;
    }
    // The three items saved above are still the only ones, so no refusal left a row behind.
    EXPECT_EQ(count(QStringLiteral("dy_kpxm")), 3);
}

TEST_F(InvoiceItemsTest, DeleteRemovesExactlyTheTaxpayersItem)
{
    ASSERT_TRUE(save(kUnitA, kService, QStringLiteral("咨询服务")).ok);
    ASSERT_TRUE(save(kUnitA, kService, QStringLiteral("培训服务")).ok);
    // The characters after the four-digit code do not matter: 0001xx removes item 0001.
    const taxpayers::Outcome gone =
        taxpayers::deleteInvoiceItem(db(), context->login().operateOffices, kUnitA, QStringLiteral("0001xx"));
    EXPECT_TRUE(gone.ok);
    EXPECT_EQ(gone.message, QStringLiteral("删除成功！"));
    // The remaining item keeps its code 0002; a delete does not renumber.
    EXPECT_EQ(listed(kUnitA), QStringList{QStringLiteral("0002 培训服务 ") + kService});
    // The next item does not take the code of one still listed.
    ASSERT_TRUE(save(kUnitA, kService, QStringLiteral("设计服务")).ok);
    // One item was left when this one was saved, so a code made by counting rows would have been
    // 0002 again, which is taken.
    EXPECT_EQ(column(QStringLiteral("select xmbm from dy_kpxm where xmmc='设计服务'")),
              QStringLiteral("0003"));

    // Deleting an item that is already gone is a refusal, not a silent success, and it uses the
    // same failure text as a save.
    const taxpayers::Outcome again =
        taxpayers::deleteInvoiceItem(db(), context->login().operateOffices, kUnitA, QStringLiteral("0001"));
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, QStringLiteral("保存失败！"));
    // Code 0002 exists, but under unit A. A code is unique only within its taxpayer, so the delete
    // must match both.
    EXPECT_FALSE(
        taxpayers::deleteInvoiceItem(db(), context->login().operateOffices, kUnitC, QStringLiteral("0002"))
            .ok);
    EXPECT_EQ(count(QStringLiteral("dy_kpxm")), 2);
}

// The item window, offscreen.
class TForm_dy_kpxmTest
    : public testing_support::SharedRowsTest<testing_support::TaxpayerDialogTest<taxpayers::TForm_dy_kpxm>>
{
protected:
    void prepare() override { addItemTaxpayers(*this); }
    QListWidget *list() { return control<QListWidget>("lv_rdzg"); }
    QComboBox *kinds() { return control<QComboBox>("cbb_fplx"); }
    // Looks a taxpayer up as the operator does. The kind list, the company name and the save
    // button depend on this step, so the tests call it before they fill in an item.
    void find(const QString &id)
    {
        edit("ed_qyid")->setText(id);
        button("sb_find")->click();
    }
    // Only the names are shown in the list; the code of an item travels in its Qt::UserRole data.
    QStringList captions()
    {
        QStringList texts;
        for (int i = 0; i < list()->count(); ++i)
            texts.append(list()->item(i)->text());
        return texts;
    }
};

TEST_F(TForm_dy_kpxmTest, ItemsAreAddedAndDeletedPerKindTheTaxpayerHolds)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("设置服务业开票项目参数"));
    // Nothing can be saved until a taxpayer has been found.
    EXPECT_FALSE(button("sb_save")->isEnabled());

    find(kUnitA);
    EXPECT_EQ(edit("ed_dwmc")->text(), QStringLiteral("甲服务公司"));
    ASSERT_EQ(kinds()->count(), 2);
    EXPECT_EQ(kinds()->currentIndex(), 0);
    EXPECT_TRUE(button("sb_save")->isEnabled());

    kinds()->setCurrentText(kService);
    // The old name shows that the add button only empties the field for a new entry: it is gone
    // afterwards, and the list below holds just the item saved later.
    edit("ed_kpxm")->setText(QStringLiteral("旧名"));
    button("sb_add")->click();
    EXPECT_TRUE(edit("ed_kpxm")->text().isEmpty());
    edit("ed_kpxm")->setText(QStringLiteral("咨询服务"));
    button("sb_save")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("保存成功！"));
    EXPECT_EQ(captions(), QStringList{QStringLiteral("咨询服务")});
    EXPECT_EQ(list()->item(0)->data(Qt::UserRole).toString(), QStringLiteral("0001"));
    EXPECT_TRUE(edit("ed_kpxm")->text().isEmpty());
    // A save also drops the chosen kind, so the next item needs a fresh choice. The step below
    // relies on this.
    EXPECT_EQ(kinds()->currentIndex(), -1);

    // With no kind chosen nothing is stored.
    edit("ed_kpxm")->setText(QStringLiteral("无类型"));
    // The refused save keeps the typed name: once a kind is chosen, the next click stores it
    // without it being entered again.
    button("sb_save")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("保存失败！"));
    kinds()->setCurrentText(kConstruction);
    button("sb_save")->click();
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("咨询服务"), QStringLiteral("无类型")}));
    // The window works with kind names but the table holds codes; the construction kind is stored
    // as 261, the kind of grant RD202.
    EXPECT_EQ(column(QStringLiteral("select fplxbm from dy_kpxm where xmbm='0002'")), QStringLiteral("261"));

    // Delete: nothing chosen; then asked, and only Yes deletes.
    prompter.clear();
    // Earlier steps may have left an item selected, and then the button would ask its question
    // instead of showing this hint.
    list()->clearSelection();
    button("sb_del")->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("请选择要删除的开票项目！")});
    list()->setCurrentRow(0);
    // Both answers must leave the two items in place, so the count is checked after each.
    for (const auto answer : {platform::Prompter::Answer::No, platform::Prompter::Answer::Cancel}) {
        prompter.clear();
        prompter.answers = {answer};
        button("sb_del")->click();
        EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("您真的要删除该开票项目吗？")});
        EXPECT_EQ(count(QStringLiteral("dy_kpxm")), 2);
    }
    prompter.clear();
    // No answer is queued here and the delete goes through, so the prompter's reply counts as a
    // Yes.
    button("sb_del")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("删除成功！"));
    EXPECT_EQ(captions(), QStringList{QStringLiteral("无类型")});
    EXPECT_EQ(column(QStringLiteral("select count(*) from dy_kpxm where xmbm='0001'")), QStringLiteral("0"));
}

TEST_F(TForm_dy_kpxmTest, EditingTheIdForgetsTheTaxpayerAndRefusalsKeepSavingOff)
{
    find(kUnitA);
    ASSERT_TRUE(button("sb_save")->isEnabled());
    // A real key press is sent because QLineEdit emits textEdited only for user edits, not for
    // setText.
    edit("ed_qyid")->setFocus();
    QTest::keyClick(edit("ed_qyid"), Qt::Key_Backspace);
    EXPECT_FALSE(button("sb_save")->isEnabled());
    EXPECT_EQ(kinds()->count(), 0);
    EXPECT_TRUE(edit("ed_dwmc")->text().isEmpty());

    find(kUnitB);
    // This is the whole list of prompts so far, so the successful search and the key press showed
    // none.
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("您没有该户的操作权限！")});
    EXPECT_FALSE(button("sb_save")->isEnabled());

    find(kUnitC); // registered, without qualifications: an empty kind list
    // A taxpayer without kinds is still a found taxpayer, so saving is offered and the refusal
    // comes only with the click.
    EXPECT_TRUE(button("sb_save")->isEnabled());
    EXPECT_EQ(kinds()->count(), 0);
    edit("ed_kpxm")->setText(QStringLiteral("项目"));
    button("sb_save")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("保存失败！"));
    EXPECT_EQ(count(QStringLiteral("dy_kpxm")), 0);
    // Ties the length of the input field to the shared constant, so that the two cannot drift
    // apart.
    EXPECT_EQ(edit("ed_kpxm")->maxLength(), taxpayers::kItemNameLength);
}

// Another console adds an item to the same taxpayer and holds its save open: this one waits for
// it and takes the next code, so both items are kept, each under a code of its own.
TEST_F(TForm_dy_kpxmTest, AnotherConsoleAddingAnItemIsWaitedForAndKeepsItsCode)
{
    // The form is filled before the other console takes hold, so only the save itself meets the
    // open transaction.
    find(kUnitA);
    kinds()->setCurrentText(kService);
    edit("ed_kpxm")->setText(QStringLiteral("咨询服务"));
    testing_support::AnotherConsole other(params());
    const shell::OfficeList offices = context->login().operateOffices;
    ASSERT_TRUE(other.hold([&](platform::DbSession &session) {
        const taxpayers::Outcome saved =
            taxpayers::saveInvoiceItem(session, offices, kUnitA, kService, QStringLiteral("设计服务"));
        // A refusal comes back as a value. Throwing it keeps the callback from ending as if the
        // item had been stored.
        if (!saved.ok)
            throw platform::DbError(saved.message);
    })) << other.error().toStdString();
    // The commit has to be scheduled before the click, because the click returns only when the
    // save is done and that save waits for this commit.
    other.commitAfter(std::chrono::milliseconds(400));
    button("sb_save")->click();
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_EQ(prompter.last(), QStringLiteral("保存成功！"));
    // The other console saved first and so owns 0001. Had this window worked out its code before
    // waiting, it would have picked 0001 too.
    EXPECT_EQ(column(QStringLiteral("select xmmc from dy_kpxm where xmbm='0001'")),
              QStringLiteral("设计服务"));
    EXPECT_EQ(column(QStringLiteral("select xmmc from dy_kpxm where xmbm='0002'")),
              QStringLiteral("咨询服务"));
    EXPECT_EQ(count(QStringLiteral("dy_kpxm")), 2);
}

TEST_F(TForm_dy_kpxmTest, AnItemTheDatabaseRefusesShowsTheFailureWithItsReason)
{
    find(kUnitA);
    kinds()->setCurrentText(kService);
    edit("ed_kpxm")->setText(QStringLiteral("咨询服务"));
    prompter.clear();
    {
        // The guard lives only for this block, so writes are refused during the click and the
        // checks below run without it.
        const testing_support::RefusedWrites refused(db(), QStringLiteral("dy_kpxm"));
        button("sb_save")->click();
    }
    // One message carries both the usual failure text and, on its next line, the reason; a second
    // prompt would be wrong.
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("保存失败！\n")));
    EXPECT_TRUE(prompter.last().contains(testing_support::RefusedWrites::shownReason()));
    EXPECT_EQ(count(QStringLiteral("dy_kpxm")), 0);
}

// An item name pasted with a NUL and a tab in it is stored without them, on either database.
TEST_F(TForm_dy_kpxmTest, AnItemNameIsStoredWithoutControlCharacters)
{
    find(kUnitA);
    kinds()->setCurrentText(kService);
    // Unlike setText, insert puts the text in at the cursor, as a paste does. Of the six
    // characters only the four visible ones are expected in the table.
    edit("ed_kpxm")->insert(QStringLiteral("咨询") + QChar(0) + QStringLiteral("\t服务"));
    button("sb_save")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("保存成功！"));
    EXPECT_EQ(column(QStringLiteral("select xmmc from dy_kpxm")), QStringLiteral("咨询服务"));
}

} // namespace
