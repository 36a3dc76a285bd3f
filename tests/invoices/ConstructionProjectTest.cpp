/*
 * Checks the registration of construction projects against a test database: first the checks of
 * the typed fields, then what a save writes, how the operator's counter moves, and that a failed
 * save changes nothing. SetUp provides one operator with counter 7 and one taxpayer; each test
 * starts from complete(), alters the fields it is about, and saves either through save(), which
 * also records the messages shown, or by calling registerConstructionProject in its own
 * transaction. The results are then read back with plain SQL.
 */
#include "invoices/ConstructionProject.h"
#include "platform/db/DbSession.h"
#include "shell/SaveTransaction.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>

#include <functional>

using invoices::ProjectRegistration;
using platform::DbSession;

namespace {

const QString kOperator = QStringLiteral("NQ00012");
const QString kTaxpayer = QStringLiteral("240100000000001");
// A fixed time keeps the expected numbers constant, as the date is part of them. The 250
// milliseconds make the comparison of the stored entry time exact below the second.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 30, 15, 250));

// One operator whose counter the "JA" numbers come from, and one registered unit.
class ConstructionProjectTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The base may have skipped or failed the test; a return there doesn't end this method, so
        // it must stop before it inserts rows.
        if (IsSkipped() || HasFatalFailure())
            return;
        insertRow(QStringLiteral("dy_czy"), {{QStringLiteral("czybm"), kOperator},
                                             {QStringLiteral("czydlm"), QStringLiteral("ww")},
                                             {QStringLiteral("czymc"), QStringLiteral("王五")},
                                             {QStringLiteral("czybh"), 7}});
        insertRow(QStringLiteral("dy_kpdw"), {{QStringLiteral("qy_id"), kTaxpayer},
                                              {QStringLiteral("dwmc"), QStringLiteral("甲建筑公司")}});
    }

    // Passes every check and saves as it stands, so a test that changes one field knows that field
    // caused the outcome. The amounts have fractions on purpose, to show up lost cents.
    static ProjectRegistration complete()
    {
        ProjectRegistration p;
        p.taxpayerId = kTaxpayer;
        p.projectCode = QStringLiteral("XM001");
        p.name = QStringLiteral("综合楼");
        p.address = QStringLiteral("滨河路8号");
        p.category = QStringLiteral("土建");
        p.floorArea = QStringLiteral("1200.5");
        p.budget = QStringLiteral("300000.10");
        p.manager = QStringLiteral("赵六");
        p.phone = QStringLiteral("0351-1234567");
        p.mobile = QStringLiteral("13900000000");
        p.contractDate = QDate(2024, 1, 15);
        p.completionDate = QDate(2025, 6, 30);
        p.period = QStringLiteral("18个月");
        p.paid = QStringLiteral("5000.5");
        p.contractor = QStringLiteral("甲建筑公司");
        p.owner = QStringLiteral("乙置业公司");
        return p;
    }

    // Has no where clause: it relies on the single operator row that SetUp inserts.
    qint64 counter() { return db().scalar(QStringLiteral("select czybh from dy_czy")).toLongLong(); }
    void setCounter(qint64 value)
    {
        db().exec(QStringLiteral("update dy_czy set czybh=:n"), {{QStringLiteral("n"), value}});
    }
    int projects() { return db().scalar(QStringLiteral("select count(*) from dy_jzazgc")).toInt(); }

    // The registration as the dialog runs it: one transaction with the dialog's texts.
    bool save(const ProjectRegistration &p)
    {
        // The number that registerConstructionProject returns is dropped here; the counter test
        // calls it directly to check that number.
        return shell::SaveInTransaction(
            db(), {prompter, nullptr, QStringLiteral("数据保存成功!"), QStringLiteral("数据保存失败!")},
            [&] { invoices::registerConstructionProject(db(), p, kOperator, kNow); });
    }

    testing_support::RecordingPrompter prompter;
};

// Compares money as whole numbers. 300000.10 has no exact binary form, so the product may come out
// a hair off 30000010; rounding removes that.
qint64 cents(const QVariant &value)
{
    return qRound64(value.toDouble() * 100.0);
}

TEST_F(ConstructionProjectTest, FirstEmptyRequiredFieldNamesItself)
{
    using Field = QString ProjectRegistration::*;
    const struct
    {
        Field field;
        const char *message;
    } order[] = {
        {&ProjectRegistration::projectCode, "项目编码不能为空!"},
        {&ProjectRegistration::name, "工程名称不能为空"},
        {&ProjectRegistration::address, "工程地址不能为空!"},
        {&ProjectRegistration::category, "工程类别不能为空!"},
        {&ProjectRegistration::floorArea, "建筑面积不能为空!"},
        {&ProjectRegistration::budget, "工程预算不能为空!"},
        {&ProjectRegistration::manager, "项目经理名称不能为空!"},
        {&ProjectRegistration::phone, "联系电话不能为空!"},
        {&ProjectRegistration::mobile, "手机号码不能为空!"},
        {&ProjectRegistration::period, "建设工期不能为空!"},
        {&ProjectRegistration::contractor, "承建单位不能为空!"},
        {&ProjectRegistration::owner, "建筑单位不能为空!"},
    };
    EXPECT_EQ(invoices::missingProjectField(complete()), QString());
    const std::size_t count = std::size(order);
    for (std::size_t i = 0; i < count; ++i) {
        // This field and every later one empty: the message is this field's.
        ProjectRegistration p = complete();
        // Proves the order: for i = 2 the code and the name are filled and everything from the
        // address on is empty, so the address message must come, not a later one.
        for (std::size_t j = i; j < count; ++j)
            p.*order[j].field = QString();
        EXPECT_EQ(invoices::missingProjectField(p), QString::fromUtf8(order[i].message)) << i;
        // Only this field blank (spaces count as empty).
        p = complete();
        // Proves that each field is checked by itself, with all the others filled.
        p.*order[i].field = QStringLiteral("  ");
        EXPECT_EQ(invoices::missingProjectField(p), QString::fromUtf8(order[i].message)) << i;
    }
    // The paid amount is not required (it starts as "0"); an empty one fails only the save.
    ProjectRegistration unpaid = complete();
    unpaid.paid.clear();
    EXPECT_EQ(invoices::missingProjectField(unpaid), QString());
}

TEST_F(ConstructionProjectTest, FiguresPassTheNumberTestOnlyAsDigitsAndPoints)
{
    const struct
    {
        const char *area;
        const char *budget;
        // The expected result for the pair. A bad character in either figure is enough: "12a"
        // spoils the area, the other failing rows spoil the budget with a comma, a sign or a
        // space.
        bool numeric;
    } cases[] = {
        {"1200.5", "300000", true},
        // "1.2.3" passes the character test; the save's conversion refuses it.
        {".5", "1.2.3", true},
        {"12a", "300000", false},
        {"1200", "3,000", false},
        {"1200", "-5", false},
        {"1200", " 5", false},
    };
    for (const auto &c : cases) {
        ProjectRegistration p = complete();
        p.floorArea = QString::fromUtf8(c.area);
        p.budget = QString::fromUtf8(c.budget);
        EXPECT_EQ(invoices::projectFiguresAreNumeric(p), c.numeric) << c.area << " " << c.budget;
    }
}

TEST_F(ConstructionProjectTest, SaveWritesTheProjectUnderTheNextJaNumber)
{
    ProjectRegistration p = complete();
    // The trailing spaces on code and taxpayer must be gone in the stored row, otherwise the exact
    // lookups by these keys further down would miss it.
    p.projectCode = QStringLiteral("XM001 ");
    p.taxpayerId = kTaxpayer + QStringLiteral(" ");
    ASSERT_TRUE(save(p));
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("数据保存成功!")});
    // The save used number 7 and left 8 for the next one.
    EXPECT_EQ(counter(), 8);

    QSqlQuery row = db().exec(QStringLiteral(
        "select "
        "wdh,gcxmbm,qy_id,gcxmmc,gcdz,xmjl,lxdh,lxsj,qdrq,gcys,kpje,jzmj,cjdw,jsdw,gclb,jsgq,jgrq,gcly,"
        "sfjs,lrrq,xmfl,jsmj,jsje from dy_jzazgc"));
    ASSERT_TRUE(row.next());
    // Built from "JA", the operator NQ00012, the date 20240305 and the counter 7 padded to five
    // digits.
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("JANQ000122024030500007"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("XM001"));
    EXPECT_EQ(row.value(2).toString(), kTaxpayer);
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("综合楼"));
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("滨河路8号"));
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("赵六"));
    EXPECT_EQ(row.value(6).toString(), QStringLiteral("0351-1234567"));
    EXPECT_EQ(row.value(7).toString(), QStringLiteral("13900000000"));
    // The dates are typed without a time and stored as the start of their day.
    EXPECT_EQ(DbSession::toDateTime(row.value(8)), QDate(2024, 1, 15).startOfDay());
    EXPECT_EQ(cents(row.value(9)), 30000010);
    EXPECT_EQ(cents(row.value(10)), 500050);
    EXPECT_EQ(cents(row.value(11)), 120050);
    EXPECT_EQ(row.value(12).toString(), QStringLiteral("甲建筑公司"));
    EXPECT_EQ(row.value(13).toString(), QStringLiteral("乙置业公司"));
    EXPECT_EQ(row.value(14).toString(), QStringLiteral("土建"));
    EXPECT_EQ(row.value(15).toString(), QStringLiteral("18个月"));
    EXPECT_EQ(DbSession::toDateTime(row.value(16)), QDate(2025, 6, 30).startOfDay());
    // Marks a project registered here; the row that stands for another program's project in a
    // later test carries "01".
    EXPECT_EQ(row.value(17).toString(), QStringLiteral("02"));
    EXPECT_EQ(row.value(18).toString(), QStringLiteral("01")); // final accounts open
    EXPECT_EQ(DbSession::toDateTime(row.value(19)), kNow);
    // The last three columns are left unset by the registration, so they must be null rather than
    // empty or zero.
    EXPECT_TRUE(row.value(20).isNull());
    EXPECT_TRUE(row.value(21).isNull());
    EXPECT_TRUE(row.value(22).isNull());
    EXPECT_FALSE(row.next());

    // What issuing and the budget correction read of it: the remaining budget and the status.
    const QVariantMap key = {{QStringLiteral("qyid"), kTaxpayer},
                             {QStringLiteral("bm"), QStringLiteral("XM001")}};
    // 300000.10 less 5000.50 leaves 294999.60, which is 29499960 cents.
    EXPECT_EQ(cents(db().scalar(
                  QStringLiteral("select gcys-kpje from dy_jzazgc where qy_id=:qyid and gcxmbm=:bm"), key)),
              29499960);
    EXPECT_EQ(db().scalar(QStringLiteral("select sfjs from dy_jzazgc where qy_id=:qyid and gcxmbm=:bm"), key)
                  .toString(),
              QStringLiteral("01"));
    EXPECT_TRUE(invoices::projectCodeExists(db(), QStringLiteral("XM001")));
    // A mere prefix of a stored code must not count as existing.
    EXPECT_FALSE(invoices::projectCodeExists(db(), QStringLiteral("XM00")));
}

// A figure is stored in whole cents as the issuing window shows it: a budget typed 0.285 is
// 0.29 in the project and in the remainder the window offers.
TEST_F(ConstructionProjectTest, FiguresAreStoredInCentsAsTheyAreShown)
{
    ProjectRegistration p = complete();
    // Three half cents that binary doubles hold slightly too low: 1.005 is really 1.00499..., so
    // rounding the double could give 1.00. The expected 268, 29 and 101 need the typed decimal
    // text to be rounded half up.
    p.budget = QStringLiteral("2.675");
    p.paid = QStringLiteral("0.285");
    p.floorArea = QStringLiteral("1.005");
    ASSERT_TRUE(save(p));
    QSqlQuery row = db().exec(QStringLiteral("select gcys,kpje,jzmj from dy_jzazgc"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(cents(row.value(0)), 268);
    EXPECT_EQ(cents(row.value(1)), 29);
    EXPECT_EQ(cents(row.value(2)), 101);
}

// The enterprise client writes projects into either database without an entry time; the
// project list finds them by a date-bounded query all the same.
TEST_F(ConstructionProjectTest, AProjectEnteredByAnotherProgramGetsItsEntryTime)
{
    // One second of slack on both sides lets an entry time kept in whole seconds pass: a row
    // written at 10:00:00.900 and stored as 10:00:00 still lies after 09:59:59.900.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The insert names no lrrq, so its value can only come from the database.
    db().exec(QStringLiteral("insert into dy_jzazgc(wdh,gcxmbm,qy_id,gcly) values('QY1','QYXM1',:qyid,'01')"),
              {{QStringLiteral("qyid"), kTaxpayer}});
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const QDateTime entered =
        DbSession::toDateTime(db().scalar(QStringLiteral("select lrrq from dy_jzazgc")));
    EXPECT_GE(entered, before);
    EXPECT_LE(entered, after);
    const QString bounded = QStringLiteral("select count(*) from dy_jzazgc where lrrq>=:q and lrrq<=:z");
    EXPECT_EQ(db().scalar(bounded, {{QStringLiteral("q"), DbSession::dateTimeValue(before)},
                                    {QStringLiteral("z"), DbSession::dateTimeValue(after)}})
                  .toInt(),
              1);
    // A range starting just after the insert must find nothing, which shows that the bounds are
    // really compared as times and the match above was no accident.
    EXPECT_EQ(db().scalar(bounded, {{QStringLiteral("q"), DbSession::dateTimeValue(after)},
                                    {QStringLiteral("z"), DbSession::dateTimeValue(after.addDays(1))}})
                  .toInt(),
              0);
}

TEST_F(ConstructionProjectTest, CounterStartsAgainFromOrAbove99999)
{
    const struct
    {
        // The counter before the save, the digits expected at the end of the number, and the
        // counter afterwards. The stored value is always the one used: 99999 is still issued and
        // only then does the counter return to 1. 100000 is issued with six digits, not cut to
        // five.
        qint64 stored;
        const char *number;
        qint64 next;
    } cases[] = {
        {1, "00001", 2},
        {99998, "99998", 99999},
        {99999, "99999", 1},
        {100000, "100000", 1}, // a counter pushed past the range by another program
    };
    int n = 0;
    for (const auto &c : cases) {
        setCounter(c.stored);
        ProjectRegistration p = complete();
        // The projects of earlier cases stay in the table, so each case takes a code of its own,
        // XM1 to XM4.
        p.projectCode = QStringLiteral("XM%1").arg(++n);
        QString wdh;
        {
            // The block ends the transaction object before the counter is read, so the check sees
            // the committed value.
            platform::ScopedTransaction transaction(db());
            wdh = invoices::registerConstructionProject(db(), p, kOperator, kNow);
            transaction.commit();
        }
        EXPECT_EQ(wdh, QStringLiteral("JANQ0001220240305") + QString::fromLatin1(c.number)) << c.stored;
        EXPECT_EQ(counter(), c.next) << c.stored;
    }
}

TEST_F(ConstructionProjectTest, FailingSaveLeavesNoProjectAndKeepsTheCounter)
{
    // Leaves one project, XM001, and the counter at 8. Every case below must leave exactly that
    // state, which shows that the number drawn for a failed save is given back.
    ProjectRegistration first = complete();
    ASSERT_TRUE(save(first));
    const struct
    {
        const char *what;
        std::function<void(ProjectRegistration &)> change;
    } cases[] = {
        {"empty paid amount",
         [](ProjectRegistration &p) {
             p.paid.clear();
         }},
        {"paid amount no number",
         [](ProjectRegistration &p) {
             p.paid = QStringLiteral("12a");
         }},
        {"budget with two points",
         [](ProjectRegistration &p) {
             p.budget = QStringLiteral("1.2.3");
         }},
        {"floor area only a point",
         [](ProjectRegistration &p) {
             p.floorArea = QStringLiteral(".");
         }},
        {"budget past what its column holds",
         [](ProjectRegistration &p) {
             // Ten to the 16th is ten to the 18th in cents, which still fits 64 bits, so this case
             // reaches the limit of the column and not that of the conversion.
             p.budget = QStringLiteral("10000000000000000");
         }},
        {"paid amount past 64-bit cents",
         [](ProjectRegistration &p) {
             // In cents this is 9223372036854775808, one more than the largest signed 64-bit
             // integer.
             p.paid = QStringLiteral("92233720368547758.08");
         }},
        {"project code of another taxpayer",
         [](ProjectRegistration &p) {
             // Takes the code the first save used, under a different taxpayer id: a code may not
             // be used twice even across taxpayers.
             p.projectCode = QStringLiteral("XM001");
             p.taxpayerId = QStringLiteral("240100000000002");
         }},
    };
    for (const auto &c : cases) {
        // Messages pile up in the prompter; clearing it lets the size check below mean exactly one
        // message for this case.
        prompter.clear();
        ProjectRegistration p = complete();
        // A free code, so that a case fails for its own reason. It is set before the change runs
        // because the last case puts XM001 back.
        p.projectCode = QStringLiteral("XM002");
        c.change(p);
        EXPECT_FALSE(save(p)) << c.what;
        // The failure text, with the database's reason beneath it.
        ASSERT_EQ(prompter.texts.size(), 1) << c.what;
        EXPECT_TRUE(prompter.texts[0].startsWith(QStringLiteral("数据保存失败!\n"))) << c.what;
        EXPECT_EQ(projects(), 1) << c.what;
        EXPECT_EQ(counter(), 8) << c.what;
    }
}

} // namespace
