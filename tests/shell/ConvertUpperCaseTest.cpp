#include "shell/TConvertUpperCase.h"

#include <gtest/gtest.h>

using shell::TConvertUpperCase;

TEST(ConvertUpperCase, AmountsInWords)
{
    struct Case
    {
        double value;
        bool round;
        const char *words;
    };
    const Case cases[] = {
        {1234.56, true, "壹仟贰佰叁拾肆元伍角陆分"},
        {1005, true, "壹仟零伍元整"},
        {1000, true, "壹仟元整"},
        {100000, true, "壹拾万元整"},
        {100000000, true, "壹亿元整"},
        {1234.06, true, "壹仟贰佰叁拾肆元零陆分"},
        {0.5, true, "伍角整"},
        {0.05, true, "零伍分"},
        {-12.5, true, "负壹拾贰元伍角整"},
        {10, true, "壹拾元整"},
        {100010, true, "壹拾万零壹拾元整"},
        {20000005, true, "贰仟万零伍元整"},
        {1.235, true, "壹元贰角肆分"},
        {1.2349, true, "壹元贰角叁分"},
        {1.239, false, "壹元贰角叁分"},
        {0.004, true, "整"},
        {0.001, false, "整"},
        // Binary fractions must not decide a cent: 1.005 and 0.07 are not exact doubles.
        {1.005, true, "壹元零壹分"},
        {1.005, false, "壹元整"},
        {0.07, true, "零柒分"},
        {19.99, true, "壹拾玖元玖角玖分"},
        // The cent added by rounding carries into the integer part.
        {9.995, true, "壹拾元整"},
        {0.995, true, "壹元整"},
        {-0.125, true, "负壹角叁分"},
        {-1.239, false, "负壹元贰角叁分"},
        {10203.4, true, "壹万零贰佰零叁元肆角整"},
        {300000000000.0, true, "叁仟亿元整"},
        {123456789012.34, true, "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角肆分"},
        {0.00001, true, "整"},
        {-0.05, true, "负零伍分"},
        // A negative amount that rounds to nothing still carries its sign.
        {-0.004, true, "负整"},
        {100000000.01, true, "壹亿元零壹分"},
        {10000000000.0, true, "壹佰亿元整"},
        // Sixteen significant digits: the fifteen-digit form already shows two decimals, so
        // nothing is cut even without rounding.
        {1234567890123.456, false, "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元肆角陆分"},
        {123456789012.345, true, "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角伍分"},
        // From 10^13 yuan up the fifteen digits end before the cents, and no more than two
        // decimals means the amount keeps its own cents, rounded or not.
        {12345678901234.56, true, "壹拾贰万叁仟肆佰伍拾陆亿柒仟捌佰玖拾万零壹仟贰佰叁拾肆元伍角陆分"},
        {12345678901234.56, false, "壹拾贰万叁仟肆佰伍拾陆亿柒仟捌佰玖拾万零壹仟贰佰叁拾肆元伍角陆分"},
        {-12345678901234.56, true, "负壹拾贰万叁仟肆佰伍拾陆亿柒仟捌佰玖拾万零壹仟贰佰叁拾肆元伍角陆分"},
        {10000000000000.01, true, "壹拾万亿元零壹分"},
        {10000000000000.5, true, "壹拾万亿元伍角整"},
    };
    for (const Case &c : cases) {
        TConvertUpperCase cuc;
        cuc.setRound(c.round);
        cuc.setValue(c.value);
        EXPECT_EQ(cuc.UpperCase(), QString::fromUtf8(c.words)) << c.value << " round=" << c.round;
    }
}

TEST(ConvertUpperCase, ZeroStyleAppliesToZeroAndOnlyWhenItChanges)
{
    TConvertUpperCase cuc;
    EXPECT_EQ(cuc.ZeroStyle(), shell::usEmpty);
    EXPECT_TRUE(cuc.Round());
    cuc.setZeroStyle(shell::usEmpty);
    cuc.setValue(0); // unchanged value: nothing recomputed
    EXPECT_EQ(cuc.UpperCase(), QString());
    cuc.setZeroStyle(shell::usZero);
    EXPECT_EQ(cuc.UpperCase(), QStringLiteral("零"));
    cuc.setZeroStyle(shell::usMinus);
    EXPECT_EQ(cuc.UpperCase(), QStringLiteral("-"));

    cuc.setValue(5);
    cuc.setZeroStyle(shell::usZero); // not zero: the words stay
    EXPECT_EQ(cuc.UpperCase(), QStringLiteral("伍元整"));
    cuc.setValue(0);
    EXPECT_EQ(cuc.UpperCase(), QStringLiteral("零"));
}

TEST(ConvertUpperCase, RoundTakesEffectAtTheNextChangeOfValue)
{
    TConvertUpperCase cuc;
    cuc.setValue(1.239);
    EXPECT_EQ(cuc.UpperCase(), QStringLiteral("壹元贰角肆分"));
    cuc.setRound(false);
    EXPECT_EQ(cuc.UpperCase(), QStringLiteral("壹元贰角肆分"));
    cuc.setValue(1.239); // the same value again does nothing
    EXPECT_EQ(cuc.UpperCase(), QStringLiteral("壹元贰角肆分"));
    cuc.setValue(2.239);
    EXPECT_EQ(cuc.UpperCase(), QStringLiteral("贰元贰角叁分"));
}
