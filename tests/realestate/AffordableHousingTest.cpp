/*
 * Drives the windows that register a developer's housing units and query those registrations, with
 * a database behind them. A test looks up a developer, which fills the first of four dependent
 * lists, chooses from community down to room, and saves. Results are read from the controls, from
 * the prompts the prompter recorded and from the rows of dy_xxbdc_jjsyf. The choices must follow
 * the look-up and go from the first list to the last, since each one decides what the next list
 * offers. The final test adds a second console whose open transaction competes with the save.
 */
#include "realestate/AffordableHousing.h"
#include "realestate/TForm_dj_jjsyf.h"
#include "realestate/TForm_fpcx_jjsyf.h"
#include "tests/realestate/RealEstateWindowTest.h"
#include "tests/support/AnotherConsole.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

using namespace realestate_windows;

class AffordableHousingTest : public RealEstateWindowTest
{
protected:
    // Keeps the order and any repeats of the combo box, so comparing the whole list also checks
    // sorting and duplicates.
    QStringList items(const char *name)
    {
        QStringList shown;
        auto *combo = control<QComboBox>(name);
        for (int i = 0; i < combo->count(); ++i)
            shown.append(combo->itemText(i));
        return shown;
    }
    // On a combo box that is not editable, setCurrentText changes nothing when no item matches; an
    // editable one takes the text as it is.
    void choose(const char *name, const QString &text) { control<QComboBox>(name)->setCurrentText(text); }
    // setText emits textChanged but neither textEdited nor any key event, so this path relies on
    // the button to start the look-up.
    void findDeveloper(const QString &id)
    {
        control<QLineEdit>("ed_qyid")->setText(id);
        click("sb_find");
    }
    // The order is fixed: choosing a community refills the phases, a phase the buildings and a
    // building the rooms.
    void chooseUnit(const QString &community, const QString &phase, const QString &building,
                    const QString &room)
    {
        choose("cbb_xqmc", community);
        choose("cbb_qs", phase);
        choose("cbb_ldh", building);
        choose("cbb_csh", room);
    }
    // The console again, on an installation whose DefaultIdPrefix is the developers' own.
    void reopenWithIdPrefix()
    {
        // Windows are built on *context, so the window has to go before the context. The
        // installation must be written before the new AppContext is built from it. A failing
        // ASSERT_TRUE leaves only this helper, not the calling test.
        window.reset();
        context.reset();
        writeInstallation(QStringLiteral("\n[taxpayers]\nDefaultIdPrefix=14400000\n"));
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase());
        // The new context knows nothing of the earlier login, so the operator is set again.
        context->login().currentOperatorCode = QString::fromLatin1(kWindowOperator);
    }
    int registrations()
    {
        // Returns -1 when the query yields no row, which no expected count can match by accident.
        QSqlQuery q = context->db().exec(QStringLiteral("select count(*) from dy_xxbdc_jjsyf"));
        return q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_F(AffordableHousingTest, ListsFollowEachOtherFromTheDevelopersOwnUnits)
{
    // A second community of the developer.
    insertRow(QStringLiteral("dy_xxbdc_fckfmx"), {{QStringLiteral("wdh"), QStringLiteral("FC0005")},
                                                  {QStringLiteral("fwdh"), QStringLiteral("XM0002")},
                                                  {QStringLiteral("qy_id"), QString::fromLatin1(kDeveloper)},
                                                  {QStringLiteral("kfxqmc"), u("阳光新城")},
                                                  {QStringLiteral("qh"), u("三期")},
                                                  {QStringLiteral("lh"), QStringLiteral("7")},
                                                  {QStringLiteral("fh"), QStringLiteral("701")},
                                                  {QStringLiteral("fclx"), QStringLiteral("1")},
                                                  {QStringLiteral("jzmj"), 66.5}});
    open<realestate::TForm_dj_jjsyf>();
    EXPECT_FALSE(control<QPushButton>("sb_save")->isEnabled());
    findDeveloper(QString::fromLatin1(kDeveloper));
    EXPECT_EQ(control<QLineEdit>("ed_qymc")->text(), QString::fromUtf8(kDeveloperName));
    EXPECT_TRUE(control<QPushButton>("sb_save")->isEnabled());
    EXPECT_EQ(items("cbb_xqmc").size(), 2);
    choose("cbb_xqmc", u("阳光花园"));
    EXPECT_EQ(items("cbb_qs").size(), 2);
    // Going from a community with two phases to one with a single phase shows that the list is
    // replaced and not added to.
    choose("cbb_xqmc", u("阳光新城"));
    EXPECT_EQ(items("cbb_qs"), QStringList{u("三期")});
    choose("cbb_xqmc", u("阳光花园"));
    choose("cbb_qs", u("一期"));
    EXPECT_EQ(items("cbb_ldh"), (QStringList{"1", "2"}));
    choose("cbb_ldh", QStringLiteral("1"));
    EXPECT_EQ(items("cbb_csh"), (QStringList{"101", "102"}));
    choose("cbb_csh", QStringLiteral("102"));
    // Choosing the room brings up its area, shown without padding zeros.
    EXPECT_EQ(control<QLineEdit>("ed_jzmj")->text(), QStringLiteral("120.5"));

    // Editing the id withdraws the developer until the next find; an unknown one finds no unit.
    QTest::keyClick(control<QLineEdit>("ed_qyid"), Qt::Key_Backspace);
    // The backspace is a real key event, which a form can tell apart from text set by the program.
    EXPECT_FALSE(control<QPushButton>("sb_save")->isEnabled());
    findDeveloper(QStringLiteral("144000000000999"));
    EXPECT_TRUE(control<QLineEdit>("ed_qymc")->text().isEmpty());
    EXPECT_FALSE(control<QPushButton>("sb_save")->isEnabled());
    EXPECT_TRUE(items("cbb_xqmc").isEmpty());
}

TEST_F(AffordableHousingTest, UnitIsRegisteredOncePerDeveloper)
{
    open<realestate::TForm_dj_jjsyf>();
    findDeveloper(QString::fromLatin1(kDeveloper));
    chooseUnit(u("阳光花园"), u("一期"), QStringLiteral("1"), QStringLiteral("101"));
    // The one queued No is used up by the first save. The next click finds the same choices still
    // in the lists and is expected to go through.
    prompter.answers = {platform::Prompter::Answer::No};
    click("sb_save");
    EXPECT_EQ(registrations(), 0);

    click("sb_save");
    EXPECT_EQ(prompter.last(), u("房产信息登记成功！"));
    EXPECT_EQ(registrations(), 1);
    EXPECT_TRUE(control<QComboBox>("cbb_xqmc")->currentText().isEmpty()); // the lists are reset
    click("sb_result");
    EXPECT_EQ(control<platform::ResultGrid>("DBGridEh_mx")->rowCount(), 1);

    // A successful save empties the lists, so the developer and the unit have to be chosen again
    // before the duplicate can be tried.
    findDeveloper(QString::fromLatin1(kDeveloper));
    chooseUnit(u("阳光花园"), u("一期"), QStringLiteral("1"), QStringLiteral("101"));
    click("sb_save");
    EXPECT_EQ(prompter.last(), u("该房产信息已登记！"));
    EXPECT_EQ(registrations(), 1);

    // The same texts for another developer are another unit.
    findDeveloper(QString::fromLatin1(kOtherDeveloper));
    chooseUnit(u("阳光花园"), u("一期"), QStringLiteral("1"), QStringLiteral("101"));
    click("sb_save");
    EXPECT_EQ(prompter.last(), u("房产信息登记成功！"));
    EXPECT_EQ(registrations(), 2);

    // Two developers have a registration by now; the filter on qy_id picks the first one's row.
    QSqlQuery row =
        context->db().exec(QStringLiteral("select wdh,jzmj,zt from dy_xxbdc_jjsyf where qy_id=:q"),
                           {{QStringLiteral("q"), QString::fromLatin1(kDeveloper)}});
    ASSERT_TRUE(row.next());
    EXPECT_TRUE(
        row.value(0).toString().startsWith(QStringLiteral("BA") + QString::fromLatin1(kWindowOperator)));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("100"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("0"));

    // The query lists every developer's registrations of the range, the whole last day included.
    auto *query = new realestate::TForm_fpcx_jjsyf(*context);
    // The fixture's window takes ownership of the query form and destroys the registration form;
    // the clicks and look-ups below then act on the new one.
    window.reset(query);
    query->show();
    // Both rows were written today, so a range from today to today finds them only if its upper
    // bound reaches past the start of the day.
    setRange(QDate::currentDate(), QDate::currentDate());
    click("sb_find");
    EXPECT_EQ(control<platform::ResultGrid>("DBGridEh_jjsyf")->rowCount(), 2);
    setRange(QDate::currentDate().addDays(-3), QDate::currentDate().addDays(-1));
    click("sb_find");
    EXPECT_EQ(control<platform::ResultGrid>("DBGridEh_jjsyf")->rowCount(), 0);
}

// Leaving the id completes only a number shorter than a full id; a full one is kept as typed.
TEST_F(AffordableHousingTest, OnlyAShortNumberIsCompleted)
{
    // This has to come before open(), because it destroys both the window and the context.
    reopenWithIdPrefix();
    open<realestate::TForm_dj_jjsyf>();
    // With the prefix 14400000, "101" is filled with zeros to 15 digits: 14400000 + 0000 + 101 =
    // 144000000000101. The second entry is already that number and must come out unchanged.
    for (const char *typed : {"101", "144000000000101"}) {
        SCOPED_TRACE(typed);
        QLineEdit *id = control<QLineEdit>("ed_qyid");
        id->setFocus();
        // In the second round the field still holds the first id; selecting it lets the typed keys
        // replace it.
        id->selectAll();
        QTest::keyClicks(id, QString::fromLatin1(typed));
        click("sb_find");
        EXPECT_EQ(id->text().toStdString(), kDeveloper);
        EXPECT_EQ(control<QLineEdit>("ed_qymc")->text(), u(kDeveloperName));
    }
}

// A save is refused, before anything is asked or written, until each of the four lists has a text.
TEST_F(AffordableHousingTest, SaveWaitsForAllFourLists)
{
    open<realestate::TForm_dj_jjsyf>();
    findDeveloper(QString::fromLatin1(kDeveloper));
    // Each row fills one list more than the row before, and the first one lacking a text decides
    // the message. The last row gives the room a single space, so a blank text must count as none.
    const struct
    {
        const char *community, *phase, *building, *room, *message;
    } cases[] = {
        {"", "", "", "", "请选择小区名称！"},
        {"阳光花园", "", "", "", "请选择期数！"},
        {"阳光花园", "一期", "", "", "请选择楼幢号！"},
        {"阳光花园", "一期", "1", " ", "请选择层室号！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        prompter.clear();
        // The repeated look-up starts each row from freshly filled lists, not from the choices of
        // the previous one.
        findDeveloper(QString::fromLatin1(kDeveloper));
        chooseUnit(u(c.community), u(c.phase), u(c.building), u(c.room));
        click("sb_save");
        // Joining all recorded texts proves that the refusal was the only prompt; a confirmation
        // question would appear in the string as well.
        EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(), c.message);
        EXPECT_EQ(registrations(), 0);
    }
}

// Another console registers the same unit and holds its save open: this console's save waits for
// it and is then refused with the register's own message; the unit is registered once.
TEST_F(AffordableHousingTest, TwoConsolesRegisterTheSameUnitOnce)
{
    open<realestate::TForm_dj_jjsyf>();
    findDeveloper(QString::fromLatin1(kDeveloper));
    chooseUnit(u("阳光花园"), u("一期"), QStringLiteral("1"), QStringLiteral("101"));
    // Holds the same texts as the choices made in the window, so both consoles aim at the same
    // unit.
    const realestate::HousingUnit unit{
        QString::fromLatin1(kDeveloper), u("阳光花园"),        u("一期"), QStringLiteral("1"),
        QStringLiteral("101"),           QStringLiteral("100")};
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold([&](platform::DbSession &session) {
        platform::ScopedTransaction t(session);
        // Throwing leaves the block before commit(), so a registration that was refused is never
        // committed and the set-up does not pass for a success.
        if (!realestate::registerUnit(session, unit, QString::fromLatin1(kWindowOperator)))
            throw platform::DbError(QStringLiteral("not registered"));
        t.commit();
    })) << other.error().toStdString();
    // The commit has to be scheduled before the click, because the click keeps this thread busy
    // until the window's own save has ended.
    other.commitAfter(std::chrono::milliseconds(300));
    click("sb_save");
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    // A plain duplicate gives only the second line of this text. The failure line in front shows
    // that the refusal came out of the save itself, after the wait.
    EXPECT_EQ(prompter.last().toStdString(), u("房产信息登记失败！\n该房产信息已登记！").toStdString());
    EXPECT_EQ(registrations(), 1);
}

} // namespace
