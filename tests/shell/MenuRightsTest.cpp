/*
 * Follows menu rights from the menu description to what an operator can use. TForm_menu writes the
 * description into fp_menu, TForm_right stores granted items, flags and jurisdictions in the
 * operator's dy_czy row, and a fresh login turns that row into enabled menu actions and narrowed
 * queries. The order matters: rights are saved under names looked up in fp_menu, so that table
 * must be generated first, and a session sees new rights after logging in again. The forms are
 * driven through their controls, and the messages caught by the prompter tell how a save ended.
 */
#include "shell/MenuRights.h"
#include "platform/grid/ResultGrid.h"
#include "shell/DialogRegistry.h"
#include "shell/MainMenu.h"
#include "shell/MenuRightsTree.h"
#include "shell/OfficeTree.h"
#include "shell/TForm_menu.h"
#include "shell/TForm_right.h"
#include "shell/TForm_strz.h"
#include "shell/TForm_sw_addczy.h"
#include "shell/TForm_tarnserver_main.h"
#include "tests/shell/OperatorsTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

using platform::DbSession;

class MenuRightsTest : public testing_support::OperatorsTest
{
protected:
    // Adds one ordinary operator in the east office whose operate flag is "00". The tests edit
    // him, and some log in as him with the password "pw".
    void SetUp() override
    {
        OperatorsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Operator zhang;
        zhang.code = QStringLiteral("NQ00001");
        zhang.login = QStringLiteral("zhang");
        zhang.password = QStringLiteral("pw");
        zhang.name = QStringLiteral("张三");
        zhang.unit = code(kEast);
        zhang.canOperate = QStringLiteral("00");
        addOperator(zhang);
    }

    // Fills fp_menu through the form's own button. Tests that expect granted items to be stored
    // must call this first, because names missing from that table are not saved. The ASSERT leaves
    // only this helper when it fails; the calling test goes on.
    void generate()
    {
        shell::TForm_menu form(*context);
        control<QPushButton>(&form, "sb_exec")->click();
        ASSERT_EQ(prompter.last(), QStringLiteral("菜单生成完毕！"));
    }

    // Walks the tree depth first and returns the first node whose first column equals the text, or
    // null. With duplicate captions a parent is found before its child, so such nodes have to be
    // reached by position.
    static QTreeWidgetItem *find(QTreeWidget *tree, const QString &text)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0) == text)
                return *it;
        }
        return nullptr;
    }

    // Gives each row as "id name flag", for example "1 X_0001 2". The fixed ordering lets two
    // snapshots be compared directly, whatever order the rows were stored in.
    QStringList fpMenu()
    {
        QSqlQuery rows = db().exec(
            QStringLiteral("select menu_id,menu_name,menu_qybj from fp_menu order by menu_qybj,menu_name"));
        QStringList all;
        while (rows.next())
            all.append(rows.value(0).toString() + QLatin1Char(' ') + rows.value(1).toString() +
                       QLatin1Char(' ') + rows.value(2).toString());
        return all;
    }

    // A column name cannot be a bound value, so it is put into the statement text, while the
    // operator code is bound. A null column and an empty one both come back as an empty string.
    QString column(const QString &name, const QString &operatorCode = QStringLiteral("NQ00001"))
    {
        return db()
            .scalar(QStringLiteral("select %1 from dy_czy where czybm=:bm").arg(name),
                    {{QStringLiteral("bm"), operatorCode}})
            .toString();
    }
};

TEST_F(MenuRightsTest, MenuTableFollowsTheMenuDescription)
{
    const QList<shell::MenuTableRow> rows = shell::menuTableRows(shell::mainMenuEntries());
    // The expected size is counted from the description itself, so adding a menu entry does not
    // break it: level-0 entries plus level-1 entries that are not separators.
    int topMenus = 0;
    int items = 0;
    for (const shell::MenuEntry &entry : shell::mainMenuEntries()) {
        topMenus += entry.level == 0;
        items += entry.level == 1 && entry.kind != shell::MenuEntry::Separator;
    }
    // Fatal, because the checks below index into the rows.
    ASSERT_EQ(rows.size(), topMenus + items);
    QStringList names;
    for (const shell::MenuTableRow &row : rows)
        names.append(row.id + QLatin1Char(' ') + row.name);
    // Separators take no number; hidden menus are stored; items of a submenu are not.
    EXPECT_EQ(names.mid(0, 4), (QStringList{QStringLiteral("1 N_1000"), QStringLiteral("2 N_1001"),
                                            QStringLiteral("3 N_1002"), QStringLiteral("4 N_1003")}));
    EXPECT_EQ(names.at(4), QStringLiteral("5 N_1010"));
    EXPECT_TRUE(names.contains(QStringLiteral("12 N_7100")));
    // The blank in front ties the match to the start of the name, since the strings have the form
    // "id name".
    EXPECT_TRUE(names.filter(QStringLiteral(" N_2030")).size() == 1);
    EXPECT_TRUE(names.filter(QStringLiteral(" N_2031")).isEmpty());
    EXPECT_EQ(rows.last().name, QStringLiteral("N_5010"));
    // Ids start at 1, so a last id equal to the row count means that the numbering has no gaps.
    EXPECT_EQ(rows.last().id, QString::number(rows.size()));
}

TEST_F(MenuRightsTest, GeneratingReplacesTheGeneratedRowsOnlyAndFailsWhole)
{
    // Both seeded rows have menu_id 1 and differ in menu_qybj. The one marked "2" must survive
    // generating and the one marked "1" must be replaced, which shows that the flag and not the id
    // selects the rows to delete.
    insertRow(QStringLiteral("fp_menu"), {{QStringLiteral("menu_id"), QStringLiteral("1")},
                                          {QStringLiteral("menu_cname"), QStringLiteral("外部菜单")},
                                          {QStringLiteral("menu_name"), QStringLiteral("X_0001")},
                                          {QStringLiteral("menu_qybj"), QStringLiteral("2")}});
    insertRow(QStringLiteral("fp_menu"), {{QStringLiteral("menu_id"), QStringLiteral("1")},
                                          {QStringLiteral("menu_cname"), QStringLiteral("旧菜单")},
                                          {QStringLiteral("menu_name"), QStringLiteral("N_0000")},
                                          {QStringLiteral("menu_qybj"), QStringLiteral("1")}});
    const QStringList before = fpMenu();

    // A failure in the middle (an insert the database refuses) leaves the old table whole.
    if (db().backend() == platform::DbBackend::Postgres) {
        // PostgreSQL triggers need a separate function, whereas SQLite takes the body inline.
        // SQLite's raise(abort) undoes just the failing insert and keeps the transaction open, so
        // the rows deleted and inserted before it are restored only if the save rolls back as a
        // whole.
        db().exec(QStringLiteral("create function refuse_menu() returns trigger language plpgsql as $$"
                                 " begin if new.menu_name = 'N_3003' then raise exception 'refused'; end if;"
                                 " return new; end $$"));
        db().exec(QStringLiteral("create trigger refuse_menu before insert on fp_menu for each row"
                                 " execute function refuse_menu()"));
    } else {
        db().exec(QStringLiteral("create trigger refuse_menu before insert on fp_menu"
                                 " when new.menu_name = 'N_3003' begin select raise(abort, 'refused'); end"));
    }
    shell::TForm_menu form(*context);
    form.show();
    auto *list = control<QTreeWidget>(&form, "lv_qx");
    // Two rows are stored but one is listed: the list leaves out rows that generating does not
    // own.
    EXPECT_EQ(list->topLevelItemCount(), 1);
    control<QPushButton>(&form, "sb_exec")->click();
    // The database's reason, in Chinese: the trigger's refusal is a constraint's on the embedded
    // file and a plain refusal on the shared server.
    EXPECT_TRUE(prompter.last().endsWith(platform::DbError::reason(platform::DbError::Kind::Constraint)) ||
                prompter.last().endsWith(platform::DbError::reason(platform::DbError::Kind::Statement)))
        << prompter.last().toStdString();
    EXPECT_EQ(fpMenu(), before);

    // PostgreSQL requires the table name when dropping a trigger; SQLite does not accept it. The
    // same form is then used again, so a failed run must leave it able to succeed.
    db().exec(QStringLiteral("drop trigger refuse_menu") +
              (db().backend() == platform::DbBackend::Postgres ? QStringLiteral(" on fp_menu") : QString()));
    control<QPushButton>(&form, "sb_exec")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("菜单生成完毕！"));
    const QStringList after = fpMenu();
    EXPECT_TRUE(after.contains(QStringLiteral("1 X_0001 2")));
    EXPECT_FALSE(after.contains(QStringLiteral("1 N_0000 1")));
    // The extra row is the external one with flag "2".
    EXPECT_EQ(after.size(), shell::menuTableRows(shell::mainMenuEntries()).size() + 1);

    // The list shows the generated items by name, numbered, unticked.
    ASSERT_EQ(list->topLevelItemCount(), after.size() - 1);
    // The first column is the position in the list and not menu_id: N_1000 holds id 1 in the
    // table, yet N22 is shown as number 1, because '2' sorts before '_'.
    QTreeWidgetItem *first = list->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("1"));
    EXPECT_EQ(first->text(1), QStringLiteral("房地产成本管理"));
    EXPECT_EQ(first->text(2), QStringLiteral("N22"));
    EXPECT_EQ(first->checkState(0), Qt::Unchecked);
}

// An operator created in the operator dialog and granted two items and the operate right logs in
// and finds exactly those enabled.
TEST_F(MenuRightsTest, GrantedItemsAreWhatTheOperatorFindsAtNextLogin)
{
    // Without the generated table, the apply step below would store no item names.
    generate();
    {
        shell::TForm_sw_addczy add(*context);
        QTest::keyClicks(control<QLineEdit>(&add, "ed_dlm"), QStringLiteral("li"));
        control<QLineEdit>(&add, "ed_yhmc")->setText(QStringLiteral("李四"));
        QTest::keyClicks(control<QLineEdit>(&add, "me_yhmm"), QStringLiteral("pw"));
        QTest::keyClicks(control<QLineEdit>(&add, "me_yhmm1"), QStringLiteral("pw"));
        control<QComboBox>(&add, "cbb_dw")->setCurrentText(QStringLiteral("西区分局"));
        control<QPushButton>(&add, "sb_save")->click();
        ASSERT_EQ(prompter.last(), QStringLiteral("操作员保存成功!"));
    }
    // The dialog assigns the code itself; zhang holds NQ00001, so the new operator gets the next
    // number.
    const QString li = QStringLiteral("NQ00002");
    {
        shell::TForm_right form(*context, li);
        form.show();
        auto *notGranted = control<shell::MenuRightsTree>(&form, "tv_menu1");
        auto *granted = control<shell::MenuRightsTree>(&form, "tv_menu2");
        EXPECT_EQ(control<QTreeWidget>(&form, "tv_czqx")->topLevelItem(0)->child(0)->text(0),
                  QStringLiteral("李四"));
        // Both "退出系统" nodes are told apart by their names.
        notGranted->moveTo(find(notGranted, QStringLiteral("纳税人资料录入")), granted);
        // Reached by position, because find() would stop at the menu, which has the same caption
        // as its last item.
        QTreeWidgetItem *exitMenu = notGranted->topLevelItem(notGranted->topLevelItemCount() - 1);
        notGranted->moveTo(exitMenu->child(exitMenu->childCount() - 1), granted);
        // A whole menu moved over and one of its items moved back.
        notGranted->moveTo(find(notGranted, QStringLiteral("操作员管理")), granted);
        // Moving a menu takes all its items along, so nothing of it stays on the left.
        EXPECT_EQ(find(notGranted, QStringLiteral("操作员管理")), nullptr);
        granted->moveTo(find(granted, QStringLiteral("税务操作员管理")), notGranted);
        granted->moveTo(find(granted, QStringLiteral("分配操作员权限")), notGranted);
        granted->moveTo(find(granted, QStringLiteral("操作员清册查询")), notGranted);
        // Moving back the last item of a menu drops the menu from the granted tree.
        granted->moveTo(find(granted, QStringLiteral("初始企业用户密码")), notGranted);
        EXPECT_EQ(find(granted, QStringLiteral("操作员管理")), nullptr);
        control<QCheckBox>(&form, "cb_czqx")->setChecked(true);
        // The stored string reads backwards through the menu: N_1000 is taken first and ends up
        // last, its item N_1001 stands before it, and N_5010 from the last menu comes first. No
        // N_3 name appears, since every item of the operator menu was moved back and the menu went
        // with them.
        control<QPushButton>(&form, "sb_apply")->click();
        EXPECT_EQ(prompter.last(), QStringLiteral("权限分配成功！"));
    }
    // Top-level menus are stored too; each name goes in front of those before it.
    EXPECT_EQ(column(QStringLiteral("czyqx"), li), QStringLiteral("N_5010,N_5000,N_9000,N_4000,N_2000,N_6000,"
                                                                  "N22,N_8000,N_7200,N_7100,N_1001,N_1000,"));
    // The two flags are stored separately: "01" for the operate box ticked above, "00" for the
    // query box left alone.
    EXPECT_EQ(column(QStringLiteral("czyczqx"), li), QStringLiteral("01"));
    EXPECT_EQ(column(QStringLiteral("czycxqx"), li), QStringLiteral("00"));

    shell::DialogRegistry dialogs;
    // A separate context with its own connection and login, so the rights it holds are read from
    // the database and not carried over from the dialogs above.
    shell::AppContext console(installationDir(), prompter);
    ASSERT_TRUE(console.connectMainDatabase()) << console.db().lastError().toStdString();
    ASSERT_TRUE(logIn(console, QStringLiteral("li"), QStringLiteral("pw")).ok);
    shell::TForm_tarnserver_main window(console, dialogs);
    EXPECT_TRUE(console.login().canOperate);
    window.show();
    QStringList enabled;
    // Only level-1 entries are compared, as the stored top-level names would otherwise show up
    // too. The null test covers entries for which the window has no action of that name.
    for (const shell::MenuEntry &entry : shell::mainMenuEntries()) {
        auto *action = window.findChild<QAction *>(QString::fromLatin1(entry.name));
        if (entry.level == 1 && action && action->isEnabled())
            enabled.append(action->objectName());
    }
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("N_1001"), QStringLiteral("N_5010")}));
}

// Runs without generate(), so fp_menu stays empty. The rights tree still shows N_1001 as granted,
// which means that the tree does not depend on the table; only saving does.
TEST_F(MenuRightsTest, ApplyingKeepsFlagsAndStoresOnlyItemsTheMenuTableKnows)
{
    db().exec(QStringLiteral("update dy_czy set czyqx='N_1001,',czycxqx='01' where czybm='NQ00001'"));
    shell::TForm_right form(*context, QStringLiteral("NQ00001"));
    form.show();
    // The boxes start from the row: czyczqx is "00" from SetUp and czycxqx was just set to "01".
    // Applying without touching them must write the same values back.
    EXPECT_FALSE(control<QCheckBox>(&form, "cb_czqx")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(&form, "cb_cxqx")->isChecked());
    EXPECT_NE(find(control<QTreeWidget>(&form, "tv_menu2"), QStringLiteral("纳税人资料录入")), nullptr);
    // fp_menu is empty: nothing granted can be named.
    control<QPushButton>(&form, "sb_apply")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("权限分配成功！"));
    EXPECT_EQ(column(QStringLiteral("czyqx")), QString());
    EXPECT_EQ(column(QStringLiteral("czycxqx")), QStringLiteral("01"));
    EXPECT_EQ(column(QStringLiteral("czyczqx")), QStringLiteral("00"));

    // The flags are read again when their page is shown; apply does nothing on the office pages.
    db().exec(QStringLiteral("update dy_czy set czyczqx='01' where czybm='NQ00001'"));
    auto *pages = form.findChild<QTabWidget *>();
    // The row was changed behind the open form, so the tick can only come from a new read on the
    // page change.
    pages->setCurrentWidget(control<QWidget>(&form, "ts_2"));
    EXPECT_TRUE(control<QCheckBox>(&form, "cb_czqx")->isChecked());
    pages->setCurrentWidget(control<QWidget>(&form, "ts_3"));
    // Emptied first, so that an empty list afterwards proves that apply showed no message on this
    // page.
    prompter.clear();
    control<QPushButton>(&form, "sb_apply")->click();
    EXPECT_TRUE(prompter.texts.isEmpty());

    // An operator deleted meanwhile: the save fails.
    db().exec(QStringLiteral("delete from dy_czy where czybm='NQ00001'"));
    // Back to the menu page, because apply does nothing on the office pages and the failure would
    // not show there.
    pages->setCurrentWidget(control<QWidget>(&form, "ts_1"));
    control<QPushButton>(&form, "sb_apply")->click();
    // Only the first line is compared; the reason after the line break is left open.
    EXPECT_EQ(prompter.last().section(QLatin1Char('\n'), 0, 0), QStringLiteral("权限分配失败！"));
    // The office pages have save buttons of their own, and these must also report a missing
    // operator row.
    control<QPushButton>(&form, "sb_jzswjg")->click();
    EXPECT_EQ(prompter.last().section(QLatin1Char('\n'), 0, 0), QStringLiteral("权限分配失败！"));
}

// A query jurisdiction granted here decides what the operator's query windows list.
TEST_F(MenuRightsTest, GrantedJurisdictionNarrowsTheQueryWindows)
{
    const QString east = QStringLiteral("144010000000001");
    const QString west = QStringLiteral("144010000000002");
    const QDateTime when(QDate(2014, 3, 10), QTime(9, 0));
    // The two units belong to different offices and have one log entry each at the same moment.
    // Date and operator therefore cannot separate the entries, and only the office of the unit
    // can.
    for (const QString &unit : {east, west}) {
        insertRow(QStringLiteral("dy_kpdw"),
                  {{QStringLiteral("qy_id"), unit},
                   {QStringLiteral("dwmc"), unit},
                   {QStringLiteral("swjgbm"), unit == east ? code(kEast) : code(kWest)}});
        insertRow(QStringLiteral("dy_czrz"), {{QStringLiteral("wdh"), QStringLiteral("RZ") + unit},
                                              {QStringLiteral("qy_id"), unit},
                                              {QStringLiteral("czrq"), DbSession::dateTimeValue(when)},
                                              {QStringLiteral("czybm"), QStringLiteral("GL00001")},
                                              {QStringLiteral("xmbm"), unit}});
    }
    // Starts with the west office and a code that belongs to no office here, so the tree has
    // something to show and something to drop.
    db().exec(QStringLiteral("update dy_czy set cxswjg=:list where czybm='NQ00001'"),
              {{QStringLiteral("list"), code(kWest) + QLatin1Char(',') + QStringLiteral("99999999999,")}});

    {
        shell::TForm_right form(*context, QStringLiteral("NQ00001"));
        form.show();
        auto *tree = control<shell::OfficeTree>(&form, "ctr_cxswjg");
        // An office outside the administrator's jurisdiction is not shown and is dropped.
        EXPECT_EQ(tree->tickedOfficeCodes(), QStringList{code(kWest)});
        // Replaces the ticks instead of adding to them: west was ticked before, and the saved
        // column holds only the east office and its station.
        tree->tickOffices({code(kEast), code(kStation)});
        control<QPushButton>(&form, "sb_cxswjg")->click();
        EXPECT_EQ(prompter.last(), QStringLiteral("权限分配成功！"));
        // Saving with no tick is valid and stores an empty list, as the czswjg check below
        // confirms.
        control<QPushButton>(&form, "sb_czswjg")->click(); // nothing ticked
    }
    EXPECT_EQ(column(QStringLiteral("cxswjg")),
              code(kEast) + QLatin1Char(',') + code(kStation) + QLatin1Char(','));
    EXPECT_EQ(column(QStringLiteral("czswjg")), QString());

    // The login comes after the save, so the new session carries the changed jurisdiction into the
    // query window.
    shell::AppContext console(installationDir(), prompter);
    ASSERT_TRUE(console.connectMainDatabase());
    ASSERT_TRUE(logIn(console, QStringLiteral("zhang"), QStringLiteral("pw")).ok);
    shell::TForm_strz query(console);
    query.show();
    // March 2014 covers both entries of 10 March, so the dates exclude neither and the single row
    // found is the work of the jurisdiction.
    control<QDateEdit>(&query, "dtp_rq1")->setDate(QDate(2014, 3, 1));
    control<QDateEdit>(&query, "dtp_rq2")->setDate(QDate(2014, 3, 31));
    control<QPushButton>(&query, "sb_find")->click();
    auto *grid = control<platform::ResultGrid>(&query, "DBGridEh_rz");
    // Fatal, because the next line reads the first row.
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->view()->model()->index(0, 0).data().toString(), east);
}

// An operator who may assign rights (税务操作员管理, 分配操作员权限) but is no administrator: the
// rights dialog opens for anyone, and its saves refuse the operator's own rights and an
// administrator's, with why.
TEST_F(MenuRightsTest, NobodyChangesTheirOwnRightsAndOnlyAdministratorsAnAdministrators)
{
    // Needed for the successful cases: their saved rights are expected to start with N_5010, a
    // name that must be in fp_menu.
    generate();
    // Zhang gets the two items for managing operators and assigning rights, plus an operate
    // jurisdiction. He can then plausibly edit others, and the refusals below turn on who edits
    // whom.
    db().exec(QStringLiteral("update dy_czy set czyqx='N_3002,N_3003,',czswjg=:all where czybm='NQ00001'"),
              {{QStringLiteral("all"), allOffices()}});
    Operator second;
    second.code = QStringLiteral("GL00002");
    second.login = QStringLiteral("admin2");
    second.name = QStringLiteral("副管理员");
    second.unit = code(kCity);
    second.operateOffices = allOffices();
    addOperator(second);
    Operator li;
    li.code = QStringLiteral("NQ00002");
    li.login = QStringLiteral("li");
    li.name = QStringLiteral("李四");
    li.unit = code(kWest);
    addOperator(li);

    shell::AppContext zhang(installationDir(), prompter);
    ASSERT_TRUE(zhang.connectMainDatabase());
    ASSERT_TRUE(logIn(zhang, QStringLiteral("zhang"), QStringLiteral("pw")).ok);

    const QString ownRights = QStringLiteral("不能修改自己的权限");
    const QString administrators = QStringLiteral("只有系统管理员可以修改系统管理员的权限");
    // Each row names the editor's session, the operator edited and the expected reason. Zhang may
    // change NQ00002 but neither himself nor GL00001. The administrator may change another
    // administrator and zhang, but not his own row, so the rule about one's own rights holds for
    // administrators as well.
    const struct
    {
        shell::AppContext *console;
        const char *edited;
        QString reason; // empty: saved
    } cases[] = {
        {&zhang, "NQ00001", ownRights},        {&zhang, "GL00001", administrators},
        {&zhang, "NQ00002", QString()},        {context.get(), "GL00001", ownRights},
        {context.get(), "GL00002", QString()}, {context.get(), "NQ00001", QString()},
    };
    for (const auto &c : cases) {
        const QString edited = QString::fromLatin1(c.edited);
        const QString editor = c.console->login().currentOperatorCode;
        // Joins the two columns the saves below write to, so one comparison shows that a refusal
        // left both untouched.
        const QString before = column(QStringLiteral("czyqx"), edited) + QLatin1Char('|') +
                               column(QStringLiteral("czswjg"), edited);
        shell::TForm_right form(*c.console, edited);
        form.show();
        // Every menu item granted, then the operate jurisdiction emptied.
        auto *notGranted = control<shell::MenuRightsTree>(&form, "tv_menu1");
        auto *granted = control<shell::MenuRightsTree>(&form, "tv_menu2");
        // Moves the first menu with all its items until none is left. The loop ends because a
        // moved menu leaves this tree and the next one becomes item 0.
        while (notGranted->topLevelItemCount() > 0)
            notGranted->moveTo(notGranted->topLevelItem(0), granted);
        // Two saves follow, one for the menu items and one for the offices. Clearing here lets the
        // test demand exactly two messages, so both saves must apply the same rule.
        prompter.clear();
        control<QPushButton>(&form, "sb_apply")->click();
        control<shell::OfficeTree>(&form, "ctr_czswjg")->tickOffices({});
        control<QPushButton>(&form, "sb_czswjg")->click();

        const QString shown = c.reason.isEmpty() ? QStringLiteral("权限分配成功！")
                                                 : QStringLiteral("权限分配失败！\n") + c.reason;
        EXPECT_EQ(prompter.texts, (QStringList{shown, shown})) << editor.toStdString() << " " << c.edited;
        const QString after = column(QStringLiteral("czyqx"), edited) + QLatin1Char('|') +
                              column(QStringLiteral("czswjg"), edited);
        if (c.reason.isEmpty()) {
            // The last menu item is put in front of all others, so a full grant starts with
            // N_5010. A trailing '|' means that nothing follows it: czswjg was emptied.
            EXPECT_TRUE(after.startsWith(QStringLiteral("N_5010,"))) << c.edited;
            EXPECT_TRUE(after.endsWith(QLatin1Char('|'))) << c.edited;
        } else {
            EXPECT_EQ(after, before) << c.edited;
        }
    }
}

TEST_F(MenuRightsTest, PropertiesOpensTheRightsOfTheSelectedOperator)
{
    shell::TForm_menu form(*context);
    form.show();
    auto *tree = control<shell::OfficeTree>(&form, "tv_user");
    auto *properties = control<QAction>(&form, "N1");
    tree->setCurrentItem(find(tree, QStringLiteral("东区分局")));
    properties->trigger(); // an office: nothing opens
    // An office node has no operator, so no edited code is recorded.
    EXPECT_TRUE(form.editedOperatorCode().isEmpty());

    tree->setCurrentItem(find(tree, QStringLiteral("张三")));
    QString opened;
    // The rights dialog is modal, so trigger() returns only after it closes. The timer is queued
    // beforehand and fires inside the dialog's event loop, where it notes the operator code and
    // closes the dialog. Queued after trigger(), it would never get its turn. If another window is
    // active, opened stays empty and the last check fails.
    QTimer::singleShot(0, [&opened] {
        if (auto *rights = qobject_cast<shell::TForm_right *>(QApplication::activeModalWidget())) {
            opened = rights->operatorCode();
            rights->close();
        }
    });
    properties->trigger();
    // The form still knows the code after the dialog has closed.
    EXPECT_EQ(form.editedOperatorCode(), QStringLiteral("NQ00001"));
    EXPECT_EQ(opened, QStringLiteral("NQ00001"));
}

} // namespace
