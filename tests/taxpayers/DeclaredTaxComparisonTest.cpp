/*
 * Tests the comparison of invoiced amounts with declared tax, first through the dialog and at the
 * end on the bare calculation. In the dialog tests a taxpayer is entered, a span of months is
 * extracted from a stub service into `tax_sbzs`, a rate is applied, and the suspension of an
 * invoicing grant may follow; each step enables the button of the next. The fixture's invoices,
 * grants and tax kinds are chosen so that the expected totals, 120000.00 invoiced and 5400.00
 * declared, show which rows were taken and which left out.
 */
#include "taxpayers/DeclaredTaxComparison.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "shell/CommonRoutines.h"
#include "taxpayers/TForm_sjbd.h"
#include "taxpayers/TForm_sjbd_qyid.h"
#include "taxpayers/TForm_sjbd_sz.h"
#include "tests/support/GridTotals.h"
#include "tests/support/RealClicks.h"
#include "tests/support/WindowChecks.h"
#include "tests/taxpayers/TaxpayerTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using platform::DbSession;

namespace {

const QString kTaxpayer = QStringLiteral("141010100000011"); // the fixture's declarations are its own
const QString kSecond = QStringLiteral("141010100000012");
const QString kElsewhere = QStringLiteral("141010200000013"); // another office's taxpayer

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList shownColumn(const platform::ResultGrid *grid, int column)
{
    // The row count comes from the view's model and the values from the grid's own model, so both
    // must number the rows alike. Trimming keeps padded text columns from failing the comparison.
    QStringList values;
    for (int r = 0; r < grid->view()->model()->rowCount(); ++r)
        values.append(grid->model()->rawValue(r, column).toString().trimmed());
    return values;
}

// A number column as the grid holds it, whatever type the backend returns.
QList<double> shownAmounts(const platform::ResultGrid *grid, int column)
{
    QList<double> values;
    for (int r = 0; r < grid->view()->model()->rowCount(); ++r)
        values.append(grid->model()->rawValue(r, column).toDouble());
    return values;
}

// The comparison dialog over a taxpayer with three grants (one expired), invoices inside and
// outside a span of four months across a year end, and the stand-in tax-collection database,
// which is the test database itself reached through [taxcollection].
class DeclaredTaxComparisonTest : public testing_support::TaxpayerDialogTest<taxpayers::TForm_sjbd>
{
protected:
    void prepare() override
    {
        // The reply in force when a test queues no scenarios, as the single-month extraction does:
        // a month with nothing declared.
        stub.setScenario(QStringLiteral("nodata"));
        const platform::ConnectionParams &p = params();
        // The six values go in through one `arg()` call, which replaces the markers in a single
        // pass, so a percent sign followed by a digit in the password is not taken for a marker.
        restartConsole(QStringLiteral("[taxcollection]\ndriver=%1\nhost=%2\nport=%3\ndatabase=%4\nuser=%5\n"
                                      "password=%6\n")
                           .arg(p.driver, p.host, QString::number(p.port), p.database, p.user, p.password));
        addUnit(kTaxpayer, u("甲建筑公司"), kOwnOffice);
        addUnit(kSecond, u("乙建筑公司"), kOwnOffice);
        addUnit(kElsewhere, u("丙商贸公司"), kOtherOffice);
        const QDate today = QDate::currentDate();
        // ZG000 ended yesterday but keeps the state 01, so a choice made by state alone would pick
        // it. ZG002 is valid for today alone, which checks that the first and last day both count.
        grant(QStringLiteral("ZG000"), QStringLiteral("400"), today.addDays(-60), today.addDays(-1));
        grant(QStringLiteral("ZG001"), QStringLiteral("261"), today.addDays(-30), today.addDays(300));
        grant(QStringLiteral("ZG002"), QStringLiteral("361"), today, today);

        // The first two invoices sit on the edges of the span, the first midnight of November and
        // ten seconds before the end of February. The 9000 and 7000 fall just outside it, the 5000
        // has the state 02, and the 11111 belongs to another taxpayer. That leaves 60000 + 40000 +
        // 20000 = 120000.
        const QDate novemberFirst(year - 1, 11, 1);
        const QDate february(year, 2, 1);
        const QDate februaryLast(year, 2, february.daysInMonth());
        invoice(kTaxpayer, "261", QDateTime(novemberFirst, QTime(0, 0)), 60000.00);
        invoice(kTaxpayer, "261", QDateTime(februaryLast, QTime(23, 59, 50)), 40000.00);
        invoice(kTaxpayer, "361", QDateTime(QDate(year, 1, 15), QTime(10, 0)), 20000.00);
        invoice(kTaxpayer, "261", QDateTime(QDate(year, 1, 16), QTime(10, 0)), 5000.00, "02");
        invoice(kTaxpayer, "261", QDateTime(novemberFirst.addDays(-1), QTime(23, 0)), 9000.00);
        invoice(kTaxpayer, "261", QDateTime(februaryLast.addDays(1), QTime(0, 0)), 7000.00);
        invoice(kSecond, "261", QDateTime(QDate(year, 1, 3), QTime(9, 0)), 11111.00);

        insertRow(QStringLiteral("dy_sz"),
                  {{QStringLiteral("szbm"), QStringLiteral("02")}, {QStringLiteral("szmc"), u("营业税")}});
        insertRow(QStringLiteral("dy_sz"), {{QStringLiteral("szbm"), QStringLiteral("10")},
                                            {QStringLiteral("szmc"), u("城市维护建设税")}});
        // Two items are named, for construction and for services. The city tax's item gets no
        // entry, which is why the declared total of 5400 is larger than the 5000 in the grid's
        // footer.
        insertRow(QStringLiteral("dy_sm"), {{QStringLiteral("smbm"), QStringLiteral("020100")},
                                            {QStringLiteral("smmc"), u("建筑业")}});
        insertRow(QStringLiteral("dy_sm"), {{QStringLiteral("smbm"), QStringLiteral("020200")},
                                            {QStringLiteral("smmc"), u("服务业")}});

        // The tables of the tax-collection side are created in the test database, because the
        // `[taxcollection]` section written above leads back to it.
        db().exec(QStringLiteral("create table DJ_SZDJHD (QY_ID varchar(20), SZBM varchar(10))"));
        db().exec(QStringLiteral("create table BM_SZ (SZBM varchar(10), SZMC varchar(60))"));
        // Code 02 is registered twice and after 10, so the picker has to drop the duplicate and
        // sort by code. The 03 of the second taxpayer must not appear for the first.
        for (const auto &[id, code] :
             {std::pair{kTaxpayer, "10"}, {kTaxpayer, "02"}, {kTaxpayer, "02"}, {kSecond, "03"}})
            insertRow(QStringLiteral("DJ_SZDJHD"),
                      {{QStringLiteral("QY_ID"), id}, {QStringLiteral("SZBM"), QString::fromLatin1(code)}});
        for (const auto &[code, name] :
             {std::pair{"02", "营业税"}, {"03", "企业所得税"}, {"10", "城市维护建设税"}})
            insertRow(QStringLiteral("BM_SZ"), {{QStringLiteral("SZBM"), QString::fromLatin1(code)},
                                                {QStringLiteral("SZMC"), u(name)}});
    }

    // A console whose installation names `taxCollection` as its tax-collection connection.
    void restartConsole(const QString &taxCollection)
    {
        // The section for the tax collection is appended after the markers are replaced, so its
        // text is left as passed in.
        writeInstallation(QStringLiteral("[servicebus]\nhost=127.0.0.1\nport=%1\nenvelopenamespace=%2\n"
                                         "targetnamespace=http://servicebus.local/\ntimeout=5\n")
                              .arg(stub.port())
                              .arg(kNamespace) +
                          taxCollection);
        // The assignment destroys the previous context once the new one is built. A form made on
        // the old context must be gone by then, so the last dialog test resets its form first.
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase()) << context->db().lastError().toStdString();
        shell::LoginState &login = context->login();
        // The login belongs to the context and has to be filled again after each restart. With the
        // own office as the sole one to operate, `kElsewhere` can be refused.
        login.currentOperatorCode = kOperator;
        login.currentOperatorUnit = kOwnOffice;
        login.operateOffices = shell::OfficeList({kOwnOffice});
        login.canOperate = true;
    }

    void grant(const QString &number, const QString &kind, const QDate &from, const QDate &to)
    {
        // The state 01 is the one a suspension changes to 02; the suspension test reads the column
        // back.
        insertRow(QStringLiteral("dy_kpzg"), {{QStringLiteral("rdwdh"), number},
                                              {QStringLiteral("qy_id"), kTaxpayer},
                                              {QStringLiteral("fplxbm"), kind},
                                              {QStringLiteral("yxrqq"), DbSession::dateValue(from)},
                                              {QStringLiteral("yxrqz"), DbSession::dateValue(to)},
                                              {QStringLiteral("syzt"), QStringLiteral("01")}});
    }

    void invoice(const QString &id, const char *kind, const QDateTime &when, double amount,
                 const char *state = "01")
    {
        // Numbers start at 1 in each test, as each test gets its own fixture object. The third
        // invoice becomes FP3 with the number 00000003.
        ++m_invoiceNo;
        insertRow(QStringLiteral("fp_fptkzb"),
                  {{QStringLiteral("kpwdh"), QStringLiteral("FP%1").arg(m_invoiceNo)},
                   {QStringLiteral("qy_id"), id},
                   {QStringLiteral("skdwmc"), u("甲建筑公司")},
                   {QStringLiteral("fkdw"), u("付款单位%1").arg(m_invoiceNo)},
                   {QStringLiteral("kprq"), DbSession::dateTimeValue(when)},
                   {QStringLiteral("fplxbm"), QString::fromLatin1(kind)},
                   {QStringLiteral("fpdm"), QStringLiteral("141000000001")},
                   {QStringLiteral("fphm"), QStringLiteral("%1").arg(m_invoiceNo, 8, 10, QLatin1Char('0'))},
                   {QStringLiteral("kpje"), amount},
                   {QStringLiteral("fpztbj"), QString::fromLatin1(state)}});
    }

    // Types the id and presses Enter, which leaves the field for the rate.
    void enterTaxpayer(const QString &id)
    {
        // The keys are added to what the field holds, so a test that changes the taxpayer clears
        // the field first. A failed assertion here leaves this helper, not the calling test.
        ASSERT_TRUE(testing_support::focusForRealClicks(form.get(), edit("ed_qyid")));
        QTest::keyClicks(edit("ed_qyid"), id);
        QTest::keyClick(edit("ed_qyid"), Qt::Key_Return);
    }

    void setSpan(int year1, int month1, int year2, int month2)
    {
        control<QSpinBox>("spe_year1")->setValue(year1);
        control<QSpinBox>("spe_month1")->setValue(month1);
        control<QSpinBox>("spe_year2")->setValue(year2);
        control<QSpinBox>("spe_month2")->setValue(month2);
    }

    // The span of the fixture: November of last year to February of this one.
    void extract(const QStringList &scenarios)
    {
        // The scenarios are queued before the click because the first request goes out during it.
        // The click returns when the run has ended, so callers read the totals and the tables
        // straight after.
        setSpan(year - 1, 11, year, 2);
        stub.queueScenarios(scenarios);
        QTest::mouseClick(button("sb_check"), Qt::LeftButton);
    }

    void calculate(const QString &rate)
    {
        // The old rate is cleared first; otherwise a second call would append its digits to those
        // of the first.
        QLineEdit *sl = edit("ed_sl");
        sl->setFocus();
        sl->clear();
        QTest::keyClicks(sl, rate);
        QTest::mouseClick(button("sb_calc"), Qt::LeftButton);
    }

    QTreeWidget *kinds() { return control<QTreeWidget>("lv_fplx"); }
    platform::ResultGrid *grid(const char *name) { return control<platform::ResultGrid>(name); }
    int declarationRows(const QString &id)
    {
        // Counts what is stored, not what the grid lists. A `comparison` reply stores three rows,
        // so two such months give 6, while the grid shows 4.
        return db()
            .scalar(QStringLiteral("select count(*) from tax_sbzs where nsrsbh=:id"),
                    {{QStringLiteral("id"), id}})
            .toInt();
    }

    // Fixed when the fixture is constructed, so the invoices, the span and the expected messages
    // of one test use the same year.
    const int year = QDate::currentDate().year();
    int m_invoiceNo = 0;
    // One scenario for each month of the span: declarations for November and January, nothing for
    // December and February.
    const QStringList kTwoDeclaredMonths{QStringLiteral("comparison"), QStringLiteral("nodata"),
                                         QStringLiteral("comparison"), QStringLiteral("nodata")};
};

// The span runs across the year end month by month; the taxpayer's earlier declarations are
// replaced, another taxpayer's stay; both grids show their side with footers.
TEST_F(DeclaredTaxComparisonTest, ExtractionFetchesEachMonthAndShowsBothSides)
{
    EXPECT_EQ(form->windowTitle(), u("纳税申报与发票开票数据比对"));
    EXPECT_FALSE(button("sb_calc")->isEnabled());
    EXPECT_FALSE(button("sb_stop")->isEnabled());
    // Leftovers of an earlier run. If the 999 stayed, the taxpayer would have 7 rows and the total
    // would be 6399.00; the second taxpayer's row must still be there afterwards.
    for (const auto &[id, se] : {std::pair{kTaxpayer, 999.0}, {kSecond, 1.0}})
        insertRow(QStringLiteral("tax_sbzs"), {{QStringLiteral("nsrsbh"), id}, {QStringLiteral("se"), se}});
    enterTaxpayer(kTaxpayer);
    EXPECT_EQ(edit("ed_dwmc")->text(), u("甲建筑公司"));
    // Three kinds for three grants, so the expired one counts here too. Kind 261 comes first
    // although the grant of kind 400 was inserted before it.
    ASSERT_EQ(kinds()->topLevelItemCount(), 3);
    EXPECT_EQ(kinds()->topLevelItem(0)->text(1), u("建筑安装业窗口发票"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(kinds()->topLevelItem(i)->checkState(0), Qt::Checked);
    ASSERT_TRUE(button("sb_check")->isEnabled());

    // While a month is asked for, the window goes on with its events and names the month.
    QString progress;
    // The reply takes 300 ms and the timer fires after 100 ms, so the message is read while the
    // first month is still awaited. The timer can fire then only if the form keeps processing
    // events; a blocking wait would leave `progress` without that month's text.
    stub.setReplyDelayMs(300);
    QTimer::singleShot(100, [&] { progress = control<QStatusBar>("sb_ts")->currentMessage(); });
    extract(kTwoDeclaredMonths);
    stub.setReplyDelayMs(0);
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
    EXPECT_EQ(progress, u("正在提取%1年11月的申报数据（第1个月，共4个月）").arg(year - 1));
    EXPECT_TRUE(control<QStatusBar>("sb_ts")->currentMessage().isEmpty());

    const struct
    {
        int year;
        int month;
    } months[] = {{year - 1, 11}, {year - 1, 12}, {year, 1}, {year, 2}};
    ASSERT_EQ(stub.requests().size(), 4);
    // Each request must cover a whole calendar month: the first asks for November 1 to November
    // 30, the last ends on February 28 or 29. The fragment is matched as one string, so the order
    // of the elements is checked along with their values.
    for (int i = 0; i < 4; ++i) {
        const QDate first(months[i].year, months[i].month, 1);
        const QString expected =
            QStringLiteral("<NSRSBH>") + kTaxpayer + QStringLiteral("</NSRSBH><SSSQ_Q>") +
            first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("</SSSQ_Q><SSSQ_Z>") +
            QDate(first.year(), first.month(), first.daysInMonth()).toString(QStringLiteral("yyyy-MM-dd")) +
            QStringLiteral("</SSSQ_Z><ZSXM_DM>02</ZSXM_DM><ZSPM_DM/><WTDZ_BZ/>");
        EXPECT_TRUE(stub.requests().at(i).envelope.contains(expected))
            << stub.requests().at(i).envelope.toStdString();
    }

    EXPECT_EQ(declarationRows(kTaxpayer), 6);
    EXPECT_EQ(declarationRows(kSecond), 1);
    // Two rows match, one from each month with declarations, and the first is read without an
    // order. That is enough because both months got the same reply.
    QSqlQuery q =
        db().exec(QStringLiteral("select xssr,kssl,nsr_swjg_dm,sl,se,sssq_q,sssq_z,yskm_dm,hymx_dm "
                                 "from tax_sbzs where nsrsbh=:id and zspm_dm=:pm"),
                  {{QStringLiteral("id"), kTaxpayer}, {QStringLiteral("pm"), QStringLiteral("020100")}});
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 50000.00);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 50000.00);
    EXPECT_EQ(q.value(2).toString(), kOwnOffice);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 0.03);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 1500.00);
    // The period stored is the one in the reply, May 2024, and not the month that was asked for.
    EXPECT_EQ(DbSession::toDateTime(q.value(5)).date(), QDate(2024, 5, 1));
    EXPECT_EQ(DbSession::toDateTime(q.value(6)).date(), QDate(2024, 5, 31));
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("101020100"));
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("4700"));
    // Releases the result set, which still has an unread row, before the connection is used again.
    q.finish();
    // The blank XSSR counts as 0.
    EXPECT_EQ(db().scalar(QStringLiteral("select max(xssr) from tax_sbzs where zspm_dm=:pm"),
                          {{QStringLiteral("pm"), QStringLiteral("020200")}})
                  .toDouble(),
              0.0);

    // Valid invoices of the four months, all kinds ticked: 60000 + 40000 + 20000.
    EXPECT_EQ(edit("ed_fp")->text(), QStringLiteral("120000.00"));
    platform::ResultGrid *invoices = grid("DBGridEh_fpkp");
    // The order is by invoice date: November, January 15, February. The kinds checked below follow
    // it, with the real-estate invoice in the middle.
    EXPECT_EQ(shownAmounts(invoices, 7), (QList<double>{60000, 20000, 40000}));
    EXPECT_EQ(shownColumn(invoices, 0), (QStringList{kTaxpayer, kTaxpayer, kTaxpayer}));
    EXPECT_EQ(shownColumn(invoices, 3),
              (QStringList{u("建筑安装业窗口发票"), u("销售不动产发票"), u("建筑安装业窗口发票")}));
    EXPECT_EQ(invoices->footerText(0), u("合计"));
    EXPECT_EQ(invoices->footerText(1), QStringLiteral("3"));
    EXPECT_EQ(invoices->footerText(7), QStringLiteral("120000.00"));

    // Declared: two months of 1500 + 1000 + 200; the city tax's item is not in the code
    // tables, so it counts but is not listed.
    EXPECT_EQ(edit("ed_sb")->text(), QStringLiteral("5400.00"));
    platform::ResultGrid *declarations = grid("DBGridEh_sbkp");
    // The footers are read after this wait, since the grid's totals may arrive later than its
    // rows.
    ASSERT_TRUE(testing_support::waitForTotals(*declarations));
    // Rows are grouped by item, not by month, so the two construction rows come before the two for
    // services. The footer adds up 2 x (1500 + 1000) = 5000.00, without the city tax's 2 x 200.
    EXPECT_EQ(shownColumn(declarations, 0),
              (QStringList{u("营业税"), u("营业税"), u("营业税"), u("营业税")}));
    EXPECT_EQ(shownColumn(declarations, 1),
              (QStringList{u("建筑业"), u("建筑业"), u("服务业"), u("服务业")}));
    EXPECT_EQ(declarations->footerText(0), u("合计"));
    EXPECT_EQ(declarations->footerText(1), QStringLiteral("4"));
    EXPECT_EQ(declarations->footerText(6), QStringLiteral("5000.00"));
    // A finished extraction opens the way to the calculation; the suspension stays closed until a
    // rate has been applied.
    EXPECT_TRUE(button("sb_calc")->isEnabled());
    EXPECT_FALSE(button("sb_stop")->isEnabled());

    // A second extraction replaces the rows and starts the declared total again.
    extract({QStringLiteral("nodata")});
    // With no declarations in any month the old six rows are gone and nothing replaces them. The
    // total reads 0.00 after such a completed run, while a failed run leaves a plain 0.
    EXPECT_EQ(declarationRows(kTaxpayer), 0);
    EXPECT_EQ(edit("ed_sb")->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(grid("DBGridEh_sbkp")->hasRows());
    EXPECT_FALSE(button("sb_calc")->isEnabled());
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
}

// The ticked invoice kinds narrow the invoices; none ticked and a reversed span are refused
// before anything is asked.
TEST_F(DeclaredTaxComparisonTest, InvoiceKindsAndSpanAreCheckedBeforeTheService)
{
    enterTaxpayer(kTaxpayer);
    // Item 1 is kind 361, so its 20000 drops out and 120000 becomes 100000.
    kinds()->topLevelItem(1)->setCheckState(0, Qt::Unchecked); // 销售不动产发票
    extract({QStringLiteral("nodata")});
    EXPECT_EQ(edit("ed_fp")->text(), QStringLiteral("100000.00"));
    EXPECT_EQ(shownAmounts(grid("DBGridEh_fpkp"), 7), (QList<double>{60000, 40000}));

    // In the second case the start is later by its year, while its month 3 is smaller than 12. A
    // check on the months alone would let it pass.
    const struct
    {
        const char *why;
        bool tickNone;
        int year1, month1, year2, month2;
        const char *message;
    } refusals[] = {
        {"no kind", true, year, 1, year, 1, "请选择需要比对的发票类型！"},
        {"start after end", false, year, 3, year - 1, 12, "起始日期应小于结束日期！"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.why);
        prompter.clear();
        stub.clearRequests();
        // Sets the ticks on every pass, so the second case does not inherit the empty selection of
        // the first and is refused for its dates.
        for (int i = 0; i < kinds()->topLevelItemCount(); ++i)
            kinds()->topLevelItem(i)->setCheckState(0, r.tickNone ? Qt::Unchecked : Qt::Checked);
        setSpan(r.year1, r.month1, r.year2, r.month2);
        // Presses the button directly, because `extract()` would put the fixture's own span back.
        QTest::mouseClick(button("sb_check"), Qt::LeftButton);
        EXPECT_EQ(prompter.texts, QStringList{u(r.message)});
        EXPECT_TRUE(stub.requests().isEmpty());
    }

    // An equal start and end is one month.
    prompter.clear();
    // The last refusal left every kind ticked, so the January invoice of kind 361 counts with its
    // 20000. The 5000 of January 16 stays out because of its state.
    setSpan(year, 1, year, 1);
    QTest::mouseClick(button("sb_check"), Qt::LeftButton);
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
    EXPECT_EQ(stub.requests().size(), 1);
    EXPECT_EQ(edit("ed_fp")->text(), QStringLiteral("20000.00"));
}

// A failed month, or a reply that is neither declarations nor none, ends the extraction with a
// message naming the month; it is not taken for a month with nothing declared, and what the
// run fetched before it is not kept, so nothing can be calculated.
TEST_F(DeclaredTaxComparisonTest, AnErrorReplyEndsTheExtractionWithAMessage)
{
    enterTaxpayer(kTaxpayer);
    for (const char *scenario : {"status1", "status2", "error", "fault"}) {
        SCOPED_TRACE(scenario);
        prompter.clear();
        stub.clearRequests();
        // November succeeds and December fails. Two scenarios are enough since January and
        // February must not be asked for, which the request count of 2 confirms.
        extract({QStringLiteral("comparison"), QString::fromLatin1(scenario)});
        ASSERT_EQ(prompter.texts.size(), 1);
        EXPECT_TRUE(prompter.last().startsWith(u("%1年12月的申报数据查询").arg(year - 1)))
            << prompter.last().toStdString();
        EXPECT_EQ(stub.requests().size(), 2);
        // November's reply held three rows; finding none shows that they were dropped with the
        // failed run, so a partial total cannot be compared.
        EXPECT_EQ(declarationRows(kTaxpayer), 0);
        EXPECT_EQ(edit("ed_sb")->text(), QStringLiteral("0"));
        EXPECT_FALSE(grid("DBGridEh_sbkp")->hasRows());
        EXPECT_FALSE(button("sb_calc")->isEnabled());
    }
}

// Invoiced 120000.00 against 5400.00 declared: the difference at each rate, and the
// suspension offered from one tenth of the declared tax on (540.00) and only with the right.
TEST_F(DeclaredTaxComparisonTest, CalculationShowsTheDifferenceAndOffersTheSuspension)
{
    enterTaxpayer(kTaxpayer);
    extract(kTwoDeclaredMonths);
    ASSERT_TRUE(button("sb_calc")->isEnabled());

    // No rate has been typed yet, so the calculation asks for one. This stays the single message
    // of the whole test, as the check at the end confirms.
    QTest::mouseClick(button("sb_calc"), Qt::LeftButton);
    EXPECT_EQ(prompter.texts, QStringList{u("请输入税率")});

    // The tax due is 120000 times the rate, less the 5400 declared. At 0.0495 that is 5940 - 5400
    // = 540, one tenth exactly and still offered; at 0.0494 it is 528 and not offered. A zero
    // difference is shown as .00, without a leading zero, and has a verdict of its own.
    const struct
    {
        const char *rate;
        const char *difference;
        const char *verdict;
        bool offered;
    } cases[] = {
        {"0.05", "600.00", "少交：", true},    // 6000 due
        {"0.0495", "540.00", "少交：", true},  // exactly one tenth
        {"0.0494", "528.00", "少交：", false}, // just under
        {"0.045", ".00", "比对结果", false},   {"0.04", "-600.00", "多交：", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        calculate(QString::fromLatin1(c.rate));
        EXPECT_EQ(edit("ed_jg")->text(), QString::fromLatin1(c.difference));
        EXPECT_EQ(control<QLabel>("lb_jg")->text(), u(c.verdict));
        EXPECT_EQ(button("sb_stop")->isEnabled(), c.offered);
    }

    // The right is withdrawn while the form is open and takes effect at the next calculation. The
    // difference is still shown; just the suspension is held back.
    context->login().canOperate = false;
    calculate(QStringLiteral("0.05"));
    EXPECT_EQ(edit("ed_jg")->text(), QStringLiteral("600.00"));
    EXPECT_FALSE(button("sb_stop")->isEnabled());

    // Another taxpayer typed in: nothing compared is left to calculate or suspend.
    context->login().canOperate = true;
    // Offers the suspension again first, so that the edit below is seen to take it away.
    calculate(QStringLiteral("0.05"));
    ASSERT_TRUE(button("sb_stop")->isEnabled());
    edit("ed_qyid")->setFocus();
    // One deleted character makes the id a different one. The figures on the form belong to the
    // former taxpayer, so the buttons that act on them are disabled along with the extraction.
    QTest::keyClick(edit("ed_qyid"), Qt::Key_Backspace);
    EXPECT_FALSE(button("sb_stop")->isEnabled());
    EXPECT_FALSE(button("sb_calc")->isEnabled());
    EXPECT_FALSE(button("sb_check")->isEnabled());
    EXPECT_EQ(prompter.texts, QStringList{u("请输入税率")});
}

// The suspension takes the first grant active today, whatever its kind, and logs that grant's
// kind; with none left it changes nothing and says nothing.
TEST_F(DeclaredTaxComparisonTest, SuspensionSuspendsTheActiveGrantAndLogsItsKind)
{
    enterTaxpayer(kTaxpayer);
    extract(kTwoDeclaredMonths);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // The log number is BD, the operator's code, the day and a five-digit running number. The two
    // suspensions use 7 and 8, and the operator's counter reads 9 afterwards, so it holds the next
    // number to give out.
    const struct
    {
        const char *grant;
        const char *kind;
        const char *number;
    } expected[] = {{"ZG001", "261", "00007"}, {"ZG002", "361", "00008"}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.grant);
        prompter.clear();
        // Each suspension needs a new calculation, because the button is disabled after use. By
        // the second pass ZG001 has the state 02, so the choice falls on ZG002.
        calculate(QStringLiteral("0.05"));
        ASSERT_TRUE(button("sb_stop")->isEnabled());
        QTest::mouseClick(button("sb_stop"), Qt::LeftButton);
        EXPECT_EQ(prompter.texts, QStringList{u("开票资格修改成功！")});
        EXPECT_FALSE(button("sb_stop")->isEnabled());
        const QString wdh = QStringLiteral("BD") + kOperator + today + QString::fromLatin1(e.number);
        QSqlQuery q = db().exec(
            QStringLiteral("select qy_id,fplxbm,ggztbz,czybm,rdwdh,rdlx,rdrq from fp_kpzg_rz where wdh=:wdh"),
            {{QStringLiteral("wdh"), wdh}});
        ASSERT_TRUE(q.next()) << wdh.toStdString();
        EXPECT_EQ(q.value(0).toString(), kTaxpayer);
        EXPECT_EQ(q.value(1).toString(), QString::fromLatin1(e.kind));
        EXPECT_EQ(q.value(2).toString(), u("实申报金额小于应申报金额数据！"));
        EXPECT_EQ(q.value(3).toString(), kOperator);
        EXPECT_EQ(q.value(4).toString(), QString::fromLatin1(e.grant));
        EXPECT_EQ(q.value(5).toString(), QStringLiteral("01"));
        EXPECT_EQ(DbSession::toDateTime(q.value(6)).date(), QDate::currentDate());
        EXPECT_EQ(column(QStringLiteral("select syzt from dy_kpzg where rdwdh=:r"),
                         {{QStringLiteral("r"), QString::fromLatin1(e.grant)}}),
                  QStringLiteral("02"));
    }
    // The expired grant keeps its state, so the dates were looked at and not the state alone.
    EXPECT_EQ(column(QStringLiteral("select syzt from dy_kpzg where rdwdh=:r"),
                     {{QStringLiteral("r"), QStringLiteral("ZG000")}}),
              QStringLiteral("01")); // expired yesterday

    // ZG001 and ZG002 are suspended and ZG000 has expired, so the click finds nothing to change.
    // The log stays at two rows and the counter at 9: a suspension without a grant uses up no
    // number.
    prompter.clear();
    calculate(QStringLiteral("0.05"));
    QTest::mouseClick(button("sb_stop"), Qt::LeftButton);
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
    EXPECT_EQ(count(QStringLiteral("fp_kpzg_rz")), 2);
    EXPECT_EQ(
        column(QStringLiteral("select czybh from dy_czy where czybm=:c"), {{QStringLiteral("c"), kOperator}}),
        QStringLiteral("9"));
    EXPECT_FALSE(button("sb_stop")->isEnabled());
}

// The taxpayer picker finds by name and picks by the id column; the tax-kind picker lists the
// kinds registered for the taxpayer once each and narrows the declared side to those ticked.
TEST_F(DeclaredTaxComparisonTest, PickersHandBackTheTaxpayerAndTheTaxKinds)
{
    ASSERT_TRUE(testing_support::focusForRealClicks(form.get(), edit("ed_qyid")));
    // The timer is set before the click because the modal picker holds the click until it closes.
    // The lambda runs inside the picker's event loop; a failed assertion in it ends the lambda,
    // not the test.
    QTimer::singleShot(0, [] {
        auto *picker = qobject_cast<taxpayers::TForm_sjbd_qyid *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), u("选择比对对象"));
        // The text matches two of the three names; 丙商贸公司 does not contain it.
        picker->findChild<QLineEdit *>(QStringLiteral("ed_dwmc"))->setText(u("建筑"));
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("sb_find")), Qt::LeftButton);
        auto *found = picker->findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_dwmc"));
        ASSERT_EQ(shownColumn(found, 0), (QStringList{kTaxpayer, kSecond}));
        EXPECT_EQ(shownColumn(found, 1), (QStringList{u("甲建筑公司"), u("乙建筑公司")}));
        testing_support::doubleClickRow(found, 0, 1); // the name picks nothing
        ASSERT_TRUE(picker->isVisible());
        testing_support::doubleClickRow(found, 0, 0);
    });
    QTest::mouseClick(button("bsSkinButton1"), Qt::LeftButton);
    EXPECT_EQ(edit("ed_qyid")->text(), kTaxpayer);
    EXPECT_EQ(edit("ed_dwmc")->text(), u("甲建筑公司"));
    // Picking has to load the invoice kinds and open the extraction just as typing the id does.
    EXPECT_EQ(kinds()->topLevelItemCount(), 3);
    EXPECT_TRUE(button("sb_check")->isEnabled());

    QTimer::singleShot(0, [] {
        auto *picker = qobject_cast<taxpayers::TForm_sjbd_sz *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), u("请选择开票申报所需比对的税种"));
        auto *list = picker->findChild<QTreeWidget *>(QStringLiteral("lv_sz"));
        // Three registrations of this taxpayer become two rows, since 02 was entered twice. They
        // come in code order, not in the order of insertion.
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("02"));
        EXPECT_EQ(list->topLevelItem(0)->text(1), u("营业税"));
        EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("10"));
        // Ticks both rows and then takes the second away, which leaves 02 as the choice handed
        // back.
        picker->findChild<QCheckBox *>(QStringLiteral("cb_all"))->click();
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("sb_save")), Qt::LeftButton);
    });
    control<QCheckBox>("cb_sz")->click();
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
    extract(kTwoDeclaredMonths);
    EXPECT_EQ(edit("ed_sb")->text(), QStringLiteral("5000.00")); // the city tax left out
    // The choice of tax kinds narrows the total, 5400 less 2 x 200, but not what is stored: the
    // city tax's rows are still among the six.
    EXPECT_EQ(declarationRows(kTaxpayer), 6);

    // Another office's taxpayer is refused.
    prompter.clear();
    // `enterTaxpayer()` does not clear the field, so without this the new id would be added to the
    // one already there.
    edit("ed_qyid")->clear();
    enterTaxpayer(kElsewhere);
    EXPECT_EQ(prompter.texts, QStringList{u("您没有该户的操作权限！")});
    EXPECT_TRUE(edit("ed_dwmc")->text().isEmpty());
    EXPECT_FALSE(button("sb_check")->isEnabled());
}

// Without the tax-collection database the picker says so and can still be left; the
// comparison goes on over every tax kind.
TEST_F(DeclaredTaxComparisonTest, UnreachableTaxCollectionDatabaseIsReported)
{
    // The form was built on the context that the restart replaces, so it goes first and is made
    // again on the new one.
    form.reset();
    restartConsole(QStringLiteral("[taxcollection]\ndriver=QODBC\ndatabase=\n"));
    form = std::make_unique<taxpayers::TForm_sjbd>(*context);
    enterTaxpayer(kTaxpayer);
    // Set as the last step of the lambda. It proves that the picker opened and could be closed,
    // which a failed assertion inside the lambda would prevent.
    bool pickerLeft = false;
    QTimer::singleShot(0, [&pickerLeft] {
        auto *picker = qobject_cast<taxpayers::TForm_sjbd_sz *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->findChild<QTreeWidget *>(QStringLiteral("lv_sz"))->topLevelItemCount(), 0);
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("sb_close")), Qt::LeftButton);
        pickerLeft = true;
    });
    control<QCheckBox>("cb_sz")->click();
    EXPECT_TRUE(pickerLeft);
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.last().contains(u("征管数据库无法连接"))) << prompter.last().toStdString();

    prompter.clear();
    QApplication::setActiveWindow(form.get());
    extract(kTwoDeclaredMonths);
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
    // No choice was made in the empty picker, so the city tax counts again and the total is the
    // full 5400.00.
    EXPECT_EQ(edit("ed_sb")->text(), QStringLiteral("5400.00"));
}

// The rule of the suspension on the figures of the description: 100000.00 at 0.05 against
// 4500.00 declared reaches one tenth, against 4545.46 it does not; nothing declared offers none.
TEST(DeclaredTaxComparison, SuspensionIsOfferedFromOneTenthOfTheDeclaredTax)
{
    // One tenth of 4545.46 is 454.546, just above the difference of 454.54, while 10.00 against
    // 100.00 meets the limit exactly. With nothing declared the tenth is 0 and any shortfall would
    // reach it, so that case needs a rule of its own. The row without the right repeats the first
    // one's figures, so the right alone changes the result.
    const struct
    {
        double invoiced, rate, declared;
        bool canOperate;
        double difference;
        const char *verdict;
        bool offered;
    } cases[] = {
        {100000.00, 0.05, 4500.00, true, 500.00, "少交：", true},
        {100000.00, 0.05, 4545.46, true, 454.54, "少交：", false},
        {110.00, 1.0, 100.00, true, 10.00, "少交：", true},
        {100000.00, 0.05, 4500.00, false, 500.00, "少交：", false},
        {100000.00, 0.05, 0.00, true, 5000.00, "少交：", false},
        {100.00, 0.05, 5.00, true, 0.00, "比对结果", false},
    };
    for (const auto &c : cases) {
        const taxpayers::Comparison result =
            taxpayers::compareDeclared(c.invoiced, c.rate, c.declared, c.canOperate);
        EXPECT_DOUBLE_EQ(result.difference, c.difference) << c.declared;
        EXPECT_EQ(result.verdict, u(c.verdict)) << c.declared;
        EXPECT_EQ(result.suspensionOffered, c.offered) << c.declared << " " << c.canOperate;
    }
}

} // namespace
