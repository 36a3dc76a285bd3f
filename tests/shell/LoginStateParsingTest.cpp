/*
 * Checks how the comma-terminated lists kept for an operator are cut into menu names and office
 * codes, and how an office list turns into an SQL condition with bound values. The parsers work on
 * plain strings, so no database is needed.
 */
#include "shell/OfficeList.h"
#include "shell/OperatorStartup.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuTokens, SplitAtCommasSixCharactersEach)
{
    // A token starts at the beginning or just after a comma and takes six characters, whatever
    // they are. In "N_1,N_2010," the first token is "N_1,N_", and the next one starts after the
    // first comma, giving "N_2010".
    const struct
    {
        const char *stored;
        QStringList tokens;
    } cases[] = {
        {"N_1001,N_2010,", {QStringLiteral("N_1001"), QStringLiteral("N_2010")}},
        // Text after the last comma is ignored.
        {"N_1001,N_2010", {QStringLiteral("N_1001")}},
        {"", {}},
        {"n_2006,", {QStringLiteral("n_2006")}},
        // A longer name is cut; a shorter one carries the comma and what follows.
        {"N_10011,", {QStringLiteral("N_1001")}},
        {"N_1,N_2010,", {QStringLiteral("N_1,N_"), QStringLiteral("N_2010")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shell::parseMenuTokens(QString::fromLatin1(c.stored)), c.tokens) << c.stored;
}

TEST(OfficeList, ParsesElevenCharacterCodes)
{
    // The same cutting with eleven characters: the twelve digits of "144010000001" lose their last
    // one, and "1440100" is filled up with ",144" from what follows.
    const struct
    {
        const char *stored;
        QStringList codes;
    } cases[] = {
        {"14401000000,14401010000,", {QStringLiteral("14401000000"), QStringLiteral("14401010000")}},
        {"14401000000,1440101", {QStringLiteral("14401000000")}},
        {"", {}},
        {"144010000001,", {QStringLiteral("14401000000")}},
        {"1440100,14401010000,", {QStringLiteral("1440100,144"), QStringLiteral("14401010000")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shell::OfficeList::parse(QString::fromLatin1(c.stored)).codes(), c.codes) << c.stored;
}

TEST(OfficeList, FragmentIsBoundPlaceholdersInListOrder)
{
    const auto list = shell::OfficeList::parse(QStringLiteral("14401000000,14401010000,"));
    // The fragment begins at "in", so the caller supplies the column name before it. Placeholders
    // are the prefix plus the position from 0, and bind() must get the same prefix or its values
    // will not match them.
    EXPECT_EQ(list.fragment(), QStringLiteral("  in (:o0,:o1)"));
    EXPECT_EQ(list.fragment(QStringLiteral("cz")), QStringLiteral("  in (:cz0,:cz1)"));
    QVariantMap binds;
    list.bind(binds, QStringLiteral("cz"));
    EXPECT_EQ(binds.value(QStringLiteral("cz0")).toString(), QStringLiteral("14401000000"));
    EXPECT_EQ(binds.value(QStringLiteral("cz1")).toString(), QStringLiteral("14401010000"));

    // An empty jurisdiction means no restriction: no fragment, no values.
    const shell::OfficeList empty;
    EXPECT_EQ(empty.fragment(), QString());
    QVariantMap none;
    empty.bind(none);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
