/*
 * Runs the register's entry, look-up and change functions and the id length check against a test
 * database, then reads the result back from dy_kpdw. The shared taxpayer fixture supplies the
 * operator, who may operate on kOwnOffice alone. A test puts rows in place with addUnit where it
 * needs them, calls the function and compares both the Outcome and the stored columns, so a
 * refusal must also leave the rows as they were.
 */
#include "taxpayers/TaxpayerRegistration.h"

#include "tests/support/RefusedWrites.h"
#include "tests/taxpayers/TaxpayerTestSupport.h"

using namespace taxpayers;

namespace {

const QString kUnit = QStringLiteral("410101000012345");

class TaxpayerRegistrationTest : public testing_support::TaxpayerTest
{
protected:
    // The name is padded on both sides so that trimming shows, and lxdh and sjh differ so that a
    // swap would show. swlxrCode and swlxr differ too: the tests expect the code in the column
    // swlxr, not the text.
    static TaxpayerInfo sampleFields()
    {
        TaxpayerInfo f;
        f.qymc = QStringLiteral(" 甲公司  ");
        f.frdb = QStringLiteral("王五");
        f.yyzhh = QStringLiteral("Y1");
        f.swdjh = QStringLiteral("S1");
        f.lxdh = QStringLiteral("1");
        f.sjh = QStringLiteral("2");
        f.zy = QStringLiteral("主营");
        f.fy = QStringLiteral("4700");
        f.dz = QStringLiteral("地址");
        f.zclx = QStringLiteral("shown, not stored");
        f.jjlxbm = QStringLiteral("173");
        f.hybm = QStringLiteral("4700");
        f.swjgbm = kOwnOffice;
        f.swlxrCode = QStringLiteral("14101010001");
        f.swlxr = QStringLiteral("edited by hand");
        return f;
    }
    QString unitColumn(const QString &name, const QString &id = kUnit)
    {
        return column(QStringLiteral("select ") + name + QStringLiteral(" from dy_kpdw where qy_id=:id"),
                      {{QStringLiteral("id"), id}});
    }
};

} // namespace

// Entry trims the id on both sides but the name at its end only: " 甲公司  " is stored as " 甲公司".
// Several fields land in columns of another name, such as qymc in dwmc and sjh in sjhm, and zt
// starts as "01".
TEST_F(TaxpayerRegistrationTest, EntryStoresTheConfirmedIdTheFieldsAndTheHeldCodes)
{
    const Outcome outcome = saveRegisterEntry(db(), QStringLiteral("  ") + kUnit + QStringLiteral(" "),
                                              sampleFields(), QDate(2024, 6, 5));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("数据录入成功！"));
    const struct
    {
        const char *column;
        QString value;
    } expected[] = {
        {"dwmc", QStringLiteral(" 甲公司")},
        {"frdb", QStringLiteral("王五")},
        {"yyzh", QStringLiteral("Y1")},
        {"swdjzh", QStringLiteral("S1")},
        {"zy", QStringLiteral("主营")},
        {"fy", QStringLiteral("4700")},
        {"dwdz", QStringLiteral("地址")},
        {"hybm", QStringLiteral("4700")},
        {"jjlxbm", QStringLiteral("173")},
        {"lxdh", QStringLiteral("1")},
        {"sjhm", QStringLiteral("2")},
        {"swjgbm", kOwnOffice},
        {"swlxr", QStringLiteral("14101010001")},
        {"zt", QStringLiteral("01")},
    };
    for (const auto &e : expected)
        EXPECT_EQ(unitColumn(QString::fromLatin1(e.column)), e.value) << e.column;
    EXPECT_EQ(platform::DbSession::toDateTime(db().scalar(QStringLiteral("select kyrq from dy_kpdw"))),
              QDate(2024, 6, 5).startOfDay());
}

// A blank id is refused with no message, a known one with the duplicate message. The id is trimmed
// before either check, so "  " counts as blank and " 410101000054321 " as a duplicate.
TEST_F(TaxpayerRegistrationTest, EntryRefusesNoIdAndDuplicatesBeforeAnyWrite)
{
    addUnit(QStringLiteral("410101000054321"), QStringLiteral("已有"), kOwnOffice);
    const struct
    {
        const char *id;
        const char *message;
    } cases[] = {
        {"", ""},
        {"  ", ""},
        {"410101000054321", "该开票人数据已录入!"},
        {" 410101000054321 ", "该开票人数据已录入!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const Outcome outcome = saveRegisterEntry(db(), QString::fromLatin1(c.id), sampleFields());
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(count(QStringLiteral("dy_kpdw")), 1);
    EXPECT_EQ(unitColumn(QStringLiteral("dwmc"), QStringLiteral("410101000054321")), QStringLiteral("已有"));
}

// The id's length is a warning when the field is left, never a refusal: the window unit is
// registered under its office code of 11 characters.
TEST_F(TaxpayerRegistrationTest, EntryRegistersIdsOfEveryLength)
{
    // The ids have 11, 14, 16 and 18 characters. idLengthAcceptable refuses one of 16, yet entry
    // takes it. The four share the same fields, so a repeated name is no obstacle.
    for (const char *id : {"14101010000", "41010100001234", "4101010000123456", "410101000012345678"}) {
        SCOPED_TRACE(id);
        const Outcome outcome = saveRegisterEntry(db(), QString::fromLatin1(id), sampleFields());
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.message, QStringLiteral("数据录入成功！"));
        EXPECT_EQ(unitColumn(QStringLiteral("zt"), QString::fromLatin1(id)), QStringLiteral("01"));
    }
    EXPECT_EQ(count(QStringLiteral("dy_kpdw")), 4);
}

TEST_F(TaxpayerRegistrationTest, EntryThatFailsLeavesNothingAndSaysWhy)
{
    Outcome outcome;
    {
        // The inner block ends the guard's life once the save has returned, so the checks below
        // run without it.
        const testing_support::RefusedWrites refused(db(), QStringLiteral("dy_kpdw"));
        outcome = saveRegisterEntry(db(), kUnit, sampleFields());
    }
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("数据录入失败！\n")));
    EXPECT_TRUE(outcome.message.contains(testing_support::RefusedWrites::shownReason()));
    EXPECT_EQ(count(QStringLiteral("dy_kpdw")), 0);
}

// Surrounding blanks are not counted: 15 or 18 characters pass, 16 and 2 do not. A blank field
// passes as well; it is saveRegisterEntry that refuses a missing id.
TEST_F(TaxpayerRegistrationTest, IdLengthCheckOnLeavingTheField)
{
    const struct
    {
        const char *text;
        bool acceptable;
    } cases[] = {{"", true},
                 {"   ", true},
                 {"410101000012345", true},
                 {" 410101000012345 ", true},
                 {"410101000012345678", true},
                 {"4101010000123456", false},
                 {"41", false}};
    for (const auto &c : cases)
        EXPECT_EQ(idLengthAcceptable(QString::fromLatin1(c.text)), c.acceptable) << c.text;
}

// The right depends on the row's office, which must be in the operator's list. An unregistered id
// gets the same refusal as one of another office, so the message does not tell the two apart.
TEST_F(TaxpayerRegistrationTest, LookUpOfChangeChecksTheRightAndTheRegisterRow)
{
    addUnit(kUnit, QStringLiteral("甲公司"), kOwnOffice);
    addUnit(QStringLiteral("410101000099999"), QStringLiteral("乙公司"), kOtherOffice);
    const struct
    {
        const char *id;
        bool ok;
        const char *message;
    } cases[] = {
        {" 410101000012345 ", true, ""},
        {"410101000099999", false, "您没有该户的操作权限！"},
        {"410101000077777", false, "您没有该户的操作权限！"}, // not registered: no office, no right
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        RegisteredTaxpayer row;
        const Outcome outcome =
            findRegisteredTaxpayer(db(), context->login().operateOffices, QString::fromLatin1(c.id), &row);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
        if (c.ok) {
            EXPECT_EQ(row.dwmc, QStringLiteral("甲公司"));
            EXPECT_EQ(row.swdjzh, QStringLiteral("旧登记号"));
            EXPECT_EQ(row.frdb, QStringLiteral("旧法人"));
        }
    }
}

// A change trims the name on both sides, so " 甲公司  " becomes "甲公司", where entry keeps the leading
// blank.
TEST_F(TaxpayerRegistrationTest, ChangeUpdatesTwelveColumnsTrimmedAndKeepsTheRest)
{
    addUnit(kUnit, QStringLiteral("甲公司"), kOwnOffice);
    TaxpayerInfo fields = sampleFields();
    fields.zy.clear();
    fields.frdb = QStringLiteral("  王五  ");
    fields.swjgbm = kOwnOffice;
    const Outcome outcome = saveRegistrationChange(db(), context->login().operateOffices, kUnit, fields);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("税务登记变更成功！"));
    EXPECT_EQ(unitColumn(QStringLiteral("dwmc")), QStringLiteral("甲公司"));
    EXPECT_EQ(unitColumn(QStringLiteral("frdb")), QStringLiteral("王五"));
    EXPECT_EQ(unitColumn(QStringLiteral("zy")), QString());
    EXPECT_EQ(unitColumn(QStringLiteral("hybm")), QStringLiteral("4700"));
    EXPECT_EQ(unitColumn(QStringLiteral("swlxr")), QStringLiteral("14101010001"));
    // fy, kyrq and zt are not the change's.
    EXPECT_EQ(unitColumn(QStringLiteral("fy")), QStringLiteral("旧副营"));
    // Entry would have set "01" here; a change leaves the state the row had.
    EXPECT_EQ(unitColumn(QStringLiteral("zt")), QStringLiteral("02"));
    EXPECT_EQ(platform::DbSession::toDateTime(db().scalar(QStringLiteral("select kyrq from dy_kpdw"))),
              QDate(2010, 1, 2).startOfDay());
}

// An empty id ends in the general failure message, where entry refuses it with an empty one. The
// other two fail on the right: the first has no row and so no office, the second belongs to
// kOtherOffice.
TEST_F(TaxpayerRegistrationTest, ChangeRefusesWithoutConfirmedIdRightOrRow)
{
    addUnit(kUnit, QStringLiteral("甲公司"), kOwnOffice);
    addUnit(QStringLiteral("410101000099999"), QStringLiteral("乙公司"), kOtherOffice);
    const struct
    {
        const char *id;
        const char *message;
    } cases[] = {
        {"", "税务登记变更失败！"},
        {"410101000077777", "您没有该户的操作权限！"},
        {"410101000099999", "您没有该户的操作权限！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const Outcome outcome = saveRegistrationChange(db(), context->login().operateOffices,
                                                       QString::fromLatin1(c.id), sampleFields());
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(unitColumn(QStringLiteral("dwmc")), QStringLiteral("甲公司"));
    // This row is the telling one: had the change gone through, sampleFields would have renamed it
    // "甲公司".
    EXPECT_EQ(unitColumn(QStringLiteral("dwmc"), QStringLiteral("410101000099999")),
              QStringLiteral("乙公司"));
}
