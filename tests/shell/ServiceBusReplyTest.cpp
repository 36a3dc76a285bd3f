/*
 * Checks how a reply text turns into a result the caller can act on. A reply holds a status and a
 * code in its head and records in its body; CheckReplyStatus combines them with the chosen reader
 * into an error, a message, or data. The readers differ in their messages and in how many records
 * they take, so the tests run the same text through several of them. ShowReplyCheck comes last in
 * that path and turns the result into a prompt, or into nothing.
 */
#include "shell/ServiceBusReply.h"

#include "support/RecordingPrompter.h"

#include <gtest/gtest.h>

using namespace shell;

namespace {

// Builds a reply with the given status and code as the first two head elements and a third that
// should have no effect. The arguments are filled in by one arg() call, so a percent sign inside
// the records would not be taken for a placeholder. Without records the body is empty.
QString reply(const QString &status, const QString &code, const QString &records = QString())
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"GBK\"?><service><head><a>%1</a><b>%2</b><c>x</c></head>"
               "<body>%3</body></service>")
        .arg(status, code, records);
}

// The nesting matters: the body holds a list, the list holds records, and a record holds the
// fields.
const QString kOneRecord =
    QStringLiteral("<list><r><NSRSBH>410101000012345</NSRSBH><NSRMC>某公司</NSRMC></r></list>");

} // namespace

TEST(ServiceBusReply, MessageOfEveryReaderForEveryStatusAndCode)
{
    const QString exc = QStringLiteral("查询出现异常！");
    const QString excNoMark = QStringLiteral("查询出现异常");
    const QString none1 = QStringLiteral("查询无数据1");
    const QString done = QStringLiteral("提交大集中系统查验成功！");
    // One text per outcome; an empty one means that the reader must stay silent. Sbzsxx is silent
    // in all four cases, and FpcyxxDetail is silent for status 1 although FpcyxxSummary reports
    // it.
    struct Case
    {
        ReplyReader reader;
        QString status1, noData, error, success;
    };
    const Case cases[] = {
        {ReplyReader::Nsrxx, exc, none1, excNoMark, QString()},
        {ReplyReader::FphdxxApproval, exc, QStringLiteral("无该户发票核定信息"), excNoMark, QString()},
        {ReplyReader::FphdxxReceipt, exc, none1, excNoMark, QString()},
        {ReplyReader::Fplgxx, exc, none1, excNoMark, QString()},
        {ReplyReader::FpcyxxSummary, exc, none1, excNoMark, done},
        {ReplyReader::FpcyxxDetail, QString(), none1, excNoMark, done},
        {ReplyReader::Sbzsxx, QString(), QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        // A scoped enumeration has no stream output of its own, so failures print its number.
        const int reader = static_cast<int>(c.reader);
        // The code is 2000 and a record is present, yet status 1 decides: the reply must not count
        // as data.
        const ReplyCheck s1 = CheckReplyStatus(c.reader, reply("1", "2000", kOneRecord));
        EXPECT_EQ(s1.message, c.status1) << reader;
        EXPECT_FALSE(s1.hasData) << reader;
        // The record is sent along on purpose, to prove that code 2005 discards it.
        const ReplyCheck noData = CheckReplyStatus(c.reader, reply("0", "2005", kOneRecord));
        EXPECT_EQ(noData.message, c.noData) << reader;
        EXPECT_FALSE(noData.hasData) << reader;
        EXPECT_TRUE(noData.records.isEmpty()) << reader;
        EXPECT_EQ(CheckReplyStatus(c.reader, reply("0", "2010")).message, c.error) << reader;
        const ReplyCheck success = CheckReplyStatus(c.reader, reply("0", "2000", kOneRecord));
        EXPECT_TRUE(success.ok()) << reader;
        EXPECT_TRUE(success.hasData) << reader;
        EXPECT_EQ(success.message, c.success) << reader;
        EXPECT_EQ(success.status, 0);
        EXPECT_EQ(success.code, 2000);
        // Any other combination is ignored silently and reads nothing.
        for (const auto &[status, code] :
             {std::pair{"2", "2000"}, std::pair{"0", "2001"}, std::pair{"-1", "0"}}) {
            // For these pairs ok() is true although nothing was read, so a caller has to test
            // hasData before it uses records; ok() alone does not tell success from an ignored
            // reply.
            const ReplyCheck other = CheckReplyStatus(c.reader, reply(status, code, kOneRecord));
            EXPECT_TRUE(other.ok() && other.message.isEmpty() && !other.hasData && other.records.isEmpty())
                << reader << " " << status << "/" << code;
        }
    }
}

// The text below has a padded status, a misleading third head element with 2005, a repeated field,
// a nested element and a second list. Each covers one rule of the document reader.
TEST(ServiceBusReply, ReadsStatusAndCodeByPositionAndFieldsByName)
{
    // Element names of the head do not matter; the third head element is not the code.
    const QString text =
        QStringLiteral("<r><h><x> 0 </x><y>2000</y><z>2005</z></h>"
                       "<b><list><rec><NSRSBH>1</NSRSBH><FPZL_DM>261</FPZL_DM><NSRSBH>ignored</NSRSBH></rec>"
                       "<rec><NSRSBH>2</NSRSBH><FPZL_MC>A &amp; B<i>nested</i> C</FPZL_MC></rec></list>"
                       "<list><rec><NSRSBH>second list</NSRSBH></rec></list></b></r>");
    const ServiceBusDocument doc = ReadServiceBusDocument(text);
    ASSERT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
    EXPECT_EQ(doc.status, 0);
    EXPECT_EQ(doc.code, 2000);
    // Two records, not three: the second list is left out.
    ASSERT_EQ(doc.records.size(), 2);
    // The first of two fields with the same name wins; the later one holds "ignored".
    EXPECT_EQ(doc.records[0].field(QStringLiteral("NSRSBH")), QStringLiteral("1"));
    EXPECT_EQ(doc.records[0].field(QStringLiteral("FPZL_DM")), QStringLiteral("261"));
    // Entities are resolved and the text of a nested element is skipped, so "A &amp;
    // B<i>nested</i> C" reads as "A & B C".
    EXPECT_EQ(doc.records[1].field(QStringLiteral("FPZL_MC")), QStringLiteral("A & B C"));
    EXPECT_EQ(doc.records[1].field(QStringLiteral("FPZL_DM")), QString()); // missing field: empty

    // Nsrxx takes only the first record of the two, while Fplgxx takes both from the same text.
    const ReplyCheck first = CheckReplyStatus(ReplyReader::Nsrxx, text);
    ASSERT_EQ(first.records.size(), 1);
    EXPECT_EQ(first.records[0].field(QStringLiteral("NSRSBH")), QStringLiteral("1"));
    EXPECT_EQ(CheckReplyStatus(ReplyReader::Fplgxx, text).records.size(), 2);
}

TEST(ServiceBusReply, RepliesThatCannotBeReadAreErrors)
{
    // The rows run from text that is no XML at all to well-formed replies that lack something.
    // chopped(5) cuts into the root's end tag, so the status, the code and the record are all
    // present and the reply must still be refused. The last two rows claim success but have no
    // first record, which is an error for Nsrxx.
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"not XML", QStringLiteral("status=0 code=2000")},
        {"truncated", reply("0", "2000", kOneRecord).chopped(5)},
        {"status not an integer", reply("ok", "2000")},
        {"code empty", reply("0", "")},
        {"no code element", QStringLiteral("<r><h><s>0</s></h></r>")},
        {"root alone", QStringLiteral("<r/>")},
        {"success without record list", QStringLiteral("<r><h><s>0</s><c>2000</c></h></r>")},
        {"success without record 0", reply("0", "2000", QStringLiteral("<list/>"))},
    };
    for (const auto &c : cases) {
        const ReplyCheck check = CheckReplyStatus(ReplyReader::Nsrxx, c.text);
        EXPECT_FALSE(check.ok()) << c.name;
        EXPECT_FALSE(check.hasData) << c.name;
        // An unreadable reply must not produce a message, as that would look like an answer from
        // the bus.
        EXPECT_TRUE(check.message.isEmpty()) << c.name;
    }
    // Readers that read every record accept an empty list.
    EXPECT_TRUE(CheckReplyStatus(ReplyReader::Sbzsxx, reply("0", "2000", QStringLiteral("<list/>"))).hasData);
    // The verification readers read no records and need no record list.
    EXPECT_TRUE(
        CheckReplyStatus(ReplyReader::FpcyxxSummary, QStringLiteral("<r><h><s>0</s><c>2000</c></h></r>"))
            .ok());
}

TEST(ServiceBusReply, ApprovalReaderNamesAnEmptyListAndCountsAMissingLimitAsZero)
{
    // The same empty list that is an error for Nsrxx is a normal outcome here, reported as a
    // message with ok() still true.
    const ReplyCheck empty = CheckReplyStatus(ReplyReader::FphdxxApproval, reply("0", "2000", "<list/>"));
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.message, QStringLiteral("无该户发票核定数据！"));

    // Three records cover the three forms of the limit: 500 is kept, an empty element becomes 0,
    // and an absent one becomes 0 as well. Other missing fields read as empty strings.
    const ReplyCheck check = CheckReplyStatus(
        ReplyReader::FphdxxApproval,
        reply("0", "2000",
              "<list><r><DFFPKPXE>500</DFFPKPXE></r><r><DFFPKPXE/></r><r><YGPSL>1</YGPSL></r></list>"));
    ASSERT_EQ(check.records.size(), 3);
    EXPECT_EQ(check.records[0].field(QStringLiteral("DFFPKPXE")), QStringLiteral("500"));
    EXPECT_EQ(check.records[1].field(QStringLiteral("DFFPKPXE")), QStringLiteral("0"));
    EXPECT_EQ(check.records[2].field(QStringLiteral("DFFPKPXE")), QStringLiteral("0"));
}

TEST(ServiceBusReply, ShowsTheErrorOrTheMessageThroughThePrompter)
{
    testing_support::RecordingPrompter prompter;
    // Three results are shown but only two prompts are expected. The third is Sbzsxx with status
    // 1, which has neither an error nor a message, so nothing may pop up.
    ShowReplyCheck(prompter, nullptr, CheckReplyStatus(ReplyReader::Nsrxx, reply("0", "2005")));
    ShowReplyCheck(prompter, nullptr, CheckReplyStatus(ReplyReader::Nsrxx, QStringLiteral("<")));
    ShowReplyCheck(prompter, nullptr, CheckReplyStatus(ReplyReader::Sbzsxx, reply("1", "0")));
    // Fatal, so the indexed checks below are not reached with too few prompts recorded.
    ASSERT_EQ(prompter.texts.size(), 2);
    EXPECT_EQ(prompter.texts[0], QStringLiteral("查询无数据1"));
    EXPECT_EQ(prompter.icons[1], platform::Prompter::Icon::Critical);
}
