#include "shell/DocumentNumbers.h"
#include "platform/db/DbSession.h"
#include "tests/support/TestDatabase.h"

#include <QSet>
#include <QThread>

#include <mutex>
#include <thread>

using platform::DbError;
using platform::DbSession;
using platform::ScopedTransaction;
using shell::CounterWrap;

namespace {

const QDate kToday(2014, 3, 5);

class DocumentNumbersTest : public testing_support::DatabaseTest
{
protected:
    void addOperator(const QString &code, const QVariant &counter)
    {
        insertRow(QStringLiteral("dy_czy"), {{QStringLiteral("czybm"), code},
                                             {QStringLiteral("czydlm"), code.toLower()},
                                             {QStringLiteral("czybh"), counter}});
    }
    qint64 storedCounter(const QString &code)
    {
        return db()
            .scalar(QStringLiteral("select czybh from dy_czy where czybm=:c"), {{QStringLiteral("c"), code}})
            .toLongLong();
    }
};

TEST(DocumentNumberLayout, PrefixOperatorDateAndPaddedNumber)
{
    struct Case
    {
        const char *prefix;
        const char *code;
        qint64 number;
        const char *expected;
    };
    const Case cases[] = {
        {"RD", "NQ00012", 7, "RDNQ000122014030500007"},
        {"pg", "NQ00012", 99999, "pgNQ000122014030599999"},
        {"FP", "NQ00012", 123456, "FPNQ0001220140305123456"}, // a longer number is kept whole
        {"BD", "NQ1", 1, "BDNQ12014030500001"},               // the code's length carries through
    };
    for (const Case &c : cases)
        EXPECT_EQ(shell::formatDocumentNumber(QString::fromLatin1(c.prefix), QString::fromLatin1(c.code),
                                              kToday, c.number)
                      .toStdString(),
                  c.expected);
}

TEST_F(DocumentNumbersTest, OperatorCounterGivesItsValueAndStoresTheNextWrappingPer99999Rule)
{
    struct Case
    {
        QVariant stored;
        CounterWrap wrap;
        const char *number;
        qint64 next;
    };
    const Case cases[] = {
        {1, CounterWrap::At99999, "00001", 2},
        {QVariant(), CounterWrap::At99999, "00000", 1}, // an empty counter reads as 0
        {99999, CounterWrap::At99999, "99999", 1},
        {100005, CounterWrap::At99999, "100005", 100006},
        {99999, CounterWrap::AtOrAbove99999, "99999", 1},
        {100005, CounterWrap::AtOrAbove99999, "100005", 1},
        {41, CounterWrap::AtOrAbove99999, "00041", 42},
    };
    int i = 0;
    for (const Case &c : cases) {
        const QString code = QStringLiteral("NQ%1").arg(++i, 5, 10, QLatin1Char('0'));
        addOperator(code, c.stored);
        ScopedTransaction t(db());
        EXPECT_EQ(shell::nextOperatorDocNo(db(), QStringLiteral("RZ"), code, kToday, c.wrap),
                  QStringLiteral("RZ") + code + QStringLiteral("20140305") + QString::fromLatin1(c.number));
        t.commit();
        EXPECT_EQ(storedCounter(code), c.next) << "case " << i;
    }
}

TEST_F(DocumentNumbersTest, OperatorCounterAdvanceIsUndoneWithTheCallersTransaction)
{
    addOperator(QStringLiteral("NQ00001"), 5);
    {
        ScopedTransaction t(db());
        shell::nextOperatorDocNo(db(), QStringLiteral("RD"), QStringLiteral("NQ00001"), kToday);
    }
    EXPECT_EQ(storedCounter(QStringLiteral("NQ00001")), 5);
}

TEST_F(DocumentNumbersTest, UnknownOperatorIsAnErrorNotANumber)
{
    ScopedTransaction t(db());
    EXPECT_THROW(shell::nextOperatorDocNo(db(), QStringLiteral("RD"), QStringLiteral("NQ09999"), kToday),
                 DbError);
}

TEST_F(DocumentNumbersTest, GetWdhStartsAtOneAndCountsPerOperator)
{
    ScopedTransaction t(db());
    EXPECT_EQ(shell::getWdhDocNo(db(), QStringLiteral("FP"), QStringLiteral("NQ00001"), kToday),
              QStringLiteral("FPNQ000012014030500001"));
    EXPECT_EQ(shell::getWdhDocNo(db(), QStringLiteral("FP"), QStringLiteral("NQ00001"), kToday),
              QStringLiteral("FPNQ000012014030500002"));
    EXPECT_EQ(shell::callGetWdh(db(), QStringLiteral("NQ00002")), 1);
    t.commit();
}

TEST_F(DocumentNumbersTest, GetWdhIsUndoneWithTheCallersTransaction)
{
    {
        ScopedTransaction t(db());
        EXPECT_EQ(shell::callGetWdh(db(), QStringLiteral("NQ00001")), 1);
    }
    ScopedTransaction t(db());
    EXPECT_EQ(shell::callGetWdh(db(), QStringLiteral("NQ00001")), 1);
}

TEST_F(DocumentNumbersTest, NextOperatorCodeFollowsTheLargestCode)
{
    struct Case
    {
        const char *largest;
        const char *expected;
    };
    const Case cases[] = {{"NQ00099", "NQ00100"}, {"NQ99999", "NQ100000"}};
    for (const Case &c : cases) {
        db().exec(QStringLiteral("delete from dy_czy"));
        addOperator(QStringLiteral("NQ00001"), 1);
        addOperator(QString::fromLatin1(c.largest), 1);
        EXPECT_EQ(shell::nextOperatorCode(db()).toStdString(), c.expected);
    }
}

TEST_F(DocumentNumbersTest, NextOperatorCodeFailsWithoutANumberedCode)
{
    EXPECT_THROW(shell::nextOperatorCode(db()), DbError); // no operator at all
    addOperator(QStringLiteral("NQABCDE"), 1);
    EXPECT_THROW(shell::nextOperatorCode(db()), DbError);
}

// Two consoles of one operator saving at the same moment: each save takes both kinds of number
// inside its transaction and holds the transaction open a little, so the saves overlap.
TEST_F(DocumentNumbersTest, ConcurrentSavesOfOneOperatorNeverShareANumber)
{
    addOperator(QStringLiteral("NQ00001"), 1);
    constexpr int kSaves = 15;
    std::mutex mutex;
    QStringList numbers;
    QStringList errors;
    const auto console = [&](const QString &name) {
        {
            DbSession session(name);
            session.configure(params());
            if (!session.open()) {
                std::lock_guard lock(mutex);
                errors.append(session.lastError());
                return;
            }
            for (int i = 0; i < kSaves; ++i) {
                try {
                    ScopedTransaction t(session);
                    const QString own = shell::nextOperatorDocNo(session, QStringLiteral("RZ"),
                                                                 QStringLiteral("NQ00001"), kToday);
                    const QString wdh =
                        shell::getWdhDocNo(session, QStringLiteral("FP"), QStringLiteral("NQ00001"), kToday);
                    QThread::msleep(2);
                    t.commit();
                    std::lock_guard lock(mutex);
                    numbers << own << wdh;
                } catch (const DbError &e) {
                    std::lock_guard lock(mutex);
                    errors.append(e.message());
                }
            }
        }
    };
    std::thread first(console, QStringLiteral("console_a"));
    std::thread second(console, QStringLiteral("console_b"));
    first.join();
    second.join();

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(numbers.size(), 4 * kSaves);
    EXPECT_EQ(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), numbers.size());
    EXPECT_EQ(storedCounter(QStringLiteral("NQ00001")), 1 + 2 * kSaves);
    EXPECT_EQ(db().scalar(QStringLiteral("select wdh from dy_wdh where czybm='NQ00001'")).toInt(),
              2 * kSaves);
}

} // namespace
