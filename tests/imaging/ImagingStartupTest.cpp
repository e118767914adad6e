#include "imaging/ImagingStartup.h"

#include <gtest/gtest.h>

using namespace zorvanta;

TEST(ImagingStartup, EachTokenIsGivenBackExactlyOnce) {
    const int before = ImagingActiveTokens();
    const CodecToken a = ImagingStartup();
    const CodecToken b = ImagingStartup();
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(ImagingActiveTokens(), before + 2);
    EXPECT_TRUE(ImagingShutdown(a));
    EXPECT_FALSE(ImagingShutdown(a));
    EXPECT_FALSE(ImagingShutdown(0));
    EXPECT_TRUE(ImagingShutdown(b));
    EXPECT_EQ(ImagingActiveTokens(), before);
}
