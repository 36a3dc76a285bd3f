/*
 * Tests changing a stored grant and querying the grant register, first through the plain functions
 * and then through the dialogs, driven offscreen. The three fixtures start from the same rows, put
 * in by addGrantedUnits: four grants dated March 2014 and one whose validity surrounds today. The
 * function tests build a filter or a GrantChange, alter it case by case, and compare the listed
 * devices or the stored columns. The dialog tests type, click and save as a user would, then read
 * the database again, partly through the permission that window issuing loads. Later steps of a
 * dialog test build on what its earlier saves left behind.
 */
#include "taxpayers/QualificationChange.h"
#include "invoices/WindowIssuing.h"
#include "platform/grid/ResultGrid.h"
#include "platform/report/ReportPreview.h"
#include "taxpayers/TForm_cx_zgrd.h"
#include "taxpayers/TForm_xg_zgrd.h"
#include "taxpayers/TForm_xg_zgrd1.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/RefusedWrites.h"
#include "tests/support/WindowChecks.h"
#include "tests/taxpayers/GrantTestData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <functional>

using testing_support::GrantRow;

namespace {

const QString kUnitA = QStringLiteral("141010100000001");
// This unit is put in the other office, so the register can list its grant for a user who may
// query both offices, while looking it up for a change or saving one is refused with the
// jurisdiction message.
const QString kUnitB = QStringLiteral("141010200000002");
const QString kWindowUnit = QStringLiteral("14101010000");
// Read once at start-up, so that the inserted validity dates and the expectations share one day
// even if the run passes midnight.
const QDate kToday = QDate::currentDate();

// Three units, the limits, and grants in March 2014 that the register query tells apart by
// their device numbers (SK + the last three characters of the grant number), plus the window
// unit's current grant of the construction window kind.
template <typename Test> void addGrantedUnits(Test &test)
{
    test.addUnitRow(kUnitA, QStringLiteral("甲公司"), Test::kOwnOffice);
    test.addUnitRow(kUnitB, QStringLiteral("乙建筑公司"), Test::kOtherOffice);
    test.addUnitRow(kWindowUnit, QStringLiteral("一分局窗口"), Test::kOwnOffice);
    test.addLimitRows();
    // Each row gives the grant number, unit, kind code, limit code, grant date, first and last day
    // of validity, status and printer number. The tests lean on the differences: RD001 to RD003
    // carry the statuses 01, 02 and 03, RD002 is the one of kind 400 and lacks a printer number,
    // and RD003 is dated on the last day of March.
    const GrantRow grants[] = {
        {QStringLiteral("RD001"), kUnitA, QStringLiteral("261"), QStringLiteral("01"), QDate(2014, 3, 1),
         QDate(2014, 3, 1), QDate(2014, 12, 31), QStringLiteral("01"), QStringLiteral("123456789012")},
        {QStringLiteral("RD002"), kUnitA, QStringLiteral("400"), QStringLiteral("02"), QDate(2014, 3, 10),
         QDate(2014, 3, 10), QDate(2014, 12, 31), QStringLiteral("02"), QString()},
        {QStringLiteral("RD003"), kUnitB, QStringLiteral("261"), QStringLiteral("01"), QDate(2014, 3, 31),
         QDate(2014, 3, 31), QDate(2014, 12, 31), QStringLiteral("03"), QStringLiteral("ABCDEFGHIJKL")},
        {QStringLiteral("RD004"), kUnitA, QStringLiteral("261"), QString(), QDate(2014, 3, 5),
         QDate(2015, 1, 1), QDate(2015, 12, 31), QStringLiteral("01"),
         QString()}, // no limit: never listed nor loaded
        {QStringLiteral("RD005"), kWindowUnit, QStringLiteral("261"), QStringLiteral("02"),
         kToday.addDays(-10), kToday.addDays(-10), kToday.addDays(30), QStringLiteral("01"), QString()},
    };
    for (const GrantRow &g : grants)
        test.insert(QStringLiteral("dy_kpzg"), testing_support::grantValues(g));
}

// Calls the register query and the save function directly against the test database, with no
// dialog in between.
class QualificationChangeTest : public testing_support::SharedRowsTest<testing_support::TaxpayerTest>
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be tested here before any row is inserted.
        TaxpayerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addGrantedUnits(*this);
    }
    // Runs the register query and returns its fifth result column, the device number, row by row.
    // The rows come in the sequence of grantRegisterOrder, so comparing with an expected list
    // checks the sorting as well as the selection.
    QStringList listed(const taxpayers::GrantRegisterFilter &filter, const shell::OfficeList &offices)
    {
        const platform::QueryBuilder query = taxpayers::grantRegisterQuery(filter, offices);
        // Statement and bound values come from the same builder and belong together: a filter
        // condition that adds a placeholder also needs its value.
        QSqlQuery rows = db().exec(query.statement(taxpayers::grantRegisterOrder()), query.binds());
        QStringList devices;
        while (rows.next())
            devices.append(rows.value(4).toString());
        return devices;
    }
    // A change that saveGrantChange accepts as it stands. The refused cases alter one field of it
    // or pass another grant number, so the message can be put down to that single difference.
    taxpayers::GrantChange change() const
    {
        taxpayers::GrantChange c;
        c.limitText = QStringLiteral("100000");
        c.status = QStringLiteral("02");
        c.invoiceCount = QStringLiteral("30");
        c.validTo = QDate(2015, 6, 30);
        c.monthlyAmount = QStringLiteral("60000");
        c.monthlyVoidAmount = QStringLiteral("0");
        // The trailing blank is deliberate input: the stored number is expected without it, as
        // 12345678901.
        c.printerNo = QStringLiteral("12345678901 ");
        return c;
    }
    // Returns nine columns of one grant joined by bars, which lets a test compare the whole row
    // before and after a save. Callers that split the text rely on the select order: part 0 is the
    // limit code and part 1 the status.
    QString grantColumns(const QString &grantNo)
    {
        QSqlQuery q =
            db().exec(QStringLiteral("select kpxebm,syzt,mkpfs,ykpje,yzfje,syfwybj,printno,yxrqz,xgrq "
                                     "from dy_kpzg where rdwdh=:wdh"),
                      {{QStringLiteral("wdh"), grantNo}});
        // A missing grant gives a text that no stored row can produce, since a row has eight bars
        // in it.
        if (!q.next())
            return QStringLiteral("<none>");
        QStringList values;
        // The first seven columns are taken as text. The last two are dates and are reduced to ISO
        // days below, so a time part or the driver's own date format does not enter the
        // comparison.
        for (int i = 0; i < 7; ++i)
            values.append(q.value(i).toString());
        values.append(platform::DbSession::toDateTime(q.value(7)).date().toString(Qt::ISODate));
        values.append(platform::DbSession::toDateTime(q.value(8)).date().toString(Qt::ISODate));
        return values.join(QLatin1Char('|'));
    }
};

TEST_F(QualificationChangeTest, RegisterQueryNarrowsByItsConditionsAndJurisdiction)
{
    const shell::OfficeList both({kOwnOffice, kOtherOffice});
    struct Case
    {
        const char *what;
        // Edits the filter and the office list in place, because a case may narrow either the
        // user's conditions or the jurisdiction.
        std::function<void(taxpayers::GrantRegisterFilter &, shell::OfficeList &)> change;
        QStringList expected;
    };
    const Case cases[] = {
        {"March by grant date; a grant without a limit row never",
         [](auto &, auto &) {},
         {"SK001", "SK002", "SK003"}},
        {"end day bound", [](auto &f, auto &) { f.to = QDate(2014, 3, 30); }, {"SK001", "SK002"}},
        {"taxpayer id",
         [](auto &f, auto &) {
             // The blank after the id must not matter: both listed grants of the first unit are
             // still found.
             f.conditionIndex = 0;
             f.conditionText = kUnitA + QLatin1Char(' ');
         },
         {"SK001", "SK002"}},
        {"id item without text adds nothing",
         [](auto &f, auto &) { f.conditionIndex = 0; },
         {"SK001", "SK002", "SK003"}},
        {"text without item adds nothing",
         [](auto &f, auto &) { f.conditionText = QStringLiteral("x"); },
         {"SK001", "SK002", "SK003"}},
        {"unit name contains",
         [](auto &f, auto &) {
             // Item 1 searches inside the unit name. The text stands in the middle of the second
             // unit's name, so a match from the start of the name would find nothing.
             f.conditionIndex = 1;
             f.conditionText = QStringLiteral("建筑");
         },
         {"SK003"}},
        {"kind", [](auto &f, auto &) { f.kindName = QStringLiteral("社会服务业发票"); }, {"SK002"}},
        {"status cancelled", [](auto &f, auto &) { f.statusIndex = 2; }, {"SK003"}},
        {"with a printer number only", [](auto &f, auto &) { f.printerOnly = true; }, {"SK001", "SK003"}},
        {"one office by name",
         [](auto &f, auto &) {
             // The office name is set together with switching allOffices off. The jurisdiction
             // still covers both offices here, so the name alone is what leaves SK003.
             f.allOffices = false;
             f.officeName = QStringLiteral("二分局");
         },
         {"SK003"}},
        {"query jurisdiction",
         [](auto &, auto &o) { o = shell::OfficeList({kOwnOffice}); },
         {"SK001", "SK002"}},
        {"empty jurisdiction is every office",
         [](auto &, auto &o) { o = shell::OfficeList(); },
         {"SK001", "SK002", "SK003"}},
    };
    // Filter and offices are built anew for each case, so no condition carries over to the next
    // one.
    for (const Case &c : cases) {
        taxpayers::GrantRegisterFilter filter;
        // Both bounds count as part of the range: SK001 is dated March 1 and SK003 March 31, and
        // both are listed. With the end moved to March 30, SK003 drops out. The window unit's
        // grant, dated ten days before today, lies outside the range.
        filter.from = QDate(2014, 3, 1);
        filter.to = QDate(2014, 3, 31);
        shell::OfficeList offices = both;
        c.change(filter, offices);
        EXPECT_EQ(listed(filter, offices), c.expected) << c.what;
    }
}

TEST_F(QualificationChangeTest, SaveValidatesInWholeCentsAndWritesTheConfirmedGrantOnly)
{
    // Taken before the refused saves, to show afterwards that none of them touched the row.
    const QString before = grantColumns(QStringLiteral("RD001"));
    struct Case
    {
        const char *what;
        QString grantNo;
        std::function<void(taxpayers::GrantChange &)> edit;
        QString message;
    };
    // The limit is compared exactly: 100000.01 is one cent off the row of 100000 and matches
    // nothing. Texts such as inf and NaN can be parsed as floating point numbers, so they need
    // their own refusal. 3000000000 has ten digits where nine are allowed, and the 21-digit amount
    // would not fit 64 bits even before being turned into cents.
    const Case refused[] = {
        {"limit matching no limit row", QStringLiteral("RD001"),
         [](auto &c) { c.limitText = QStringLiteral("5000"); }, QStringLiteral("保存失败！")},
        {"limit with a fraction of a cent away", QStringLiteral("RD001"),
         [](auto &c) { c.limitText = QStringLiteral("100000.01"); }, QStringLiteral("保存失败！")},
        {"monthly amount with a fraction", QStringLiteral("RD001"),
         [](auto &c) { c.monthlyAmount = QStringLiteral("12.5"); },
         QStringLiteral("保存失败！\n月开票金额必须是非负整数！")},
        {"void amount not a number", QStringLiteral("RD001"),
         [](auto &c) { c.monthlyVoidAmount = QStringLiteral("abc"); },
         QStringLiteral("保存失败！\n月作废金额必须是非负整数！")},
        {"negative amount", QStringLiteral("RD001"), [](auto &c) { c.monthlyAmount = QStringLiteral("-1"); },
         QStringLiteral("保存失败！\n月开票金额必须是非负整数！")},
        {"empty count", QStringLiteral("RD001"), [](auto &c) { c.invoiceCount.clear(); },
         QStringLiteral("保存失败！\n开票份数必须是非负整数！")},
        {"count not a finite number", QStringLiteral("RD001"),
         [](auto &c) { c.invoiceCount = QStringLiteral("inf"); },
         QStringLiteral("保存失败！\n开票份数必须是非负整数！")},
        {"amount not a number", QStringLiteral("RD001"),
         [](auto &c) { c.monthlyAmount = QStringLiteral("NaN"); },
         QStringLiteral("保存失败！\n月开票金额必须是非负整数！")},
        {"amount beyond the integer column", QStringLiteral("RD001"),
         [](auto &c) { c.monthlyAmount = QStringLiteral("3000000000"); },
         QStringLiteral("保存失败！\n月开票金额超出了允许的范围：整数部分最多9位！")},
        {"amount that would overflow the cents", QStringLiteral("RD001"),
         [](auto &c) { c.monthlyVoidAmount = QStringLiteral("123456789012345678901"); },
         QStringLiteral("保存失败！\n月作废金额超出了允许的范围：整数部分最多9位！")},
        {"no status", QStringLiteral("RD001"), [](auto &c) { c.status.clear(); },
         QStringLiteral("保存失败！")},
        {"no confirmed grant", QString(), [](auto &) {}, QStringLiteral("保存失败！")},
        {"grant gone", QStringLiteral("RD999"), [](auto &) {}, QStringLiteral("保存失败！")},
        {"grant of a taxpayer outside the operate jurisdiction", QStringLiteral("RD003"), [](auto &) {},
         QStringLiteral("您没有该户的操作权限！")},
    };
    // Each case starts from the accepted input of change(). The save date is passed in, which
    // keeps the change date of the row predictable.
    for (const Case &c : refused) {
        taxpayers::GrantChange input = change();
        c.edit(input);
        const taxpayers::Outcome outcome = taxpayers::saveGrantChange(db(), context->login().operateOffices,
                                                                      c.grantNo, input, QDate(2014, 4, 2));
        EXPECT_FALSE(outcome.ok) << c.what;
        EXPECT_EQ(outcome.message, c.message) << c.what;
    }
    EXPECT_EQ(grantColumns(QStringLiteral("RD001")), before);
    // RD003 was refused for its office. Had it been written, its status would now be the 02 of
    // change() instead of 03.
    EXPECT_EQ(grantColumns(QStringLiteral("RD003")).split(QLatin1Char('|')).at(1), QStringLiteral("03"));

    // The accepted save mixes in harmless variations: decimals of zero in the limit and the void
    // amount, and blanks around the grant number.
    taxpayers::GrantChange input = change();
    input.limitText = QStringLiteral("100000.00");
    input.monthlyVoidAmount = QStringLiteral("300.00");
    input.itemsBarred = true;
    const taxpayers::Outcome saved = taxpayers::saveGrantChange(
        db(), context->login().operateOffices, QStringLiteral(" RD001 "), input, QDate(2014, 4, 2));
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(saved.message, QStringLiteral("修改成功！"));
    // Reads as follows: limit code 02 found for 100000.00, status 02, 30 invoices, 60000 a month,
    // 300 from 300.00, flag 1 from itemsBarred, the printer number without its blank, the new last
    // day of validity, and the save date as change date.
    EXPECT_EQ(grantColumns(QStringLiteral("RD001")),
              QStringLiteral("02|02|30|60000|300|1|12345678901|2015-06-30|2014-04-02"));
    EXPECT_EQ(grantColumns(QStringLiteral("RD002")).split(QLatin1Char('|')).at(1), QStringLiteral("02"));
}

// The change list and its edit window, offscreen.
class TForm_xg_zgrdTest
    : public testing_support::SharedRowsTest<testing_support::TaxpayerDialogTest<taxpayers::TForm_xg_zgrd>>
{
protected:
    void prepare() override { addGrantedUnits(*this); }
    QListWidget *list() { return control<QListWidget>("lv_rdzg"); }
    // Types the id and leaves the field with a click into the list.
    void lookUp(const QString &id)
    {
        // The field must hold the focus first, otherwise the click into the list would not be a
        // leaving of the field. Selecting the old text makes the typed id replace it.
        edit("ed_qyid")->setFocus();
        edit("ed_qyid")->selectAll();
        // Real key events are used because QLineEdit emits textEdited for typing but not for
        // setText.
        QTest::keyClicks(edit("ed_qyid"), id);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    }
    QStringList captions()
    {
        QStringList texts;
        for (int i = 0; i < list()->count(); ++i)
            texts.append(list()->item(i)->text());
        return texts;
    }
    // Selects a grant by its row, opens the edit window and returns it, or null if none appeared,
    // so callers assert on the result before using it. Rows are numbered from 0 in the order of
    // the list.
    taxpayers::TForm_xg_zgrd1 *openEdit(int row)
    {
        list()->setCurrentRow(row);
        button("sb_edit")->click();
        // The edit window is a child of the list form, and the click returns while it is open, so
        // it does not block the test. It is then made the active window, because widgets only
        // receive focus, and report losing it, inside an active window.
        auto *window = form->findChild<taxpayers::TForm_xg_zgrd1 *>();
        if (window)
            QApplication::setActiveWindow(window);
        return window;
    }
    // Finds a control by its object name. The expectation puts the name into the test output when
    // no control of that name and type exists.
    template <typename T> T *in(QWidget *window, const char *name)
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Reads the permission from the database on every call, so each check sees what the last save
    // stored and not a value kept by the dialog.
    invoices::IssuePermission permission()
    {
        return invoices::loadIssuePermission(db(), kWindowUnit, QStringLiteral("261"), kToday);
    }
};

TEST_F(TForm_xg_zgrdTest, LeavingTheIdListsTheGrantsOfAPermittedTaxpayer)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("修改开票人资格"));
    // isHidden tells whether the control itself was hidden, whereas isVisible is also false for a
    // shown control whose parent is not on screen.
    EXPECT_TRUE(button("sb_find")->isHidden());
    EXPECT_FALSE(button("sb_edit")->isEnabled());

    lookUp(kUnitA);
    EXPECT_EQ(edit("ed_nsrmc")->text(), QStringLiteral("甲公司"));
    // The captions are grant dates in ascending order. The middle one is RD004, which has no limit
    // row: this list shows it although the register query leaves it out.
    EXPECT_EQ(captions(), (QStringList{"2014-03-01", "2014-03-05", "2014-03-10"}));
    EXPECT_TRUE(button("sb_edit")->isEnabled());
    EXPECT_TRUE(prompter.texts.isEmpty());

    // Editing the id forgets the listed grants.
    edit("ed_qyid")->setFocus();
    // One deleted character is enough: the rows belonged to the full id, and keeping them would
    // let the user edit a grant of a taxpayer no longer named in the field.
    QTest::keyClick(edit("ed_qyid"), Qt::Key_Backspace);
    EXPECT_EQ(list()->count(), 0);
    EXPECT_FALSE(button("sb_edit")->isEnabled());

    // The second unit exists but lies outside the operate jurisdiction, so the list and the name
    // stay empty.
    lookUp(kUnitB);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("您没有该户的操作权限！")});
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(edit("ed_nsrmc")->text().isEmpty());
    EXPECT_FALSE(button("sb_edit")->isEnabled());
}

TEST_F(TForm_xg_zgrdTest, AGrantWithoutALimitRowShowsNothingAndCannotBeSaved)
{
    lookUp(kUnitA);
    // Row 1 is RD004, dated March 5, between the grants of March 1 and March 10. The window does
    // open, but with empty fields and saving disabled.
    taxpayers::TForm_xg_zgrd1 *window = openEdit(1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(form->selectedGrantNo(), QStringLiteral("RD004"));
    EXPECT_TRUE(in<QLineEdit>(window, "ed_qyid")->text().isEmpty());
    EXPECT_FALSE(in<QPushButton>(window, "sb_save")->isEnabled());
    window->close();
}

TEST_F(TForm_xg_zgrdTest, ChangesToTheWindowGrantAreWhatWindowIssuingEnforces)
{
    // Starting point: the grant runs from ten days ago to thirty days ahead with limit code 02,
    // which stands for 100000.
    ASSERT_TRUE(permission().isValid(kToday));
    EXPECT_EQ(permission().limitYuan, 100000);

    lookUp(kWindowUnit);
    ASSERT_EQ(list()->count(), 1);
    taxpayers::TForm_xg_zgrd1 *window = openEdit(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("开票认定资格修改"));
    EXPECT_EQ(in<QLineEdit>(window, "ed_qyid")->text(), kWindowUnit);
    EXPECT_EQ(in<QLineEdit>(window, "ed_kprmc")->text(), QStringLiteral("一分局窗口"));
    EXPECT_EQ(in<QLineEdit>(window, "ed_fplx")->text(), QStringLiteral("建筑安装业窗口发票"));
    EXPECT_EQ(in<QComboBox>(window, "cbb_kpxe")->currentText(), QStringLiteral("100000"));
    EXPECT_EQ(in<QLineEdit>(window, "ed_rdrq")->text(),
              kToday.addDays(-10).toString(QStringLiteral("yyyy年MM月dd日")));
    EXPECT_EQ(in<QDateEdit>(window, "dtp_yxrqz")->date(), kToday.addDays(30));
    // This amount is not among the values given in addGrantedUnits; it comes from the shared grant
    // test data. The failed saves at the end of this test must leave it in place.
    EXPECT_EQ(in<QLineEdit>(window, "ed_ykpje")->text(), QStringLiteral("50000"));
    EXPECT_TRUE(in<QRadioButton>(window, "rb_1")->isChecked());
    EXPECT_TRUE(in<QCheckBox>(window, "cb_fwy")->isHidden());
    auto *save = in<QPushButton>(window, "sb_save");
    ASSERT_TRUE(save->isEnabled());

    // A lower limit: issuing tests the new limit.
    in<QComboBox>(window, "cbb_kpxe")->setEditText(QStringLiteral("10000"));
    // The window stays open between saves, so each further click stores the whole form again,
    // including the values changed in earlier steps.
    save->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("修改成功！"));
    EXPECT_EQ(permission().limitYuan, 10000);
    EXPECT_TRUE(permission().isValid(kToday));

    // Suspended: issuing refuses.
    in<QRadioButton>(window, "rb_2")->setChecked(true);
    save->click();
    EXPECT_FALSE(permission().isValid(kToday));

    // Normal again, but validity ending yesterday: refused; ending later: allowed.
    in<QRadioButton>(window, "rb_1")->setChecked(true);
    // The last day of validity counts as valid: an end of yesterday is refused, while an end of
    // today, set further down, is already enough.
    in<QDateEdit>(window, "dtp_yxrqz")->setDate(kToday.addDays(-1));
    save->click();
    EXPECT_FALSE(permission().isValid(kToday));
    in<QDateEdit>(window, "dtp_yxrqz")->setDate(kToday);
    save->click();
    EXPECT_TRUE(permission().isValid(kToday));
    // One message for each of the four saves so far: lower limit, suspension, end yesterday and
    // end today.
    EXPECT_EQ(prompter.texts.size(), 4);

    // A printer number of 11 characters draws the message on leaving the field, and is stored.
    prompter.clear();
    // The length message appears when the field loses the focus, hence the click into another
    // field. It is a hint and does not block: the 11 characters are saved all the same.
    auto *printer = in<QLineEdit>(window, "ed_printno");
    printer->setFocus();
    QTest::keyClicks(printer, QStringLiteral("12345678901"));
    QTest::mouseClick(in<QLineEdit>(window, "ed_kpfs"), Qt::LeftButton);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("请输入12位的号码")});
    save->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("修改成功！"));
    EXPECT_EQ(column(QStringLiteral("select printno from dy_kpzg where rdwdh='RD005'")),
              QStringLiteral("12345678901"));
    // Still code 01, from the 10000 entered in the first step, since the later saves kept that
    // limit.
    EXPECT_EQ(column(QStringLiteral("select kpxebm from dy_kpzg where rdwdh='RD005'")), QStringLiteral("01"));

    // An amount with a fraction fails and changes nothing.
    in<QLineEdit>(window, "ed_ykpje")->setText(QStringLiteral("12.5"));
    save->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("保存失败！\n月开票金额必须是非负整数！"));
    EXPECT_EQ(column(QStringLiteral("select ykpje from dy_kpzg where rdwdh='RD005'")),
              QStringLiteral("50000"));
    // So does an amount its integer column cannot hold, named with the reason.
    in<QLineEdit>(window, "ed_ykpje")->setText(QStringLiteral("99999999999999999999"));
    save->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("保存失败！\n月开票金额超出了允许的范围：整数部分最多9位！"));
    EXPECT_EQ(column(QStringLiteral("select ykpje from dy_kpzg where rdwdh='RD005'")),
              QStringLiteral("50000"));
    window->close();
}

TEST_F(TForm_xg_zgrdTest, AChangeTheDatabaseRefusesShowsTheFailureWithItsReason)
{
    lookUp(kWindowUnit);
    taxpayers::TForm_xg_zgrd1 *window = openEdit(0);
    ASSERT_NE(window, nullptr);
    in<QComboBox>(window, "cbb_kpxe")->setEditText(QStringLiteral("10000"));
    prompter.clear();
    {
        // Lives just for the click, so the checks after the block run without it.
        const testing_support::RefusedWrites refused(db(), QStringLiteral("dy_kpzg"));
        in<QPushButton>(window, "sb_save")->click();
    }
    // Exactly one message is expected, made of the general failure line followed by the reason on
    // a new line.
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("保存失败！\n")));
    EXPECT_TRUE(prompter.last().contains(testing_support::RefusedWrites::shownReason()));
    // The 10000 typed above must not have reached the row.
    EXPECT_EQ(permission().limitYuan, 100000);
    window->close();
}

TEST_F(TForm_xg_zgrdTest, TheServiceTradeKindOffersTheItemFlag)
{
    lookUp(kUnitA);
    // Row 2 is RD002, dated March 10. Its kind 400 is the one that shows the check box, which
    // stays hidden for the window grant of kind 261, and its status 02 is why the second radio
    // button is checked.
    taxpayers::TForm_xg_zgrd1 *window = openEdit(2);
    ASSERT_NE(window, nullptr);
    auto *barred = in<QCheckBox>(window, "cb_fwy");
    EXPECT_FALSE(barred->isHidden());
    EXPECT_TRUE(in<QRadioButton>(window, "rb_2")->isChecked());
    barred->setChecked(true);
    in<QRadioButton>(window, "rb_3")->setChecked(true);
    in<QPushButton>(window, "sb_save")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("修改成功！"));
    EXPECT_EQ(column(QStringLiteral("select syfwybj from dy_kpzg where rdwdh='RD002'")), QStringLiteral("1"));
    // The third radio button stands for status 03, as the second does for 02.
    EXPECT_EQ(column(QStringLiteral("select syzt from dy_kpzg where rdwdh='RD002'")), QStringLiteral("03"));
    window->close();
}

// The register query, offscreen.
class TForm_cx_zgrdTest
    : public testing_support::SharedRowsTest<testing_support::TaxpayerDialogTest<taxpayers::TForm_cx_zgrd>>
{
protected:
    void prepare() override
    {
        addGrantedUnits(*this);
        // The query jurisdiction covers two offices, which fills the office box with two entries
        // and lets the grant of the second unit appear.
        context->login().queryOffices = shell::OfficeList({kOwnOffice, kOtherOffice});
    }
};

TEST_F(TForm_cx_zgrdTest, ListsColouredByStatusAndPrintsToPdf)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("开票人资格认定查询"));
    EXPECT_TRUE(control<QCheckBox>("cb_all")->isChecked());
    EXPECT_FALSE(control<QComboBox>("cbb_swjg")->isEnabled());
    EXPECT_EQ(control<QComboBox>("cbb_swjg")->count(), 2);
    EXPECT_EQ(control<QComboBox>("cbb_fplx")->count(), 5);
    EXPECT_EQ(control<QComboBox>("cbb_fplx")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>("cbb_rdzt")->count(), 3);
    EXPECT_EQ(control<QDateEdit>("dtp_rq1")->date(), QDate(2000, 1, 1));
    EXPECT_FALSE(button("sb_print")->isEnabled());

    // Only the end date is set, as the start defaults to the year 2000. The end keeps out the
    // window unit's recent grant, and RD004 is missing for want of a limit row, which leaves three
    // rows.
    control<QDateEdit>("dtp_rq2")->setDate(QDate(2014, 3, 31));
    button("sb_find")->click();
    auto *grid = control<platform::ResultGrid>("DBGridEh_zgrd");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(grid->footerText(1), QStringLiteral("3"));
    const QAbstractItemModel *model = grid->view()->model();
    EXPECT_EQ(model->index(0, 6).data().toString(), QStringLiteral("2014-03-01"));
    // The background follows the status: white for 01, teal for 02 and red for 03. The three
    // checks look at different columns, as the colour is not tied to a single one.
    EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(model->index(1, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 128, 128));
    EXPECT_EQ(model->index(2, 11).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    ASSERT_TRUE(button("sb_print")->isEnabled());

    button("sb_print")->click(); // no template: nothing
    EXPECT_EQ(form->findChild<platform::ReportPreview *>(), nullptr);
    EXPECT_TRUE(prompter.texts.isEmpty());

    testing_support::installTemplate(installationDir(), QStringLiteral("report_fpcx_zgrd.rls"));
    button("sb_print")->click();
    auto *preview = testing_support::openedPreview(form);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->document().rowCount(), 3);
    const QString pdf = QDir(installationDir()).filePath(QStringLiteral("zgrd.pdf"));
    QString error;
    // The text check below reads the written file, so the test stops here if the export failed.
    ASSERT_TRUE(preview->exportPdf(pdf, &error)) << error.toStdString();
    const QString text = report_test::pdfText(pdf);
    for (const char *expected : {"开票人资格认定查询", "甲公司", "乙建筑公司", "ABCDEFGHIJKL", "合计"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    preview->close();

    // Narrowed to the other office by name: only its grant.
    control<QCheckBox>("cb_all")->click();
    // The second entry is the other office. Unticking the box before it is what makes the office
    // choice count; the date range set earlier still applies.
    control<QComboBox>("cbb_swjg")->setCurrentIndex(1);
    button("sb_find")->click();
    EXPECT_EQ(grid->rowCount(), 1);
    // A status nobody holds: nothing listed, nothing to print.
    control<QComboBox>("cbb_rdzt")->setCurrentIndex(1);
    button("sb_find")->click();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(button("sb_print")->isEnabled());
}

} // namespace
