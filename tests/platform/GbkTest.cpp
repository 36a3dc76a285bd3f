/*
 * Checks that GBK text encodes to the expected bytes and decodes back unchanged.
 */
#include "platform/Gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, EncodesChineseAsTwoBytesAndRoundTrips)
{
    const QString text = QStringLiteral("税A");
    const QByteArray bytes = platform::toGbk(text);
    // The literal is split because A is a hex digit and would otherwise extend \xB0.
    EXPECT_EQ(bytes, QByteArray("\xCB\xB0"
                                "A"));
    EXPECT_EQ(platform::fromGbk(bytes), text);
}
