/*
 * Drives the construction project registration dialog through its widgets and compares the
 * messages, field contents and rows of dy_jzazgc with what is expected. SetUp writes the
 * installation file and database rows, then builds and connects the context and opens the form on
 * it, so the dialog finds its data in place. Typing goes through typeAndLeave, because leaving a
 * field starts the look-up and the checks. Messages gather in one recording prompter, which is
 * cleared before a step whose messages are counted. The last test adds a rival session that
 * registers the same project code.
 */
#include "invoices/TForm_jzaz_gczllr.h"
#include "invoices/ConstructionProject.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// Fifteen digits: the eight of DefaultIdPrefix in SetUp, 24010000, followed by 0001234. Typing
// 1234 into the taxpayer field therefore has to end in exactly this id.
const QString kTaxpayer = QStringLiteral("240100000001234");

// The registration dialog on the offscreen platform, driven by its controls' names.
class TForm_jzaz_gczllrTest : public testing_support::DatabaseTest
{
protected:
    // Files and rows come first and the context after them, since the context is built on the
    // installation directory and the form on the context.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        writeInstallation(QStringLiteral("[taxpayers]\nDefaultIdPrefix=24010000\n"));
        insertRow(QStringLiteral("dy_czy"), {{QStringLiteral("czybm"), QStringLiteral("NQ00012")},
                                             {QStringLiteral("czydlm"), QStringLiteral("ww")},
                                             {QStringLiteral("czymc"), QStringLiteral("王五")},
                                             {QStringLiteral("czybh"), 3}});
        insertRow(QStringLiteral("dy_kpdw"),
                  {{QStringLiteral("qy_id"), kTaxpayer},
                   {QStringLiteral("dwmc"), QStringLiteral("甲建筑公司")},
                   {QStringLiteral("swdjzh"), QStringLiteral("140100123456789")},
                   {QStringLiteral("frdb"), QStringLiteral("钱七")},
                   {QStringLiteral("kyrq"), platform::DbSession::dateValue(QDate(2010, 4, 1))}});
        // OLD1 belongs to 240100000009999, not to kTaxpayer, so the warning expected for it shows
        // that a project code counts as used whichever unit registered it.
        insertRow(QStringLiteral("dy_jzazgc"),
                  {{QStringLiteral("wdh"), QStringLiteral("JA0")},
                   {QStringLiteral("gcxmbm"), QStringLiteral("OLD1")},
                   {QStringLiteral("qy_id"), QStringLiteral("240100000009999")}});
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase());
        // This code comes back inside the document number that the first test expects, JANQ00012
        // and so on.
        context->login().currentOperatorCode = QStringLiteral("NQ00012");
        form = std::make_unique<invoices::TForm_jzaz_gczllr>(*context);
        form->show();
        // Qt delivers focus changes to widgets of the active window only. Without this, leaving a
        // field would start neither the look-up nor the checks.
        QApplication::setActiveWindow(form.get());
    }
    void TearDown() override
    {
        // The form was built on a reference to the context and has to go first. GoogleTest calls
        // TearDown after a SetUp that stopped early too, and resetting an empty pointer does
        // nothing.
        form.reset();
        context.reset();
        DatabaseTest::TearDown();
    }
    template <typename T> T *control(const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        // A fatal assertion needs a function returning void, so a wrong name is only recorded
        // here, with the name printed, and null is returned.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit *edit(const char *name) { return control<QLineEdit>(name); }
    QString label(const char *name) { return control<QLabel>(name)->text(); }
    // Types into a field and leaves it for the next one, as the operator does with Tab.
    void typeAndLeave(const char *name, const QString &text)
    {
        // The Latin-1 and UTF-8 forms agree for plain ASCII alone: "1200" is typed key by key,
        // while "18个月" is inserted. Both ways replace the selected old text. An empty text sends
        // no key and would leave the old content standing.
        QLineEdit *e = edit(name);
        e->setFocus();
        e->selectAll();
        // Key clicks carry Latin-1 only; Chinese text arrives as an input method would put it.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(e, text);
        else
            e->insert(text);
        // Moving the focus to ed_jsgq makes the typed field lose it. When ed_jsgq is itself the
        // typed field that move changes nothing, so the focus goes on to ed_gcmc.
        control<QLineEdit>("ed_jsgq")->setFocus();
        if (QByteArrayView(name) == "ed_jsgq")
            control<QLineEdit>("ed_gcmc")->setFocus();
    }

    // Declared ahead of the context that receives it, so it is destroyed after it.
    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<invoices::TForm_jzaz_gczllr> form;
};

TEST_F(TForm_jzaz_gczllrTest, RegistersAProjectForTheLookedUpTaxpayer)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("建筑安装工程资料登记"));
    auto *save = control<QPushButton>("sb_save");
    EXPECT_FALSE(save->isEnabled()); // no taxpayer confirmed yet
    EXPECT_EQ(edit("ed_yfje")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QDateEdit>("dtp_htjdrq")->date(), QDate::currentDate());

    // An unknown unit: nothing shown, nothing to save, no message.
    typeAndLeave("ed_qyid", QStringLiteral("99"));
    // The id is completed even though no such unit exists: 99 is padded to seven digits and put
    // behind the prefix, 24010000 + 0000099.
    EXPECT_EQ(edit("ed_qyid")->text(), QStringLiteral("240100000000099"));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(prompter.texts.isEmpty());

    // A short number is completed with the installation's prefix and found.
    typeAndLeave("ed_qyid", QStringLiteral("1234"));
    EXPECT_EQ(edit("ed_qyid")->text(), kTaxpayer);
    EXPECT_EQ(label("lb_dwmc"), QStringLiteral("甲建筑公司"));
    EXPECT_EQ(label("lb_swdjzh"), QStringLiteral("140100123456789"));
    EXPECT_EQ(label("lb_frdb"), QStringLiteral("钱七"));
    EXPECT_EQ(label("lb_kyrq"), QStringLiteral("2010.04.01"));
    // The look-up also fills this editable field with the unit's name. It is not typed below, so
    // the saved cjdw has to come from here.
    EXPECT_EQ(edit("ed_cjdw")->text(), QStringLiteral("甲建筑公司"));
    EXPECT_TRUE(save->isEnabled());

    // Typing in the taxpayer field voids the confirmed unit until it is looked up again.
    edit("ed_qyid")->setFocus();
    // End drops any selection and puts the cursor behind the last digit, so the 5 is added to the
    // id and does not replace it.
    QTest::keyClick(edit("ed_qyid"), Qt::Key_End);
    QTest::keyClicks(edit("ed_qyid"), QStringLiteral("5"));
    EXPECT_FALSE(save->isEnabled());
    edit("ed_qyid")->setFocus();
    edit("ed_qyid")->selectAll();
    QTest::keyClicks(edit("ed_qyid"), QStringLiteral("1234"));
    // Leaving the field repeats the look-up, which confirms the unit again and reopens the save.
    edit("ed_xmbm")->setFocus();
    EXPECT_TRUE(save->isEnabled());

    // Leaving fields warns about a code in use and figures that are no numbers.
    typeAndLeave("ed_xmbm", QStringLiteral("OLD1"));
    typeAndLeave("ed_jzmj", QStringLiteral("12a"));
    // A thousands separator counts as an illegal character, so 1,000 is warned about just like
    // 12a.
    typeAndLeave("ed_gcys", QStringLiteral("1,000"));
    typeAndLeave("ed_yfje", QStringLiteral("x"));
    EXPECT_EQ(prompter.texts, (QStringList{QStringLiteral("项目编码已存在,请重新输入!"),
                                           QStringLiteral("您输入的建筑面积包含了非法数字!"),
                                           QStringLiteral("您输入的工程预算中包含了非法数字!"),
                                           QStringLiteral("您输入的金额中包含了非法数字!")}));

    // Saving asks first; "No" writes nothing, and a required field stops the save.
    prompter.clear();
    prompter.answers = {platform::Prompter::Answer::No};
    save->click();
    // The code in use and the three bad figures are still in their fields, yet the empty project
    // name is the one message expected after the question: a save stops at the first objection.
    prompter.answers = {platform::Prompter::Answer::Yes};
    save->click();
    EXPECT_EQ(prompter.texts,
              (QStringList{QStringLiteral("您输入的数据准确吗?"), QStringLiteral("您输入的数据准确吗?"),
                           QStringLiteral("工程名称不能为空")}));

    typeAndLeave("ed_xmbm", QStringLiteral("XM7"));
    typeAndLeave("ed_gcmc", QStringLiteral("综合楼"));
    typeAndLeave("ed_gcdz", QStringLiteral("滨河路8号"));
    typeAndLeave("ed_gclb", QStringLiteral("土建"));
    typeAndLeave("ed_jzmj", QStringLiteral("1200"));
    typeAndLeave("ed_gcys", QStringLiteral("300000"));
    typeAndLeave("ed_xmjl", QStringLiteral("赵六"));
    typeAndLeave("ed_lxdh", QStringLiteral("1234567"));
    typeAndLeave("ed_mobile", QStringLiteral("13900000000"));
    typeAndLeave("ed_jsgq", QStringLiteral("18个月"));
    typeAndLeave("ed_yfje", QStringLiteral("100"));
    typeAndLeave("ed_jzdw", QStringLiteral("乙置业公司"));
    control<QDateEdit>("dtp_jgrq")->setDate(QDate(2025, 6, 30));

    // A figure its column cannot hold is refused with its reason; nothing is written.
    const struct
    {
        // The long figures have 17 digits before the decimal point, one more than the 16 their
        // messages allow. 1.2.3 holds only digits and points and fails as a number.
        const char *field, *typed, *reason;
    } refused[] = {
        {"ed_jzmj", "99999999999999999", "数据保存失败!\n建筑面积超出了允许的范围：整数部分最多16位！"},
        {"ed_gcys", "1.2.3", "数据保存失败!\n工程预算：'1.2.3' 不是有效的数字！"},
        {"ed_yfje", "92233720368547758.08", "数据保存失败!\n已付金额超出了允许的范围：整数部分最多16位！"},
    };
    for (const auto &r : refused) {
        // The good figure is put back at the end of the round, so the next round has one bad field
        // and its message cannot come from an earlier one.
        const QString kept = edit(r.field)->text();
        typeAndLeave(r.field, QString::fromLatin1(r.typed));
        // Cleared after the field is left, so a warning given on leaving does not mix with the
        // messages of the save.
        prompter.clear();
        save->click();
        EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
                  "您输入的数据准确吗?|" + std::string(r.reason))
            << r.field;
        typeAndLeave(r.field, kept);
    }
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from dy_jzazgc where gcxmbm=:bm"),
                             {{QStringLiteral("bm"), QStringLiteral("XM7")}}));
    prompter.clear();
    save->click();
    EXPECT_EQ(prompter.texts,
              (QStringList{QStringLiteral("您输入的数据准确吗?"), QStringLiteral("数据保存成功!")}));

    QSqlQuery row = db().exec(QStringLiteral("select wdh,qy_id,gcxmmc,cjdw,jsdw,kpje,jgrq from dy_jzazgc "
                                             "where gcxmbm=:bm"),
                              {{QStringLiteral("bm"), QStringLiteral("XM7")}});
    ASSERT_TRUE(row.next());
    // JA, the operator's code, today's date as eight digits and a five-digit number make up the
    // document number.
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("JANQ00012") +
                                           QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                           QStringLiteral("00003"));
    EXPECT_EQ(row.value(1).toString(), kTaxpayer);
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("综合楼"));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("甲建筑公司"));
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("乙置业公司"));
    // The amount is read as a double, so it is compared as whole hundredths: 100 becomes 10000 and
    // a tiny rounding error cannot fail the check.
    EXPECT_EQ(qRound64(row.value(5).toDouble() * 100), 10000);
    EXPECT_EQ(platform::DbSession::toDateTime(row.value(6)), QDate(2025, 6, 30).startOfDay());

    // Ready for the next project of the same unit.
    EXPECT_EQ(edit("ed_qyid")->text(), kTaxpayer);
    EXPECT_TRUE(save->isEnabled());
    for (const char *cleared : {"ed_xmbm", "ed_gcmc", "ed_jzmj", "ed_gcys", "ed_cjdw", "ed_jzdw"})
        EXPECT_TRUE(edit(cleared)->text().isEmpty()) << cleared;
    // The label empties while the id stays confirmed, so an empty unit name does not mean that the
    // save is closed.
    EXPECT_TRUE(label("lb_dwmc").isEmpty());
    EXPECT_EQ(edit("ed_yfje")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QDateEdit>("dtp_jgrq")->date(), QDate::currentDate());
}

// Another console registers the same project code and holds its save open, uncommitted, while
// this one saves: the code's index makes this one wait for that commit, and it is refused with
// the dialog's own text, so the code is registered once.
TEST_F(TForm_jzaz_gczllrTest, AProjectCodeAnotherConsoleRegistersMeanwhileIsRegisteredOnce)
{
    // The look-up has to confirm the unit first, or the save button clicked at the end would be
    // disabled. It also fills ed_cjdw, which the list below leaves out.
    typeAndLeave("ed_qyid", QStringLiteral("1234"));
    const struct
    {
        const char *field;
        const char *text;
    } fields[] = {{"ed_xmbm", "XM8"},    {"ed_gcmc", "综合楼"},    {"ed_gcdz", "滨河路8号"},
                  {"ed_gclb", "土建"},   {"ed_jzmj", "1200"},      {"ed_gcys", "300000"},
                  {"ed_xmjl", "赵六"},   {"ed_lxdh", "1234567"},   {"ed_mobile", "13900000000"},
                  {"ed_jsgq", "18个月"}, {"ed_jzdw", "乙置业公司"}};
    for (const auto &f : fields)
        typeAndLeave(f.field, QString::fromUtf8(f.text));
    insertRow(QStringLiteral("dy_czy"), {{QStringLiteral("czybm"), QStringLiteral("NQ00002")},
                                         {QStringLiteral("czydlm"), QStringLiteral("ls")},
                                         {QStringLiteral("czymc"), QStringLiteral("李四")},
                                         {QStringLiteral("czybh"), 1}});
    // The rival registration shares only the project code. Its unit differs from kTaxpayer, so the
    // qy_id read at the end tells which of the two registrations stayed.
    invoices::ProjectRegistration other;
    other.taxpayerId = QStringLiteral("240100000009999");
    other.projectCode = QStringLiteral("XM8");
    other.name = QStringLiteral("另一工程");
    other.floorArea = QStringLiteral("1");
    other.budget = QStringLiteral("1");
    other.paid = QStringLiteral("0");
    testing_support::AnotherConsole console(params());
    // The rival row has to be in place before this dialog saves; otherwise there would be nothing
    // to wait for and the dialog's own save would go through.
    ASSERT_TRUE(console.hold([&](platform::DbSession &s) {
        platform::ScopedTransaction t(s);
        invoices::registerConstructionProject(s, other, QStringLiteral("NQ00002"));
        t.commit();
    })) << console.error().toStdString();
    // Scheduled before the click, because the click runs the save on this thread and does not
    // return until the rival has committed. Calling it afterwards would leave both sides waiting.
    console.commitAfter(std::chrono::milliseconds(400));
    prompter.clear();
    prompter.answers = {platform::Prompter::Answer::Yes};
    control<QPushButton>("sb_save")->click();
    EXPECT_TRUE(console.finish()) << console.error().toStdString();
    // The code was free when ed_xmbm was left, so the refusal has to come from the save itself. It
    // carries the same sentence as the field's warning, behind the heading of a failed save.
    EXPECT_EQ(prompter.texts, (QStringList{QStringLiteral("您输入的数据准确吗?"),
                                           QStringLiteral("数据保存失败!\n项目编码已存在,请重新输入!")}));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_jzazgc where gcxmbm='XM8'")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select qy_id from dy_jzazgc where gcxmbm='XM8'")).toString(),
              QStringLiteral("240100000009999"));
}

} // namespace
