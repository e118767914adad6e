#include "imaging/Grayscale.h"
#include "imaging/Colour.h"
#include "imaging/ImagingStartup.h"

#include <memory>
#include <vector>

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

// The colour step runs the model region by region inside the pipeline: every one of the 16.7 million
// colours comes out exactly as the model gives it, and every pixel opaque, transparent ones included.
TEST(Grayscale, ThePipelineStepGivesTheModelForEveryColour) {
    EnsureImagingInitialised();
    constexpr int kSide = 4096; // 4096 x 4096 pixels: each colour once
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kSide) * kSide * 4);
    for (std::uint32_t c = 0; c < (1u << 24); ++c) {
        unsigned char* p = rgba.data() + static_cast<std::size_t>(c) * 4;
        p[0] = c >> 16, p[1] = (c >> 8) & 0xFF, p[2] = c & 0xFF;
        // Every 7th pixel transparent, every 11th half so: alpha plays no part in the model.
        p[3] = c % 7 == 0 ? 0 : c % 11 == 0 ? 128 : 255;
    }
    const vips::VImage picture =
        vips::VImage::new_from_memory(rgba.data(), rgba.size(), kSide, kSide, 4, VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const vips::VImage gray = FinishColours(picture, true, true);
    ASSERT_EQ(gray.bands(), 3);
    std::size_t size = 0;
    const std::unique_ptr<void, decltype(&g_free)> memory(gray.write_to_memory(&size), &g_free);
    ASSERT_EQ(size, static_cast<std::size_t>(kSide) * kSide * 3);
    const auto* out = static_cast<const unsigned char*>(memory.get());
    std::size_t wrong = 0;
    for (std::uint32_t c = 0; c < (1u << 24); ++c) {
        const unsigned char* p = out + static_cast<std::size_t>(c) * 3;
        // A fully transparent pixel is transparent black before the model runs.
        const std::uint32_t expected =
            GrayscalePixel(c % 7 == 0 ? 0u : MakeArgb(255, c >> 16, (c >> 8) & 0xFF, c & 0xFF));
        wrong += MakeArgb(255, p[0], p[1], p[2]) != expected;
    }
    EXPECT_EQ(wrong, 0u);
}
