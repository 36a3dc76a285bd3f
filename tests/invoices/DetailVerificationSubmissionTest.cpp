#include "tests/invoices/DetailVerificationFixture.h"

#include "invoices/DetailVerification.h"
#include "tests/support/AnotherConsole.h"

#include <QRegularExpression>

namespace {

using testing_support::DetailVerificationTest;

const QString kAccepted = QStringLiteral("提交大集中系统查验成功！");
const QString kFailed = QStringLiteral("提交大集中系统查验失败！");

QString between(const QString &text, const QString &open, const QString &close)
{
    const qsizetype from = text.indexOf(open);
    const qsizetype to = text.indexOf(close, from);
    return from < 0 || to < 0 ? QString() : text.mid(from + open.size(), to - from - open.size());
}

class DetailSubmissionTest : public DetailVerificationTest
{
protected:
    // A batch of two invoices of last month, generated and selected; its key.
    QString selectedBatchOfTwo()
    {
        invoices(kTaxpayer, lastMonth, 2);
        query(kTaxpayer);
        generate(lastMonth);
        return selectBatch(lastMonth);
    }
    // Submits the selected batch while another console runs `write` as the central system takes
    // its time to answer; the other console's error, empty when it wrote.
    QString submitWhileAnotherConsoleWrites(const std::function<void(platform::DbSession &)> &write)
    {
        stub.setReplyDelayMs(800);
        prompter.clear();
        const QString error =
            testing_support::writeMeanwhile(params(), write, [&] { button("sb_out")->click(); });
        stub.setReplyDelayMs(0);
        return error;
    }
    // The number of invoice items of each request the stand-in received.
    QList<int> itemsPerRequest()
    {
        QList<int> out;
        for (const auto &r : stub.requests())
            out << int(r.envelope.count(QStringLiteral("<QSHM>")));
        return out;
    }
    QStringList channels()
    {
        QStringList out;
        for (const auto &r : stub.requests())
            out << between(r.envelope, QStringLiteral("<channel_id>"), QStringLiteral("</channel_id>"));
        return out;
    }
};

// Up to 20 lines go in one request; more go in requests of 20 on the channel for chunks, and
// every accepted reply says so before the submission does.
TEST_F(DetailSubmissionTest, SendsTheBatchInRequestsOfTwentyLines)
{
    const struct
    {
        int lines;
        QList<int> requests;
        const char *channel;
    } cases[] = {
        {20, {20}, "L0QNDRV"},
        {21, {20, 1}, "L0PMVB"},
        {41, {20, 20, 1}, "L0PMVB"},
    };
    int back = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        const shell::YearMonth month = monthsBack(back++);
        invoices(kTaxpayer, month, c.lines);
        query(kTaxpayer);
        generate(month);
        stub.clearRequests();
        prompter.clear();
        submit(month);
        EXPECT_EQ(itemsPerRequest(), c.requests);
        EXPECT_EQ(channels(), QStringList(c.requests.size(), QString::fromLatin1(c.channel)));
        EXPECT_EQ(prompter.texts, QStringList(c.requests.size() + 1, kAccepted));
        EXPECT_EQ(batchFlag(month), QStringLiteral("1"));
        // The tree is built again and the buttons follow: nothing is selected to act on.
        EXPECT_FALSE(button("sb_out")->isEnabled());
        EXPECT_FALSE(button("sb_cancel")->isEnabled());
        EXPECT_EQ(control<platform::ResultGrid>("DBGridEh_bymx")->rowCount(), 0);
        EXPECT_EQ(tree()->currentItem(), nullptr);
        EXPECT_TRUE(batchCaptions().contains(
            QStringLiteral("%1%2").arg(month.year).arg(month.month, 2, 10, QLatin1Char('0'))));

        // A submitted batch is not sent again.
        stub.clearRequests();
        submit(month);
        EXPECT_EQ(prompter.last(), QStringLiteral("该数据已提交大集中系统，不允许操作!"));
        EXPECT_TRUE(stub.requests().isEmpty());
    }
}

// The first request the central system does not accept ends the submission: no later chunk is
// sent and the batch stays unsubmitted, to be submitted again in full.
TEST_F(DetailSubmissionTest, ARefusedChunkLeavesTheBatchUnsubmitted)
{
    invoices(kTaxpayer, lastMonth, 41);
    query(kTaxpayer);
    generate(lastMonth);
    const struct
    {
        const char *reply;
        QString shown; // what the reply check says before the failure
    } cases[] = {
        {"nodata", QStringLiteral("查询无数据1")},
        {"error", QStringLiteral("查询出现异常")},
        {"status1", QString()},
        {"fault", QString()},
        {"malformed", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        stub.clearRequests();
        prompter.clear();
        stub.queueScenarios({QStringLiteral("ok"), QString::fromLatin1(c.reply)});
        submit(lastMonth);
        EXPECT_EQ(itemsPerRequest(), (QList<int>{20, 20}));
        ASSERT_GE(prompter.texts.size(), 2);
        EXPECT_EQ(prompter.texts.first(), kAccepted);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(prompter.texts.at(1), c.shown);
        }
        EXPECT_TRUE(prompter.last().startsWith(kFailed)) << prompter.last().toStdString();
        EXPECT_EQ(batchFlag(lastMonth), QStringLiteral("0"));
    }

    stub.clearRequests();
    submit(lastMonth);
    EXPECT_EQ(itemsPerRequest(), (QList<int>{20, 20, 1}));
    EXPECT_EQ(prompter.last(), kAccepted);
    EXPECT_EQ(batchFlag(lastMonth), QStringLiteral("1"));
    // The second request starts with the 21st invoice.
    ASSERT_EQ(stub.requests().size(), 3);
    EXPECT_EQ(between(stub.requests().at(1).envelope, QStringLiteral("<QSHM>"), QStringLiteral("</QSHM>")),
              QStringLiteral("00000021"));
}

// While the central system answers no transaction is open: another console cancels the batch
// meanwhile at once, and the accepted reply then marks nothing.
TEST_F(DetailSubmissionTest, ABatchCancelledWhileTheCentralSystemAnswersIsNotMarked)
{
    const QString key = selectedBatchOfTwo();
    ASSERT_FALSE(key.isEmpty());
    const QString otherError = submitWhileAnotherConsoleWrites([&](platform::DbSession &other) {
        invoices::cancelDetailBatch(other, kTaxpayer, QStringLiteral("261"), key,
                                    shell::OfficeList({kOwnOffice}));
    });
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_EQ(prompter.texts,
              (QStringList{kAccepted, kFailed + QStringLiteral("\n该数据已提交大集中系统，不允许操作!")}));
    EXPECT_EQ(count(QStringLiteral("fp_fpbyzb")), 0);
    EXPECT_EQ(column(QStringLiteral("select max(cjbj) from fp_fptkzb")), QStringLiteral("01"));
}

// Another console submits the same batch while the central system answers: this console's
// submission is told the batch is submitted already, instead of marking it a second time.
TEST_F(DetailSubmissionTest, ABatchSubmittedByAnotherConsoleMeanwhileIsNotMarkedAgain)
{
    const QString key = selectedBatchOfTwo();
    ASSERT_FALSE(key.isEmpty());
    const QString otherError = submitWhileAnotherConsoleWrites([&](platform::DbSession &other) {
        // The other console's submission was accepted first and marks the batch.
        other.exec(QStringLiteral("update fp_fpbyzb set bybj='1' where wdh_byzb=:k"), {{"k", key}});
    });
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_EQ(prompter.texts,
              (QStringList{kAccepted, kFailed + QStringLiteral("\n该数据已提交大集中系统，不允许操作!")}));
    EXPECT_EQ(column(QStringLiteral("select bybj from fp_fpbyzb where wdh_byzb=:k"), {{"k", key}}),
              QStringLiteral("1"));
}

// The tax codes come from the submitting taxpayer's own approval; a taxpayer whose approval is
// gone is refused before anything is sent, not given the previous taxpayer's codes.
TEST_F(DetailSubmissionTest, ATaxpayerWithoutApprovalIsRefused)
{
    const QString other = QStringLiteral("141010100000012");
    addTaxpayer(other, QStringLiteral("乙公司"));
    invoices(kTaxpayer, lastMonth, 1);
    invoices(other, lastMonth, 1);
    query(other);
    generate(lastMonth);
    query(kTaxpayer);
    generate(lastMonth);
    submit(lastMonth);
    ASSERT_EQ(batchFlag(lastMonth), QStringLiteral("1"));
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_TRUE(stub.requests().at(0).envelope.contains(QStringLiteral("<ZSXM_DM>02</ZSXM_DM>")));

    db().exec(QStringLiteral("delete from dy_yphd where qy_id=:q"), {{QStringLiteral("q"), other}});
    stub.clearRequests();
    prompter.clear();
    query(other);
    submit(lastMonth);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("该纳税人的发票没有核定，无法进行报验！")});
    EXPECT_TRUE(stub.requests().isEmpty());
    EXPECT_EQ(batchFlag(lastMonth, other), QStringLiteral("0"));
}

// The request as the central system reads it, byte for byte: a normal, a voided and a
// red-letter invoice.
TEST_F(DetailSubmissionTest, TheRequestCarriesEveryLineAsTheCentralSystemReadsIt)
{
    const shell::YearMonth m = lastMonth;
    invoice(kTaxpayer, inMonth(m, 3), 1000.50);
    invoice(kTaxpayer, inMonth(m, 4), 500, "02");
    const QString red = invoice(kTaxpayer, inMonth(m, 7), -1000.50, "01", "1");
    insertRow(QStringLiteral("fp_hzfptk"), {{QStringLiteral("fpdm"), kCode},
                                            {QStringLiteral("fphm"), red},
                                            {QStringLiteral("yfpdm"), QStringLiteral("141011420000")},
                                            {QStringLiteral("yfphm"), QStringLiteral("00000077")},
                                            {QStringLiteral("qy_id"), kTaxpayer}});
    query(kTaxpayer);
    generate(m);
    submit(m);
    ASSERT_EQ(stub.requests().size(), 1);
    const QString envelope = stub.requests().at(0).envelope;

    const QString date = between(envelope, QStringLiteral("<tran_date>"), QStringLiteral("</tran_date>"));
    const QString time = between(envelope, QStringLiteral("<tran_time>"), QStringLiteral("</tran_time>"));
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}$")).match(date).hasMatch()) << date.toStdString();
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{9}$")).match(time).hasMatch()) << time.toStdString();
    const QString day =
        QDate::fromString(date, QStringLiteral("yyyyMMdd")).toString(QStringLiteral("yyyy-MM-dd"));
    const auto issued = [&m](int d) {
        return QDate(m.year, m.month, d).toString(QStringLiteral("yyyy-MM-dd"));
    };
    const QString ns = kNamespace;

    QString expected =
        "<?xml version=\"1.0\" encoding=\"GBK\"?> <service xmlns=\"" + ns +
        "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" + ns +
        "\"> <head> <tran_id>kelo.common.service.KeloServiceProvider.getFpcyxx</tran_id> "
        "<channel_id>L0QNDRV</channel_id> <tran_seq>L0QNDRV" +
        date + time + "</tran_seq> <tran_date>" + date + "</tran_date> <tran_time>" + time +
        "</tran_time> <file_path/> <rtn_code/> <rtn_meg/> <sessionId/> <code_type/> <is_code/> "
        "<encrypt_type/> <is_encrypt/> <expend/> </head> <body> <![CDATA[<TaxSession version=\"1.0\" "
        "name=\"\" cnName=\"\">";
    expected += " <HEAD> <NSRSBH>" + kTaxpayer + "</NSRSBH> <NSRDZDAH/> <NSRMC>dddd</NSRMC>  <CYRQ>" + day +
                "</CYRQ> <CZY_DM/> <SWJG_DM/>  </HEAD>";
    expected += " <FPTYXX> ";
    const struct
    {
        const char *number;
        const char *reversedCode;
        const char *reversedNumber;
        int day;
        const char *amount;
    } lines[] = {
        {"00000001", "", "", 3, "1000.5"},
        {"00000002", "", "", 4, "0"},
        {"00000003", "141011420000", "00000077", 7, "-1000.5"},
    };
    for (const auto &l : lines) {
        expected += " <ITEM> <FPZL_DM>000261</FPZL_DM> <FP_DM>" + kCode + "</FP_DM> <FS>1</FS> <QSHM>" +
                    l.number + "</QSHM> <ZZHM>" + l.number +
                    "</ZZHM> <SYXS>0</SYXS> <XMBM></XMBM> <BHC_FPZL_DM>000261</BHC_FPZL_DM> <BHC_FP_DM>" +
                    l.reversedCode + "</BHC_FP_DM> <BHC_FPHM>" + l.reversedNumber + "</BHC_FPHM></ITEM>";
    }
    expected += "</FPTYXX> <FPKJXX>";
    for (const auto &l : lines) {
        expected += " <ITEM> <ZSXM_DM>02</ZSXM_DM> <ZSPM_DM>0201</ZSPM_DM> <SSQQ>" + issued(l.day) +
                    "</SSQQ> <SSQZ>" + issued(l.day) + "</SSQZ> <TKJE>" + l.amount + "</TKJE> <YSJE>" +
                    l.amount + "</YSJE> <SYXS>0</SYXS> <XMBM></XMBM></ITEM>";
    }
    expected += "</FPKJXX></TaxSession>]]> </body> </service>";
    EXPECT_EQ(envelope, expected);
}

// The query confirmed the operate right; a right withdrawn while the window stays open stops every
// write inside its transaction, and nothing reaches the central system.
TEST_F(DetailSubmissionTest, AWithdrawnOperateRightStopsEveryWrite)
{
    const shell::YearMonth earlier = shell::previousMonth(QDate(lastMonth.year, lastMonth.month, 1));
    invoices(kTaxpayer, lastMonth, 3);
    invoices(kTaxpayer, earlier, 2);
    query(kTaxpayer);
    generate(lastMonth);
    ASSERT_EQ(prompter.last(), QStringLiteral("保存成功"));
    const QStringList before = rows(QStringLiteral("select wdh_byzb,bybj from fp_fpbyzb"));

    context->login().operateOffices = shell::OfficeList({QStringLiteral("14402000000")});
    const QString refused = QStringLiteral("\n您没有该户的操作权限！");
    prompter.clear();
    generate(earlier);
    EXPECT_EQ(prompter.last(), QStringLiteral("保存失败！") + refused);
    submit(lastMonth);
    EXPECT_EQ(prompter.last(), kFailed + refused);
    ASSERT_FALSE(selectBatch(lastMonth).isEmpty());
    button("sb_cancel")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("报验撤消失败！") + refused);

    EXPECT_EQ(rows(QStringLiteral("select wdh_byzb,bybj from fp_fpbyzb")), before);
    EXPECT_EQ(column(QStringLiteral("select count(*) from fp_fptkzb where cjbj='02'")), QStringLiteral("3"));
    EXPECT_TRUE(stub.requests().isEmpty());
}

} // namespace
