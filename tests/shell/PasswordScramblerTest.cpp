#include "shell/PasswordScrambler.h"

#include <gtest/gtest.h>

using shell::PasswordKey;

namespace {

struct ScrambleCase
{
    const char *what;
    QString password;
    PasswordKey key;
    const char *stored;
};

constexpr PasswordKey kInstallationKey{0x5A3C, 52845, 22719, true};

TEST(PasswordScrambler, StoredFormsOfPasswords)
{
    const ScrambleCase cases[] = {
        {"empty password", QString(), kInstallationKey, ""},
        {"byte equal to the key's high byte stays as typed", QStringLiteral("Z"), kInstallationKey, "5A"},
        {"digits", QStringLiteral("123456"), kInstallationKey, "6B619C9C51D1"},
        {"blanks are part of the password", QStringLiteral(" pw "), kInstallationKey, "7A1C6F6F"},
        {"Chinese password scrambles its GBK bytes", QStringLiteral("税务"), kInstallationKey, "9148BC95"},
        // The first byte stays 41; the key still advances as if it had been 0: (0x4100+0)*2+0x100.
        {"key advances with 0 for an unscrambled byte",
         QStringLiteral("AB"),
         {0x4100, 2, 0x0100, true},
         "41C1"},
        {"zero key and identity constants", QStringLiteral("A"), {0, 1, 0, true}, "41"},
        // Products of two large 16-bit values pass the range of a signed int.
        {"largest key and constants", QStringLiteral("pw1"), {0xFFFF, 0xFFFF, 0xFFFF, true}, "8F8831"},
        {"large constants on GBK bytes", QStringLiteral("税务"), {0xFEDC, 0xFFFF, 0xFFF1, true}, "35B030F0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shell::scramblePasswordText(c.password, c.key), QString::fromLatin1(c.stored)) << c.what;
        // The key reads every stored form back into its password.
        if (!c.password.isEmpty())
            EXPECT_EQ(shell::unscramblePasswordText(QString::fromLatin1(c.stored), c.key), c.password)
                << c.what;
    }
}

// Texts that no password scrambles to give nothing back, rather than a password the login would
// never accept.
TEST(PasswordScrambler, FormsThatAreNoPasswordsAreNotReadBack)
{
    for (const char *stored : {"", "6B619C9C51D", "6B619C9C51DX", "6b619c9c51d1", "$argon2id$v=19$m=65536"})
        EXPECT_FALSE(shell::unscramblePasswordText(QString::fromLatin1(stored), kInstallationKey)) << stored;
}

// Evaluated by the compiler, which refuses any signed overflow on the way: 0xFFFF * 0xFFFF.
static_assert(shell::nextPasswordKey(0xFFFF, 0x00, PasswordKey{0, 0xFFFF, 0xFFFF, true}) == 0x0000);
static_assert(shell::nextPasswordKey(0x5A3C, 0x6B, kInstallationKey) == 0x53DA);

TEST(PasswordScrambler, HexIsTwoUpperCaseDigitsPerByte)
{
    EXPECT_EQ(shell::passwordHex(QByteArray("\x05\xAB\x00\xFF", 4)), QStringLiteral("05AB00FF"));
    EXPECT_EQ(shell::passwordHex(QByteArray()), QString());
}

} // namespace
