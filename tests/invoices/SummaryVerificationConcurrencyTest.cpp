#include "tests/invoices/SummaryVerificationFixture.h"

using platform::DbSession;
using testing_support::SummaryVerificationTest;

// Another console records or cancels while this one records or waits for the central system.

namespace {

// uncommitted, while this one records: this one waits for that commit and is refused, so the
// two ranges are never both recorded.
TEST_F(SummaryVerificationTest, ARangeAnotherConsoleRecordsMeanwhileIsRecordedOnce)
{
    query(kTaxpayer);
    const invoices::SummaryLine line = rangeLine(5, 12);
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold([&](DbSession &s) {
        platform::ScopedTransaction t(s);
        invoices::recordSummaryLine(s, line, QStringLiteral("NQ00002"), shell::OfficeList({kOwnOffice}));
        t.commit();
    })) << other.error().toStdString();
    other.commitAfter(std::chrono::milliseconds(400));
    prompter.clear();
    record(1, 10);
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("保存失败！\n您输入的发票号码已经查验了！")});
    EXPECT_EQ(column(QStringLiteral("select count(*) from fp_fpbymx where fpdm=:dm"), {{"dm", kCode}}),
              QStringLiteral("1"));
    EXPECT_EQ(flags(), QStringLiteral("11112222222211111111"));
}

// A submission whose batch another console cancelled while the central system answered is not
// marked; nothing stays locked while the central system answers.
TEST_F(SummaryVerificationTest, ABatchCancelledWhileTheCentralSystemAnswersIsNotMarked)
{
    query(kTaxpayer);
    record(1, 10);
    ASSERT_EQ(listedDays(), QStringList{today()});
    const QString key = root()->child(0)->data(0, Qt::UserRole).toString();
    clickBatch(0);
    // Another console cancels while the reply is on its way. It goes through at once: no
    // transaction of this console is open meanwhile.
    stub.setReplyDelayMs(800);
    prompter.clear();
    const QString otherError = testing_support::writeMeanwhile(
        params(),
        [&](DbSession &other) { invoices::cancelSummaryBatch(other, kTaxpayer, QStringLiteral("261"), key); },
        [&] { QTest::mouseClick(button("sb_out"), Qt::LeftButton); });
    stub.setReplyDelayMs(0);
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("提交大集中系统查验失败！\n该批次已提交或已撤消")});
    EXPECT_EQ(column(QStringLiteral("select count(*) from fp_fpbyzb where wdh_byzb=:k"), {{"k", key}}),
              QStringLiteral("0"));
    EXPECT_EQ(flags(), QString(20, QLatin1Char('1')));
}

// Another console records a further range into the same batch while the central system answers:
// the batch is no longer the one sent, so it is not marked and its invoices stay verified only
// locally until it is submitted again.
TEST_F(SummaryVerificationTest, ABatchThatGrewWhileTheCentralSystemAnswersIsNotMarked)
{
    query(kTaxpayer);
    record(1, 10);
    ASSERT_EQ(listedDays(), QStringList{today()});
    const QString key = root()->child(0)->data(0, Qt::UserRole).toString();
    clickBatch(0);
    const invoices::SummaryLine line = rangeLine(11, 20);
    stub.setReplyDelayMs(800);
    prompter.clear();
    const QString otherError = testing_support::writeMeanwhile(
        params(),
        [&](DbSession &other) {
            invoices::recordSummaryLine(other, line, QStringLiteral("NQ00002"),
                                        shell::OfficeList({kOwnOffice}));
        },
        [&] { QTest::mouseClick(button("sb_out"), Qt::LeftButton); });
    stub.setReplyDelayMs(0);
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral(
                                  "提交大集中系统查验失败！\n提交期间该批次增加了查验记录，请重新提交")});
    EXPECT_EQ(column(QStringLiteral("select bybj from fp_fpbyzb where wdh_byzb=:k"), {{"k", key}}),
              QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from fp_fpbymx where wdh_byzb=:k"), {{"k", key}}),
              QStringLiteral("2"));
}

} // namespace
