/*
 * Drives two dialogs that correct a stored property agreement: one changes a single chosen field,
 * the other sets a new total price and derives the unit price from it. A test finds an agreement
 * by developer and agreement number, edits a field and saves, then checks the prompts, the row in
 * dy_xxbdc and the log rows in dy_czrz. Several tests change the agreement from a second session
 * between look-up and save, since the save has to judge and log the values stored at that moment
 * and not those on the screen. The unit price calculation is also tested alone, without window or
 * database.
 */
#include "realestate/AgreementCorrection.h"
#include "platform/db/DbSession.h"
#include "realestate/TForm_xxbdc_tzje.h"
#include "realestate/TForm_xxbdc_xght.h"
#include "shell/AppContext.h"
#include "tests/realestate/RealEstateConsole.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RecordingPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

using platform::DbSession;
using realestate::AgreementField;

// The two correction dialogs driven offscreen on the shared developer, by the window operator
// whose operate jurisdiction holds the developer's office.
class AgreementCorrectionTest : public testing_support::RealEstateConsoleTest
{
protected:
    void SetUp() override
    {
        RealEstateConsoleTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before context is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        context->login().taxUnitCode = QStringLiteral("1440");
        // One test replaces this list after a look-up to take the operator's right away.
        context->login().operateOffices = shell::OfficeList({QString::fromLatin1(kOffice)});
    }
    // The form is built on the live context, so a test can change context->login() while the
    // window is open and expect the next save to follow the change.
    template <typename Form> void open() { show(new Form(*context)); }
    QLineEdit *edit(const char *name) { return control<QLineEdit>(name); }
    // Sends real key events, and selectAll lets them replace the old text. Taking the focus also
    // makes the previously focused field finish its editing, which a bare setText does not do.
    void type(const char *name, const QString &text)
    {
        QLineEdit *e = edit(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Types the developer's number and the agreement number (leaving the first field checks
    // the developer) and presses "查询".
    void find(const QString &developer, const QString &number)
    {
        // The order matters: moving on to ed_hth is what makes the form check ed_qyid, and only a
        // developer that passes turns the search button on. A click on a disabled button does
        // nothing, so a failed check shows up in the fields and not here.
        type("ed_qyid", developer);
        type("ed_hth", number);
        QTest::mouseClick(control<QPushButton>("sb_find"), Qt::LeftButton);
    }
    void save() { QTest::mouseClick(control<QPushButton>("sb_save"), Qt::LeftButton); }
    QVariant agreementValue(const char *key, const char *column)
    {
        // A column name cannot be a bound parameter, so it is joined into the statement and must
        // come from literals in the tests; the key is bound.
        return db().scalar(QStringLiteral("select ") + QString::fromLatin1(column) +
                               QStringLiteral(" from dy_xxbdc where wdh=:wdh"),
                           {{QStringLiteral("wdh"), QString::fromLatin1(key)}});
    }
    // The members stand in the order of the select list in logRows(), which fills them by
    // position; change both together.
    struct LogRow
    {
        QString qyId, dwmc, czrz, czybm, xmbm, xmmc, xmlx, czcd, wdh;
    };
    QList<LogRow> logRows()
    {
        QList<LogRow> rows;
        // Sorting by wdh lets callers take first() as the oldest row and last() as the newest,
        // which holds as long as the generated keys ascend.
        QSqlQuery q =
            db().exec(QStringLiteral("select qy_id,dwmc,czrz,czybm,xmbm,xmmc,xmlx,czcd,wdh from dy_czrz"
                                     " order by wdh"));
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                         q.value(6).toString(), q.value(7).toString(), q.value(8).toString()});
        return rows;
    }
};

TEST_F(AgreementCorrectionTest, FindShowsTheAgreementAndTheInvoiceNotice)
{
    open<realestate::TForm_xxbdc_xght>();
    EXPECT_EQ(window->windowTitle(), u("修改房地产合同信息"));
    EXPECT_FALSE(control<QPushButton>("sb_find")->isEnabled());
    // The short number 101 is completed to the developer's full id when the field is left.
    find(QStringLiteral("101"), QString::fromLatin1(kSharedAgreementNumber));
    EXPECT_EQ(edit("ed_qyid")->text(), QString::fromLatin1(kDeveloper));
    EXPECT_EQ(edit("ed_dwmc")->text(), u(kDeveloperName));
    EXPECT_EQ(edit("ed_gfrmc")->text(), u("李四"));
    // Amounts appear with two decimals, although the log tests further down expect the same stored
    // value as plain 300000.
    EXPECT_EQ(edit("ed_fcje")->text(), QStringLiteral("300000.00"));
    EXPECT_EQ(edit("ed_ysje")->text(), QStringLiteral("200000.00"));
    EXPECT_EQ(edit("ed_lrrq")->text(), QStringLiteral("2014.01.08"));
    // A look-up alone unlocks nothing; the field must first be picked in cbb_option.
    EXPECT_TRUE(edit("ed_ysje")->isReadOnly());
    EXPECT_EQ(control<QLabel>("ts_fp")->text(), u("该协议有填用发票，修改协议后，请通知开票人及时作废！"));

    // An agreement number the developer does not have starts the search again.
    find(QStringLiteral("101"), QStringLiteral("HT-NONE"));
    EXPECT_TRUE(edit("ed_qyid")->text().isEmpty());
    EXPECT_TRUE(edit("ed_dwmc")->text().isEmpty());
    EXPECT_TRUE(edit("ed_hth")->text().isEmpty());
    EXPECT_EQ(control<QLabel>("ts_fp")->text(), u("该协议无填用发票"));
    EXPECT_FALSE(control<QPushButton>("sb_save")->isEnabled());
}

// Each correctable field changes the one agreement found (the other developer's agreement of
// the same number stays) and logs the old value as stored and the new one as typed.
TEST_F(AgreementCorrectionTest, EachFieldChangesOneAgreementAndIsLogged)
{
    // typed is what goes into the edit and stored what the column must hold afterwards; the type
    // of stored also selects how the two are compared.
    struct Case
    {
        AgreementField field;
        const char *edit;
        const char *column;
        const char *typed;
        QVariant stored;
        const char *log;
    };
    // All rows change the same agreement one after another, each in its own column, so every old
    // value in a log text is still the original one. The total is logged as 300000 even though
    // area and unit price were changed before it, so neither of those saves recalculates the
    // total. New values appear as typed, and wording and spacing differ from field to field.
    const Case cases[] = {
        {AgreementField::BuyerName, "ed_gfrmc", "gfrmc", "李小四", u("李小四"),
         "购房人原姓名:李四  现姓名：李小四"},
        {AgreementField::IdNumber, "ed_sfzh", "zjhm", "440102198001019999", u("440102198001019999"),
         "购房人原证件号:440102198001011234  现证件号：440102198001019999"},
        {AgreementField::FloorArea, "ed_jzmj", "jzzmj", "96.3", 96.3, "原建筑面积：100  现面积：96.3"},
        {AgreementField::UnitPrice, "ed_dj", "dj", "3100.5", 3100.5, "原单价：3000  现单价：3100.5"},
        {AgreementField::TotalPrice, "ed_fcje", "fwzj", "310000", 310000.0,
         "原房产金额: 300000   现房产金额：310000"},
        {AgreementField::Received, "ed_ysje", "ysje", "220000", 220000.0,
         "原已收金额：200000  现已收金额：220000"},
        {AgreementField::Address, "ed_fcdz", "fwdz", "城东区阳光路1号1幢201室", u("城东区阳光路1号1幢201室"),
         "原房产地址：城东区阳光路1号1幢101室  现房产地址：城东区阳光路1号1幢201室"},
    };
    open<realestate::TForm_xxbdc_xght>();
    int logged = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        prompter.clear();
        // A successful save empties the panel, so every round has to find the agreement again.
        find(QStringLiteral("101"), QString::fromLatin1(kSharedAgreementNumber));
        // The enumerator serves as the list index, so the entries of cbb_option must keep the
        // order of AgreementField.
        control<QComboBox>("cbb_option")->setCurrentIndex(static_cast<int>(c.field));
        ASSERT_FALSE(edit(c.edit)->isReadOnly());
        // The phone edit ed_lxdh stays locked whichever field is chosen.
        EXPECT_TRUE(edit("ed_lxdh")->isReadOnly());
        ASSERT_TRUE(control<QPushButton>("sb_save")->isEnabled());
        edit(c.edit)->setText(u(c.typed));
        save();
        // Comparing the whole list shows that exactly one question came before the success
        // message.
        EXPECT_EQ(prompter.texts, QStringList({u("您真的要修改这项数据吗?"), u("数据修改成功!")}));
        const QVariant now = agreementValue(kAgreementPaying, c.column);
        // Numbers are compared as doubles because their text form can differ between database
        // drivers; other values are compared as text.
        if (c.stored.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(now.toDouble(), c.stored.toDouble());
        else
            EXPECT_EQ(now.toString(), c.stored.toString());
        const QList<LogRow> rows = logRows();
        // Each save must add exactly one row. The macro evaluates its arguments once, so the
        // increment inside it counts correctly.
        ASSERT_EQ(rows.size(), ++logged);
        const LogRow &row = rows.last();
        EXPECT_EQ(row.czrz, u(c.log));
        EXPECT_EQ(row.qyId, QString::fromLatin1(kDeveloper));
        EXPECT_EQ(row.dwmc, u(kDeveloperName));
        EXPECT_EQ(row.czybm, QString::fromLatin1(kWindowOperator));
        EXPECT_EQ(row.xmbm, QString::fromLatin1(kSharedAgreementNumber));
        EXPECT_EQ(row.xmlx, QStringLiteral("361"));
        EXPECT_EQ(row.czcd, u("修改销售不动产协议"));
        EXPECT_TRUE(row.wdh.startsWith(QStringLiteral("RZ") + QString::fromLatin1(kWindowOperator)));
        // The panel is emptied; the agreement must be found again.
        EXPECT_TRUE(edit("ed_gfrmc")->text().isEmpty());
        EXPECT_FALSE(control<QPushButton>("sb_save")->isEnabled());
    }
    // The buyer's name of the log is the new one after the change of the name.
    EXPECT_EQ(logRows().first().xmmc, u("李小四"));
    // The other developer's agreement of the same number is untouched.
    EXPECT_EQ(agreementValue("XS0101", "gfrmc").toString(), u("赵六"));
    EXPECT_DOUBLE_EQ(agreementValue("XS0101", "ysje").toDouble(), 100000.0);
}

TEST_F(AgreementCorrectionTest, RefusedFieldCorrectionsWriteNothing)
{
    open<realestate::TForm_xxbdc_xght>();
    // A figure its column cannot hold is refused before anything is written or asked, with the
    // reason naming the field.
    find(QStringLiteral("101"), QString::fromLatin1(kSharedAgreementNumber));
    // The limit is 16 digits before the decimal point: 10000000000000000 has 17 and is refused, as
    // are 1e17 and 1e300. NaN and inf need rows of their own because common number parsers accept
    // them as valid doubles.
    const struct
    {
        AgreementField field;
        const char *edit;
        const char *column;
        const char *typed;
        const char *reason;
    } refused[] = {
        {AgreementField::Received, "ed_ysje", "ysje", "12a", "房产已收金额：'12a' 不是有效的数字！"},
        {AgreementField::Received, "ed_ysje", "ysje", "NaN", "房产已收金额：'NaN' 不是有效的数字！"},
        {AgreementField::FloorArea, "ed_jzmj", "jzzmj", "inf", "房产建筑面积：'inf' 不是有效的数字！"},
        {AgreementField::FloorArea, "ed_jzmj", "jzzmj", "-96.3", "房产建筑面积不能为负数！"},
        {AgreementField::UnitPrice, "ed_dj", "dj", "", "房产单价不能为空！"},
        {AgreementField::UnitPrice, "ed_dj", "dj", "1e17", "房产单价超出了允许的范围：整数部分最多16位！"},
        {AgreementField::TotalPrice, "ed_fcje", "fwzj", "92233720368547758.08",
         "房产总金额超出了允许的范围：整数部分最多16位！"},
        {AgreementField::TotalPrice, "ed_fcje", "fwzj", "10000000000000000",
         "房产总金额超出了允许的范围：整数部分最多16位！"},
        {AgreementField::Received, "ed_ysje", "ysje", "1e300",
         "房产已收金额超出了允许的范围：整数部分最多16位！"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed);
        prompter.clear();
        // Read anew for each row, so the check compares with the value just before this save.
        const QVariant before = agreementValue(kAgreementPaying, r.column);
        control<QComboBox>("cbb_option")->setCurrentIndex(static_cast<int>(r.field));
        edit(r.edit)->setText(QString::fromLatin1(r.typed));
        save();
        // The joined text holds the refusal alone, so no question was asked. The agreement stays
        // found after a refusal, which is why the loop needs no further look-up.
        EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
                  (u("数据修改失败!\n") + u(r.reason)).toStdString());
        EXPECT_DOUBLE_EQ(agreementValue(kAgreementPaying, r.column).toDouble(), before.toDouble());
    }

    // The developer left the operator's operate jurisdiction after the look-up.
    prompter.clear();
    // The new list lacks the developer's office, so the right must be checked when saving and not
    // only when searching. cbb_option still stands on Received from the last table row, and 120000
    // is a valid amount, so nothing else can cause the refusal.
    context->login().operateOffices = shell::OfficeList({QStringLiteral("14402000000")});
    edit("ed_ysje")->setText(QStringLiteral("120000"));
    save();
    EXPECT_EQ(prompter.last(), u("数据修改失败!\n您没有该户的操作权限！"));
    EXPECT_DOUBLE_EQ(agreementValue(kAgreementPaying, "ysje").toDouble(), 200000.0);
    EXPECT_TRUE(logRows().isEmpty());
}

// Another console changes the received amount between the look-up and the save: the log takes
// the old value from the agreement as the save finds it.
TEST_F(AgreementCorrectionTest, FieldCorrectionLogsTheValueItReplaces)
{
    open<realestate::TForm_xxbdc_xght>();
    find(QStringLiteral("101"), QString::fromLatin1(kSharedAgreementNumber));
    control<QComboBox>("cbb_option")->setCurrentIndex(static_cast<int>(AgreementField::Received));
    // The second session writes after the look-up, so the window still shows the old amount when
    // it saves.
    auto other = openSecondSession(QStringLiteral("other_console"));
    other->exec(
        QStringLiteral("update dy_xxbdc set ysje=:v where wdh=:wdh"),
        {{QStringLiteral("v"), 250000.0}, {QStringLiteral("wdh"), QString::fromLatin1(kAgreementPaying)}});
    edit("ed_ysje")->setText(QStringLiteral("260000"));
    save();
    ASSERT_EQ(logRows().size(), 1);
    // The panel was read at 200000, the other console stored 250000 and 260000 was typed. Naming
    // 250000 as the old value proves that the save reads the agreement again.
    EXPECT_EQ(logRows().first().czrz, u("原已收金额：250000  现已收金额：260000"));
}

TEST_F(AgreementCorrectionTest, TotalPriceDerivesTheUnitPriceAndIsLogged)
{
    // The area has to be changed before the look-up, because the unit price on the screen is
    // worked out from the area the window has read.
    db().exec(QStringLiteral("update dy_xxbdc set jzzmj=:a where wdh=:wdh"),
              {{QStringLiteral("a"), 96.3}, {QStringLiteral("wdh"), QString::fromLatin1(kAgreementPaying)}});
    open<realestate::TForm_xxbdc_tzje>();
    EXPECT_EQ(window->windowTitle(), u("销售不动产业调整房产总金额"));
    // In this dialog the save button is on from the start, so the save itself has to deal with a
    // missing agreement.
    EXPECT_TRUE(control<QPushButton>("sb_save")->isEnabled());
    find(QStringLiteral("101"), QString::fromLatin1(kSharedAgreementNumber));
    ASSERT_EQ(edit("ed_jzmj")->text(), QStringLiteral("96.30"));

    // Equal to the received amount is refused.
    type("ed_tzfj", QStringLiteral("200000"));
    save();
    EXPECT_EQ(prompter.texts, QStringList({u("调整后的房价要大于已收金额！")}));

    // Another console changes the total meanwhile: the log names the total the save replaced.
    auto other = openSecondSession(QStringLiteral("other_console"));
    other->exec(
        QStringLiteral("update dy_xxbdc set fwzj=:v where wdh=:wdh"),
        {{QStringLiteral("v"), 320000.0}, {QStringLiteral("wdh"), QString::fromLatin1(kAgreementPaying)}});
    prompter.clear();
    type("ed_tzfj", QStringLiteral("500000"));
    // Moving the focus on ends the editing of ed_tzfj, which fills in the unit price: 500000 /
    // 96.30 = 5192.108, rounded to 5192.11.
    edit("ed_tzdj")->setFocus();
    EXPECT_EQ(edit("ed_tzdj")->text(), QStringLiteral("5192.11"));
    save();
    EXPECT_EQ(prompter.texts, QStringList({u("您真的要修改这项数据吗?"), u("数据修改成功!")}));
    EXPECT_DOUBLE_EQ(agreementValue(kAgreementPaying, "fwzj").toDouble(), 500000.0);
    EXPECT_DOUBLE_EQ(agreementValue(kAgreementPaying, "dj").toDouble(), 5192.11);
    // The other developer's agreement has the same number, so the update must go by the
    // agreement's own key.
    EXPECT_DOUBLE_EQ(agreementValue("XS0101", "fwzj").toDouble(), 450000.0);
    const QList<LogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    // Old figures are written with two decimals and the new total as typed. The old total is
    // 320000.00, stored by the other session, and not the 300000 that the look-up had shown.
    EXPECT_EQ(rows.first().czrz,
              u("【税务调整金额】原房产总价320000.00 现改为：500000  原单价为：3000.00  现单价为：5192.11"));
    EXPECT_EQ(rows.first().czcd, u("税务 修改销售不动产合同金额"));
    EXPECT_EQ(rows.first().xmmc, u("李四"));
    // The panel is read again from the database; the adjustment edits are emptied.
    EXPECT_EQ(edit("ed_fcje")->text(), QStringLiteral("500000.00"));
    EXPECT_EQ(edit("ed_dj")->text(), QStringLiteral("5192.11"));
    EXPECT_TRUE(edit("ed_tzfj")->text().isEmpty());
    EXPECT_TRUE(edit("ed_tzdj")->text().isEmpty());
}

TEST_F(AgreementCorrectionTest, TotalPriceRefusesWhatTheAgreementNowReceived)
{
    open<realestate::TForm_xxbdc_tzje>();
    find(QStringLiteral("101"), QString::fromLatin1(kSharedAgreementNumber));
    // 9.3e16 has 17 digits before the decimal point, one more than allowed. The reasons name the
    // adjustment field and not the stored total.
    const struct
    {
        const char *typed;
        const char *reason;
    } refused[] = {
        {"x", "调整房价：'x' 不是有效的数字！"},
        {"NaN", "调整房价：'NaN' 不是有效的数字！"},
        {"9.3e16", "调整房价超出了允许的范围：整数部分最多16位！"},
        {"-1", "调整房价不能为负数！"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed);
        prompter.clear();
        edit("ed_tzfj")->setText(QString::fromLatin1(r.typed));
        save();
        // Only the refusal was prompted, so these values are stopped before the question.
        EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
                  (u("数据修改失败!\n") + u(r.reason)).toStdString());
    }
    // The received amount reached or passed the new total after the look-up: checked again in
    // the save, on the agreement as it is now.
    auto other = openSecondSession(QStringLiteral("other_console"));
    // The first amount equals the new total and the second exceeds it; both must be refused. The
    // panel still shows 200000 received, so 250000 gets past the early check and only the check
    // inside the save can stop it. The failure line in front of the message, which the early check
    // does not give, tells the two apart.
    for (double received : {250000.0, 260000.0}) {
        SCOPED_TRACE(received);
        other->exec(QStringLiteral("update dy_xxbdc set ysje=:v where wdh=:wdh"),
                    {{QStringLiteral("v"), received},
                     {QStringLiteral("wdh"), QString::fromLatin1(kAgreementPaying)}});
        prompter.clear();
        edit("ed_tzfj")->setText(QStringLiteral("250000"));
        save();
        EXPECT_EQ(prompter.last().toStdString(),
                  u("数据修改失败!\n调整后的房价要大于已收金额！").toStdString());
        EXPECT_DOUBLE_EQ(agreementValue(kAgreementPaying, "fwzj").toDouble(), 300000.0);
    }
    // A unit price derived from a tiny area that its column cannot hold stores nothing either.
    other->exec(QStringLiteral("update dy_xxbdc set ysje=0,jzzmj=0.01 where wdh=:wdh"),
                {{QStringLiteral("wdh"), QString::fromLatin1(kAgreementPaying)}});
    prompter.clear();
    // The total has 16 digits and fits by itself, but 1000000000000000 / 0.01 = 1e17 is too large
    // for the unit price. The area of 100 on the screen would give an acceptable 1e13, so the save
    // must take the area from the database. With the received amount at 0, that check cannot be
    // the one that refuses.
    edit("ed_tzfj")->setText(QStringLiteral("1000000000000000"));
    save();
    EXPECT_EQ(prompter.last().toStdString(),
              u("数据修改失败!\n房产单价超出了允许的范围：整数部分最多16位！").toStdString());
    EXPECT_DOUBLE_EQ(agreementValue(kAgreementPaying, "fwzj").toDouble(), 300000.0);
    EXPECT_TRUE(logRows().isEmpty());
}

// "保存修改" before an agreement was found says why; a find that found nothing leaves "查询"
// off until the developer's field is left again.
TEST_F(AgreementCorrectionTest, TotalPriceSaysWhenNoAgreementWasFound)
{
    open<realestate::TForm_xxbdc_tzje>();
    // No look-up has been made yet, so the valid total cannot be the reason for the refusal.
    edit("ed_tzfj")->setText(QStringLiteral("250000"));
    save();
    EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
              u("数据修改失败!\n请先查询要修改的协议！").toStdString());

    find(QStringLiteral("101"), QStringLiteral("HT-NONE"));
    EXPECT_TRUE(edit("ed_gfrmc")->text().isEmpty());
    EXPECT_FALSE(control<QPushButton>("sb_find")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("sb_save")->isEnabled());
    prompter.clear();
    // A search that finds nothing must leave no earlier agreement behind that this save could
    // still change.
    save();
    EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
              u("数据修改失败!\n请先查询要修改的协议！").toStdString());

    // Leaving the developer's field checks it again and "查询" finds the agreement.
    find(QString::fromLatin1(kDeveloper), QString::fromLatin1(kSharedAgreementNumber));
    EXPECT_EQ(edit("ed_gfrmc")->text(), u("李四"));
    EXPECT_TRUE(logRows().isEmpty());
}

// Another console corrects the received amount and holds its save open while this one sets a new
// total below it: this save waits for that one and then refuses; the agreement never holds a total
// below what it received.
TEST_F(AgreementCorrectionTest, TotalPriceWaitsForAnotherConsolesCorrectionAndRefuses)
{
    open<realestate::TForm_xxbdc_tzje>();
    find(QStringLiteral("101"), QString::fromLatin1(kSharedAgreementNumber));
    // Found on this console's session but used by the other one's correction, so both work on the
    // same agreement.
    const std::optional<realestate::FoundAgreement> found = realestate::findAgreement(
        db(), QString::fromLatin1(kDeveloper), QString::fromLatin1(kSharedAgreementNumber));
    ASSERT_TRUE(found);
    const shell::OfficeList offices({QString::fromLatin1(kOffice)});
    testing_support::AnotherConsole other(params());
    // The lambda borrows found and offices by reference, so both must outlive the call to hold().
    ASSERT_TRUE(other.hold([&](DbSession &session) {
        platform::ScopedTransaction t(session);
        const realestate::CorrectionLog log{
            u(kDeveloperName), u("李四"), QString::fromLatin1(kWindowOperator), QDateTime::currentDateTime()};
        // Any outcome other than Saved throws before commit(), so the test cannot go on with a
        // correction that never happened.
        if (realestate::saveFieldCorrection(session, *found, AgreementField::Received,
                                            QStringLiteral("260000"), log,
                                            offices) != realestate::CorrectionOutcome::Saved)
            throw platform::DbError(QStringLiteral("not saved"));
        t.commit();
    })) << other.error().toStdString();

    // Scheduled before save(), which blocks this thread while it waits for the other transaction
    // to end.
    other.commitAfter(std::chrono::milliseconds(300));
    // 250000 is above the 200000 on the screen but below the 260000 about to be committed, so only
    // a check made after the wait can refuse it.
    edit("ed_tzfj")->setText(QStringLiteral("250000"));
    save();
    // The other console must have finished before the stored values are compared.
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_EQ(prompter.last().toStdString(), u("数据修改失败!\n调整后的房价要大于已收金额！").toStdString());
    EXPECT_DOUBLE_EQ(agreementValue(kAgreementPaying, "ysje").toDouble(), 260000.0);
    EXPECT_DOUBLE_EQ(agreementValue(kAgreementPaying, "fwzj").toDouble(), 300000.0);
    const QList<LogRow> rows = logRows();
    // The single row belongs to the other console; the refused save wrote neither a total nor a
    // log entry.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().czrz, u("原已收金额：200000  现已收金额：260000"));
}

TEST(AgreementUnitPrice, RoundsToHundredthsHalvesToEven)
{
    // 500000 / 96.30 is about 5192.108, which gives 5192.11 in hundredths.
    EXPECT_DOUBLE_EQ(*realestate::derivedUnitPrice(500000, 96.30), 5192.11);
    EXPECT_DOUBLE_EQ(*realestate::derivedUnitPrice(300000, 100), 3000);
    // An area of 0 yields an empty optional instead of a division by zero, so callers must test
    // the result before they dereference it.
    EXPECT_FALSE(realestate::derivedUnitPrice(1000, 0).has_value());
}

} // namespace
