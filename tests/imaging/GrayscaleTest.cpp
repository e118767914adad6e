#include "imaging/Grayscale.h"

#include <gtest/gtest.h>

using namespace zorvanta;

TEST(Grayscale, PixelTable) {
    struct Case {
        Rgb in;
        Rgb out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{255, 255, 255}, {255, 255, 255}},
        {{128, 128, 128}, {129, 129, 129}},
        {{16, 16, 16}, {16, 16, 19}},
        {{17, 17, 17}, {16, 16, 19}}, // luminance exactly 16.5 rounds to the even 16
        {{255, 0, 0}, {129, 128, 127}},
        {{0, 255, 0}, {127, 129, 128}},
        {{0, 0, 255}, {127, 127, 129}},
        {{100, 150, 200}, {151, 151, 151}},
    };
    for (const Case& c : cases) {
        const std::uint32_t out = GrayscalePixel(MakeArgb(255, c.in.red, c.in.green, c.in.blue));
        EXPECT_EQ((Rgb{RedOf(out), GreenOf(out), BlueOf(out)}), c.out)
            << "in " << c.in.red << "," << c.in.green << "," << c.in.blue;
        EXPECT_EQ(AlphaOf(out), 255);
    }
}

TEST(Grayscale, HlsOfKnownColours) {
    EXPECT_EQ(ColorRgbToHls({255, 0, 0}), (Hls{0, 120, 240}));
    EXPECT_EQ(ColorRgbToHls({0, 255, 0}), (Hls{80, 120, 240}));
    EXPECT_EQ(ColorRgbToHls({0, 0, 255}), (Hls{160, 120, 240}));
    EXPECT_EQ(ColorRgbToHls({128, 128, 128}), (Hls{160, 121, 0}));
    EXPECT_EQ(ColorHlsToRgb({0, 120, 240}), (Rgb{255, 0, 0}));
    EXPECT_EQ(ColorHlsToRgb({160, 240, 0}), (Rgb{255, 255, 255}));
}

TEST(Grayscale, PassMakesEveryPixelOpaque) {
    Bitmap bitmap;
    ASSERT_EQ(Bitmap::Create(3, 2, bitmap), Status::Ok);
    bitmap.At(0, 0) = MakeArgb(0, 255, 0, 0);
    bitmap.At(2, 1) = MakeArgb(128, 100, 150, 200);
    ApplyGrayscale(bitmap);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(AlphaOf(bitmap.At(x, y)), 255);
    EXPECT_EQ(bitmap.At(0, 0), MakeArgb(255, 129, 128, 127));
    EXPECT_EQ(bitmap.At(2, 1), MakeArgb(255, 151, 151, 151));
    EXPECT_EQ(bitmap.At(1, 0), MakeArgb(255, 0, 0, 0)); // transparent black turns opaque black
}
