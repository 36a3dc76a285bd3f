/*
 * Tests the issuing of window invoices from the amount arithmetic up to the complete save. The
 * amount tests need no database; the others start from the fixture's rows, adjust them by SQL,
 * build a request and call the check, the save or a look-up. After a successful save the stored
 * rows, the counters, the roll and the login are compared with worked values, and after a failed
 * one with a snapshot taken just before it. Tests that save several times in a loop put the roll
 * back first, because request() asks for the same number each time and a used number is refused.
 */
#include "invoices/WindowIssuing.h"
#include "invoices/InvoiceStock.h"
#include "shell/LoginState.h"
#include "tests/invoices/WindowIssuingFixture.h"

#include <functional>

using invoices::IssueRequest;
using invoices::IssueStatus;
using platform::DbSession;

namespace {

// One fixture for the cases of both files: gtest requires a suite to have one fixture class.
using WindowIssuingTest = testing_support::WindowIssuingDatabaseTest;

// recalcTotal takes the typed amounts, rewrites each numeric one to two decimals and adds up the
// rewritten values. Below one yuan the leading zero is dropped, so "0.5" becomes ".50". An empty
// field stays empty, and a text such as "abc" is kept and counts as nothing.
TEST(WindowIssuingAmounts, TotalRewritesNumericAmountsAndSumsThemInCents)
{
    struct Case
    {
        QStringList amounts;
        QStringList rewritten;
        const char *figures;
        const char *words;
        bool error;
    };
    // In the second row 2.345 is rounded to 2.35 before adding, so 1.00 + 2.35 + 3.00 gives 6.35.
    // A total of zero gives neither figures nor words, though the zeros themselves are rewritten.
    // A malformed number such as "1.2.3" is an error that leaves the whole list as typed: even the
    // valid "5" does not become "5.00".
    const Case cases[] = {
        {{"0.5", "", "", ""}, {".50", "", "", ""}, ".50", "伍角整", false},
        {{"1", "2.345", "abc", "3"}, {"1.00", "2.35", "abc", "3.00"}, "6.35", "陆元叁角伍分", false},
        // Two amounts that each show as .01 make .02, as the lines written do.
        {{"0.005", "0.005", "", ""}, {".01", ".01", "", ""}, ".02", "零贰分", false},
        {{"", "0", "0.00", ""}, {"", ".00", ".00", ""}, "", "", false},
        {{"1.2.3", "5", "", ""}, {"1.2.3", "5", "", ""}, "", "", true},
    };
    for (const Case &c : cases) {
        const invoices::Total total = invoices::recalcTotal(c.amounts);
        const std::string name = c.amounts.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(total.amounts, c.rewritten) << name;
        EXPECT_EQ(total.figures.toStdString(), c.figures) << name;
        EXPECT_EQ(total.words.toStdString(), c.words) << name;
        // Only the presence of an error is compared, not its wording.
        EXPECT_EQ(!total.error.isEmpty(), c.error) << name;
    }
}

// An item's amount has three outcomes: the product to two decimals, no amount because a factor is
// empty or not a number, and an error for a malformed number such as "1..2". The second is not an
// error, so a half-filled item can stand.
TEST(WindowIssuingAmounts, ItemAmountNeedsBothNumbers)
{
    struct Case
    {
        const char *quantity;
        const char *price;
        const char *amount; // nullptr: no amount
        bool error;
    };
    // 3 x 1.5 shows as "4.50" and 0.1 x 3 as ".30", in the same form that recalcTotal writes.
    const Case cases[] = {
        {"3", "1.5", "4.50", false}, {"0.1", "3", ".30", false},   {"", "1.5", nullptr, false},
        {"3", "a", nullptr, false},  {"1..2", "3", nullptr, true},
    };
    for (const Case &c : cases) {
        const invoices::ItemAmount a =
            invoices::itemAmount(QString::fromUtf8(c.quantity), QString::fromUtf8(c.price));
        EXPECT_EQ(a.amount.has_value(), c.amount != nullptr) << c.quantity << " x " << c.price;
        // EXPECT_EQ does not end the test, so both sides are checked again before either is
        // dereferenced.
        if (a.amount && c.amount) {
            EXPECT_EQ(a.amount->toStdString(), c.amount);
        }
        EXPECT_EQ(!a.error.isEmpty(), c.error) << c.quantity << " x " << c.price;
    }
}

TEST_F(WindowIssuingTest, ChecksRunInOrderAndStopAtTheFirstFailure)
{
    // Budget 10000.00 with 2000.50 invoiced leaves 7999.50; the window's limit is 5000 yuan.
    db().exec(QStringLiteral("update dy_kpxe set xkje=9000"));
    // Raising the limit to 9000 puts it above the remainder. A total between 7999.50 and 9000.00
    // can then be refused only on the budget, while 9000.01 breaks both rules and shows that the
    // limit is checked first.
    struct Case
    {
        const char *name;
        // Applied to a fresh request in each round, so no case sees the changes of another.
        std::function<void(IssueRequest &)> change;
        const char *message;
    };
    // Returns a change that sets the three item amounts and the fee but leaves the item names as
    // they are. Copying the pointers is enough, since they point to string literals.
    const auto amounts = [](const char *a, const char *b, const char *c, const char *fee) {
        return [=](IssueRequest &r) {
            r.items[0].amount = QString::fromUtf8(a);
            r.items[1].amount = QString::fromUtf8(b);
            r.items[2].amount = QString::fromUtf8(c);
            r.fee = QString::fromUtf8(fee);
        };
    };
    // An empty message means that the request passes. The payer needs two bytes as a double-byte
    // encoding counts them: "A" has one and is refused, "丙" has two and passes. The limit itself
    // is still allowed: 7000 + 2000 = 9000 gets past it and is stopped by the budget. A project
    // that cannot be found is refused with the budget's text, as if nothing were left to invoice.
    const Case cases[] = {
        {"valid", [](IssueRequest &) {}, ""},
        {"no payer", [](IssueRequest &r) { r.payer.clear(); }, "请填写付款单位！"},
        {"one-byte payer", [](IssueRequest &r) { r.payer = QStringLiteral("A"); }, "请填写付款单位！"},
        {"one double-byte payer", [](IssueRequest &r) { r.payer = QStringLiteral("丙"); }, ""},
        {"payer before items",
         [](IssueRequest &r) {
             // Breaks two rules at once; the answer shows that the payer is looked at before the
             // item names.
             r.payer.clear();
             for (auto &item : r.items)
                 item.name.clear();
         },
         "请填写付款单位！"},
        {"no amount", amounts("", "", "", ""), "您的开具金额为0，发票无法填开！"},
        {"zero amounts", amounts("0", ".00", "", ""), "您的开具金额为0，发票无法填开！"},
        {"equal to the limit", amounts("7000", "", "", "2000"),
         "您的开票金额已超过工程预算,请补充协议后再开票!"},
        {"one cent over the limit", amounts("9000", "", "", ".01"), "您的开票金额大于限开金额！"},
        {"limit before items",
         [&](IssueRequest &r) {
             // The total is over the limit and no item has a name, which puts the limit before the
             // names.
             amounts("9000.01", "", "", "")(r);
             for (auto &item : r.items)
                 item.name.clear();
         },
         "您的开票金额大于限开金额！"},
        {"no item name",
         [](IssueRequest &r) {
             // Names made only of spaces count as empty.
             for (auto &item : r.items)
                 item.name = QStringLiteral("  ");
         },
         "请填写开票项目！"},
        {"name without amount still counts",
         [](IssueRequest &r) {
             // Items 1 and 3 keep their amounts without a name, and item 2 has a name without an
             // amount. One name anywhere is enough for the check.
             r.items[0].name.clear();
             r.items[2].name.clear();
             r.items[1].name = QStringLiteral("零星工程");
         },
         ""},
        {"equal to the remaining budget", amounts("7999.5", "", "", ""), ""},
        {"one cent over the remaining budget", amounts("7999.5", "", "", "0.01"),
         "您的开票金额已超过工程预算,请补充协议后再开票!"},
        {"project gone", [](IssueRequest &r) { r.projectKey = QStringLiteral("JA-none"); },
         "您的开票金额已超过工程预算,请补充协议后再开票!"},
    };
    for (const Case &c : cases) {
        // Built after the update above, so its permission carries the limit of 9000.
        IssueRequest r = request();
        c.change(r);
        EXPECT_EQ(invoices::checkIssue(db(), r).toStdString(), c.message) << c.name;
    }
}

TEST_F(WindowIssuingTest, BudgetIsComparedInWholeCents)
{
    // 0.3 - 0.1 is 0.19999999999999998 in binary; 0.20 must still fit.
    db().exec(QStringLiteral("delete from dy_jzazgc"));
    // In cents this is 30 - 10 = 20, exactly the total requested below.
    addProject(kProjectKey, kProjectCode, QStringLiteral("0.3"), QStringLiteral("0.1"));
    IssueRequest r = request();
    // Item 1 alone makes up the total. With item 3 and the fee left in, it would be 100.20 and far
    // over the remainder.
    r.items[0].amount = QStringLiteral("0.2");
    r.items[2].amount.clear();
    r.fee.clear();
    EXPECT_EQ(invoices::checkIssue(db(), r), QString());
    // The save compares the same remainder again, in its own statement.
    shell::LoginState login;
    EXPECT_EQ(invoices::issueInvoice(db(), r, login).status, IssueStatus::Saved);
}

TEST_F(WindowIssuingTest, SaveWritesHeaderLinesLinkAndAdvancesCountersAndStock)
{
    IssueRequest r = request();
    // Item 1 has an amount but no name, item 2 a name but no amount: neither writes a line, so
    // item 3 becomes line 1 and the fee line 2.
    r.items[0].name.clear();
    // A quantity without a price, so the item has no amount.
    r.items[1] = {QStringLiteral("零星工程"), QStringLiteral("项"), QStringLiteral("2"), QString(),
                  QString()};
    // Starts empty; a successful save writes the invoice's code and number into it.
    shell::LoginState login;
    const invoices::IssueResult result = invoices::issueInvoice(db(), r, login);
    ASSERT_EQ(result.status, IssueStatus::Saved) << result.error.toStdString();
    // "FP" and the operator, then the day 20140305 and the counter 00001, since the operator has
    // no dy_wdh row yet.
    const QString wdh = QStringLiteral("FPNQ00007") + QStringLiteral("2014030500001");
    EXPECT_EQ(result.documentNo, wdh);
    // The print number is the counter as it stood before the save; the stored counter is one
    // further, as checked below.
    EXPECT_EQ(result.printNo, 731);

    QSqlQuery h =
        db().exec(QStringLiteral("select kpwdh,qy_id,skdwmc,skdwswdjzh,fkdw,kprq,fplxbm,fpdm,fphm,jdph,"
                                 "skzzh,skfwh,czybm,kpje,kpjedx,cjbj,sbbj,fpztbj,bz1,fwdh from fp_fptkzb"));
    ASSERT_TRUE(h.next());
    // The order follows the select list above, and a new column has to be added in both places.
    // QString::number keeps six significant digits, enough for 1350 but not for an amount such as
    // 12345.67.
    const QStringList header{h.value(0).toString(),  h.value(1).toString(),
                             h.value(2).toString(),  h.value(3).toString(),
                             h.value(4).toString(),  DbSession::toDateTime(h.value(5)).toString(Qt::ISODate),
                             h.value(6).toString(),  h.value(7).toString(),
                             h.value(8).toString(),  h.value(9).toString(),
                             h.value(10).toString(), h.value(11).toString(),
                             h.value(12).toString(), QString::number(h.value(13).toDouble()),
                             h.value(14).toString(), h.value(15).toString(),
                             h.value(16).toString(), h.value(17).toString(),
                             h.value(18).toString(), h.value(19).toString()};
    // 1250 (no line) + 0.5 + 99.5: the total counts every amount.
    EXPECT_EQ(header, (QStringList{wdh,
                                   kUnit,
                                   QStringLiteral("甲建筑公司"),
                                   QStringLiteral("440100123456789"),
                                   QStringLiteral("丙置业公司"),
                                   QStringLiteral("2014-03-05T00:00:00"),
                                   QStringLiteral("261"),
                                   kInvoiceCode,
                                   QStringLiteral("00000120"),
                                   QStringLiteral("731"),
                                   QStringLiteral("SK-01"),
                                   QStringLiteral("FW-01"),
                                   kOperator,
                                   QStringLiteral("1350"),
                                   QStringLiteral("壹仟叁佰伍拾元整"),
                                   QStringLiteral("01"),
                                   QStringLiteral("01"),
                                   QStringLiteral("01"),
                                   QStringLiteral("第一次结算"),
                                   kProjectKey}));
    // One save writes one header.
    EXPECT_FALSE(h.next());

    QSqlQuery l =
        db().exec(QStringLiteral("select kpwdh,wdxh,kpxm,kpje,xm1,sl1,sl2 from fp_fptkmx order by wdxh"));
    QStringList lines;
    while (l.next()) {
        lines << QStringList{l.value(0).toString(),
                             l.value(1).toString(),
                             l.value(2).toString(),
                             QString::number(l.value(3).toDouble()),
                             l.value(4).toString(),
                             QString::number(l.value(5).toDouble()),
                             QString::number(l.value(6).toDouble())}
                     .join(QLatin1Char('|'));
    }
    // The item's unit ends up in xm1, and a missing quantity and price are stored as 0. The fee
    // becomes a line of its own after the items, with the item text 管理费 and no unit.
    EXPECT_EQ(lines, (QStringList{wdh + QStringLiteral("|1|水电安装|0.5|项|0|0"),
                                  wdh + QStringLiteral("|2|管理费|99.5||0|0")}));

    QSqlQuery j = db().exec(
        QStringLiteral("select wdh,fkdw,gcxmbm,gcmc,gclb,jzmj,jgrq,jsfs,cjdw,khyh,yhzh from fp_jzazfp"));
    ASSERT_TRUE(j.next());
    // The link row carries the same document number as the header. The completion date was given
    // as the text "2014.12.31" and is stored as a date.
    EXPECT_EQ(
        (QStringList{j.value(0).toString(), j.value(1).toString(), j.value(2).toString(),
                     j.value(3).toString(), j.value(4).toString(), j.value(5).toString(),
                     DbSession::toDateTime(j.value(6)).toString(Qt::ISODate), j.value(7).toString(),
                     j.value(8).toString(), j.value(9).toString(), j.value(10).toString()}),
        (QStringList{wdh, QStringLiteral("丙置业公司"), kProjectCode, QStringLiteral("滨江花园一期"),
                     QStringLiteral("土建"), QStringLiteral("1250.5"), QStringLiteral("2014-12-31T00:00:00"),
                     QStringLiteral("转账"), QStringLiteral("乙施工队"), QStringLiteral("工商银行"),
                     QStringLiteral("6222000011112222")}));
    EXPECT_FALSE(j.next());

    // The project's invoiced total grows by the invoice: 2000.50 + 1350.00 = 3350.50.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select kpje from dy_jzazgc")).toDouble(), 3350.5);
    EXPECT_EQ(db().scalar(QStringLiteral("select jdh from dy_jddm")).toInt(), 732);
    // The roll moves from 00000120 to 00000121, with 31 - 1 = 30 left, and stays in use.
    EXPECT_EQ(rows(QStringLiteral("select fpdqhm,kcfs,fpzt from fp_fpkc")),
              QStringList{QStringLiteral("00000121|30|01")});
    // The login keeps the number just issued, not the next one.
    EXPECT_EQ(login.selectedInvoiceCode, kInvoiceCode);
    EXPECT_EQ(login.selectedInvoiceNumber, QStringLiteral("00000120"));
}

// The invoice's document number, on its header, lines and project link alike, is "FP", the
// operator, the day and the operator's next document counter: five digits wide, whole beyond.
TEST_F(WindowIssuingTest, TheDocumentNumberCarriesTheOperatorsNextCounter)
{
    const struct
    {
        int stored; // the operator's counter before the save; 0: none yet
        const char *number;
    } cases[] = {{0, "00001"}, {41, "00042"}, {99998, "99999"}, {99999, "100000"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // Undoes the save of the round before. The roll has to stand at 00000120 again, or the
        // same request would be answered with NumberTaken, and leftover rows would add a second
        // number to the query at the end.
        for (const char *sql :
             {"delete from fp_fptkzb", "delete from fp_fptkmx", "delete from fp_jzazfp", "delete from dy_wdh",
              "update fp_fpkc set fpdqhm='00000120',kcfs=31,fpzt='01'", "update dy_jzazgc set kpje=2000.50"})
            db().exec(QString::fromLatin1(sql));
        // For 0 no row is inserted at all: the save has to create the operator's counter itself
        // and start at 1.
        if (c.stored > 0)
            insertRow(QStringLiteral("dy_wdh"),
                      {{QStringLiteral("czybm"), kOperator}, {QStringLiteral("wdh"), c.stored}});
        shell::LoginState login;
        const invoices::IssueResult result = invoices::issueInvoice(db(), request(), login);
        ASSERT_EQ(result.status, IssueStatus::Saved) << result.error.toStdString();
        // With 41 stored this is FPNQ000072014030500042. After 99999 the number grows to six
        // digits, 100000, rather than being cut or starting over.
        const QString expected = QStringLiteral("FPNQ0000720140305") + QString::fromLatin1(c.number);
        EXPECT_EQ(result.documentNo, expected);
        // union drops duplicates, so a single row means that none of the three tables holds a
        // different number.
        EXPECT_EQ(rows(QStringLiteral("select kpwdh from fp_fptkzb union select kpwdh from fp_fptkmx"
                                      " union select wdh from fp_jzazfp")),
                  QStringList{expected});
    }
}

TEST_F(WindowIssuingTest, TheRollsLastNumberUsesItUpAndTheNextRollIsOffered)
{
    // Only the current number is moved; kcfs still says 31.
    db().exec(QStringLiteral("update fp_fpkc set fpdqhm='00000150'"));
    addRoll(QStringLiteral("LR2"), QStringLiteral("144011420002"), QStringLiteral("00000001"),
            QStringLiteral("00000050"), QStringLiteral("00000001"), QStringLiteral("00"));
    IssueRequest r = request();
    r.invoiceNumber = QStringLiteral("00000150");
    shell::LoginState login;
    ASSERT_EQ(invoices::issueInvoice(db(), r, login).status, IssueStatus::Saved);
    // The count left is 150 - 151 + 1 = 0, worked out from the roll's end and not by taking one
    // from the stored 31. The state turns to "02", and the current number stays one past the end.
    // The second roll is untouched: the save does not open it.
    EXPECT_EQ(rows(QStringLiteral("select kcwdh,fpdqhm,kcfs,fpzt from fp_fpkc order by kcwdh")),
              (QStringList{QStringLiteral("LR1|00000151|0|02"), QStringLiteral("LR2|00000001|50|00")}));
    // The waiting roll is offered although its state is still "00".
    const auto next = invoices::currentStockRoll(db(), kUnit, QStringLiteral("261"));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->invoiceCode, QStringLiteral("144011420002"));
    EXPECT_EQ(next->currentNumber, QStringLiteral("00000001"));
}

// The window starts over on the number the save hands back, without reading the stock: it must
// be the roll's current number as stored, and none when the save used the roll up.
TEST_F(WindowIssuingTest, TheNumberHandedBackIsTheRollsStoredCurrentNumber)
{
    const struct
    {
        const char *issued;
        const char *next; // "": the window reads the stock
    } cases[] = {{"00000120", "00000121"}, {"00000149", "00000150"}, {"00000150", ""}};
    for (const auto &c : cases) {
        // Sets the state as well as the number, so each round begins with a roll in use. Invoices
        // of earlier rounds may stay, because the operator's counter gives each save a new key.
        db().exec(QStringLiteral("update fp_fpkc set fpdqhm=:n,fpzt='01'"),
                  {{QStringLiteral("n"), QString::fromLatin1(c.issued)}});
        db().exec(QStringLiteral("update dy_jzazgc set kpje=0"));
        IssueRequest r = request();
        r.invoiceNumber = QString::fromLatin1(c.issued);
        shell::LoginState login;
        const invoices::IssueResult result = invoices::issueInvoice(db(), r, login);
        ASSERT_EQ(result.status, IssueStatus::Saved) << c.issued << result.error.toStdString();
        EXPECT_EQ(result.nextNumber.toStdString(), c.next) << c.issued;
        // A used-up roll is filtered out, so after 00000150 this is empty, as is the number handed
        // back.
        const QString stored =
            rows(QStringLiteral("select fpdqhm from fp_fpkc where fpzt<>'02'")).join(QString());
        EXPECT_EQ(stored.toStdString(), c.next) << c.issued;
    }
}

// Calls the roll's update directly, without the rest of the save. It has to throw unless the code
// matches, the roll is not used up, the number is the current one and that number lies within the
// roll.
TEST_F(WindowIssuingTest, UpdateFphmRefusesANumberThatIsNotTheRollsCurrentOne)
{
    struct Case
    {
        const char *name;
        const char *sql; // prepares the roll
        const char *number;
    };
    // In the third case the stored and the requested number agree at 00000151, so only the roll's
    // end at 00000150 can refuse it. In the second and fourth the number agrees too, and the state
    // or the code decides.
    const Case cases[] = {
        {"an earlier number", "update fp_fpkc set fpdqhm='00000120'", "00000119"},
        {"a used-up roll", "update fp_fpkc set fpzt='02'", "00000120"},
        {"a current number beyond the roll", "update fp_fpkc set fpdqhm='00000151'", "00000151"},
        {"another invoice code", "update fp_fpkc set fpdm='144011420009'", "00000120"},
    };
    for (const Case &c : cases) {
        // Each case changes a different column, so the roll is built anew.
        db().exec(QStringLiteral("delete from fp_fpkc"));
        addRoll(QStringLiteral("LR1"), kInvoiceCode, QStringLiteral("00000101"), QStringLiteral("00000150"),
                QStringLiteral("00000120"), QStringLiteral("01"));
        db().exec(QString::fromLatin1(c.sql));
        // The update runs inside a transaction that is not committed here.
        platform::ScopedTransaction t(db());
        EXPECT_THROW(invoices::callUpdateFphm(db(), kUnit, kInvoiceCode, QString::fromLatin1(c.number),
                                              QStringLiteral("261")),
                     platform::DbError)
            << c.name;
    }
}

// One way each step of the save can fail; the whole save must leave nothing behind.
struct SaveFailure
{
    // Becomes part of the test's name, for which gtest accepts only letters, digits and
    // underscores, and must be unique.
    const char *name;
    // Statements separated by ';', with $WDH standing for the document number the save will
    // choose. A literal in them cannot contain a ';', as the text is split there.
    const char *setup;
    IssueStatus status;
    // Stays empty unless the status is Refused; a failed save or a taken number carries no such
    // text.
    const char *refusal = ""; // the window's text for a refused save
};

// A type of its own, because a TEST_P suite needs a fixture with a parameter.
class WindowIssuingFailureTest : public testing_support::WindowIssuingDatabaseTest,
                                 public testing::WithParamInterface<SaveFailure>
{};

TEST_P(WindowIssuingFailureTest, LeavesNothingBehind)
{
    const SaveFailure &f = GetParam();
    // The number the first save of this operator on kToday will pick. Inserting a row under it
    // beforehand makes the save run into a key that is already taken.
    const QString wdh = QStringLiteral("FPNQ000072014030500001");
    const QString setup = QString::fromUtf8(f.setup).replace(QStringLiteral("$WDH"), wdh);
    for (const QString &sql : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        db().exec(sql);
    // A missing document counter table cannot be listed with the rest.
    const bool counterGone = setup.contains(QStringLiteral("dy_wdh"));
    // Taken after the setup, so the setup's own changes stand on both sides of the comparison and
    // only the save's would show.
    const QStringList before = issuingState(!counterGone);
    shell::LoginState login;
    const invoices::IssueResult result = invoices::issueInvoice(db(), request(), login);
    EXPECT_EQ(result.status, f.status) << result.error.toStdString();
    EXPECT_EQ(result.refusal.toStdString(), f.refusal);
    EXPECT_EQ(issuingState(!counterGone), before);
    // The login is changed only by a save that succeeded.
    EXPECT_TRUE(login.selectedInvoiceNumber.isEmpty());
}

// NumberTaken is kept for a roll that moved on or was used up, where reading the stock again
// helps. A roll ending at 00000110 still has the requested number as its current one, so that is
// Failed. A missing project is Failed here, while checkIssue answers it with the budget's text.
// With 8650.01 invoiced 1349.99 is left, one cent short of 1350.00, and a limit of 1349 is one
// yuan short. A suspended grant is found and shows its dates; an expired one is not found, so its
// text has none.
INSTANTIATE_TEST_SUITE_P(
    EachStep, WindowIssuingFailureTest,
    testing::Values(
        SaveFailure{"NumberIssuedElsewhere", "update fp_fpkc set fpdqhm='00000121'",
                    IssueStatus::NumberTaken},
        SaveFailure{"RollUsedUpElsewhere", "update fp_fpkc set fpzt='02'", IssueStatus::NumberTaken},
        SaveFailure{"DocumentCounter", "alter table dy_wdh rename to dy_wdh_away", IssueStatus::Failed},
        SaveFailure{"PrintCounterMissing", "delete from dy_jddm", IssueStatus::Failed},
        SaveFailure{"HeaderKeyTaken",
                    "insert into fp_fptkzb(kpwdh,qy_id,fpdm,fphm) values('$WDH','14401000000','X','1')",
                    IssueStatus::Failed},
        SaveFailure{"LineKeyTaken", "insert into fp_fptkmx(kpwdh,wdxh) values('$WDH',1)",
                    IssueStatus::Failed},
        SaveFailure{"LinkKeyTaken", "insert into fp_jzazfp(wdh) values('$WDH')", IssueStatus::Failed},
        SaveFailure{"ProjectGone", "delete from dy_jzazgc", IssueStatus::Failed},
        SaveFailure{"RollEndsBeforeItsCurrentNumber", "update fp_fpkc set fpzh='00000110'",
                    IssueStatus::Failed},
        // The window read its permission and the remainder when it opened; another console has
        // changed them since. The total of the request is 1350.00, the remainder 7999.50.
        SaveFailure{"BudgetSpentElsewhere", "update dy_jzazgc set kpje=8650.01", IssueStatus::Refused,
                    "您的开票金额已超过工程预算,请补充协议后再开票!"},
        SaveFailure{"PermissionSuspended", "update dy_kpzg set syzt='02'", IssueStatus::Refused,
                    "开票期限：2014年02月03日--2014年04月04日\n当前状态：暂停开票。您需要税务机关重新授权！"},
        SaveFailure{"PermissionExpired", "update dy_kpzg set yxrqz='2014-03-04 00:00:00.000'",
                    IssueStatus::Refused, "开票期限：--\n当前状态：暂停开票。您需要税务机关重新授权！"},
        SaveFailure{"LimitLowered", "update dy_kpxe set xkje=1349", IssueStatus::Refused,
                    "您的开票金额大于限开金额！"}),
    [](const testing::TestParamInfo<SaveFailure> &info) { return std::string(info.param.name); });

TEST_F(WindowIssuingTest, LookUpsOfPermissionPayeeAndProject)
{
    // Permission: valid today; the suspended, expired and future grants are not.
    struct PermissionCase
    {
        const char *status;
        // Days counted from kToday.
        int fromDays;
        int toDays;
        // Being found and being valid differ: a suspended grant within its dates is found but not
        // valid, while one outside its dates is not found at all.
        bool found;
        bool valid;
    };
    // The second case starts and ends on kToday and is valid, so both end days count. The fourth
    // ended the day before, and the fifth starts the day after.
    const PermissionCase permissions[] = {
        {"01", -30, 30, true, true},   {"01", 0, 0, true, true},    {"02", -30, 30, true, false},
        {"01", -30, -1, false, false}, {"01", 1, 30, false, false},
    };
    for (const PermissionCase &c : permissions) {
        // Removes the fixture's own grant, which would otherwise be found in place of the case's.
        db().exec(QStringLiteral("delete from dy_kpzg"));
        db().exec(QStringLiteral("delete from dy_kpxe"));
        addPermission(QStringLiteral("RD9"), 3000, QString::fromLatin1(c.status), kToday.addDays(c.fromDays),
                      kToday.addDays(c.toDays));
        const invoices::IssuePermission p =
            invoices::loadIssuePermission(db(), kUnit, QStringLiteral("261"), kToday);
        EXPECT_EQ(p.found, c.found) << c.status << c.fromDays << c.toDays;
        EXPECT_EQ(p.isValid(kToday), c.valid) << c.status << c.fromDays << c.toDays;
    }
    // Filled in by hand, since describe works from these fields alone. A valid permission shows
    // dotted dates and the limit; a suspended one shows the dates in 年月日 form and asks for a new
    // authorisation, without the limit.
    invoices::IssuePermission p;
    p.found = true;
    p.limitYuan = 3000;
    p.status = QStringLiteral("01");
    p.validFrom = QDate(2014, 1, 1);
    p.validTo = QDate(2014, 12, 31);
    EXPECT_EQ(p.describe(kToday),
              QStringLiteral("开票期限：2014.01.01--2014.12.31\n开票限额：3000元  当前状态：正常"));
    p.status = QStringLiteral("02");
    EXPECT_EQ(p.describe(kToday),
              QStringLiteral(
                  "开票期限：2014年01月01日--2014年12月31日\n当前状态：暂停开票。您需要税务机关重新授权！"));

    // An empty office list sets no restriction. With offices given, the taxpayer's own must be
    // among them, and an unknown taxpayer is not found either way.
    EXPECT_TRUE(invoices::lookUpPayee(db(), kTaxpayer, shell::OfficeList()).has_value());
    EXPECT_TRUE(invoices::lookUpPayee(db(), kTaxpayer, shell::OfficeList({kOffice})).has_value());
    EXPECT_FALSE(invoices::lookUpPayee(db(), kTaxpayer, shell::OfficeList({QStringLiteral("14401000002")})));
    EXPECT_FALSE(invoices::lookUpPayee(db(), QStringLiteral("144010000000002"), shell::OfficeList()));

    const auto project = invoices::lookUpProject(db(), kTaxpayer, kProjectCode);
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->key, kProjectKey);
    EXPECT_EQ(project->owner, QStringLiteral("丙置业公司"));
    // The budget comes as a plain number without decimals, while the remainder's text has two:
    // 10000.00 - 2000.50 = 7999.50.
    EXPECT_EQ(project->budget, QStringLiteral("10000"));
    EXPECT_EQ(project->floorArea, QStringLiteral("1250.5"));
    EXPECT_EQ(project->completion, QDate(2014, 12, 31));
    EXPECT_EQ(project->remainderText(), QStringLiteral("工程余款:7999.50"));
    // A project code counts only together with its taxpayer: the same code under another one finds
    // nothing.
    EXPECT_FALSE(invoices::lookUpProject(db(), QStringLiteral("144010000000002"), kProjectCode));
    // Any part of the name matches: 花园 stands in the middle of 滨江花园一期.
    EXPECT_EQ(invoices::findProjectsByName(db(), kTaxpayer, QStringLiteral("花园")).size(), 1);
    EXPECT_TRUE(invoices::findProjectsByName(db(), kTaxpayer, QStringLiteral("大桥")).isEmpty());
}

} // namespace
