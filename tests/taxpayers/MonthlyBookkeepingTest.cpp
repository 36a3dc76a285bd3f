/*
 * Tests the window that books a month of one invoice kind against a stub of the tax service. A run
 * sums the valid invoices per taxpayer, asks the service for each one's declarations, and then
 * writes one row to fp_kpsjbdzb and a detail row per taxpayer to fp_kpsjbdmx; a second button
 * reverses it. Tests set the stub's replies before the click, since the click does the whole run.
 * The amounts seeded in prepare are the ones the expected rows are worked out from.
 */
#include "taxpayers/MonthlyBookkeeping.h"
#include "shell/CommonRoutines.h"
#include "taxpayers/ComparisonKinds.h"
#include "taxpayers/TForm_sjbd_jz.h"
#include "tests/support/AnotherConsole.h"
#include "tests/taxpayers/TaxpayerTestSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using platform::DbSession;

namespace {

const QString kIssuedOnly = QStringLiteral("141010100000001");   // declared 2500 over two records
const QString kNoReply = QStringLiteral("141010100000002");      // the service has no data for it
const QString kDeveloper = QStringLiteral("141010100000003");    // real-estate developer, kind 361
const QString kDeclaredOnly = QStringLiteral("141010100000004"); // declared, issued nothing
const QString kElsewhere = QStringLiteral("141010200000005");    // another office's taxpayer
const QString kConstruction = QStringLiteral("建筑安装业窗口发票");
const QString kRealEstate = QStringLiteral("销售不动产发票");

class MonthlyBookkeepingTest : public testing_support::TaxpayerDialogTest<taxpayers::TForm_sjbd_jz>
{
protected:
    // Seeds one taxpayer for each reason to be in or out of a run: valid invoices of the kind,
    // another kind, no invoices, or another office.
    void prepare() override
    {
        // The booking jurisdiction is the own office alone, which is what keeps the fifth taxpayer
        // out of the runs.
        context->login().bookOffices = shell::OfficeList({kOwnOffice});
        addUnit(kIssuedOnly, QStringLiteral("甲建筑公司"), kOwnOffice);
        addUnit(kNoReply, QStringLiteral("乙建筑公司"), kOwnOffice);
        addUnit(kDeveloper, QStringLiteral("丙房地产公司"), kOwnOffice);
        addUnit(kDeclaredOnly, QStringLiteral("丁公司"), kOwnOffice);
        addUnit(kElsewhere, QStringLiteral("戊公司"), kOtherOffice);
        const QDate first(period.year, period.month, 1);
        const QDate last(period.year, period.month, first.daysInMonth());
        // Valid invoices of the month count; a voided one and those of the next month do not.
        invoice(kIssuedOnly, "261", QDateTime(first, QTime(0, 0)), 60000.00);
        // Ten seconds before midnight still belongs to the month. With the 60000 from the first
        // midnight it makes the 100000 the tests expect, so the upper limit must be the start of
        // the next month and not the start of the last day.
        invoice(kIssuedOnly, "261", QDateTime(last, QTime(23, 59, 50)), 40000.00);
        invoice(kIssuedOnly, "261", QDateTime(last, QTime(12, 0)), 5000.00, "02");
        // Midnight of the next day is already the next month; counting it would give 107000.
        invoice(kIssuedOnly, "261", QDateTime(last.addDays(1), QTime(0, 0)), 7000.00);
        invoice(kNoReply, "261", QDateTime(first.addDays(3), QTime(9, 0)), 20000.00);
        invoice(kDeveloper, "361", QDateTime(first.addDays(4), QTime(9, 0)), 100000.00);
        // Valid and of the right kind, so only the office can exclude it.
        invoice(kElsewhere, "261", QDateTime(first.addDays(5), QTime(9, 0)), 9000.00);
        // A registered amount that only the real-estate run adds to the base. It is a separate
        // figure from the developer's invoices and appears in the djje column.
        insertRow(QStringLiteral("dj_srmxb"),
                  {{QStringLiteral("qy_id"), kDeveloper},
                   {QStringLiteral("rqyy"), QString::number(period.year)},
                   {QStringLiteral("rqmm"), taxpayers::twoDigitMonth(period.month)},
                   {QStringLiteral("hjdj"), 20000.00}});
    }

    // The running number keeps invoices apart: the first is FP1 with fphm 00000001. The state
    // defaults to 01, which counts; the voided invoice passes 02.
    void invoice(const QString &id, const char *kind, const QDateTime &when, double amount,
                 const char *state = "01")
    {
        ++m_invoiceNo;
        insertRow(QStringLiteral("fp_fptkzb"),
                  {{QStringLiteral("kpwdh"), QStringLiteral("FP%1").arg(m_invoiceNo)},
                   {QStringLiteral("qy_id"), id},
                   {QStringLiteral("kprq"), DbSession::dateTimeValue(when)},
                   {QStringLiteral("fplxbm"), QString::fromLatin1(kind)},
                   {QStringLiteral("fpdm"), QStringLiteral("141000000001")},
                   {QStringLiteral("fphm"), QStringLiteral("%1").arg(m_invoiceNo, 8, 10, QLatin1Char('0'))},
                   {QStringLiteral("kpje"), amount},
                   {QStringLiteral("fpztbj"), QString::fromLatin1(state)}});
    }

    // Sets kind, year and month through the controls, so the window reacts as it does for an
    // operator. A kind name that is not in the list gives index -1 and clears the choice.
    void choose(const QString &kindName, const shell::YearMonth &month)
    {
        auto *kinds = control<QComboBox>("cbb_fplx");
        kinds->setCurrentIndex(kinds->findText(kindName));
        control<QSpinBox>("se_year")->setValue(month.year);
        control<QSpinBox>("se_month")->setValue(month.month);
    }

    // One detail row as "kpje|sbje|sbyye|djje|sl|jg|wdxh"; "<none>" when there is none.
    QString detail(const QString &id)
    {
        QSqlQuery q =
            db().exec(QStringLiteral("select kpje,sbje,sbyye,djje,sl,jg,wdxh,nd,yf from fp_kpsjbdmx "
                                     "where qy_id=:id"),
                      {{QStringLiteral("id"), id}});
        if (!q.next())
            return QStringLiteral("<none>");
        QStringList parts;
        for (int i = 0; i < 7; ++i)
            parts << shell::generalNumber(q.value(i));
        return parts.join(QLatin1Char('|'));
    }

    QString memo() { return control<QPlainTextEdit>("memo_jz")->toPlainText(); }

    // Derived from today, so the tests carry no fixed month, and held in one constant so that the
    // seeded invoices and the chosen month agree. It is set before SetUp runs, which prepare
    // depends on.
    const shell::YearMonth period = shell::previousMonth(QDate::currentDate());
    int m_invoiceNo = 0;
};

// The month of the construction kind: one row per taxpayer of the jurisdiction that issued valid
// invoices, with the declarations its reply carries; the run stays booked against a second try.
TEST_F(MonthlyBookkeepingTest, BooksEachTaxpayerThatIssuedInvoicesAndRefusesASecondRun)
{
    choose(kConstruction, period);
    EXPECT_TRUE(memo().contains(QStringLiteral("本月未记帐！")));
    ASSERT_TRUE(button("sb_jz")->isEnabled());
    // The replies are used in the order of the taxpayers: the first gets declarations, the second
    // gets none.
    stub.queueScenarios({QStringLiteral("declared"), QStringLiteral("nodata")});
    button("sb_jz")->click();

    EXPECT_EQ(prompter.last(), QStringLiteral("记帐成功！"));
    // Two of the five taxpayers qualify. The developer has only kind 361 invoices, the fourth
    // issued nothing and the fifth belongs to another office.
    EXPECT_TRUE(memo().contains(QStringLiteral("共有2数据"))) << memo().toStdString();
    EXPECT_TRUE(memo().contains(QStringLiteral("第2户（共2户）"))) << memo().toStdString();
    // The columns are those of detail. For the taxpayer without data the result is 0 less 20000 ×
    // 0.03, which is -600; having no declarations is a result to book, not an error. The last
    // column numbers the taxpayers within the run.
    const struct
    {
        QString id;
        QString row;
    } expected[] = {
        // 2500 declared less 100000 × 0.03; the empty XSSR of the second record counts as 0.
        {kIssuedOnly, QStringLiteral("100000|2500|50000|0|0.03|-500|1")},
        {kNoReply, QStringLiteral("20000|0|0|0|0.03|-600|2")},
        {kDeveloper, QStringLiteral("<none>")},
        {kDeclaredOnly, QStringLiteral("<none>")},
        {kElsewhere, QStringLiteral("<none>")},
    };
    for (const auto &e : expected)
        EXPECT_EQ(detail(e.id), e.row) << e.id.toStdString();
    EXPECT_EQ(column(QStringLiteral("select nd from fp_kpsjbdmx where qy_id=:id"),
                     {{QStringLiteral("id"), kIssuedOnly}}),
              QString::number(period.year));
    EXPECT_EQ(column(QStringLiteral("select yf from fp_kpsjbdzb")), taxpayers::twoDigitMonth(period.month));
    // The number is BD, the operator, today's date and the operator's counter as five digits. The
    // counter stands at 7 in the fixture, hence 00007.
    EXPECT_EQ(column(QStringLiteral("select wdh from fp_kpsjbdzb")),
              QStringLiteral("BD") + kOperator + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                  QStringLiteral("00007"));

    // The bookkeeping asks for every tax kind of the taxpayer's month.
    ASSERT_EQ(stub.requests().size(), 2);
    // The request covers the whole month, from its first to its last day, whatever its length.
    const QDate first(period.year, period.month, 1);
    const QString envelope = stub.requests().at(0).envelope;
    EXPECT_TRUE(envelope.contains(
        QStringLiteral("<NSRSBH>") + kIssuedOnly + QStringLiteral("</NSRSBH><SSSQ_Q>") +
        first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("</SSSQ_Q><SSSQ_Z>") +
        QDate(period.year, period.month, first.daysInMonth()).toString(QStringLiteral("yyyy-MM-dd")) +
        QStringLiteral("</SSSQ_Z><ZSXM_DM></ZSXM_DM>")))
        << envelope.toStdString();

    // The window shows the month as booked at once.
    EXPECT_TRUE(memo().endsWith(QStringLiteral("本月已记帐！"))) << memo().toStdString();
    // The label shows the day the run was made, not the month it covers.
    EXPECT_EQ(control<QLabel>("lb_jzrq")->text(),
              QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
    EXPECT_FALSE(button("sb_jz")->isEnabled());
    EXPECT_TRUE(button("sb_fjz")->isEnabled());

    // Emptied so that the check after the second click sees only what that click sent.
    stub.clearRequests();
    button("sb_jz")->setEnabled(true); // a second console's window, opened before the run
    button("sb_jz")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("本月已记帐！"));
    EXPECT_EQ(count(QStringLiteral("fp_kpsjbdzb")), 1);
    // The early check refuses before the service is asked, so a repeated run costs no requests.
    EXPECT_TRUE(stub.requests().isEmpty());

    // The status of a booked month, as any console shows it.
    choose(kRealEstate, period);
    // Going to another kind and back makes the window look the status up again instead of showing
    // what the run left on screen.
    choose(kConstruction, period);
    EXPECT_TRUE(memo().contains(QStringLiteral("本月已记帐！")));
    EXPECT_EQ(control<QLabel>("lb_jzrq")->text(),
              QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
    EXPECT_FALSE(button("sb_jz")->isEnabled());
    EXPECT_TRUE(button("sb_fjz")->isEnabled());
}

// The developer's registered taxable amount of the month joins its invoices.
TEST_F(MonthlyBookkeepingTest, RealEstateKindAddsTheRegisteredTaxableAmount)
{
    choose(kRealEstate, period);
    // One scenario set for all requests, where queueScenarios gives a reply to each in turn.
    stub.setScenario(QStringLiteral("declared"));
    button("sb_jz")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("记帐成功！"));
    // 2500 − (100000 + 20000) × 0.05
    EXPECT_EQ(detail(kDeveloper), QStringLiteral("100000|2500|50000|20000|0.05|-3500|1"));
    // This taxpayer has invoices of kind 261 only, so the real-estate run passes it by.
    EXPECT_EQ(detail(kIssuedOnly), QStringLiteral("<none>"));
}

TEST_F(MonthlyBookkeepingTest, AMonthWithoutInvoicesWritesNothing)
{
    // The month before the seeded one, in which no invoice exists.
    const shell::YearMonth before = shell::previousMonth(QDate(period.year, period.month, 1));
    choose(kConstruction, before);
    button("sb_jz")->click();
    EXPECT_TRUE(memo().contains(QStringLiteral("共有0数据")));
    EXPECT_TRUE(memo().contains(QStringLiteral("本月无开票记录，不需记帐!")));
    // An empty month leaves no run row either, so it is not marked as booked, and with no
    // taxpayers there is nobody to ask the service about.
    EXPECT_EQ(count(QStringLiteral("fp_kpsjbdzb")), 0);
    EXPECT_TRUE(stub.requests().isEmpty());
}

// A failed call, or a reply for the second taxpayer that is neither declarations nor none,
// books nothing, the operator's counter included; the message names that taxpayer and says
// what the service said.
TEST_F(MonthlyBookkeepingTest, AnErrorReplyInTheMiddleLeavesNoBooking)
{
    // The first taxpayer's reply is good in every case, so a run that wrote rows as the replies
    // came in would leave one behind.
    const struct
    {
        const char *scenario;
        const char *says;
    } cases[] = {
        {"status1", "服务异常（状态1，代码0）"},
        {"status2", "未知状态（状态2，代码2000）"},
        {"error", "查询出错（状态0，代码2010）"},
        {"fault", ""},
    };
    // The cases share one database. Each starts from an unbooked month only because the one before
    // it left nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scenario);
        prompter.clear();
        choose(kConstruction, period);
        stub.queueScenarios({QStringLiteral("declared"), QString::fromLatin1(c.scenario)});
        button("sb_jz")->click();
        EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("记帐失帐！\n")))
            << prompter.last().toStdString();
        // The second taxpayer is the one whose reply failed, so its id has to be in the message.
        EXPECT_TRUE(prompter.last().contains(kNoReply)) << prompter.last().toStdString();
        EXPECT_TRUE(prompter.last().contains(QString::fromUtf8(c.says))) << prompter.last().toStdString();
        EXPECT_EQ(count(QStringLiteral("fp_kpsjbdzb")), 0);
        EXPECT_EQ(count(QStringLiteral("fp_kpsjbdmx")), 0);
        // This counter supplies the end of the run number. It still reads 7, so the failed run
        // used up no number.
        EXPECT_EQ(column(QStringLiteral("select czybh from dy_czy where czybm=:c"),
                         {{QStringLiteral("c"), kOperator}}),
                  QStringLiteral("7"));
    }
}

// Another console books the same month and holds its run open while this one books: this run
// waits for it, finds its rows when it checks again and books nothing. One run, never two.
TEST_F(MonthlyBookkeepingTest, AnotherConsoleBookingTheSameMonthIsWaitedForAndWins)
{
    choose(kConstruction, period);
    const shell::OfficeList offices = context->login().bookOffices;
    const shell::YearMonth month = period;
    testing_support::AnotherConsole other(params());
    // The other console's run is written inside a transaction of its own, whose commit the hold
    // keeps back. Until then its rows are not visible here, so the early check of this window
    // passes.
    ASSERT_TRUE(other.hold([&](DbSession &session) {
        platform::ScopedTransaction transaction(session);
        taxpayers::writeBookingRun(session, offices, kOperator, month.year, month.month,
                                   QStringLiteral("261"), {{kIssuedOnly, 10000000, 0, 0}});
        transaction.commit();
    })) << other.error().toStdString();

    stub.queueScenarios({QStringLiteral("declared"), QStringLiteral("nodata")});
    // Started before the commit is scheduled, so it covers the full wait. The commit comes after
    // 500 ms, and the lower limit of 400 leaves room for timer inaccuracy.
    QElapsedTimer waited;
    waited.start();
    other.commitAfter(std::chrono::milliseconds(500));
    button("sb_jz")->click();
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_GE(waited.elapsed(), 400);
    // The failure heading shows that the refusal came from the second check, at the time of
    // writing. The early check gives the second line alone, as in the test of a repeated run.
    EXPECT_EQ(prompter.last(), QStringLiteral("记帐失帐！\n本月已记帐！"));
    EXPECT_EQ(count(QStringLiteral("fp_kpsjbdzb")), 1);
    // The other console booked one taxpayer and this run would have booked two, so a single detail
    // row shows whose run stands.
    EXPECT_EQ(count(QStringLiteral("fp_kpsjbdmx")), 1);
    EXPECT_EQ(detail(kNoReply), QStringLiteral("<none>"));
}

// The service answers slowly. No transaction of the run is open while it waits, so another
// console's save goes through at once, even where a write transaction locks the whole file;
// here that console books the month meanwhile, and the run, checking again before it writes,
// books nothing.
TEST_F(MonthlyBookkeepingTest, SlowRepliesLeaveTheDatabaseToOtherConsoles)
{
    choose(kConstruction, period);
    // Two replies of 800 ms keep the run waiting for about 1600 ms, and the other console steps in
    // at 400 ms, during the first one.
    stub.setReplyDelayMs(800);
    stub.queueScenarios({QStringLiteral("declared"), QStringLiteral("nodata")});
    // This session is used on the same thread as the window. If the run held a lock while waiting,
    // the save could not outwait it, because the run cannot go on until the save returns.
    const std::unique_ptr<DbSession> other = openSecondSession(QStringLiteral("other_console"));
    ASSERT_TRUE(other);
    const shell::OfficeList offices = context->login().bookOffices;
    // The starting values stand for a timer that never fired; only the callback changes them.
    QString otherError = QStringLiteral("did not run");
    qint64 otherTook = -1;
    // The callback runs only if the window keeps the event loop turning while it waits for the
    // service. The click returns after it, so the captured locals are still alive.
    QTimer::singleShot(400, [&] {
        QElapsedTimer took;
        took.start();
        try {
            platform::ScopedTransaction transaction(*other);
            // Changes the operator's own row, which also holds the counter for run numbers, so a
            // run that had taken its number early would block this update.
            other->exec(QStringLiteral("update dy_czy set czymc=:mc where czybm=:bm"),
                        {{QStringLiteral("mc"), QStringLiteral("李四")}, {QStringLiteral("bm"), kOperator}});
            taxpayers::writeBookingRun(*other, offices, kOperator, period.year, period.month,
                                       QStringLiteral("261"), {{kIssuedOnly, 10000000, 0, 0}});
            transaction.commit();
            otherError.clear();
        } catch (const platform::DbError &e) {
            // Kept as text because an exception must not leave a callback through Qt's event loop.
            otherError = e.message();
        }
        otherTook = took.elapsed();
    });
    button("sb_jz")->click();
    // Both taxpayers were asked about, so the booked month was noticed only after the replies, in
    // the check before writing.
    EXPECT_EQ(stub.requests().size(), 2);
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_GE(otherTook, 0);
    // From 400 ms the run still has about 1200 ms to wait, so a save that had to sit out the run
    // would take longer than this limit.
    EXPECT_LT(otherTook, 1000);
    EXPECT_EQ(prompter.last(), QStringLiteral("记帐失帐！\n本月已记帐！"));
    EXPECT_EQ(count(QStringLiteral("fp_kpsjbdzb")), 1);
    EXPECT_EQ(count(QStringLiteral("fp_kpsjbdmx")), 1);
    // The other console's change of name is kept: the refused run did not undo or overwrite it.
    EXPECT_EQ(
        column(QStringLiteral("select czymc from dy_czy where czybm=:c"), {{QStringLiteral("c"), kOperator}}),
        QStringLiteral("李四"));
}

// Runs are reversed newest first.
TEST_F(MonthlyBookkeepingTest, ReversesOnlyTheLatestBookedMonth)
{
    const shell::YearMonth before = shell::previousMonth(QDate(period.year, period.month, 1));
    // Gives the earlier month one taxpayer to book; without an invoice there would be no run to
    // reverse.
    invoice(kIssuedOnly, "261", QDateTime(QDate(before.year, before.month, 2), QTime(10, 0)), 3000.00);
    // Applies to both runs: one request for the earlier month and two for the later one.
    stub.setScenario(QStringLiteral("nodata"));
    choose(kConstruction, before);
    button("sb_jz")->click();
    choose(kConstruction, period);
    button("sb_jz")->click();
    ASSERT_EQ(count(QStringLiteral("fp_kpsjbdzb")), 2);

    choose(kConstruction, before);
    button("sb_fjz")->click();
    // The earlier month cannot be reversed while a later one of the same kind is booked, and the
    // attempt removes nothing.
    EXPECT_EQ(prompter.last(), QStringLiteral("您反记帐的日期不是最近日期！"));
    EXPECT_EQ(count(QStringLiteral("fp_kpsjbdzb")), 2);

    choose(kConstruction, period);
    button("sb_fjz")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("记帐数据回退成功！"));
    // The window returns to the unbooked state at once: the buttons swap and the date disappears.
    EXPECT_FALSE(button("sb_fjz")->isEnabled());
    EXPECT_TRUE(button("sb_jz")->isEnabled());
    EXPECT_TRUE(control<QLabel>("lb_jzrq")->text().isEmpty());
    EXPECT_TRUE(memo().contains(QStringLiteral("本月未记帐！"))) << memo().toStdString();
    // The line saying the month is booked has to be gone, not merely followed by the new one.
    EXPECT_FALSE(memo().contains(QStringLiteral("本月已记帐！"))) << memo().toStdString();
    // The two runs had three detail rows, two of them from the later month. The one left belongs
    // to the earlier month, so the reversal took only its own rows.
    EXPECT_EQ(count(QStringLiteral("fp_kpsjbdmx")), 1);

    choose(kConstruction, before);
    // The click that was refused above now succeeds, because the earlier month has become the
    // latest one booked.
    button("sb_fjz")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("记帐数据回退成功！"));
    EXPECT_EQ(count(QStringLiteral("fp_kpsjbdzb")), 0);
    EXPECT_EQ(count(QStringLiteral("fp_kpsjbdmx")), 0);
}

} // namespace
