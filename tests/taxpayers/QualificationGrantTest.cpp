/*
 * Tests granting a new qualification: finding the taxpayer, checking the period against existing
 * grants, and saving the grant under a new document number. The fixture supplies one permitted
 * taxpayer, the limit rows and an input that is accepted as it stands; the cases change single
 * fields of it. Besides the returned message, the tests look at what is left in the database,
 * namely the grant rows and the operator's document counter, which must move together or not at
 * all. The last test runs two sessions against each other to show that the period check also holds
 * between concurrent saves.
 */
#include "taxpayers/QualificationGrant.h"

#include "tests/taxpayers/TaxpayerTestSupport.h"

#include <mutex>
#include <thread>

using namespace taxpayers;
using platform::DbSession;

namespace {

const QString kUnit = QStringLiteral("410101000012345");
// A fixed day, because it becomes part of the document number that a test compares literally.
const QDate kToday(2024, 6, 5);

class QualificationGrantTest : public testing_support::TaxpayerTest
{
protected:
    void SetUp() override
    {
        TaxpayerTest::SetUp();
        // The base set-up may have skipped or failed without leaving this function, and then no
        // rows can be added.
        if (IsSkipped() || HasFatalFailure())
            return;
        addUnit(kUnit, QStringLiteral("甲公司"), kOwnOffice);
        addLimits();
    }
    // Inserts a grant row directly, past the checks of saveGrant and without using up a document
    // number, so the counter keeps its starting value.
    void addGrant(const QString &number, const QString &kind, const QDate &from, const QDate &to,
                  const QString &status = QStringLiteral("01"))
    {
        insertRow(QStringLiteral("dy_kpzg"), {{QStringLiteral("rdwdh"), number},
                                              {QStringLiteral("qy_id"), kUnit},
                                              {QStringLiteral("fplxbm"), kind},
                                              {QStringLiteral("yxrqq"), DbSession::dateValue(from)},
                                              {QStringLiteral("yxrqz"), DbSession::dateValue(to)},
                                              {QStringLiteral("syzt"), status}});
    }
    // An input that saveGrant accepts. Its period, July to December 2024, keeps clear of the March
    // 2024 grant that some tests add, so an overlap arises only where a case asks for one.
    static GrantInput input()
    {
        GrantInput in;
        in.kindName = QStringLiteral("建筑安装业窗口发票");
        in.limitText = QStringLiteral("10000");
        in.skzzh = QStringLiteral("SK001");
        in.skfwh = QStringLiteral("FW001");
        in.rdrq = QDate(2024, 6, 4);
        in.yxrqq = QDate(2024, 7, 1);
        in.yxrqz = QDate(2024, 12, 31);
        in.kpfs = QStringLiteral("25");
        in.ykpje = QStringLiteral("50000");
        in.yzfje = QStringLiteral("0");
        return in;
    }
    // Saves for the logged-in operator on the fixed day. The number pointer may be left null when
    // the caller has no use for the document number.
    Outcome save(const GrantInput &in, QString *number = nullptr, const QString &id = kUnit)
    {
        return saveGrant(db(), context->login().operateOffices, kOperator, id, in, number, kToday);
    }
    // Selects without a condition, so the answer is only meaningful while the table holds a single
    // grant.
    QString grantColumn(const QString &name)
    {
        return column(QStringLiteral("select ") + name + QStringLiteral(" from dy_kpzg"));
    }
    // The operator's running number: the next document number takes this value, and a successful
    // save raises it by one.
    int counter()
    {
        return db()
            .scalar(QStringLiteral("select czybh from dy_czy where czybm=:c"),
                    {{QStringLiteral("c"), kOperator}})
            .toInt();
    }
};

} // namespace

TEST_F(QualificationGrantTest, SchemaShipsTheInvoiceKindsNamedByCode)
{
    const struct
    {
        const char *code;
        const char *name;
    } kinds[] = {{"261", "建筑安装业窗口发票"},
                 {"262", "建筑业窗口发票（含税务数据）"},
                 {"361", "销售不动产发票"},
                 {"362", "销售不动产窗口发票"},
                 {"400", "社会服务业发票"}};
    QStringList names;
    for (const auto &k : kinds) {
        EXPECT_EQ(column(QStringLiteral("select fplxmc from bm_fplx where fplxbm=:c"),
                         {{QStringLiteral("c"), QString::fromLatin1(k.code)}}),
                  QString::fromUtf8(k.name));
        // Collected in ascending code order, which is the order enabledKindNames is expected to
        // return; the service trade kind, code 400, therefore comes last.
        names.append(QString::fromUtf8(k.name));
    }
    EXPECT_EQ(enabledKindNames(db()), names);
    EXPECT_EQ(serviceTradeKindName(), names.last());
    // A limit of 1000000 also exists but is disabled, so it is missing here and is refused on
    // saving.
    EXPECT_EQ(enabledLimitAmounts(db()), QStringList({QStringLiteral("10000"), QStringLiteral("100000")}));
}

TEST_F(QualificationGrantTest, LookUpChecksTheRightAndTheOfficeRow)
{
    addUnit(QStringLiteral("410101000099999"), QStringLiteral("乙公司"), kOtherOffice);
    // This taxpayer's office code has no row in dy_swjg. The code is added to the operate offices
    // below, so the jurisdiction check passes and the missing office row is the reason for the
    // refusal.
    insertRow(QStringLiteral("dy_kpdw"), {{QStringLiteral("qy_id"), QStringLiteral("410101000088888")},
                                          {QStringLiteral("dwmc"), QStringLiteral("丙公司")},
                                          {QStringLiteral("swjgbm"), QStringLiteral("14101019999")}});
    context->login().operateOffices = shell::OfficeList({kOwnOffice, QStringLiteral("14101019999")});
    const struct
    {
        const char *id;
        bool ok;
        const char *message;
        const char *name;
    } cases[] = {
        {" 410101000012345", true, "", "甲公司"},
        {"410101000099999", false, "您没有该户的操作权限！", ""},
        {"410101000077777", false, "您没有该户的操作权限！", ""},
        {"410101000088888", false, "", ""}, // office not in dy_swjg: refused without a message
        {"", false, "", ""},
        {"   ", false, "您没有该户的操作权限！", ""}, // blanks are not an empty id
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        QString name;
        const Outcome outcome =
            findGrantTaxpayer(db(), context->login().operateOffices, QString::fromLatin1(c.id), &name);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
        // On a refusal the name stays empty, so nothing of the taxpayer is handed out along with
        // the message.
        EXPECT_EQ(name, QString::fromUtf8(c.name));
    }
}

// An existing grant of kind 261 for March 2024; every new period sharing a day with it is refused.
TEST_F(QualificationGrantTest, PeriodCheckRefusesEveryOverlap)
{
    // The existing grant has status 02, not the default 01, and blocks its period all the same.
    addGrant(QStringLiteral("RDX1"), QStringLiteral("261"), QDate(2024, 3, 1), QDate(2024, 3, 31),
             QStringLiteral("02"));
    const QString overlap = QStringLiteral("该期限已有认定文书！");
    const QString reversed = QStringLiteral("有效期限起不能晚于有效期限至！");
    const struct
    {
        const char *what;
        const char *kind;
        QDate from;
        QDate to;
        // An empty message means that the period is free.
        QString message;
    } cases[] = {
        {"same period", "261", QDate(2024, 3, 1), QDate(2024, 3, 31), overlap},
        {"inside", "261", QDate(2024, 3, 10), QDate(2024, 3, 20), overlap},
        {"encloses", "261", QDate(2024, 2, 1), QDate(2024, 4, 30), overlap},
        {"ends on the first day", "261", QDate(2024, 2, 1), QDate(2024, 3, 1), overlap},
        {"starts on the last day", "261", QDate(2024, 3, 31), QDate(2024, 4, 30), overlap},
        {"one day inside", "261", QDate(2024, 3, 15), QDate(2024, 3, 15), overlap},
        {"ends the day before", "261", QDate(2024, 1, 1), QDate(2024, 2, 29), QString()},
        {"starts the day after", "261", QDate(2024, 4, 1), QDate(2024, 4, 30), QString()},
        {"other kind", "361", QDate(2024, 3, 1), QDate(2024, 3, 31), QString()},
        {"start after end", "261", QDate(2024, 5, 2), QDate(2024, 5, 1), reversed},
        {"start after end, overlapping", "261", QDate(2024, 3, 20), QDate(2024, 3, 10), reversed},
    };
    // Two periods overlap when each starts no later than the other ends. February 1 to March 1
    // shares March 1 with the existing grant and is refused; a period ending on February 29, the
    // day before in this leap year, is free. Reversed dates are reported first, even when they
    // fall inside March.
    for (const auto &c : cases) {
        EXPECT_EQ(CheckGrantPeriod(db(), kUnit, QString::fromLatin1(c.kind), c.from, c.to), c.message)
            << c.what;
        // The same periods for another taxpayer never overlap, but reversed dates are refused
        // there too, since that rule needs no existing grant.
        EXPECT_EQ(CheckGrantPeriod(db(), QStringLiteral("410101000099999"), QString::fromLatin1(c.kind),
                                   c.from, c.to),
                  c.from > c.to ? reversed : QString())
            << c.what << " (other taxpayer)";
    }
}

TEST_F(QualificationGrantTest, SaveWritesOneGrantWithANewDocumentNumber)
{
    QString number;
    const Outcome outcome = save(input(), &number);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("数据保存成功！"));
    // The number contains the save date, 20240605, and ends in the counter value 7 padded to five
    // digits. The counter then stands at 8.
    EXPECT_EQ(number, QStringLiteral("RDNQ000012024060500007"));
    EXPECT_EQ(counter(), 8);
    // Some values are derived and not copied: kind 261 is looked up from the kind name and limit
    // code 01 from the amount 10000, while status 01 is set although the input has no status.
    const struct
    {
        const char *column;
        QString value;
    } expected[] = {
        {"rdwdh", number},
        {"qy_id", kUnit},
        {"fplxbm", QStringLiteral("261")},
        {"kpxebm", QStringLiteral("01")},
        {"skzzh", QStringLiteral("SK001")},
        {"skfwh", QStringLiteral("FW001")},
        {"mkpfs", QStringLiteral("25")},
        {"syzt", QStringLiteral("01")},
        {"czybm", kOperator},
        {"ykpje", QStringLiteral("50000")},
        {"yzfje", QStringLiteral("0")},
        {"syfwybj", QStringLiteral("0")},
    };
    for (const auto &e : expected)
        EXPECT_EQ(grantColumn(QString::fromLatin1(e.column)), e.value) << e.column;
    // The dates are stored as the start of the day, with no time of day from the moment of saving.
    EXPECT_EQ(DbSession::toDateTime(db().scalar(QStringLiteral("select rdrq from dy_kpzg"))),
              QDate(2024, 6, 4).startOfDay());
    EXPECT_EQ(DbSession::toDateTime(db().scalar(QStringLiteral("select yxrqq from dy_kpzg"))),
              QDate(2024, 7, 1).startOfDay());
    EXPECT_EQ(DbSession::toDateTime(db().scalar(QStringLiteral("select yxrqz from dy_kpzg"))),
              QDate(2024, 12, 31).startOfDay());
}

TEST_F(QualificationGrantTest, LimitCodeAndItemFlagFollowTheInput)
{
    const struct
    {
        const char *what;
        const char *kind;
        const char *limit;
        bool barred;
        const char *kpxebm;
        const char *syfwybj;
    } cases[] = {
        {"listed limit", "销售不动产发票", "100000", false, "02", "0"},
        {"listed limit with cents", "销售不动产窗口发票", "100000.00", false, "02", "0"},
        {"service trade barred", "社会服务业发票", "10000", true, "01", "1"},
        {"barred but another kind", "建筑业窗口发票（含税务数据）", "10000", true, "01", "0"},
    };
    // The table is emptied before each case because grantColumn expects a single row.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("delete from dy_kpzg"));
        GrantInput in = input();
        in.kindName = QString::fromUtf8(c.kind);
        in.limitText = QString::fromLatin1(c.limit);
        in.itemsBarred = c.barred;
        ASSERT_TRUE(save(in).ok);
        EXPECT_EQ(grantColumn(QStringLiteral("kpxebm")), QString::fromLatin1(c.kpxebm));
        // The barred flag is stored only for the service trade kind: with the flag set, kind 400
        // gives 1 and kind 262 gives 0.
        EXPECT_EQ(grantColumn(QStringLiteral("syfwybj")), QString::fromLatin1(c.syfwybj));
    }
}

TEST_F(QualificationGrantTest, RefusalsAndFailuresLeaveNothing)
{
    addUnit(QStringLiteral("410101000099999"), QStringLiteral("乙公司"), kOtherOffice);
    // The one grant that may exist throughout the test; the overlap case collides with it, and the
    // row count of 1 after each case refers to it.
    addGrant(QStringLiteral("RDX1"), QStringLiteral("261"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    // An empty message is a silent refusal, used when the kind or the limit has not been chosen
    // yet. Wrong numbers get the general failure line plus a reason that names the field, and for
    // the limit also the text as entered.
    const struct
    {
        const char *what;
        std::function<void(GrantInput &, QString &)> change;
        const char *message;
    } cases[] = {
        {"no kind selected", [](GrantInput &in, QString &) { in.kindName.clear(); }, ""},
        {"the root selected", [](GrantInput &in, QString &) { in.kindName = kindTreeRootName(); }, ""},
        {"no limit", [](GrantInput &in, QString &) { in.limitText.clear(); }, ""},
        {"no confirmed id", [](GrantInput &, QString &id) { id.clear(); }, "数据保存失败！"},
        {"no operate right", [](GrantInput &, QString &id) { id = QStringLiteral("410101000099999"); },
         "您没有该户的操作权限！"},
        {"overlapping period",
         [](GrantInput &in, QString &) {
             // February 1 to April 1 encloses the whole of the existing March grant.
             in.yxrqq = QDate(2024, 2, 1);
             in.yxrqz = QDate(2024, 4, 1);
         },
         "该期限已有认定文书！"},
        {"fraction in the monthly amount",
         [](GrantInput &in, QString &) { in.ykpje = QStringLiteral("12.5"); },
         "数据保存失败！\n月开票金额须为整数"},
        {"empty invoice count", [](GrantInput &in, QString &) { in.kpfs.clear(); },
         "数据保存失败！\n发票份数须为整数"},
        {"letters in the voiding amount", [](GrantInput &in, QString &) { in.yzfje = QStringLiteral("1a"); },
         "数据保存失败！\n月作废金额须为整数"},
        {"negative invoice count", [](GrantInput &in, QString &) { in.kpfs = QStringLiteral("-1"); },
         "数据保存失败！\n发票份数不能为负数"},
        {"negative monthly amount", [](GrantInput &in, QString &) { in.ykpje = QStringLiteral("-1"); },
         "数据保存失败！\n月开票金额不能为负数"},
        {"negative voiding amount", [](GrantInput &in, QString &) { in.yzfje = QStringLiteral(" -5"); },
         "数据保存失败！\n月作废金额不能为负数"},
        {"limit of no row", [](GrantInput &in, QString &) { in.limitText = QStringLiteral("12345"); },
         "数据保存失败！\n单张开票限额12345不是启用的限额"},
        {"limit a cent off a row",
         [](GrantInput &in, QString &) { in.limitText = QStringLiteral("10000.01"); },
         "数据保存失败！\n单张开票限额10000.01不是启用的限额"},
        {"limit of a disabled row",
         [](GrantInput &in, QString &) { in.limitText = QStringLiteral("1000000"); },
         "数据保存失败！\n单张开票限额1000000不是启用的限额"},
        {"limit not a number", [](GrantInput &in, QString &) { in.limitText = QStringLiteral("abc"); },
         "数据保存失败！\n单张开票限额abc不是启用的限额"},
    };
    // The state is checked after every case, so a leftover is reported under the case that caused
    // it and not at the end.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        GrantInput in = input();
        QString id = kUnit;
        c.change(in, id);
        const Outcome outcome = save(in, nullptr, id);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
        // The document counter is rolled back with the grant.
        EXPECT_EQ(counter(), 7);
        EXPECT_EQ(count(QStringLiteral("dy_kpzg")), 1);
        // An open transaction would keep its locks and draw the next save into it.
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(QualificationGrantTest, EmptyMonthlyAmountsCountAsNoLimit)
{
    GrantInput in = input();
    // A blank and an empty text both count as zero for the monthly amounts, unlike the invoice
    // count, which is refused when empty.
    in.ykpje = QStringLiteral(" ");
    in.yzfje.clear();
    ASSERT_TRUE(save(in).ok);
    EXPECT_EQ(grantColumn(QStringLiteral("ykpje")), QStringLiteral("0"));
    EXPECT_EQ(grantColumn(QStringLiteral("yzfje")), QStringLiteral("0"));
}

// Two consoles of one operator granting the same periods to one taxpayer at the same moment: each
// period is granted once, the other console is refused by the period check.
TEST_F(QualificationGrantTest, ConcurrentGrantsOfOnePeriodGrantItOnce)
{
    // One period for each month of 2025.
    constexpr int kPeriods = 12;
    // Guards the two lists below, which both threads append to.
    std::mutex mutex;
    QStringList messages;
    QStringList errors;
    // Copied before the threads start, so they do not reach into the login context.
    const shell::OfficeList offices = context->login().operateOffices;
    const auto console = [&](const QString &name) {
        // Each thread opens its own session under its own name, since a Qt database connection may
        // only be used in the thread that created it.
        DbSession session(name);
        session.configure(params());
        if (!session.open()) {
            std::lock_guard lock(mutex);
            errors.append(session.lastError());
            return;
        }
        for (int month = 1; month <= kPeriods; ++month) {
            GrantInput in = input();
            in.yxrqq = QDate(2025, month, 1);
            // The last day of the month: January 1 plus one month less one day is January 31.
            // Neighbouring months share no day, so a refusal can only come from the other
            // console's grant of the same month.
            in.yxrqz = in.yxrqq.addMonths(1).addDays(-1);
            const Outcome outcome = saveGrant(session, offices, kOperator, kUnit, in, nullptr, kToday);
            // Locked after the save has returned; holding the mutex during the save would make the
            // two consoles take turns and hide any race.
            std::lock_guard lock(mutex);
            messages.append(outcome.message);
        }
    };
    std::thread first(console, QStringLiteral("console_a"));
    std::thread second(console, QStringLiteral("console_b"));
    // Both threads must have ended before the lists are read without the lock.
    first.join();
    second.join();

    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The 24 attempts must split into 12 successes and 12 period refusals. A save that failed for
    // another reason, such as a lock conflict, would make one of the counts fall short.
    EXPECT_EQ(messages.count(QStringLiteral("数据保存成功！")), kPeriods);
    EXPECT_EQ(messages.count(QStringLiteral("该期限已有认定文书！")), kPeriods);
    EXPECT_EQ(count(QStringLiteral("dy_kpzg")), kPeriods);
}
