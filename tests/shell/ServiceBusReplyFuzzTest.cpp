#include "platform/soap/SoapTransport.h"
#include "shell/ServiceBusReply.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <random>

using namespace shell;

namespace {

const ReplyReader kReaders[] = {ReplyReader::Nsrxx,  ReplyReader::FphdxxApproval, ReplyReader::FphdxxReceipt,
                                ReplyReader::Fplgxx, ReplyReader::FpcyxxSummary,  ReplyReader::FpcyxxDetail,
                                ReplyReader::Sbzsxx};

QStringList fixtureReplies()
{
    const QDir dir(qEnvironmentVariable("TARNXT_SOURCE_DIR") + QStringLiteral("/tests/fixtures/servicebus"));
    QStringList texts;
    for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            texts.append(QString::fromUtf8(f.readAll()));
    }
    return texts;
}

// Every reader must come back with either an error or a status and code; a malformed reply
// must never read as data.
void readWithEveryReader(const QString &text, bool mustFail, const char *what)
{
    for (ReplyReader reader : kReaders) {
        const ReplyCheck check = CheckReplyStatus(reader, text);
        if (mustFail) {
            ASSERT_FALSE(check.ok()) << what << " reader " << static_cast<int>(reader);
        }
        if (!check.ok()) {
            ASSERT_FALSE(check.hasData || !check.records.isEmpty() || !check.message.isEmpty()) << what;
        }
    }
    // The same text as the result of a SOAP reply, and as a SOAP reply itself.
    platform::SoapTransport::parseResponse(text.toUtf8());
}

} // namespace

// A generated corpus against the reply readers and the SOAP response reader: truncations of
// every fixture reply, deep nesting, an oversized reply, non-XML noise and random mutations of
// the fixtures (fixed seed, so a failure repeats).
TEST(ServiceBusReplyFuzz, GeneratedCorpusGivesErrorsNeverCrashesOrHangs)
{
    QElapsedTimer clock;
    clock.start();
    const QStringList fixtures = fixtureReplies();
    ASSERT_GE(fixtures.size(), 8);
    int cases = 0;

    // Truncations: every prefix that ends before the root's end tag is not a document.
    for (const QString &text : fixtures) {
        const qsizetype rootEnd = text.lastIndexOf(QLatin1Char('>'));
        if (text.trimmed().startsWith(QLatin1Char('<'))) {
            for (qsizetype len = 0; len < rootEnd; len += 3, ++cases)
                readWithEveryReader(text.left(len), true, "truncated");
        }
    }

    // Deep nesting, within a record and beyond any sensible depth.
    for (int levels : {300, 10000, 200000}) {
        const QString deep = QStringLiteral("<a>").repeated(levels) + QStringLiteral("</a>").repeated(levels);
        readWithEveryReader(deep, true, "deep");
        readWithEveryReader(QStringLiteral("<r><h><s>0</s><c>2000</c></h><b><l><x>") + deep +
                                QStringLiteral("</x></l></b></r>"),
                            true, "deep in a record");
        cases += 2;
    }
    // Unclosed deep nesting.
    readWithEveryReader(QStringLiteral("<a>").repeated(100000), true, "unclosed");

    // Oversized: a well-formed reply far beyond any real one.
    const QString big = QStringLiteral("<r><h><s>0</s><c>2000</c></h><b><l><x><F>") +
                        QString(9 * 1024 * 1024, QLatin1Char('x')) + QStringLiteral("</F></x></l></b></r>");
    readWithEveryReader(big, true, "oversized");
    ++cases;

    std::mt19937 random(20240605);
    auto pick = [&random](int n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
    };

    // Non-XML noise: random printable text, random bytes read as Latin-1, entity and DTD games.
    for (int i = 0; i < 300; ++i, ++cases) {
        QString noise;
        const int len = pick(200);
        for (int k = 0; k < len; ++k)
            noise.append(QChar(i % 2 ? 32 + pick(95) : pick(256)));
        noise.remove(QLatin1Char('<'));
        readWithEveryReader(noise, true, "noise");
    }
    readWithEveryReader(
        QStringLiteral("<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;"
                       "&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                       "<r><h><s>0</s><c>2000</c></h><b><l><x><F>&c;&c;&c;&c;</F></x></l></b></r>"),
        false, "entities");

    // Mutations of the fixtures.
    const QString alphabet = QStringLiteral("<>/&;\"'=![]?- \n0123456789abc税");
    for (int i = 0; i < 4000; ++i, ++cases) {
        QString text = fixtures.at(pick(fixtures.size()));
        const int edits = 1 + pick(4);
        for (int e = 0; e < edits && !text.isEmpty(); ++e) {
            const int at = pick(text.size());
            switch (pick(4)) {
            case 0:
                text[at] = alphabet.at(pick(alphabet.size()));
                break;
            case 1:
                text.insert(at, alphabet.at(pick(alphabet.size())));
                break;
            case 2:
                text.remove(at, 1 + pick(20));
                break;
            default:
                text.insert(at, text.mid(pick(text.size()), pick(60)));
                break;
            }
        }
        readWithEveryReader(text, false, "mutated");
        if (::testing::Test::HasFatalFailure())
            return;
    }

    RecordProperty("cases", cases);
    EXPECT_GT(cases, 3000);
    EXPECT_LT(clock.elapsed(), 20000) << "the corpus must stay a few seconds";
}
