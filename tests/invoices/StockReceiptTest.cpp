/*
 * Checks how a purchased invoice range becomes a stored receipt: choosing the range to show,
 * refusing bad or overlapping input, writing it in a transaction, listing it and deleting it while
 * unused. The fixture stores three receipts that the overlap, listing and deletion tests build on.
 * Tests take a valid input from one helper, alter a field and pass it either to the check or to
 * the transactional save, which does not run the check first. The outcome is then read from the
 * returned values, the recorded prompts and the tables themselves.
 */
#include "invoices/StockReceipt.h"
#include "platform/db/DbSession.h"
#include "shell/SaveTransaction.h"
#include "tests/invoices/StockDatabaseTest.h"
#include "tests/support/RecordingPrompter.h"

#include <QSqlQuery>

#include <functional>

using invoices::ReceiptInput;
using platform::DbSession;

namespace {

const QString kCode = QStringLiteral("241010900111");
const QString kOtherCode = QStringLiteral("241010900222");
// Operator and day are both part of the generated document numbers: LR, then NQ00007, then
// 20240605, then a five-digit sequence.
const QString kOperator = QStringLiteral("NQ00007");
const QDate kToday(2024, 6, 5);
// One text serves for an overlap, an unusable number or count and a missing or unknown kind, so a
// test that expects it cannot tell from the text which rule refused.
const QString kRefused = QStringLiteral("您输入的发票已领入或发票号码错误！");
const QString kReversed = QStringLiteral("输入的发票止号要大于发票起号!");

// Only the range, count and code vary. The numbers and the count stay text, as the bus delivers
// them, which lets a case pass a malformed count such as 5x.
shell::ServiceBusRecord record(const QString &first, const QString &last, const QString &count,
                               const QString &code = kCode)
{
    shell::ServiceBusRecord r;
    r.fields = {{QStringLiteral("NSRSBH"), QStringLiteral("410101000012345")},
                {QStringLiteral("FPZL_DM"), QStringLiteral("000261")},
                {QStringLiteral("FPZL_MC"), QStringLiteral("建筑安装业统一发票")},
                {QStringLiteral("FP_DM"), code},
                {QStringLiteral("FPQH"), first},
                {QStringLiteral("FPZH"), last},
                {QStringLiteral("FS"), count}};
    return r;
}

// Stored receipts of one invoice code: 100-199 (another taxpayer's) and the single number 300;
// of another code 500-600.
class StockReceiptTest : public testing_support::StockDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base rows must exist first, and the same skip and failure test is needed again here
        // because the base SetUp may have returned early.
        StockDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // This range belongs to the other taxpayer but to the shared code, so a refusal against it
        // shows that overlap is judged by code and not by owner.
        received(QStringLiteral("00000001"), otherTaxpayer(), kCode, QStringLiteral("00000100"),
                 QStringLiteral("00000199"));
        received(QStringLiteral("00000002"), taxpayer(), kCode, QStringLiteral("00000300"),
                 QStringLiteral("00000300"));
        received(QStringLiteral("00000003"), taxpayer(), kOtherCode, QStringLiteral("00000500"),
                 QStringLiteral("00000600"));
    }

    // Gives an input that the check accepts whenever the range is free, so a refusal in a test
    // comes from the one thing it changed. The held item 01 and category 02 differ so that a swap
    // would show in the approval row.
    ReceiptInput input(const QString &first, const QString &last, const QString &count = QStringLiteral("1"))
    {
        ReceiptInput in;
        in.taxpayerId = taxpayer();
        in.kindName = windowKindName();
        in.personName = QStringLiteral("王开票");
        in.range = invoices::purchasedRange(record(first, last, count));
        in.heldItemCode = QStringLiteral("01");
        in.heldCategoryCode = QStringLiteral("02");
        return in;
    }

    // Writes without calling checkReceipt, so a refusal seen through this helper comes from
    // writeReceipt or the database. The result is copied out only after writeReceipt returns; if
    // it throws, the caller's object keeps its old contents.
    bool save(const ReceiptInput &in, invoices::SavedReceipt *saved = nullptr)
    {
        return shell::SaveInTransaction(
            db(), {prompter, nullptr, QStringLiteral("数据保存成功！"), QStringLiteral("数据保存失败！")},
            [&] {
                const auto result = invoices::writeReceipt(db(), in, kOperator, kToday);
                if (saved)
                    *saved = result;
            });
    }

    testing_support::RecordingPrompter prompter;
};

// Both ends of a range belong to it, so two ranges collide when each starts no later than the
// other ends. 50 to 100 meets 100 to 199 in the single number 100 and is refused, while 1 to 99
// stops one short and is accepted.
TEST_F(StockReceiptTest, RangesAreRefusedWhenTheyShareANumberWithAnyReceiptOfTheCode)
{
    struct Case
    {
        const char *what;
        QString code, first, last;
        bool refused;
    };
    const Case cases[] = {
        {"starts inside a stored range", kCode, "00000150", "00000250", true},
        {"starts before a stored range and ends inside it", kCode, "00000050", "00000100", true},
        {"encloses every stored range", kCode, "00000001", "00000999", true},
        {"reaches only the second stored range", kCode, "00000250", "00000300", true},
        {"equals a stored single number", kCode, "00000300", "00000300", true},
        {"numbers of another width are the same numbers", kCode, "150", "160", true},
        {"fits between the stored ranges", kCode, "00000200", "00000299", false},
        {"ends right before a stored range", kCode, "00000001", "00000099", false},
        {"starts right after a stored range", kCode, "00000301", "00000400", false},
        {"the same numbers under another invoice code", kOtherCode, "00000100", "00000199", false},
        {"another code's own stored range", kOtherCode, "00000599", "00000700", true},
        {"an unknown invoice code", QStringLiteral("241010900333"), "00000100", "00000199", false},
    };
    for (const Case &c : cases) {
        // The lookup takes numeric values, so 150 typed without leading zeros becomes 150 and
        // falls inside 00000100 to 00000199.
        quint64 first = 0;
        quint64 last = 0;
        // A fatal assertion, because with a failed conversion the lookup below would be asked
        // about the wrong range.
        ASSERT_TRUE(invoices::invoiceNumberValue(c.first, first)) << c.what;
        ASSERT_TRUE(invoices::invoiceNumberValue(c.last, last)) << c.what;
        EXPECT_EQ(invoices::rangeAlreadyReceived(db(), c.code, first, last), c.refused) << c.what;

        // The count stays 1 for every case. The free range 200 to 299 holds 100 numbers and still
        // draws no message, so the check does not compare the count with the range.
        ReceiptInput in = input(c.first, c.last);
        // The helper builds its range under kCode, so the code of the case has to be put in
        // afterwards.
        in.range.invoiceCode = c.code;
        const QStringList expected = c.refused ? QStringList{kRefused} : QStringList{};
        EXPECT_EQ(invoices::checkReceipt(db(), in).messages, expected) << c.what;
    }
}

// Each case changes a range known to be free, so the expected messages come from the change alone.
// The list is compared whole, which fixes the order of the messages as well as their text.
TEST_F(StockReceiptTest, CountNumbersAndKindAreCheckedBeforeWriting)
{
    struct Case
    {
        const char *what;
        std::function<void(ReceiptInput &)> change;
        QStringList messages;
    };
    const Case cases[] = {
        {"a new range", [](ReceiptInput &) {}, {}},
        {"end equal to start", [](ReceiptInput &in) { in.range.lastNumber = in.range.firstNumber; }, {}},
        {"one-digit start, two-digit end, compared as numbers",
         [](ReceiptInput &in) {
             // As text 9 would sort after 10; no message here shows that the ends are compared by
             // value.
             in.range.firstNumber = QStringLiteral("9");
             in.range.lastNumber = QStringLiteral("10");
         },
         {}},
        {"a count of 0", [](ReceiptInput &in) { in.range.count = QStringLiteral("0"); }, {}},
        {"a count with a letter",
         [](ReceiptInput &in) { in.range.count = QStringLiteral("5a"); },
         {kRefused}},
        {"an empty count", [](ReceiptInput &in) { in.range.count.clear(); }, {kRefused}},
        {"end below start",
         [](ReceiptInput &in) {
             // A reversed range draws two messages, the specific one first. An empty end draws
             // only the general refusal, since there is no number to compare with the start.
             in.range.firstNumber = QStringLiteral("00000900");
             in.range.lastNumber = QStringLiteral("00000899");
         },
         {kReversed, kRefused}},
        {"empty end", [](ReceiptInput &in) { in.range.lastNumber.clear(); }, {kRefused}},
        {"a start that is not a number",
         [](ReceiptInput &in) { in.range.firstNumber = QStringLiteral("0000090A"); },
         {kRefused}},
        {"no online kind chosen", [](ReceiptInput &in) { in.kindName.clear(); }, {kRefused}},
        {"an online kind that does not exist",
         [](ReceiptInput &in) { in.kindName = QStringLiteral("无此类型"); },
         {kRefused}},
    };
    for (const Case &c : cases) {
        // Built anew for each case so that one change does not carry over into the next.
        ReceiptInput in = input(QStringLiteral("00000801"), QStringLiteral("00000850"), QStringLiteral("50"));
        c.change(in);
        EXPECT_EQ(invoices::checkReceipt(db(), in).messages, c.messages) << c.what;
    }
}

// Follows one receipt through every table it touches, then writes a second one to see which
// numbers advance and that the approval is not repeated.
TEST_F(StockReceiptTest, AReceiptWritesRecordRollAndApprovalUnderOneSequenceNumber)
{
    invoices::SavedReceipt saved;
    ASSERT_TRUE(
        save(input(QStringLiteral("00000801"), QStringLiteral("00000850"), QStringLiteral("50")), &saved))
        << prompter.texts.join(QLatin1Char('|')).toStdString();
    // Comparing the whole list also shows that nothing else was prompted on the way.
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("数据保存成功！")});
    // The counter value 17 is padded to eight digits.
    EXPECT_EQ(saved.voucherNumber, QStringLiteral("00000017"));
    EXPECT_EQ(saved.documentNumber, QStringLiteral("LRNQ0000720240605") + QStringLiteral("00001"));
    // The approval number has the same operator, day and sequence as the document number and
    // differs in its prefix, HD instead of LR.
    EXPECT_EQ(saved.approvalNumber, QStringLiteral("HDNQ0000720240605") + QStringLiteral("00001"));
    EXPECT_TRUE(saved.approvalRegistered);
    // The counter moves on by one in the same save, so it again names the next free voucher.
    EXPECT_EQ(count(QStringLiteral("select pzbh from dy_pzdtb where dtbm='1'")), 18);

    // One bind serves both queries below, because record and roll are stored under the same
    // document number.
    const QVariantMap key{{QStringLiteral("wdh"), saved.documentNumber}};
    QSqlQuery receipt = db().exec(QStringLiteral("select pzhm,fplxbm,qy_id,fpdm,fpqh,fpzh,lrfs,lrrq,czybm"
                                                 " from fp_fplr where fplrwdh=:wdh"),
                                  key);
    ASSERT_TRUE(receipt.next());
    EXPECT_EQ(receipt.value(0).toString(), QStringLiteral("00000017"));
    EXPECT_EQ(receipt.value(1).toString(), QStringLiteral("261"));
    EXPECT_EQ(receipt.value(2).toString(), taxpayer());
    EXPECT_EQ(receipt.value(3).toString(), kCode);
    EXPECT_EQ(receipt.value(4).toString(), QStringLiteral("00000801"));
    EXPECT_EQ(receipt.value(5).toString(), QStringLiteral("00000850"));
    EXPECT_EQ(receipt.value(6).toLongLong(), 50);
    // The receipt date is the day passed in, stored as midnight, and not the clock time of the
    // write.
    EXPECT_EQ(DbSession::toDateTime(receipt.value(7)), QDateTime(kToday, QTime(0, 0)));
    EXPECT_EQ(receipt.value(8).toString(), QStringLiteral("QY00001"));

    QSqlQuery roll = db().exec(
        QStringLiteral("select pzhm,kcfs,fpzt,fpdqhm,czybm,fpqh from fp_fpkc where kcwdh=:wdh"), key);
    // The roll must exist before its columns are read, so a missing row ends the test here.
    ASSERT_TRUE(roll.next());
    EXPECT_EQ(roll.value(0).toString(), QStringLiteral("00000017"));
    EXPECT_EQ(roll.value(1).toLongLong(), 50);
    // A new roll is in state 00 with its current number equal to its first, which is what marks it
    // as not yet issued from.
    EXPECT_EQ(roll.value(2).toString(), QStringLiteral("00"));
    EXPECT_EQ(roll.value(3).toString(), QStringLiteral("00000801"));
    EXPECT_EQ(roll.value(4).toString(), QStringLiteral("QY00001"));

    // No filter is needed: the fixture stores no approval, so the single row must come from this
    // save, and the second next() below confirms there is no other.
    QSqlQuery approval =
        db().exec(QStringLiteral("select wdh_yphd,zgfpbm,zgfpmc,fplxbm,szbm,smbm from dy_yphd"));
    ASSERT_TRUE(approval.next());
    EXPECT_EQ(approval.value(0).toString(), saved.approvalNumber);
    // The approval links two kind codes, the paper kind 000261 from the purchase record and the
    // online kind 261 found from the chosen kind name.
    EXPECT_EQ(approval.value(1).toString(), QStringLiteral("000261"));
    EXPECT_EQ(approval.value(2).toString(), QStringLiteral("建筑安装业统一发票"));
    EXPECT_EQ(approval.value(3).toString(), QStringLiteral("261"));
    // The category goes to szbm and the item to smbm.
    EXPECT_EQ(approval.value(4).toString(), QStringLiteral("02"));
    EXPECT_EQ(approval.value(5).toString(), QStringLiteral("01"));
    EXPECT_FALSE(approval.next());

    // Only this taxpayer's staged purchase records are cleared.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tax_fplr where qy_id='410101000012345'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tax_fplr where qy_id='410101000099999'")), 1);

    // The next receipt of the same paper and online kind takes the next numbers and registers
    // no second approval; the range just received is refused.
    EXPECT_EQ(
        invoices::checkReceipt(db(), input(QStringLiteral("00000850"), QStringLiteral("00000860"))).messages,
        QStringList{kRefused});
    // 851 directly follows the stored end 850, so the range is free. The taxpayer's staged records
    // are already gone by now, which shows that a save does not depend on them.
    ASSERT_TRUE(
        save(input(QStringLiteral("00000851"), QStringLiteral("00000900"), QStringLiteral("50")), &saved));
    EXPECT_EQ(saved.voucherNumber, QStringLiteral("00000018"));
    // The sequence rises within the same operator and day, independently of the voucher counter.
    EXPECT_EQ(saved.documentNumber, QStringLiteral("LRNQ0000720240605") + QStringLiteral("00002"));
    EXPECT_FALSE(saved.approvalRegistered);
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd")), 1);
    EXPECT_EQ(count(QStringLiteral("select pzbh from dy_pzdtb where dtbm='1'")), 19);
}

// Makes the save fail at different points and compares the tables before and after. Since save
// skips the check, these cases exercise the refusals inside the write and the rollback around it.
TEST_F(StockReceiptTest, AFailingReceiptLeavesNoRecordRollOrCounterStep)
{
    // Fills the arrange and undo slots of cases that change only the input; calling an empty
    // std::function would throw.
    const auto nothing = [] {
    };
    // arrange prepares the database, change alters the input, and undo takes back what arrange
    // did, because all cases run against the same database.
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        std::function<void(ReceiptInput &)> change;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the voucher counter row is missing", [this] { db().exec(QStringLiteral("delete from dy_pzdtb")); },
         [](ReceiptInput &) {},
         [this] {
             // The row returns with 17, so the final save after the loop can still expect the
             // first voucher.
             insertRow(QStringLiteral("dy_pzdtb"),
                       {{QStringLiteral("dtbm"), QStringLiteral("1")}, {QStringLiteral("pzbh"), 17}});
         }},
        {"the taxpayer is not registered", nothing,
         [](ReceiptInput &in) { in.taxpayerId = QStringLiteral("410101000077777"); }, nothing},
        {"the online kind is unknown", nothing,
         [](ReceiptInput &in) { in.kindName = QStringLiteral("无此类型"); }, nothing},
        {"another console received an overlapping range after the check",
         [this] {
             // 840 to 841 lies wholly inside the range 801 to 850 that is about to be saved, so
             // the write has to find the overlap itself.
             received(QStringLiteral("00000009"), otherTaxpayer(), kCode, QStringLiteral("00000840"),
                      QStringLiteral("00000841"));
         },
         [](ReceiptInput &) {},
         [this] {
             db().exec(QStringLiteral("delete from fp_fplr where pzhm='00000009'"));
             db().exec(QStringLiteral("delete from fp_fpkc where pzhm='00000009'"));
         }},
        {"the approval insert fails after record and roll were written",
         [this] {
             // Takes the very number the save will generate: HD, NQ00007, 20240605 and 00001. The
             // row belongs to a third taxpayer, so the receipt's own taxpayer still has no
             // approval and the insert is attempted and collides.
             insertRow(QStringLiteral("dy_yphd"),
                       {{QStringLiteral("wdh_yphd"), QStringLiteral("HDNQ000072024060500001")},
                        {QStringLiteral("qy_id"), QStringLiteral("410101000088888")}});
         },
         [](ReceiptInput &) {},
         [this] {
             db().exec(QStringLiteral("delete from dy_yphd"));
         }},
    };
    for (const Case &c : cases) {
        c.arrange();
        // Counted after arrange, so rows the case itself added belong to the baseline and only
        // what the save leaves behind would show.
        const qint64 receipts = count(QStringLiteral("select count(*) from fp_fplr"));
        const qint64 rolls = count(QStringLiteral("select count(*) from fp_fpkc"));
        // Adds the number of rows to their sum, normally 1 + 17 = 18, and 0 when the row is
        // missing. Both a moved counter and a newly created row would change the result.
        const qint64 counter =
            count(QStringLiteral("select count(*) + coalesce(sum(pzbh), 0) from dy_pzdtb"));
        ReceiptInput in = input(QStringLiteral("00000801"), QStringLiteral("00000850"), QStringLiteral("50"));
        c.change(in);
        // Drops the prompts of the previous case, so that exactly one text is expected below.
        prompter.clear();

        EXPECT_FALSE(save(in)) << c.what;
        // The failure text, with the database's reason beneath it.
        ASSERT_EQ(prompter.texts.size(), 1) << c.what;
        EXPECT_TRUE(prompter.texts[0].startsWith(QStringLiteral("数据保存失败！\n"))) << c.what;
        EXPECT_EQ(count(QStringLiteral("select count(*) from fp_fplr")), receipts) << c.what;
        EXPECT_EQ(count(QStringLiteral("select count(*) from fp_fpkc")), rolls) << c.what;
        // Looks for this range by its first number. The arranged overlap starts at 840 and is not
        // counted.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fp_fpkc where fpqh='00000801'")), 0) << c.what;
        EXPECT_EQ(count(QStringLiteral("select count(*) + coalesce(sum(pzbh), 0) from dy_pzdtb")), counter)
            << c.what;
        // A successful save would clear two of the three staged records, so 3 shows that the
        // clearing did not survive the failure.
        EXPECT_EQ(count(QStringLiteral("select count(*) from tax_fplr")), 3) << c.what;
        c.undo();
    }
    // With everything in place again the same receipt is written, under the first numbers.
    invoices::SavedReceipt saved;
    // Voucher 17 is still free, so none of the failed attempts used it up.
    ASSERT_TRUE(
        save(input(QStringLiteral("00000801"), QStringLiteral("00000850"), QStringLiteral("50")), &saved));
    EXPECT_EQ(saved.voucherNumber, QStringLiteral("00000017"));
}

// With several ranges the later new one replaces the earlier, and ranges that overlap a stored
// receipt are passed over. A lone range is shown without that test.
TEST_F(StockReceiptTest, SeveralPurchasedRangesShowTheLastOneNotYetReceived)
{
    struct Case
    {
        const char *what;
        QList<shell::ServiceBusRecord> records;
        QString shownFirst; // empty: none shown
        bool error;
    };
    // In the second case 100 to 149 lies inside a stored range and 290 to 310 contains the stored
    // 300, so 700 remains. In the last case the bad count 5x stops the walk with 700 kept; had it
    // gone on, the free range at 800 would be shown instead.
    const Case cases[] = {
        {"a single range is shown even when received",
         {record(QStringLiteral("00000100"), QStringLiteral("00000149"), QStringLiteral("50"))},
         QStringLiteral("00000100"),
         false},
        {"only the first of three is new",
         {record(QStringLiteral("00000700"), QStringLiteral("00000749"), QStringLiteral("50")),
          record(QStringLiteral("00000100"), QStringLiteral("00000149"), QStringLiteral("50")),
          record(QStringLiteral("00000290"), QStringLiteral("00000310"), QStringLiteral("21"))},
         QStringLiteral("00000700"),
         false},
        {"two new ones: the last is shown",
         {record(QStringLiteral("00000700"), QStringLiteral("00000749"), QStringLiteral("50")),
          record(QStringLiteral("00000750"), QStringLiteral("00000799"), QStringLiteral("50"))},
         QStringLiteral("00000750"),
         false},
        {"all received",
         {record(QStringLiteral("00000100"), QStringLiteral("00000149"), QStringLiteral("50")),
          record(QStringLiteral("00000300"), QStringLiteral("00000300"), QStringLiteral("1"))},
         QString(),
         false},
        {"a count that is not a whole number stops at its range",
         {record(QStringLiteral("00000700"), QStringLiteral("00000749"), QStringLiteral("50")),
          record(QStringLiteral("00000750"), QStringLiteral("00000799"), QStringLiteral("5x")),
          record(QStringLiteral("00000800"), QStringLiteral("00000849"), QStringLiteral("50"))},
         QStringLiteral("00000700"),
         true},
    };
    for (const Case &c : cases) {
        const invoices::PurchaseChoice choice = invoices::choosePurchasedRange(db(), c.records);
        // Only the presence of an error is tested, and it may come together with a shown range.
        EXPECT_EQ(!choice.error.isEmpty(), c.error) << c.what;
        // shown is tested before it is read, and having none is compared as an empty string.
        EXPECT_EQ(choice.shown ? choice.shown->firstNumber : QString(), c.shownFirst) << c.what;
    }
}

TEST_F(StockReceiptTest, ListsForTheReceiptFields)
{
    // The second grant has its own document but the same kind, and the name must still be listed
    // once.
    qualify(taxpayer(), QStringLiteral("261"), QStringLiteral("RD2")); // a renewed grant of one kind
    EXPECT_EQ(invoices::qualifiedKindNames(db(), taxpayer()), QStringList{windowKindName()});
    qualify(taxpayer(), QStringLiteral("400"), QStringLiteral("RD3"));
    EXPECT_EQ(invoices::qualifiedKindNames(db(), taxpayer()),
              (QStringList{windowKindName(), QStringLiteral("社会服务业发票")}));
    // The person with status 02 belongs to the same taxpayer and is left out.
    EXPECT_EQ(invoices::invoicingPersonNames(db(), taxpayer()), QStringList{QStringLiteral("王开票")});
    EXPECT_TRUE(invoices::invoicingPersonNames(db(), otherTaxpayer()).isEmpty());

    // Voucher 00000001 belongs to the other taxpayer, so two nodes remain, in voucher order. The
    // text joins the voucher and the receipt date, here the default date of the received helper.
    const auto nodes = invoices::receiptNodes(db(), taxpayer());
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0].text(), QStringLiteral("00000002(2024-05-06)"));
    // Recovers the voucher from the node text, so the two functions must agree on the format of
    // that text.
    EXPECT_EQ(invoices::voucherOfNode(nodes[1].text()), QStringLiteral("00000003"));
}

// A receipt may be deleted, with its roll, only while nothing of the roll is issued; the state
// is tested again by the deleting statement.
TEST_F(StockReceiptTest, OnlyAReceiptWhoseRollIsUnusedIsDeleted)
{
    // State 01 marks the roll as in use, unlike the default 00 of the fixture's receipts.
    received(QStringLiteral("00000004"), taxpayer(), kOtherCode, QStringLiteral("00000700"),
             QStringLiteral("00000799"), kToday, QStringLiteral("01"));
    const struct
    {
        const char *voucher;
        QString taxpayerId;
        bool deletable;
    } cases[] = {
        {"00000002", taxpayer(), true},      {"00000004", taxpayer(), false}, // in use
        {"00000001", taxpayer(), false},                                      // another taxpayer's receipt
        {"00000001", otherTaxpayer(), true}, // which that taxpayer may delete
        {"00000009", taxpayer(), false},     // no such receipt
    };
    for (const auto &c : cases) {
        EXPECT_EQ(invoices::receiptDeletable(db(), c.taxpayerId, QString::fromLatin1(c.voucher)), c.deletable)
            << c.voucher;
    }

    // Always deletes on behalf of taxpayer() and does not ask receiptDeletable first, so a refusal
    // comes from the delete itself.
    const auto remove = [&](const QString &voucher) {
        return shell::SaveInTransaction(
            db(), {prompter, nullptr, QStringLiteral("删除成功！"), QStringLiteral("删除失败！")},
            [&] { invoices::deleteUnusedReceipt(db(), taxpayer(), voucher); });
    };
    // Adds the rows of both tables for one voucher: 2 means untouched, 0 fully deleted, and 1
    // would mean that record and roll were separated.
    const QString both = QStringLiteral("select (select count(*) from fp_fplr where pzhm=:hm)"
                                        "+(select count(*) from fp_fpkc where pzhm=:hm)");
    const auto rowsOf = [&](const char *voucher) {
        // count takes no binds, so the voucher is put in as a quoted literal at both places. The
        // copy is needed because replace changes the string it is called on.
        return count(QString(both).replace(QStringLiteral(":hm"),
                                           QStringLiteral("'%1'").arg(QString::fromLatin1(voucher))));
    };
    EXPECT_TRUE(remove(QStringLiteral("00000002")));
    EXPECT_EQ(rowsOf("00000002"), 0);
    EXPECT_FALSE(remove(QStringLiteral("00000004")));
    EXPECT_EQ(rowsOf("00000004"), 2);
    // The roll is unused, but it belongs to the other taxpayer, so ownership alone decides the
    // refusal.
    EXPECT_FALSE(remove(QStringLiteral("00000001")));
    EXPECT_EQ(rowsOf("00000001"), 2);

    // Offered for deletion while unused, then issued from by another console before the delete.
    ASSERT_TRUE(invoices::receiptDeletable(db(), taxpayer(), QStringLiteral("00000003")));
    // Moves the current number from 500 to 501 and the state to 01, as if the first invoice had
    // been issued.
    db().exec(QStringLiteral("update fp_fpkc set fpzt='01',fpdqhm='00000501' where pzhm='00000003'"));
    EXPECT_FALSE(remove(QStringLiteral("00000003")));
    EXPECT_EQ(rowsOf("00000003"), 2);
    // Each refusal is the failure text with the reason beneath it.
    ASSERT_EQ(prompter.texts.size(), 4);
    // The prompts stand in the order of the four remove calls, so the success comes first and the
    // three refusals follow.
    EXPECT_EQ(prompter.texts.at(0), QStringLiteral("删除成功！"));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(prompter.texts.at(i).section(QLatin1Char('\n'), 0, 0), QStringLiteral("删除失败！"));
}

} // namespace
