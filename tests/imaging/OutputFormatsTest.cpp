// The new files of every output format, read back by decoders other than libvips; the command line's mark
// in each of them; the batch's streamed pipeline against the preview's bitmap; the decode scale.
#include "imaging/ImagingStartup.h"
#include "imaging/MetadataWriting.h"
#include "imaging/OutputMark.h"
#include "imaging/OutputNaming.h"
#include "imaging/PhotoJob.h"
#include "imaging/Scaling.h"
#include "tests/imaging/ImagingFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace zorvanta;
using namespace zorvanta::testing;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kRed = MakeArgb(255, 230, 30, 20);
constexpr std::uint32_t kBlue = MakeArgb(255, 20, 40, 220);

// 48 x 32: left half red, right half blue, the top left 8 x 8 fully transparent (green under it).
std::vector<std::uint32_t> HalvesWithAHole() {
    std::vector<std::uint32_t> px(48 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            px[static_cast<std::size_t>(y) * 48 + x] = x < 8 && y < 8 ? MakeArgb(0, 0, 255, 0)
                                                       : x < 24       ? kRed
                                                                      : kBlue;
    return px;
}

// The file decoded by another program than libvips into a PNG, read back; a failed decode fails the test.
vips::VImage DecodedElsewhere(const std::string& path, OutputFormat format, const TempFolder& folder) {
    const std::string png = folder / "decoded.png";
    std::filesystem::remove(png);
    std::string command;
    switch (format) {
    case OutputFormat::Webp:
        command = "dwebp -quiet '" + path + "' -o '" + png + "'";
        break;
    case OutputFormat::Avif:
        command = "avifdec '" + path + "' '" + png + "' >/dev/null";
        break;
    case OutputFormat::Jxl:
        command = "djxl '" + path + "' '" + png + "' >/dev/null 2>&1";
        break;
    case OutputFormat::Tif: // libtiff's own check of every directory and strip first
        command = "tiffinfo -D '" + path + "' >/dev/null && convert '" + path + "' 'png:" + png + "'";
        break;
    default: // ImageMagick, with its own JPEG, PNG, GIF and BMP readers
        command = "convert '" + path + "' 'png:" + png + "'";
        break;
    }
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return vips::VImage::new_from_file(png.c_str());
}

// The colour at (x, y) as RGBA, alpha 255 where the image has none.
std::vector<double> At(const vips::VImage& image, int x, int y) {
    std::vector<double> p = image.colourspace(VIPS_INTERPRETATION_sRGB).getpoint(x, y);
    if (p.size() == 3)
        p.push_back(255);
    return p;
}

bool Near(const std::vector<double>& got, std::uint32_t expected, int tolerance) {
    const int want[4] = {RedOf(expected), GreenOf(expected), BlueOf(expected), AlphaOf(expected)};
    for (int i = 0; i < 4; ++i)
        if (std::abs(got[i] - want[i]) > tolerance)
            return false;
    return true;
}

} // namespace

TEST(OutputFormats, EveryFormatReadsElsewhereAndCarriesTheMarkOnlyWhenAsked) {
    TempFolder folder;
    const std::string source = folder / "photo.png";
    MakeVipsImage(48, 32, HalvesWithAHole()).pngsave(source.c_str());
    const struct {
        OutputFormat format;
        int tolerance; // lossy formats at quality 90
        bool alpha;    // keeps the transparent corner; JPG and BMP put it on white
    } cases[] = {
        {OutputFormat::Jpg, 24, false}, {OutputFormat::Bmp, 0, false}, {OutputFormat::Png, 0, true},
        {OutputFormat::Gif, 12, true},  {OutputFormat::Tif, 0, true},  {OutputFormat::Webp, 24, true},
        {OutputFormat::Avif, 24, true}, {OutputFormat::Jxl, 24, true},
    };
    for (const auto& c : cases) {
        for (const bool mark : {false, true}) {
            const std::string out =
                folder / ((mark ? "marked" : "plain") + std::string(FormatExtension(c.format)));
            SCOPED_TRACE(out);
            PhotoJob job{RenderRequest{source, 24, 16, ScalingMethod::Nearest, false}, out, c.format, 90};
            job.outputMark = mark;
            ASSERT_EQ(RenderAndWrite(job), std::nullopt);
            EXPECT_EQ(CarriesOutputMark(out), mark);
            EXPECT_EQ(EndsWithOutputMark(out), mark);
            const vips::VImage back = DecodedElsewhere(out, c.format, folder);
            ASSERT_EQ(back.width(), 24);
            ASSERT_EQ(back.height(), 16);
            EXPECT_TRUE(Near(At(back, 8, 10), kRed, c.tolerance));
            EXPECT_TRUE(Near(At(back, 20, 10), kBlue, c.tolerance));
            // Transparent (what a lossy encoder keeps under it doesn't matter), or white.
            if (c.alpha)
                EXPECT_LE(At(back, 1, 1)[3], c.tolerance);
            else
                EXPECT_TRUE(Near(At(back, 1, 1), MakeArgb(255, 255, 255, 255), c.tolerance));
        }
    }
    // A photo of the user's, in a format that holds the mark's place, carries none.
    EXPECT_FALSE(CarriesOutputMark(source));
    EXPECT_FALSE(CarriesOutputMark(folder / "missing.png"));
}

TEST(OutputFormats, LosslessKeepsEveryPixelAndTheQualityReachesTheEncoder) {
    TempFolder folder;
    const std::string source = folder / "noise.png";
    MakeVipsImage(40, 30, Noise(40, 30), false).pngsave(source.c_str());
    const RenderRequest request{source, 40, 30, ScalingMethod::Nearest, false};
    for (const OutputFormat format : {OutputFormat::Webp, OutputFormat::Jxl, OutputFormat::Avif}) {
        SCOPED_TRACE(std::string(FormatExtension(format)));
        const auto write = [&](const std::string& name, int quality, bool lossless) {
            PhotoJob job{request, folder / (name + std::string(FormatExtension(format))), format, quality};
            job.lossless = lossless;
            EXPECT_EQ(RenderAndWrite(job), std::nullopt);
            return job.outputPath;
        };
        EXPECT_LT(ReadBytes(write("q10", 10, false)).size(), ReadBytes(write("q95", 95, false)).size());
        // AVIF's lossless mode still goes through YCbCr in libheif 1.15: near, not exact.
        const int tolerance = format == OutputFormat::Avif ? 2 : 0;
        const vips::VImage back = DecodedElsewhere(write("lossless", 90, true), format, folder);
        const auto noise = Noise(40, 30);
        int worst = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const std::vector<double> p = At(back, x, y);
                const std::uint32_t want = noise[static_cast<std::size_t>(y) * 40 + x];
                worst = std::max({worst, static_cast<int>(std::abs(p[0] - RedOf(want))),
                                  static_cast<int>(std::abs(p[1] - GreenOf(want))),
                                  static_cast<int>(std::abs(p[2] - BlueOf(want)))});
            }
        EXPECT_LE(worst, tolerance);
    }
}

// The batch streams its picture from the decoder to the encoder; the preview draws a bitmap. Both give the
// same pixels for every orientation, method and alpha.
TEST(OutputFormats, TheBatchWritesWhatThePreviewShows) {
    TempFolder folder;
    std::vector<std::string> sources;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        vips::VImage photo = MakeVipsImage(37, 23, Noise(37, 23), false).copy();
        photo.set(VIPS_META_ORIENTATION, orientation);
        sources.push_back(folder / ("turned" + std::to_string(orientation) + ".jpg"));
        photo.jpegsave(sources.back().c_str());
    }
    sources.push_back(folder / "hole.png");
    MakeVipsImage(48, 32, HalvesWithAHole()).pngsave(sources.back().c_str());
    for (const std::string& source : sources) {
        for (const ScalingMethod method :
             {ScalingMethod::Nearest, ScalingMethod::Bilinear, ScalingMethod::Bicubic}) {
            for (const bool gray : {false, true}) {
                SCOPED_TRACE(source + " method " + std::to_string(static_cast<int>(method)) +
                             (gray ? " gray" : ""));
                const RenderRequest request{source, 29, 51, method, gray};
                const RenderResult shown = Render(request);
                ASSERT_TRUE(shown.Ok());
                const PhotoJob job{request, folder / "out.png", OutputFormat::Png, 90};
                ASSERT_EQ(RenderAndWrite(job), std::nullopt);
                const vips::VImage written = vips::VImage::new_from_file(job.outputPath.c_str());
                const int bands = written.bands();
                std::size_t size = 0;
                const std::unique_ptr<void, decltype(&g_free)> memory(written.write_to_memory(&size),
                                                                      &g_free);
                ASSERT_EQ(size, 29u * 51 * bands);
                const auto* p = static_cast<const unsigned char*>(memory.get());
                std::size_t differing = 0;
                for (int i = 0; i < 29 * 51; ++i, p += bands)
                    differing +=
                        MakeArgb(bands == 4 ? p[3] : 255, p[0], p[1], p[2]) != shown.bitmap.Pixels()[i];
                EXPECT_EQ(differing, 0u);
            }
        }
    }
}

TEST(OutputFormats, AJpegIsDecodedAtTheSmallestScaleThatLeavesEnoughResize) {
    const struct {
        int sourceW, sourceH, width, height, shrink;
    } cases[] = {
        {6028, 3391, 800, 450, 2},                             // 1/4 would leave 1507 x 847, only 1.88 x
        {6400, 4800, 400, 300, 8},                             // 1/8 leaves exactly 2 x: just enough
        {6400, 4800, 401, 300, 4},                             // one column short of 2 x at 1/8
        {6400, 4800, 800, 600, 4}, {6400, 4800, 4000, 375, 1}, // the width needs every column
        {100, 100, 10, 10, 4},                                 // small photos as large ones
    };
    for (const auto& c : cases)
        EXPECT_EQ(JpegDecodeShrink(c.sourceW, c.sourceH, c.width, c.height), c.shrink)
            << c.sourceW << "x" << c.sourceH << " to " << c.width << "x" << c.height;
}

// --skip-existing keeps only whole files: a marked one (its mark ends it, written last), or an unmarked one
// (an earlier version's, another program's) whose every pixel decodes. An empty or cut-off file, whatever
// its format, is not whole; nor is a marked file cut anywhere before its mark.
TEST(OutputFormats, OnlyAWholeFileCountsAsWritten) {
    AllowModernFormats(); // as the command line does
    TempFolder folder;
    const std::string source = folder / "photo.png";
    MakeVipsImage(48, 32, HalvesWithAHole()).pngsave(source.c_str());
    for (const OutputFormat format :
         {OutputFormat::Jpg, OutputFormat::Bmp, OutputFormat::Png, OutputFormat::Gif, OutputFormat::Tif,
          OutputFormat::Webp, OutputFormat::Avif, OutputFormat::Jxl}) {
        for (const bool mark : {true, false}) {
            const std::string out =
                folder / ((mark ? "marked" : "plain") + std::string(FormatExtension(format)));
            SCOPED_TRACE(out);
            PhotoJob job{RenderRequest{source, 24, 16, ScalingMethod::Nearest, false}, out, format, 90};
            job.outputMark = mark;
            ASSERT_EQ(RenderAndWrite(job), std::nullopt);
            EXPECT_TRUE(IsWholeImageFile(out));
            // Cut anywhere before the mark's end, or (unmarked) the file's.
            const std::vector<unsigned char> whole = ReadBytes(out);
            const std::size_t end =
                whole.size() - (mark ? TailMark(format).size() - ClosingBytes(format) : 0);
            for (const std::size_t cut : {std::size_t{0}, whole.size() / 2, end - 1}) {
                WriteBytes(folder / "cut", std::vector<unsigned char>(whole.begin(), whole.begin() + cut));
                EXPECT_FALSE(IsWholeImageFile(folder / "cut")) << cut << " of " << whole.size() << " bytes";
            }
        }
    }
    EXPECT_FALSE(IsWholeImageFile(folder / "missing.jpg"));
}

// Files of earlier versions carry the mark near their start (JPEG, PNG, GIF, JPEG XL), in a TIFF's
// ImageDescription or a BMP's reserved header fields: they are still the program's new files, and whole
// when they decode.
TEST(OutputFormats, AnEarlierVersionsMarkIsRecognised) {
    TempFolder folder;
    const std::string mark(kOutputMarkText);
    const vips::VImage picture = MakeVipsImage(24, 16, HalvesWithAHole(), false);
    const auto insertAt = [&](const std::string& path, std::size_t at,
                              const std::vector<unsigned char>& bytes) {
        std::vector<unsigned char> file = ReadBytes(path);
        file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
        WriteBytes(path, file);
    };
    std::vector<unsigned char> comment = {0xFF, 0xFE, 0, static_cast<unsigned char>(mark.size() + 2)};
    comment.insert(comment.end(), mark.begin(), mark.end());
    picture.jpegsave((folder / "old.jpg").c_str());
    const std::vector<unsigned char> jpeg = ReadBytes(folder / "old.jpg");
    insertAt(folder / "old.jpg", HeadInsertionPoint(OutputFormat::Jpg, jpeg.data(), jpeg.size()), comment);
    vips::VImage tiff = picture.copy();
    tiff.set(VIPS_META_IMAGEDESCRIPTION, mark.c_str());
    tiff.tiffsave((folder / "old.tif").c_str());
    picture.magicksave((folder / "old.bmp").c_str(), vips::VImage::option()->set("format", "BMP3"));
    std::vector<unsigned char> bmp = ReadBytes(folder / "old.bmp");
    for (std::size_t i = 0; i < 4; ++i)
        bmp[6 + i] = static_cast<unsigned char>("Zorv"[i]); // in the two reserved fields
    WriteBytes(folder / "old.bmp", bmp);
    for (const char* name : {"old.jpg", "old.tif", "old.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(CarriesOutputMark(folder / name));
        EXPECT_FALSE(EndsWithOutputMark(folder / name));
        EXPECT_TRUE(IsWholeImageFile(folder / name));
    }
}

// Each format's limit is known from the sizes alone, before any pixel is read, and a photo over it fails
// with the limit named instead of an encoder's failure that reads like a damaged photo.
TEST(OutputFormats, EachFormatsSizeLimitIsKnownBeforeTheEncoderRuns) {
    const struct {
        OutputFormat format;
        int width, height;
        const char* refusal; // nullptr: within the limit
    } cases[] = {
        {OutputFormat::Jpg, 65500, 2, nullptr},
        {OutputFormat::Jpg, 65501, 2, "too large for JPG (at most 65500 pixels a side)"},
        {OutputFormat::Jpg, 2, 65535, "too large for JPG (at most 65500 pixels a side)"},
        {OutputFormat::Webp, 16383, 16383, nullptr},
        {OutputFormat::Webp, 20000, 1000, "too large for WebP (at most 16383 pixels a side)"},
        {OutputFormat::Avif, 16384, 2, nullptr},
        {OutputFormat::Avif, 2, 16385, "too large for AVIF (at most 16384 pixels a side)"},
        {OutputFormat::Gif, 65535, 2, nullptr},
        {OutputFormat::Gif, 65536, 2, "too large for GIF (at most 65535 pixels a side)"},
        {OutputFormat::Bmp, 16000, 8388, nullptr},
        {OutputFormat::Bmp, 2, 16001, "too large for BMP (at most 16000 pixels a side and 134 megapixels)"},
        {OutputFormat::Bmp, 15998, 8390,
         "too large for BMP (at most 16000 pixels a side and 134 megapixels)"},
        {OutputFormat::Png, 200'000'000, 1, nullptr},
        {OutputFormat::Tif, 1, 200'000'000, nullptr},
        {OutputFormat::Jxl, 200'000'000, 1, nullptr},
    };
    for (const auto& c : cases) {
        const char* refusal = FormatSizeRefusal(c.format, c.width, c.height);
        EXPECT_EQ(refusal == nullptr ? std::string("none") : std::string(refusal),
                  c.refusal == nullptr ? std::string("none") : std::string(c.refusal))
            << FormatExtension(c.format) << " " << c.width << "x" << c.height;
    }
    TempFolder folder;
    const std::string source = folder / "photo.png";
    MakeVipsImage(48, 32, HalvesWithAHole()).pngsave(source.c_str());
    const PhotoJob job{RenderRequest{source, 20000, 1000, ScalingMethod::Nearest, false},
                       folder / "wide.webp", OutputFormat::Webp, 90};
    const std::optional<EntryFailure> failure = RenderAndWrite(job);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->reason, "too large for WebP (at most 16383 pixels a side)");
    EXPECT_EQ(failure->cause, FailureCause::Input);
    EXPECT_FALSE(fs::exists(job.outputPath));
}
