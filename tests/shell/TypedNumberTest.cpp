#include "shell/TypedNumber.h"

#include <gtest/gtest.h>

#include <cmath>

using shell::checkTypedNumber;
using shell::NumberField;

namespace {

const NumberField kAmount{QStringLiteral("房产总金额"), 18, 2, false};
const NumberField kCount{QStringLiteral("月供票数量"), 18, 2, true};
const NumberField kSmall{QStringLiteral("税率"), 4, 2, false};

TEST(TypedNumber, AcceptsWhatTheColumnHoldsRoundedToItsScale)
{
    struct Case
    {
        const char *typed;
        const NumberField &field;
        double value;
        qint64 units;
    };
    const Case cases[] = {
        {"12.5", kAmount, 12.5, 1250},
        {" 0.285 ", kAmount, 0.29, 29}, // halves away from zero on the figure as typed
        {"-0.285", kAmount, -0.29, -29},
        {"1e3", kAmount, 1000.0, 100000},
        {"0", kCount, 0.0, 0},
        {"999999999999.99", kAmount, 999999999999.99, 99999999999999},
        {"99.99", kSmall, 99.99, 9999},
        {"-99.994", kSmall, -99.99, -9999},
    };
    for (const Case &c : cases) {
        const auto checked = checkTypedNumber(QString::fromLatin1(c.typed), c.field);
        ASSERT_TRUE(checked) << c.typed << ": " << checked.reason.toStdString();
        EXPECT_DOUBLE_EQ(*checked.value, c.value) << c.typed;
        EXPECT_EQ(checked.units, c.units) << c.typed;
        EXPECT_TRUE(checked.reason.isEmpty()) << c.typed;
    }
    // The largest whole amounts the column holds are kept, not refused.
    EXPECT_TRUE(checkTypedNumber(QStringLiteral("9999999999999998"), kAmount));
}

// Every refusal names the field and says why; nothing is rounded into a wrong figure.
TEST(TypedNumber, RefusesWithAReasonNamingTheField)
{
    struct Case
    {
        const char *typed;
        const NumberField &field;
        const char *reason;
    };
    const Case cases[] = {
        {"", kAmount, "房产总金额不能为空！"},
        {"  ", kAmount, "房产总金额不能为空！"},
        {"abc", kAmount, "房产总金额：'abc' 不是有效的数字！"},
        {"12,5", kAmount, "房产总金额：'12,5' 不是有效的数字！"},
        {"NaN", kAmount, "房产总金额：'NaN' 不是有效的数字！"},
        {"inf", kAmount, "房产总金额：'inf' 不是有效的数字！"},
        {"-inf", kAmount, "房产总金额：'-inf' 不是有效的数字！"},
        {"1e400", kAmount, "房产总金额：'1e400' 不是有效的数字！"},
        // Past 9.2e16 whole cents no longer fit a 64-bit integer; the column ends at 10^16.
        {"92233720368547758.08", kAmount, "房产总金额超出了允许的范围：整数部分最多16位！"},
        {"1e17", kAmount, "房产总金额超出了允许的范围：整数部分最多16位！"},
        {"-1e300", kAmount, "房产总金额超出了允许的范围：整数部分最多16位！"},
        {"10000000000000000", kAmount, "房产总金额超出了允许的范围：整数部分最多16位！"},
        {"99.995", kSmall, "税率超出了允许的范围：整数部分最多2位！"},
        {"-100", kSmall, "税率超出了允许的范围：整数部分最多2位！"},
        {"-1", kCount, "月供票数量不能为负数！"},
        {"-0", kCount, "月供票数量不能为负数！"},
    };
    for (const Case &c : cases) {
        const auto checked = checkTypedNumber(QString::fromLatin1(c.typed), c.field);
        EXPECT_FALSE(checked) << c.typed;
        EXPECT_EQ(checked.reason.toStdString(), c.reason) << c.typed;
    }
}

// A figure the console derived passes the same column check before it is stored.
TEST(TypedNumber, ComputedFiguresFitTheirColumnToo)
{
    const auto price = shell::checkNumber(500000.0 / 96.3, kAmount);
    ASSERT_TRUE(price);
    EXPECT_EQ(price.units, 519211);
    EXPECT_EQ(shell::checkNumber(1e15 / 0.01, kAmount).reason.toStdString(),
              "房产总金额超出了允许的范围：整数部分最多16位！");
    EXPECT_EQ(shell::checkNumber(std::nan(""), kAmount).reason.toStdString(), "房产总金额不是有效的数字！");
    EXPECT_EQ(shell::checkNumber(-0.5, kCount).reason.toStdString(), "月供票数量不能为负数！");
}

} // namespace
