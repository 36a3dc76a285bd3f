/*
 * Follows a short message from the choice of recipients to its row in dy_sms and on to the window
 * that lists messages. The send dialog opens the picker, takes its chosen ids as one text
 * separated by semicolons, and stores one numbered message per unit. The numbers run on per
 * operator, so sending from two consoles has to be serialised; one test holds a transaction open
 * to prove it. Another loads ten thousand units to keep the picker fast, and the last shows which
 * messages are listed and coloured.
 */
#include "taxpayers/ShortMessages.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "taxpayers/TForm_sms.h"
#include "taxpayers/TForm_sms_addr.h"
#include "taxpayers/TForm_sms_send.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/WindowChecks.h"
#include "tests/taxpayers/TaxpayerTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

using platform::DbSession;

// The ids increase in this order, which the candidate list follows.
const QString kUnit1 = QStringLiteral("141000000000001");
const QString kUnit2 = QStringLiteral("141000000000002");
const QString kStopped = QStringLiteral("141000000000003");

// Two units in normal state in the own office and a stopped one in the other; the office's name
// for messages is 城东分局.
class ShortMessagesTest : public testing_support::TaxpayerTest, public testing_support::FormControls
{
protected:
    void SetUp() override
    {
        TaxpayerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The second unit is inserted first, so that a list in id order cannot come about by
        // insertion order.
        addUnit(kUnit2, QStringLiteral("乙公司"), kOwnOffice);
        addUnit(kUnit1, QStringLiteral("甲公司"), kOwnOffice);
        addUnit(kStopped, QStringLiteral("丙公司"), kOtherOffice);
        // The update is limited to the own office, which leaves kStopped outside the normal state.
        db().exec(QStringLiteral("update dy_kpdw set zt=:zt where swjgbm=:o"),
                  {{QStringLiteral("zt"), QStringLiteral("01")}, {QStringLiteral("o"), kOwnOffice}});
        db().exec(QStringLiteral("update dy_swjg set qybj=:q"),
                  {{QStringLiteral("q"), QStringLiteral("01")}});
        insertRow(QStringLiteral("dy_dwsz"), {{QStringLiteral("id"), 7},
                                              {QStringLiteral("dwdm"), QStringLiteral("1410")},
                                              {QStringLiteral("dwmc"), QStringLiteral("城东分局")}});
    }
    // Column 0 of both picker lists is the taxpayer id; the result keeps the order on screen.
    static QStringList ids(QTreeWidget *list)
    {
        QStringList found;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            found.append(list->topLevelItem(row)->text(0));
        return found;
    }
};

TEST_F(ShortMessagesTest, MessageIsSentToTheChosenUnits)
{
    taxpayers::TForm_sms_send form(*context);
    form.show();
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(child<QLineEdit>(&form, "ed_fsr")->text(), QStringLiteral("〖城东分局〗"));
    // Title and content are filled in before the first attempt, so the missing recipient is the
    // one reason left to refuse.
    child<QLineEdit>(&form, "ed_title")->setText(QStringLiteral("通知"));
    child<QPlainTextEdit>(&form, "memo_content")->setPlainText(QStringLiteral("请按时申报。"));

    // No recipient chosen: nothing is sent, and the dialog says so.
    click(&form, "sb_send");
    EXPECT_EQ(prompter.last(), QStringLiteral("请选择发送对象！"));
    EXPECT_EQ(count(QStringLiteral("dy_sms")), 0);

    click(&form, "SpeedButton1");
    // The picker is a child of the send dialog and click returns while it is open, so it can be
    // found and worked from here.
    auto *picker = form.findChild<taxpayers::TForm_sms_addr *>();
    ASSERT_NE(picker, nullptr);
    auto *candidates = child<QTreeWidget>(picker, "lv_1");
    auto *chosen = child<QTreeWidget>(picker, "lv_2");
    // Just the own office's units in normal state are offered at first, sorted by id.
    EXPECT_EQ(ids(candidates), QStringList({kUnit1, kUnit2}));
    EXPECT_FALSE(child<QComboBox>(picker, "cbb_swjg")->isEnabled());
    // Row 1 is kUnit2. Choosing it ahead of the rest makes the order of choice differ from the
    // order of ids.
    candidates->setCurrentItem(candidates->topLevelItem(1));
    click(picker, "sb_1");
    click(picker, "sb_1"); // chosen twice, listed once
    // Adds what is not chosen yet, here kUnit1, behind kUnit2.
    click(picker, "sb_all");
    EXPECT_EQ(ids(chosen), QStringList({kUnit2, kUnit1}));
    EXPECT_EQ(child<QLabel>(picker, "lb_num")->text(), QStringLiteral("2"));

    // The other office's units, of every state, replace the candidates.
    QTest::mouseClick(child<QCheckBox>(picker, "cb_all"), Qt::LeftButton, {}, QPoint(5, 5));
    auto *offices = child<QComboBox>(picker, "cbb_swjg");
    ASSERT_TRUE(offices->isEnabled());
    offices->setCurrentIndex(offices->findText(QStringLiteral("二分局")));
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is sent by
    // hand to make the picker reload.
    emit offices->activated(offices->currentIndex());
    EXPECT_EQ(ids(candidates), QStringList({kStopped}));

    // The chosen list is kept while the candidates are replaced, so the two own units are saved
    // and kStopped, merely offered, is not.
    click(picker, "sb_save");
    // Every id is followed by a semicolon, the last one included.
    EXPECT_EQ(child<QLineEdit>(&form, "ed_qyid")->text(),
              kUnit2 + QLatin1Char(';') + kUnit1 + QLatin1Char(';'));

    click(&form, "sb_send");
    EXPECT_EQ(prompter.last(), QStringLiteral("数据提交成功！"));
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QSqlQuery rows = db().exec(
        QStringLiteral("select wdh,qy_id,title,content,fssj,sfsy,fsr,fsfbz from dy_sms order by wdh"));
    // Numbers are given in the order of choice: kUnit2 was chosen first and gets 00007, kUnit1
    // gets 00008. Sorting by wdh therefore returns them in this order.
    const struct
    {
        const char *number;
        // A reference is enough, because it is bound to the constants at the top, which outlive
        // the test.
        const QString &unit;
    } expected[] = {{"00007", kUnit2}, {"00008", kUnit1}};
    for (const auto &e : expected) {
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.value(0).toString(),
                  QStringLiteral("SM") + kOperator + day + QString::fromLatin1(e.number));
        EXPECT_EQ(rows.value(1).toString(), e.unit);
        EXPECT_EQ(rows.value(2).toString(), QStringLiteral("通知"));
        EXPECT_EQ(rows.value(3).toString(), QStringLiteral("请按时申报。"));
        // The sending date is stored without a time, as midnight of the day.
        EXPECT_EQ(DbSession::toDateTime(rows.value(4)), QDateTime(QDate::currentDate(), QTime(0, 0)));
        // A new message starts as unread.
        EXPECT_EQ(rows.value(5).toString(), QStringLiteral("01"));
        EXPECT_EQ(rows.value(6).toString(), kOperator);
        // "01" marks a message from the office to a unit; the message window lists the other
        // direction.
        EXPECT_EQ(rows.value(7).toString(), QStringLiteral("01"));
    }
    // One row per recipient and no more, so the refused first attempt left nothing behind.
    EXPECT_FALSE(rows.next());
}

// A bureau's ten thousand units move to the chosen list at once, each listed once; a unit taken
// back with "<-" can be chosen again.
TEST_F(ShortMessagesTest, AllOfTenThousandUnitsAreChosenAtOnce)
{
    // Makes ids 142000000000001 to 142000000010000 in one statement. They sort after the two units
    // of SetUp, which stay in rows 0 and 1, and bring the list to 10002.
    db().exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<10000) "
                             "insert into dy_kpdw (qy_id, dwmc, zt, swjgbm) "
                             "select cast(142000000000000+i as varchar(20)), 'unit', '01', :o from n"),
              {{QStringLiteral("o"), kOwnOffice}});
    taxpayers::TForm_sms_addr picker(*context);
    picker.show();
    auto *candidates = child<QTreeWidget>(&picker, "lv_1");
    auto *chosen = child<QTreeWidget>(&picker, "lv_2");
    ASSERT_EQ(candidates->topLevelItemCount(), 10002);

    QElapsedTimer timer;
    timer.start();
    click(&picker, "sb_all");
    // The second click finds every candidate already chosen, the case where the check for
    // duplicates has the most to do. Comparing each of 10002 units with each chosen one would take
    // about a hundred million steps.
    click(&picker, "sb_all");
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(chosen->topLevelItemCount(), 10002);

    // Row 0 is kUnit1, the smallest id, as the list was filled in candidate order.
    chosen->setCurrentItem(chosen->topLevelItem(0));
    click(&picker, "sb_2");
    EXPECT_EQ(child<QLabel>(&picker, "lb_num")->text(), QStringLiteral("10001"));
    // Just the unit taken back is missing, so it alone is added, at the end: the last row, 10001,
    // is kUnit1 again.
    click(&picker, "sb_all");
    EXPECT_EQ(chosen->topLevelItemCount(), 10002);
    EXPECT_EQ(chosen->topLevelItem(10001)->text(0), kUnit1);
    const QStringList ids = picker.chosenIds();
    // A set drops duplicates, so equal sizes mean that no id occurs twice.
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
}

// The same operator sends from two consoles at once: the second waits for the first one's
// number, so both messages are kept under numbers of their own.
TEST_F(ShortMessagesTest, TwoConsolesSendingAtOnceNumberTheirMessagesApart)
{
    testing_support::AnotherConsole other(params());
    // The first message is written on the other session and not yet committed when hold returns,
    // so its number is taken but not visible here.
    ASSERT_TRUE(other.hold([](DbSession &session) {
        taxpayers::sendShortMessages(session, kOperator, {kUnit1}, QStringLiteral("通知"),
                                     QStringLiteral("甲"), QDate::currentDate());
    })) << other.error().toStdString();
    // Has to be scheduled before the call below, which blocks this thread until the other session
    // commits.
    other.commitAfter(std::chrono::milliseconds(400));
    // Without the wait both sessions would start from the same counter and arrive at 00007. The
    // different contents tell afterwards which console got which number.
    taxpayers::sendShortMessages(db(), kOperator, {kUnit2}, QStringLiteral("通知"), QStringLiteral("乙"),
                                 QDate::currentDate());
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    const QString prefix =
        QStringLiteral("SM") + kOperator + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // The console that held the counter has 00007, and the one that waited has 00008.
    EXPECT_EQ(column(QStringLiteral("select content from dy_sms where wdh=:n"),
                     {{QStringLiteral("n"), prefix + QStringLiteral("00007")}}),
              QStringLiteral("甲"));
    EXPECT_EQ(column(QStringLiteral("select content from dy_sms where wdh=:n"),
                     {{QStringLiteral("n"), prefix + QStringLiteral("00008")}}),
              QStringLiteral("乙"));
}

TEST_F(ShortMessagesTest, UnitsMessagesAreListedWithTheReadOnesMarked)
{
    const QDate today = QDate::currentDate();
    // Two of the four should be listed. M3 is excluded by its direction and M4 by its age of two
    // months, which lies before the window's default range. M1 is inserted ahead of M2 but sent
    // six hours later, so the listing order has to come from the time.
    const struct
    {
        const char *number;
        const QString &unit;
        QDateTime sent;
        // Goes into sfsy: "01" is unread, "02" read.
        const char *read;
        // Goes into fsfbz: "02" is a message from a unit, the kind this window lists.
        const char *direction;
    } messages[] = {
        {"M1", kUnit1, QDateTime(today, QTime(15, 0)), "01", "02"},
        {"M2", kUnit2, QDateTime(today, QTime(9, 0)), "02", "02"},
        {"M3", kUnit1, QDateTime(today, QTime(10, 0)), "01", "01"},               // from the office
        {"M4", kUnit1, QDateTime(today.addMonths(-2), QTime(10, 0)), "01", "02"}, // before the range
    };
    for (const auto &m : messages) {
        // The title repeats the number, so a grid row can be matched to its entry above.
        insertRow(QStringLiteral("dy_sms"), {{QStringLiteral("wdh"), QString::fromLatin1(m.number)},
                                             {QStringLiteral("qy_id"), m.unit},
                                             {QStringLiteral("title"), QString::fromLatin1(m.number)},
                                             {QStringLiteral("content"), QStringLiteral("内容")},
                                             {QStringLiteral("fssj"), DbSession::dateTimeValue(m.sent)},
                                             {QStringLiteral("sfsy"), QString::fromLatin1(m.read)},
                                             {QStringLiteral("fsfbz"), QString::fromLatin1(m.direction)}});
    }
    taxpayers::TForm_sms form(*context);
    form.show();
    QApplication::setActiveWindow(&form);
    click(&form, "sb_find");
    auto *grid = child<platform::ResultGrid>(&form, "DBGridEh_sms");
    ASSERT_EQ(grid->rowCount(), 2);
    // In the order sent: the read message of 9:00 on red, the unread one of 15:00 not.
    const QAbstractItemModel *model = grid->view()->model();
    // The raw values are compared, free of any formatting for display. Column 1 holds the unit's
    // name, found through its id.
    EXPECT_EQ(grid->model()->rawValue(0, 2).toString(), QStringLiteral("M2"));
    EXPECT_EQ(grid->model()->rawValue(1, 1).toString(), QStringLiteral("甲公司"));
    // Here red marks the read message, "02", whereas the refund permission window gives red to the
    // flag "01".
    EXPECT_EQ(model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_NE(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
}

} // namespace
