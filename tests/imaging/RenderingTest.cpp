#include "imaging/Rendering.h"
#include "i18n/Translation.h"
#include "imaging/Crc32.h"
#include "imaging/Grayscale.h"
#include "imaging/ImagingStartup.h"
#include "imaging/PhotoJob.h"
#include "tests/imaging/ImagingFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <memory>
#include <set>

using namespace zorvanta;
using namespace zorvanta::testing;

namespace {

constexpr std::uint32_t kBlack = MakeArgb(255, 0, 0, 0);
constexpr std::uint32_t kWhite = MakeArgb(255, 255, 255, 255);

std::vector<std::uint32_t> Checkerboard(int size) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            px[static_cast<std::size_t>(y) * size + x] = (x + y) % 2 ? kWhite : kBlack;
    return px;
}

std::vector<std::uint32_t> Pixels(const Bitmap& b) {
    return {b.Pixels(), b.Pixels() + static_cast<std::size_t>(b.Width()) * b.Height()};
}

RenderResult RenderOf(const std::string& path, int w, int h, ScalingMethod method, bool gray = false) {
    return Render(RenderRequest{path, w, h, method, gray});
}

// The opaque grey of the given row of a one-band image.
std::uint32_t GrayscalePixelOfLuma(const vips::VImage& grey, int row) {
    const int v = static_cast<int>(grey.getpoint(0, row)[0]);
    return MakeArgb(255, v, v, v);
}

using Profile = std::unique_ptr<void, decltype(&cmsCloseProfile)>;

// Display P3, as phones embed it: the P3 primaries, the D65 white and the sRGB tone curve.
Profile DisplayP3() {
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    const cmsFloat64Number srgbCurve[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile profile(cmsCreateRGBProfile(&white, &primaries, curves), &cmsCloseProfile);
    cmsFreeToneCurve(curve);
    return profile;
}

std::vector<unsigned char> ProfileBytes(const Profile& profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile.get(), nullptr, &size);
    std::vector<unsigned char> bytes(size);
    cmsSaveProfileToMem(profile.get(), bytes.data(), &size);
    return bytes;
}

// What a colour-managed viewer shows for `rgb` in `from`: the colour in sRGB, relative colorimetric.
std::uint32_t AsViewerShows(const Profile& from, std::uint32_t rgb) {
    const Profile srgb(cmsCreate_sRGBProfile(), &cmsCloseProfile);
    cmsHTRANSFORM transform =
        cmsCreateTransform(from.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    const unsigned char in[3] = {static_cast<unsigned char>(RedOf(rgb)),
                                 static_cast<unsigned char>(GreenOf(rgb)),
                                 static_cast<unsigned char>(BlueOf(rgb))};
    unsigned char out[3] = {};
    cmsDoTransform(transform, in, out, 1);
    cmsDeleteTransform(transform);
    return MakeArgb(255, out[0], out[1], out[2]);
}

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
    return std::max(
        {std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)), std::abs(BlueOf(a) - BlueOf(b))});
}

} // namespace

TEST(Rendering, MethodsDifferAndNearestUsesOnlySourceColours) {
    TempFolder folder;
    const std::string board = folder / "board.png";
    MakeVipsImage(4, 4, Checkerboard(4)).pngsave(board.c_str());
    const std::string noise = folder / "noise.png";
    const auto noisePixels = Noise(37, 23);
    MakeVipsImage(37, 23, noisePixels).pngsave(noise.c_str());
    const std::set<std::uint32_t> noiseColours(noisePixels.begin(), noisePixels.end());

    struct Case {
        std::string path;
        int w, h;
        std::set<std::uint32_t> colours;
    };
    const Case cases[] = {
        {board, 10, 10, {kBlack, kWhite}}, // enlarged
        {board, 3, 3, {kBlack, kWhite}},   // reduced by a non-integer factor
        {noise, 10, 7, noiseColours},
        {noise, 50, 30, noiseColours},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> results[3];
        for (int m = 0; m < 3; ++m) {
            const RenderResult r = RenderOf(c.path, c.w, c.h, static_cast<ScalingMethod>(m));
            ASSERT_TRUE(r.Ok()) << r.failure.value_or("");
            ASSERT_EQ(r.bitmap.Width(), c.w);
            ASSERT_EQ(r.bitmap.Height(), c.h);
            results[m] = Pixels(r.bitmap);
        }
        for (std::uint32_t p : results[0])
            ASSERT_TRUE(c.colours.count(p)) << c.path << " " << c.w << ": nearest made " << std::hex << p;
        const auto foreign = [&](const std::vector<std::uint32_t>& px) {
            return std::count_if(px.begin(), px.end(), [&](std::uint32_t p) { return !c.colours.count(p); });
        };
        EXPECT_GT(foreign(results[1]), 0) << "bilinear blends colours";
        EXPECT_GT(foreign(results[2]), 0) << "bicubic blends colours";
        EXPECT_NE(results[1], results[2]);
    }
}

TEST(Rendering, StretchesToTheExactNewSizeAndKeepsAlpha) {
    TempFolder folder;
    std::vector<std::uint32_t> px(100 * 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            px[static_cast<std::size_t>(y) * 100 + x] = x < 50 ? 0u : MakeArgb(255, 200, 30, 30);
    const std::string path = folder / "half.png";
    MakeVipsImage(100, 50, px).pngsave(path.c_str());
    for (ScalingMethod m : {ScalingMethod::Nearest, ScalingMethod::Bilinear, ScalingMethod::Bicubic}) {
        const RenderResult r = RenderOf(path, 100, 100, m);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(AlphaOf(r.bitmap.At(10, 90)), 0);
        EXPECT_EQ(r.bitmap.At(90, 90), MakeArgb(255, 200, 30, 30)) << std::hex << r.bitmap.At(90, 90);
    }
    const RenderResult gray = RenderOf(path, 20, 20, ScalingMethod::Bicubic, true);
    ASSERT_TRUE(gray.Ok());
    for (std::uint32_t p : Pixels(gray.bitmap))
        ASSERT_EQ(AlphaOf(p), 255);
}

TEST(Rendering, ExifOrientationIsApplied) {
    TempFolder folder;
    // Stored 64 x 32: left half red, right half blue; orientation 6 shows it turned a quarter clockwise.
    std::vector<std::uint32_t> px(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            px[static_cast<std::size_t>(y) * 64 + x] =
                x < 32 ? MakeArgb(255, 255, 0, 0) : MakeArgb(255, 0, 0, 255);
    vips::VImage img = MakeVipsImage(64, 32, px, false);
    img.set(VIPS_META_ORIENTATION, 6);
    const std::string path = folder / "turned.jpg";
    img.jpegsave(path.c_str());

    const ImageHeader header = ReadImageHeader(path);
    ASSERT_EQ(header.status, Status::Ok);
    EXPECT_EQ(header.width, 32);
    EXPECT_EQ(header.height, 64);
    for (auto [m, w, h] : {std::tuple{ScalingMethod::Nearest, 32, 64},
                           {ScalingMethod::Bicubic, 32, 64},
                           {ScalingMethod::Bilinear, 8, 16}}) {
        const RenderResult r = RenderOf(path, w, h, m);
        ASSERT_TRUE(r.Ok());
        const std::uint32_t top = r.bitmap.At(w / 2, h / 8), bottom = r.bitmap.At(w / 2, h - 1 - h / 8);
        EXPECT_GT(RedOf(top), 200) << std::hex << top;
        EXPECT_LT(BlueOf(top), 60) << std::hex << top;
        EXPECT_GT(BlueOf(bottom), 200) << std::hex << bottom;
        EXPECT_LT(RedOf(bottom), 60) << std::hex << bottom;
    }
}

// A strip whose pixels name their own column (red: low byte, green: high byte); sideways, their row.
std::string WriteIndexStrip(const TempFolder& folder, int length, bool vertical) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        px[static_cast<std::size_t>(i)] = MakeArgb(255, i & 0xFF, i >> 8, 0);
    const std::string path = folder / ("strip" + std::to_string(length) + (vertical ? "v.png" : "h.png"));
    MakeVipsImage(vertical ? 1 : length, vertical ? length : 1, px).pngsave(path.c_str());
    return path;
}

TEST(Rendering, NearestSamplesEachPixelCentre) {
    TempFolder folder;
    struct Case {
        int from, to;
        std::vector<int> firstPicks; // the source pixels of the first few new pixels
    };
    const Case cases[] = {
        {640, 101, {3, 9, 15, 22}},
        {999, 1000, {0, 1, 2}},
        {1000, 999, {0, 1, 2}},
        {4, 10, {0, 0, 1, 1, 1, 2}},
        {10, 4, {1, 3, 6, 8}},
        {7, 7, {0, 1, 2, 3, 4, 5, 6}},
        {2, 1, {1}},
        {3, 2, {0, 2}},
    };
    for (const Case& c : cases) {
        for (bool vertical : {false, true}) {
            const std::string path = WriteIndexStrip(folder, c.from, vertical);
            const RenderResult r =
                RenderOf(path, vertical ? 1 : c.to, vertical ? c.to : 1, ScalingMethod::Nearest);
            ASSERT_TRUE(r.Ok()) << r.failure.value_or("");
            std::vector<int> picks;
            for (int i = 0; i < c.to; ++i) {
                const std::uint32_t p = vertical ? r.bitmap.At(0, i) : r.bitmap.At(i, 0);
                picks.push_back(RedOf(p) | GreenOf(p) << 8);
            }
            const std::string what = std::to_string(c.from) + " to " + std::to_string(c.to);
            EXPECT_TRUE(std::equal(c.firstPicks.begin(), c.firstPicks.end(), picks.begin())) << what;
            // Each new pixel takes the source pixel under its centre: pick <= (i + 0.5) from / to < pick + 1.
            for (int i = 0; i < c.to; ++i)
                ASSERT_TRUE(2 * picks[i] * c.to <= (2 * i + 1) * c.from &&
                            (2 * i + 1) * c.from < 2 * (picks[i] + 1) * c.to)
                    << what << ": pixel " << i << " took " << picks[i];
        }
    }
}

TEST(Rendering, NearestSamplesTheShownPictureWhateverTheOrientation) {
    TempFolder folder;
    // A 640-pixel strip stored mirrored (orientation 2): shown pixel k is stored pixel 639 - k. Reduced to
    // 101 pixels, new pixel i takes shown pixel (i + 0.5) * 640 / 101, rounded down; for i = 50 that is
    // exactly 320.0, which must be shown pixel 320 (stored 319), as without the mirror.
    std::vector<std::uint32_t> px(640);
    for (int i = 0; i < 640; ++i)
        px[static_cast<std::size_t>(i)] = MakeArgb(255, i & 0xFF, i >> 8, 0);
    vips::VImage img = MakeVipsImage(640, 1, px, false);
    img.set(VIPS_META_ORIENTATION, 2);
    const std::string path = folder / "mirrored.tif";
    img.tiffsave(path.c_str());
    const RenderResult r = RenderOf(path, 101, 1, ScalingMethod::Nearest);
    ASSERT_TRUE(r.Ok());
    for (int i = 0; i < 101; ++i) {
        const std::uint32_t p = r.bitmap.At(i, 0);
        ASSERT_EQ(639 - (RedOf(p) | GreenOf(p) << 8), (2 * i + 1) * 640 / 202) << "new pixel " << i;
    }
}

TEST(Rendering, InterpolatingMethodsAlignPixelCentres) {
    TempFolder folder;
    // A one-pixel white line at column 10 (and, sideways, row 10) of 40 on mid-grey. Scaled by s, its
    // centre 10.5 (in pixel-edge coordinates) goes to 10.5 s, that is pixel centre 10.5 s - 0.5.
    std::vector<std::uint32_t> columnLine(40 * 40), rowLine(40 * 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            columnLine[static_cast<std::size_t>(y) * 40 + x] =
                x == 10 ? kWhite : MakeArgb(255, 128, 128, 128);
            rowLine[static_cast<std::size_t>(y) * 40 + x] = y == 10 ? kWhite : MakeArgb(255, 128, 128, 128);
        }
    const std::string columnPath = folder / "column.png", rowPath = folder / "row.png";
    MakeVipsImage(40, 40, columnLine, false).pngsave(columnPath.c_str());
    MakeVipsImage(40, 40, rowLine, false).pngsave(rowPath.c_str());
    // The intensity-weighted centre of the line across the middle of the picture.
    const auto centre = [](const Bitmap& b, bool alongRows) {
        double sum = 0, weighted = 0;
        const int n = alongRows ? b.Height() : b.Width();
        for (int i = 0; i < n; ++i) {
            const std::uint32_t p = alongRows ? b.At(b.Width() / 2, i) : b.At(i, b.Height() / 2);
            const double v = RedOf(p) - 128.0;
            sum += v;
            weighted += v * i;
        }
        return weighted / sum;
    };
    const std::pair<int, int> sizes[] = {{80, 80}, {80, 40}, {120, 30}, {20, 100}, {20, 20}, {40, 97}};
    for (ScalingMethod m : {ScalingMethod::Bilinear, ScalingMethod::Bicubic}) {
        for (auto [w, h] : sizes) {
            const RenderResult across = RenderOf(columnPath, w, h, m);
            const RenderResult down = RenderOf(rowPath, w, h, m);
            ASSERT_TRUE(across.Ok() && down.Ok());
            // libvips places its kernels to 1/32 pixel; a misalignment is half a pixel.
            EXPECT_NEAR(centre(across.bitmap, false), 10.5 * w / 40 - 0.5, 0.05) << w << "x" << h;
            EXPECT_NEAR(centre(down.bitmap, true), 10.5 * h / 40 - 0.5, 0.05) << w << "x" << h;
        }
    }
}

TEST(Rendering, FullyTransparentPixelsAreTransparentBlackWithEveryMethod) {
    TempFolder folder;
    // Nothing visible, with different colours kept under the zero alpha (red, white, ...), and one
    // picture half transparent red, half opaque blue.
    std::vector<std::uint32_t> hidden(8 * 8), half(8 * 8);
    for (int i = 0; i < 64; ++i) {
        hidden[static_cast<std::size_t>(i)] = (i % 3 == 0   ? MakeArgb(0, 255, 0, 0)
                                               : i % 3 == 1 ? MakeArgb(0, 255, 255, 255)
                                                            : MakeArgb(0, 10, 200, 90));
        half[static_cast<std::size_t>(i)] = i % 8 < 4 ? MakeArgb(0, 255, 0, 0) : MakeArgb(255, 0, 0, 255);
    }
    const std::string hiddenPath = folder / "hidden.png", halfPath = folder / "half.png";
    MakeVipsImage(8, 8, hidden).pngsave(hiddenPath.c_str());
    MakeVipsImage(8, 8, half).pngsave(halfPath.c_str());
    for (ScalingMethod m : {ScalingMethod::Nearest, ScalingMethod::Bilinear, ScalingMethod::Bicubic}) {
        for (auto [w, h] : {std::pair{8, 8}, {5, 3}, {16, 24}}) {
            for (bool gray : {false, true}) {
                const RenderResult r = RenderOf(hiddenPath, w, h, m, gray);
                ASSERT_TRUE(r.Ok());
                for (std::uint32_t p : Pixels(r.bitmap))
                    ASSERT_EQ(p, gray ? kBlack : 0u)
                        << static_cast<int>(m) << " " << w << std::hex << " " << p;
            }
            const RenderResult r = RenderOf(halfPath, w * 2, h, m, true);
            ASSERT_TRUE(r.Ok());
            EXPECT_EQ(r.bitmap.At(0, 0), kBlack) << static_cast<int>(m) << " " << w;
        }
    }
}

TEST(Rendering, ShrinkOnLoadStaysCloseToTheFullDecode) {
    TempFolder folder;
    // A smooth picture 800 x 600: a large JPEG reduction takes the DCT shortcut.
    std::vector<std::uint32_t> px(800 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            px[static_cast<std::size_t>(y) * 800 + x] = MakeArgb(255, x * 255 / 799, y * 255 / 599, 128);
    const std::string jpg = folder / "smooth.jpg", png = folder / "smooth.png";
    MakeVipsImage(800, 600, px, false).jpegsave(jpg.c_str(), vips::VImage::option()->set("Q", 98));
    MakeVipsImage(800, 600, px, false).pngsave(png.c_str());
    const RenderResult fast = RenderOf(jpg, 80, 60, ScalingMethod::Bicubic);
    const RenderResult full = RenderOf(png, 80, 60, ScalingMethod::Bicubic);
    ASSERT_TRUE(fast.Ok());
    ASSERT_TRUE(full.Ok());
    for (int i = 0; i < 80 * 60; ++i) {
        const std::uint32_t a = fast.bitmap.Pixels()[i], b = full.bitmap.Pixels()[i];
        ASSERT_LE(std::abs(RedOf(a) - RedOf(b)) + std::abs(GreenOf(a) - GreenOf(b)), 12)
            << i << std::hex << " " << a << " " << b;
    }
}

TEST(Rendering, AJpegDecodedSmallerPutsEveryPixelWhereTheFullDecodeDoes) {
    TempFolder folder;
    // A soft spot near the far corner of a 1003 x 763 picture, whose sides are no multiple of 2, 4 or 8: the
    // DCT-scaled decode drops the last partial block of each side, and a resize that spread the rest over
    // the whole new size would move the spot toward the far corner by up to the scale less one source
    // pixel. The same photo as PNG (the JPEG's own full decode, no DCT scaling) shows where it belongs.
    constexpr int kWidth = 1003, kHeight = 763;
    constexpr double kSpotX = 0.9 * kWidth, kSpotY = 0.85 * kHeight, kSigma = 25.0;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double dx = x + 0.5 - kSpotX, dy = y + 0.5 - kSpotY;
            const auto v =
                static_cast<int>(60.5 + 150.0 * std::exp(-(dx * dx + dy * dy) / (2 * kSigma * kSigma)));
            px[static_cast<std::size_t>(y) * kWidth + x] = MakeArgb(255, v, v, v);
        }
    const vips::VImage stored = MakeVipsImage(kWidth, kHeight, px, false);
    // The spot's centre in a rendered picture (pixel-edge coordinates), weighted by its height over the
    // ground.
    const auto spot = [](const Bitmap& b) {
        double sum = 0, x = 0, y = 0;
        for (int j = 0; j < b.Height(); ++j)
            for (int i = 0; i < b.Width(); ++i) {
                const double v = std::max(0, RedOf(b.At(i, j)) - 61);
                sum += v, x += v * (i + 0.5), y += v * (j + 0.5);
            }
        return std::pair{x / sum, y / sum};
    };
    // New sizes (of the stored picture) that decode at 1/2, 1/4 and 1/8.
    const std::pair<int, int> sizes[] = {{200, 152}, {100, 76}, {60, 45}};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        vips::VImage photo = stored.copy();
        photo.set(VIPS_META_ORIENTATION, orientation);
        const std::string jpg = folder / ("spot" + std::to_string(orientation) + ".jpg");
        const std::string png = folder / ("spot" + std::to_string(orientation) + ".png");
        photo.jpegsave(jpg.c_str(), vips::VImage::option()->set("Q", 95));
        vips::VImage::jpegload(jpg.c_str()).pngsave(png.c_str());
        const bool swapped = orientation >= 5;
        for (auto [w, h] : sizes) {
            ASSERT_GT(JpegDecodeShrink(kWidth, kHeight, w, h), 1) << w << "x" << h;
            for (ScalingMethod m :
                 {ScalingMethod::Nearest, ScalingMethod::Bilinear, ScalingMethod::Bicubic}) {
                const RenderResult shrunk = RenderOf(jpg, swapped ? h : w, swapped ? w : h, m);
                const RenderResult full = RenderOf(png, swapped ? h : w, swapped ? w : h, m);
                ASSERT_TRUE(shrunk.Ok() && full.Ok());
                const auto [shrunkX, shrunkY] = spot(shrunk.bitmap);
                const auto [fullX, fullY] = spot(full.bitmap);
                // A drift is a fifth of a new pixel or more here; libvips places its kernels to 1/32 pixel.
                const std::string what = "orientation " + std::to_string(orientation) + ", " +
                                         std::to_string(w) + "x" + std::to_string(h) + ", method " +
                                         std::to_string(static_cast<int>(m));
                EXPECT_NEAR(shrunkX, fullX, 0.05) << what;
                EXPECT_NEAR(shrunkY, fullY, 0.05) << what;
            }
        }
    }
}

TEST(Rendering, FailuresAreReportedNeverBlankPictures) {
    TempFolder folder;
    const std::string good = folder / "good.jpg";
    MakeVipsImage(64, 64, Noise(64, 64), false).jpegsave(good.c_str());
    auto bytes = ReadBytes(good);
    bytes.resize(bytes.size() / 2);
    WriteBytes(folder / "truncated.jpg", bytes);
    WriteBytes(folder / "text.jpg", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});

    // A PNG that declares 100000 x 100000 pixels in a few bytes.
    MakeVipsImage(1, 1, {kWhite}).pngsave((folder / "bomb.png").c_str());
    auto bomb = ReadBytes(folder / "bomb.png");
    for (int offset : {16, 20}) {
        bomb[offset] = 0, bomb[offset + 1] = 0x01, bomb[offset + 2] = 0x86, bomb[offset + 3] = 0xA0;
    }
    const std::uint32_t crc = Crc32(bomb.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        bomb[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    WriteBytes(folder / "bomb.png", bomb);

    struct Case {
        std::string path;
        int w, h;
        Status status;
        std::string reason; // as the window shows it, in Polish
    };
    const Case cases[] = {
        {folder / "missing.jpg", 10, 10, Status::FileNotFound, "plik nie istnieje"},
        {folder / "text.jpg", 10, 10, Status::UnknownImageFormat, "nieznany format obrazu"},
        {folder / "truncated.jpg", 10, 10, Status::CorruptImage,
         "plik obrazu jest uszkodzony lub niekompletny"},
        {folder / "truncated.jpg", 64, 64, Status::CorruptImage,
         "plik obrazu jest uszkodzony lub niekompletny"},
        {good, 0, 10, Status::InvalidParameter, "nowy rozmiar jest mniejszy niż 1 piksel"},
        {good, 10, -1, Status::InvalidParameter, "nowy rozmiar jest mniejszy niż 1 piksel"},
        {good, 20000, 20000, Status::TooLarge, "nowy rozmiar jest za duży (ponad 200 megapikseli)"},
        {folder / "bomb.png", 10, 10, Status::TooLarge, "zdjęcie jest za duże (ponad 1000 megapikseli)"},
    };
    for (const Case& c : cases) {
        for (ScalingMethod m : {ScalingMethod::Nearest, ScalingMethod::Bicubic}) {
            const RenderResult r = RenderOf(c.path, c.w, c.h, m);
            EXPECT_EQ(r.status, c.status) << c.path << " " << c.w;
            EXPECT_EQ(Polish(r.failure.value_or("").c_str()), c.reason) << c.path << " " << c.w;
            EXPECT_TRUE(r.bitmap.IsEmpty());
        }
    }
    EXPECT_EQ(ReadImageHeader(folder / "bomb.png").width, 100000); // adding still reads just the header
    // The damage must be caught every time, not only when libvips' threads happen to line up.
    int succeeded = 0;
    for (int i = 0; i < 40; ++i)
        succeeded += RenderOf(folder / "truncated.jpg", 10, 10, static_cast<ScalingMethod>(i % 3)).Ok();
    EXPECT_EQ(succeeded, 0);
}

TEST(PhotoJob, RendersAndWritesButNeverOverTheSource) {
    TempFolder folder;
    const std::string source = folder / "photo.png";
    MakeVipsImage(40, 30, Noise(40, 30)).pngsave(source.c_str());
    const auto original = ReadBytes(source);

    PhotoJob job{RenderRequest{source, 20, 15, ScalingMethod::Bicubic, false}, folder / "photo_n.jpg",
                 OutputFormat::Jpg, 90};
    EXPECT_EQ(RenderAndWrite(job), std::nullopt);
    EXPECT_EQ(ReadImageHeader(job.outputPath).width, 20);
    EXPECT_EQ(ReadImageHeader(job.outputPath).height, 15);

    job.outputPath = folder / "./photo.png";
    job.format = OutputFormat::Png;
    EXPECT_EQ(RenderAndWrite(job), (EntryFailure{"the output file would be the source file"}));
    EXPECT_EQ(ReadBytes(source), original);

    job.render.sourcePath = folder / "missing.png";
    job.outputPath = folder / "missing_n.png";
    EXPECT_EQ(RenderAndWrite(job),
              (EntryFailure{DescribeRenderFailure(Status::FileNotFound)})); // the input's fault
    EXPECT_FALSE(std::filesystem::exists(job.outputPath));
    EXPECT_EQ(ReadImageHeader(job.render.sourcePath).status, Status::FileNotFound);
}

TEST(Rendering, EveryKindOfSourceComesOutAsItsColours) {
    TempFolder folder;
    // 16 x 16: top half orange, bottom half teal, stored in many of the forms photos come in.
    const std::uint32_t orange = MakeArgb(255, 240, 120, 20), teal = MakeArgb(255, 20, 140, 150);
    std::vector<std::uint32_t> px(16 * 16);
    for (int i = 0; i < 256; ++i)
        px[i] = i < 128 ? orange : teal;
    const vips::VImage rgb = MakeVipsImage(16, 16, px, false);
    const vips::VImage grey = rgb.colourspace(VIPS_INTERPRETATION_B_W);
    rgb.jpegsave((folder / "rgb.jpg").c_str(), vips::VImage::option()->set("Q", 100));
    grey.jpegsave((folder / "grey.jpg").c_str(), vips::VImage::option()->set("Q", 100));
    rgb.colourspace(VIPS_INTERPRETATION_RGB16).pngsave((folder / "deep.png").c_str());
    rgb.pngsave((folder / "palette.png").c_str(), vips::VImage::option()->set("palette", true));
    rgb.tiffsave((folder / "plain.tif").c_str());
    rgb.gifsave((folder / "plain.gif").c_str());
    rgb.colourspace(VIPS_INTERPRETATION_CMYK).jpegsave((folder / "cmyk.jpg").c_str());
    const std::uint32_t greyTop = GrayscalePixelOfLuma(grey, 0), greyBottom = GrayscalePixelOfLuma(grey, 15);

    struct Case {
        std::string name;
        std::uint32_t top, bottom;
        int tolerance;
    };
    const Case cases[] = {
        {"rgb.jpg", orange, teal, 8},   {"grey.jpg", greyTop, greyBottom, 4},
        {"deep.png", orange, teal, 1},  {"palette.png", orange, teal, 2},
        {"plain.tif", orange, teal, 0}, {"plain.gif", orange, teal, 2},
        {"cmyk.jpg", orange, teal, 40},
    };
    for (const Case& c : cases) {
        for (ScalingMethod m : {ScalingMethod::Nearest, ScalingMethod::Bicubic}) {
            const RenderResult r = RenderOf(folder / c.name, 8, 8, m);
            ASSERT_TRUE(r.Ok()) << c.name << ": " << r.failure.value_or("");
            for (auto [p, expected] : {std::pair{r.bitmap.At(4, 1), c.top}, {r.bitmap.At(4, 6), c.bottom}}) {
                EXPECT_LE(std::abs(RedOf(p) - RedOf(expected)), c.tolerance)
                    << c.name << std::hex << " " << p;
                EXPECT_LE(std::abs(GreenOf(p) - GreenOf(expected)), c.tolerance)
                    << c.name << std::hex << " " << p;
                EXPECT_LE(std::abs(BlueOf(p) - BlueOf(expected)), c.tolerance)
                    << c.name << std::hex << " " << p;
                EXPECT_EQ(AlphaOf(p), 255) << c.name;
            }
        }
    }
}

TEST(Rendering, AnEmbeddedProfileIsConvertedToSrgbAsAViewerShowsIt) {
    TempFolder folder;
    // Saturated Display P3 colours, as a phone stores them: red, green, blue-violet and a skin tone. The
    // top half of the 16 x 16 picture holds one, the bottom half another.
    const std::uint32_t colours[][2] = {{MakeArgb(255, 207, 50, 45), MakeArgb(255, 60, 200, 70)},
                                        {MakeArgb(255, 40, 50, 220), MakeArgb(255, 230, 170, 140)}};
    const Profile p3 = DisplayP3();
    const std::vector<unsigned char> p3Bytes = ProfileBytes(p3);
    // A profile that can't be read, and a readable one of the wrong kind (grey) for RGB pixels.
    const std::vector<unsigned char> garbage(600, 0x5A);
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    const Profile grey(cmsCreateGrayProfile(cmsD50_xyY(), gamma), &cmsCloseProfile);
    cmsFreeToneCurve(gamma);
    const std::vector<unsigned char> greyBytes = ProfileBytes(grey);

    struct Case {
        std::string name;
        const std::vector<unsigned char>* profile;
        bool converted;
    };
    const Case cases[] = {{"p3.png", &p3Bytes, true},       {"p3.jpg", &p3Bytes, true},
                          {"p3.tif", &p3Bytes, true},       {"p3-alpha.png", &p3Bytes, true},
                          {"garbage.png", &garbage, false}, {"grey-profile.jpg", &greyBytes, false}};
    for (const auto& pair : colours) {
        std::vector<std::uint32_t> px(256);
        for (int i = 0; i < 256; ++i)
            px[i] = pair[i < 128 ? 0 : 1];
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            vips::VImage image = MakeVipsImage(16, 16, px, c.name.find("alpha") != std::string::npos).copy();
            vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, c.profile->data(),
                                     c.profile->size());
            image.write_to_file((folder / c.name).c_str(), vips::VImage::option()->set("Q", 100));
            for (const bool gray : {false, true}) {
                for (const ScalingMethod m : {ScalingMethod::Nearest, ScalingMethod::Bicubic}) {
                    const RenderResult r = RenderOf(folder / c.name, 8, 8, m, gray);
                    ASSERT_TRUE(r.Ok()) << r.failure.value_or("");
                    for (int half = 0; half < 2; ++half) {
                        const std::uint32_t stored = pair[half];
                        const std::uint32_t shown = c.converted ? AsViewerShows(p3, stored) : stored;
                        // The grayscale pass works on what the viewer shows, not on the stored numbers.
                        const std::uint32_t expected = gray ? GrayscalePixel(shown) : shown;
                        // Rows far enough from the middle that the bicubic kernel sees one colour.
                        const std::uint32_t got = r.bitmap.At(4, half == 0 ? 0 : 7);
                        EXPECT_LE(ChannelDistance(got, expected), 3)
                            << std::hex << "got " << got << " expected " << expected << " stored " << stored
                            << " gray " << gray;
                    }
                }
            }
        }
    }
    // The colour from a wide-gamut red the way the viewer shows it, not the stored numbers.
    EXPECT_LE(ChannelDistance(AsViewerShows(p3, MakeArgb(255, 207, 50, 45)), MakeArgb(255, 230, 20, 30)), 6);
}

TEST(Rendering, TheSourceResolutionIsCarriedOverOr96Dpi) {
    TempFolder folder;
    const vips::VImage rgb = MakeVipsImage(8, 6, Noise(8, 6), false);
    const auto at = [](double dpiX, double dpiY) {
        return vips::VImage::option()->set("xres", dpiX / 25.4)->set("yres", dpiY / 25.4);
    };
    const auto withDpi = [&](double dpiX, double dpiY) { return rgb.copy(at(dpiX, dpiY)); };
    withDpi(300, 300).jpegsave((folder / "300.jpg").c_str());
    withDpi(300, 300).pngsave((folder / "300.png").c_str());
    withDpi(300, 150).tiffsave((folder / "300x150.tif").c_str());
    withDpi(72, 72).jpegsave((folder / "72.jpg").c_str());
    rgb.jpegsave((folder / "none.jpg").c_str(), vips::VImage::option()->set("strip", true));
    rgb.pngsave((folder / "none.png").c_str(), vips::VImage::option()->set("strip", true));
    rgb.gifsave((folder / "none.gif").c_str());
    {
        // A JPEG whose JFIF header gives only an aspect ratio (density unit 0, 72:72): no resolution.
        std::vector<unsigned char> jpeg = ReadBytes(folder / "none.jpg");
        const unsigned char app0[] = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 72, 0, 72, 0, 0};
        jpeg.insert(jpeg.begin() + 2, std::begin(app0), std::end(app0));
        WriteBytes(folder / "aspect-only.jpg", jpeg);
    }
    {
        // A BMP at 11811 pixels per metre (300 dpi), and one that leaves its resolution at 0.
        std::vector<unsigned char> bmp(54 + 4, 0);
        const auto put32 = [&bmp](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bmp[at + i] = static_cast<unsigned char>(v >> (8 * i));
        };
        bmp[0] = 'B', bmp[1] = 'M';
        put32(2, 58), put32(10, 54), put32(14, 40), put32(18, 1), put32(22, 1), put32(26, 1 | (24 << 16));
        WriteBytes(folder / "none.bmp", bmp);
        put32(38, 11811), put32(42, 11811);
        WriteBytes(folder / "300.bmp", bmp);
    }
    {
        // Formats that state no resolution unless the file says so: a PNG without a pHYs chunk (libvips
        // gives it 72 dpi), a TIFF without resolution tags, WebP, AVIF and JPEG XL without EXIF.
        std::vector<unsigned char> png = ReadBytes(folder / "none.png");
        const std::string phys = "pHYs";
        const auto at = std::search(png.begin(), png.end(), phys.begin(), phys.end());
        ASSERT_NE(at, png.end());
        png.erase(at - 4, at + 4 + 9 + 4);
        WriteBytes(folder / "nophys.png", png);
        ASSERT_EQ(std::system(("convert '" + folder / "none.png" + "' -strip -units Undefined '" +
                               folder / "none.tif" + "'")
                                  .c_str()),
                  0);
        AllowModernFormats();
        rgb.webpsave((folder / "none.webp").c_str(), vips::VImage::option()->set("strip", true));
        rgb.heifsave((folder / "none.avif").c_str(),
                     vips::VImage::option()
                         ->set("strip", true)
                         ->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1));
        rgb.jxlsave((folder / "none.jxl").c_str());
    }
    {
        // Turned a quarter by its EXIF orientation: the resolutions swap with the sides.
        vips::VImage turned = withDpi(300, 150).copy();
        turned.set(VIPS_META_ORIENTATION, 6);
        turned.jpegsave((folder / "turned.jpg").c_str());
    }

    struct Case {
        std::string name;
        double dpiX, dpiY;
    };
    const Case cases[] = {
        {"300.jpg", 300, 300}, {"300.png", 300, 300},       {"300x150.tif", 300, 150}, {"300.bmp", 300, 300},
        {"72.jpg", 72, 72},    {"turned.jpg", 150, 300},    {"none.jpg", 96, 96},      {"none.png", 96, 96},
        {"none.gif", 96, 96},  {"aspect-only.jpg", 96, 96}, {"none.bmp", 96, 96},      {"nophys.png", 96, 96},
        {"none.tif", 96, 96},  {"none.webp", 96, 96},       {"none.avif", 96, 96},     {"none.jxl", 96, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderResult r = RenderOf(folder / c.name, 4, 4, ScalingMethod::Bicubic);
        ASSERT_TRUE(r.Ok()) << r.failure.value_or("");
        EXPECT_NEAR(r.bitmap.HorizontalResolution(), c.dpiX, 0.5);
        EXPECT_NEAR(r.bitmap.VerticalResolution(), c.dpiY, 0.5);
        // Every format with a resolution field writes it (GIF and JPEG XL have none; WebP and AVIF in EXIF).
        for (const OutputFormat format : {OutputFormat::Jpg, OutputFormat::Png, OutputFormat::Bmp,
                                          OutputFormat::Tif, OutputFormat::Webp, OutputFormat::Avif}) {
            const std::string out = folder / ("out." + std::string(FormatExtension(format)));
            ASSERT_TRUE(WriteBitmap(r.bitmap, out, format, 90).Ok());
            const Image back(out);
            EXPECT_NEAR(back.HorizontalResolution(), c.dpiX, 0.5) << out;
            EXPECT_NEAR(back.VerticalResolution(), c.dpiY, 0.5) << out;
        }
    }
}
