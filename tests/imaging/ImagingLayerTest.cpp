#include "imaging/ImagingLayer.h"
#include "i18n/Translation.h"
#include "imaging/OutputNaming.h"
#include "imaging/OutputWriter.h"
#include "tests/imaging/ImagingFixtures.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace zorvanta;
using namespace zorvanta::testing;

namespace {

constexpr std::uint32_t kRed = MakeArgb(255, 255, 0, 0);
constexpr std::uint32_t kGreen = MakeArgb(255, 0, 255, 0);
constexpr std::uint32_t kBlue = MakeArgb(255, 0, 0, 255);
constexpr std::uint32_t kWhite = MakeArgb(255, 255, 255, 255);

// A 32 x 24 bitmap of four coloured quarters.
Bitmap Quarters() {
    Bitmap b;
    EXPECT_EQ(Bitmap::Create(32, 24, b), Status::Ok);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            b.At(x, y) = y < 12 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite);
    return b;
}

// The file's pixels at its own size (nearest: the decoded values unchanged).
Bitmap ReadBack(const std::string& path) {
    Image image(path);
    EXPECT_EQ(image.GetLastStatus(), Status::Ok) << path;
    Bitmap b;
    if (Bitmap::Create(image.Width(), image.Height(), b) != Status::Ok)
        return b;
    Graphics g(b);
    g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
    EXPECT_EQ(g.DrawImage(image, 0, 0, image.Width(), image.Height()), Status::Ok);
    return b;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    return std::abs(RedOf(a) - RedOf(b)) <= tolerance && std::abs(GreenOf(a) - GreenOf(b)) <= tolerance &&
           std::abs(BlueOf(a) - BlueOf(b)) <= tolerance && AlphaOf(a) == AlphaOf(b);
}

class VectorStream : public ByteStream {
public:
    explicit VectorStream(std::size_t chunk) : chunk_(chunk) {}
    Status Write(const void* data, std::size_t size, std::size_t* written) override {
        const std::size_t n = std::min(size, chunk_); // takes a little at a time, as streams may
        const auto* b = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), b, b + n);
        if (written)
            *written = n;
        return Status::Ok;
    }
    Status Stat(StreamStat* stat, std::uint32_t) override {
        *stat = MakeMemoryStreamStat(bytes.size());
        return Status::Ok;
    }
    std::vector<unsigned char> bytes;

private:
    std::size_t chunk_;
};

} // namespace

TEST(ImagingLayer, EveryFormatWritesAndReadsBack) {
    struct Case {
        OutputFormat format;
        std::vector<unsigned char> signature;
        int tolerance;
    };
    const Case cases[] = {
        {OutputFormat::Jpg, {0xFF, 0xD8, 0xFF}, 40},
        {OutputFormat::Bmp, {'B', 'M'}, 0},
        {OutputFormat::Png, {0x89, 'P', 'N', 'G'}, 0},
        {OutputFormat::Gif, {'G', 'I', 'F', '8'}, 0},
    };
    TempFolder folder;
    const Bitmap source = Quarters();
    for (const Case& c : cases) {
        const std::string path = folder / ("out" + std::string(FormatExtension(c.format)));
        const WriteResult written = WriteBitmap(source, path, c.format, 90);
        ASSERT_TRUE(written.Ok()) << path << ": " << written.failure.value_or("");
        const auto bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), c.signature.size());
        EXPECT_TRUE(std::equal(c.signature.begin(), c.signature.end(), bytes.begin())) << path;
        const Bitmap back = ReadBack(path);
        ASSERT_EQ(back.Width(), 32) << path;
        ASSERT_EQ(back.Height(), 24) << path;
        for (auto [x, y] : {std::pair{4, 4}, {27, 4}, {4, 19}, {27, 19}})
            EXPECT_TRUE(Near(back.At(x, y), source.At(x, y), c.tolerance))
                << path << " at " << x << "," << y << ": " << std::hex << back.At(x, y);
    }
    EXPECT_EQ(folder.Names().size(), 4u); // no temporary file left behind
}

TEST(ImagingLayer, JpegQualityIsPassedToTheEncoder) {
    TempFolder folder;
    Bitmap noise;
    ASSERT_EQ(Bitmap::Create(64, 64, noise), Status::Ok);
    const auto px = Noise(64, 64);
    std::copy(px.begin(), px.end(), noise.Pixels());
    ASSERT_TRUE(WriteBitmap(noise, folder / "q1.jpg", OutputFormat::Jpg, 1).Ok());
    ASSERT_TRUE(WriteBitmap(noise, folder / "q100.jpg", OutputFormat::Jpg, 100).Ok());
    EXPECT_LT(ReadBytes(folder / "q1.jpg").size() * 3, ReadBytes(folder / "q100.jpg").size());
    const WriteResult bad = WriteBitmap(noise, folder / "q0.jpg", OutputFormat::Jpg, 0);
    EXPECT_FALSE(bad.Ok());
    EXPECT_FALSE(std::filesystem::exists(folder / "q0.jpg"));
}

TEST(ImagingLayer, TransparentPicturesComeOutOnWhiteWithoutAlphaFormats) {
    TempFolder folder;
    Bitmap clear;
    ASSERT_EQ(Bitmap::Create(16, 16, clear), Status::Ok); // transparent black
    clear.At(0, 0) = MakeArgb(128, 0, 0, 0);              // half-transparent black: mid grey on white
    for (OutputFormat format : {OutputFormat::Jpg, OutputFormat::Bmp}) {
        const std::string path = folder / ("clear" + std::string(FormatExtension(format)));
        ASSERT_TRUE(WriteBitmap(clear, path, format, 95).Ok());
        const Bitmap back = ReadBack(path);
        ASSERT_EQ(back.Width(), 16);
        EXPECT_TRUE(Near(back.At(10, 10), kWhite, 3)) << path << std::hex << back.At(10, 10);
        if (format == OutputFormat::Bmp) {
            EXPECT_TRUE(Near(back.At(0, 0), MakeArgb(255, 127, 127, 127), 1)) << std::hex << back.At(0, 0);
        }
    }
    // PNG keeps the alpha.
    ASSERT_TRUE(WriteBitmap(clear, folder / "clear.png", OutputFormat::Png, 90).Ok());
    EXPECT_EQ(ReadBack(folder / "clear.png").At(10, 10), 0u);
    EXPECT_EQ(AlphaOf(ReadBack(folder / "clear.png").At(0, 0)), 128);
}

TEST(ImagingLayer, FailedWriteLeavesTheEarlierFileAndNoPartialFile) {
    TempFolder folder;
    const std::string path = folder / "photo.png";
    Bitmap small;
    ASSERT_EQ(Bitmap::Create(2, 2, small), Status::Ok);
    ASSERT_TRUE(WriteBitmap(small, path, OutputFormat::Png, 90).Ok());
    const auto before = ReadBytes(path);

    Bitmap big;
    ASSERT_EQ(Bitmap::Create(128, 128, big), Status::Ok);
    const auto px = Noise(128, 128);
    std::copy(px.begin(), px.end(), big.Pixels());
    // A file size limit refuses the file after a few bytes, even for root.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const WriteResult result = WriteBitmap(big, path, OutputFormat::Png, 90);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.status, Status::FileTooLarge);
    EXPECT_EQ(result.failure.value_or(""), "file too large");
    EXPECT_EQ(Polish(result.failure.value_or("").c_str()), "plik wynikowy jest za duży");
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"photo.png"});

    const WriteResult missing = WriteBitmap(small, folder / "gone/photo.png", OutputFormat::Png, 90);
    EXPECT_EQ(missing.failure.value_or(""), DescribeWriteFailure(Status::FileNotFound));
    EXPECT_FALSE(WriteBitmap(Bitmap(), folder / "empty.png", OutputFormat::Png, 90).Ok());
}

TEST(ImagingLayer, SavesThroughAStreamAndStatReportsItsSize) {
    VectorStream stream(100);
    const Bitmap source = Quarters();
    Clsid bmp{};
    ASSERT_GE(FindEncoderByMime("image/bmp", &bmp), 0);
    ASSERT_EQ(SaveBitmapToStream(source, stream, bmp), Status::Ok);
    ASSERT_GT(stream.bytes.size(), 32u * 24u * 3u);
    EXPECT_EQ(stream.bytes[0], 'B');
    EXPECT_EQ(stream.bytes[1], 'M');

    const std::uint64_t before = LocalTimeAsFileTime();
    StreamStat stat;
    stat.name = "x";
    stat.mode = 7;
    ASSERT_EQ(stream.Stat(&stat, 0), Status::Ok);
    EXPECT_EQ(stat.name, nullptr);
    EXPECT_EQ(stat.type, kStreamTypeStream);
    EXPECT_EQ(stat.size, stream.bytes.size());
    EXPECT_EQ(stat.mode, 0u);
    EXPECT_EQ(stat.locksSupported, kLockWrite);
    EXPECT_EQ(stat.clsid, Clsid{});
    EXPECT_LE(before, stat.mtime);
    EXPECT_LE(stat.mtime, stat.ctime);
    EXPECT_LE(stat.ctime, stat.atime);
    EXPECT_LT(stat.atime - before, 10'000'000u); // within a second
    // Local time, not UTC: the FILETIME differs from UTC by the zone's offset.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto utcFileTime = (static_cast<std::uint64_t>(now) + 11'644'473'600ull) * 10'000'000ull;
    const auto expected = utcFileTime + static_cast<std::int64_t>(local.tm_gmtoff) * 10'000'000;
    EXPECT_LT(stat.mtime > expected ? stat.mtime - expected : expected - stat.mtime, 20'000'000u);
}

TEST(ImagingLayer, BitmapPixelAccessChecksItsBounds) {
    Bitmap b;
    std::uint32_t c = 0;
    EXPECT_EQ(b.GetPixel(0, 0, &c), Status::WrongState);
    EXPECT_EQ(Bitmap::Create(0, 5, b), Status::InvalidParameter);
    EXPECT_EQ(Bitmap::Create(100000, 100000, b), Status::TooLarge);
    ASSERT_EQ(Bitmap::Create(3, 2, b), Status::Ok);
    EXPECT_EQ(b.GetPixel(2, 1, &c), Status::Ok);
    EXPECT_EQ(c, 0u); // a new bitmap is transparent black
    EXPECT_EQ(b.SetPixel(2, 1, kBlue), Status::Ok);
    EXPECT_EQ(b.Pixels()[5], kBlue);
    for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        EXPECT_EQ(b.SetPixel(x, y, kRed), Status::InvalidParameter);
        EXPECT_EQ(b.GetPixel(x, y, &c), Status::InvalidParameter);
    }
}

TEST(ImagingLayer, LoadFailuresHaveTheirStatus) {
    TempFolder folder;
    EXPECT_EQ(Image(folder / "missing.jpg").GetLastStatus(), Status::FileNotFound);
    EXPECT_EQ(Image(folder / "missing.jpg").Width(), 0);
    WriteBytes(folder / "text.jpg", {'h', 'e', 'l', 'l', 'o', '\n'});
    EXPECT_EQ(Image(folder / "text.jpg").GetLastStatus(), Status::UnknownImageFormat);
    WriteBytes(folder / "empty.png", {});
    EXPECT_EQ(Image(folder / "empty.png").GetLastStatus(), Status::UnknownImageFormat);
    EXPECT_EQ(Image(folder.Path().string()).GetLastStatus(), Status::FileNotFound); // a folder
    // An SVG is refused even though libvips could read it: only the accepted formats load.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>";
    WriteBytes(folder / "pic.png", std::vector<unsigned char>(svg.begin(), svg.end()));
    EXPECT_EQ(Image(folder / "pic.png").GetLastStatus(), Status::UnknownImageFormat);
}

TEST(ImagingLayer, DecodeMemoryEstimateCountsTheCoefficientsOfProgressiveJpegs) {
    TempFolder folder;
    const struct {
        const char* name;
        int bands;
        bool progressive;
        VipsForeignSubsample subsample;
        std::uint64_t bytes; // 64 x 64 pixels, 2 bytes a coefficient
    } cases[] = {
        {"baseline.jpg", 3, false, VIPS_FOREIGN_SUBSAMPLE_OFF, 0}, // streamed: no whole-image buffer
        {"progressive444.jpg", 3, true, VIPS_FOREIGN_SUBSAMPLE_OFF, 64 * 64 * 3 * 2},
        {"progressive420.jpg", 3, true, VIPS_FOREIGN_SUBSAMPLE_ON, 64 * 64 * 3 / 2 * 2},
        {"progressiveGrey.jpg", 1, true, VIPS_FOREIGN_SUBSAMPLE_OFF, 64 * 64 * 2},
    };
    for (const auto& c : cases) {
        const std::string path = folder / c.name;
        vips::VImage::black(64, 64, vips::VImage::option()->set("bands", c.bands))
            .jpegsave(
                path.c_str(),
                vips::VImage::option()->set("interlace", c.progressive)->set("subsample_mode", c.subsample));
        EXPECT_EQ(Image(path).DecodeMemoryEstimate(), c.bytes) << c.name;
    }
    // libvips calls a 4:2:2 progressive JPEG "4:2:0": the frame header's own sampling factors count.
    const std::string path = folder / "progressive422.jpg";
    ASSERT_EQ(std::system(("convert -size 64x64 gradient:red-blue -type TrueColor -sampling-factor 2x1 "
                           "-interlace JPEG '" +
                           path + "'")
                              .c_str()),
              0);
    EXPECT_EQ(Image(path).DecodeMemoryEstimate(), 64u * 64 * 2 * 2);
}

TEST(ImagingLayer, OnlyTheAcceptedLoadersMayRun) {
    EnsureImagingInitialised();
    TempFolder folder;
    MakeVipsImage(4, 4, Noise(4, 4)).vipssave((folder / "x.v").c_str());
    EXPECT_THROW(vips::VImage::new_from_file((folder / "x.v").c_str()), vips::VError);
    MakeVipsImage(4, 4, Noise(4, 4)).pngsave((folder / "x.png").c_str());
    EXPECT_NO_THROW(vips::VImage::new_from_file((folder / "x.png").c_str()));
}

TEST(ImagingLayer, ModernFormatsLoadOnlyOnceAllowed) {
    TempFolder folder;
    const vips::VImage picture = MakeVipsImage(6, 4, Noise(6, 4), false);
    picture.heifsave((folder / "a.heic").c_str());
    picture.heifsave((folder / "a.avif").c_str(),
                     vips::VImage::option()->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1));
    picture.webpsave((folder / "a.webp").c_str());
    picture.jxlsave((folder / "a.jxl").c_str());
    const std::pair<const char*, SourceFormat> cases[] = {{"a.heic", SourceFormat::Heif},
                                                          {"a.avif", SourceFormat::Heif},
                                                          {"a.webp", SourceFormat::Webp},
                                                          {"a.jxl", SourceFormat::Jxl}};
    // The window's process never allows them (every test runs in a process of its own under ctest).
    if (!ModernFormatsAllowed()) {
        for (const auto& [name, format] : cases)
            EXPECT_EQ(Image(folder / name).GetLastStatus(), Status::UnknownImageFormat) << name;
        EXPECT_THROW(vips::VImage::new_from_file((folder / "a.webp").c_str()), vips::VError);
    }
    AllowModernFormats();
    for (const auto& [name, format] : cases) {
        const Image image(folder / name);
        EXPECT_EQ(image.GetLastStatus(), Status::Ok) << name;
        EXPECT_EQ(image.Format(), format) << name;
        EXPECT_EQ(image.Width(), 6) << name;
        EXPECT_EQ(image.Height(), 4) << name;
    }
    // Other loaders stay blocked.
    picture.vipssave((folder / "x.v").c_str());
    EXPECT_THROW(vips::VImage::new_from_file((folder / "x.v").c_str()), vips::VError);
}

TEST(ImagingLayer, DrawImageFillsOnlyItsRectangleAndClips) {
    TempFolder folder;
    const std::string path = folder / "red.png";
    MakeVipsImage(2, 2, {kRed, kRed, kRed, kRed}).pngsave(path.c_str());
    const Image image(path);
    ASSERT_EQ(image.GetLastStatus(), Status::Ok);
    Bitmap b;
    ASSERT_EQ(Bitmap::Create(5, 5, b), Status::Ok);
    Graphics g(b);
    g.SetInterpolationMode(InterpolationMode::HighQualityBicubic);
    ASSERT_EQ(g.DrawImage(image, 3, 2, 4, 4), Status::Ok); // runs past the right and bottom edges
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(b.At(x, y), (x >= 3 && y >= 2) ? kRed : 0u) << x << "," << y;
    ASSERT_EQ(g.DrawImage(image, 0, 0, 1, 1), Status::Ok); // the same image drawn again
    EXPECT_EQ(b.At(0, 0), kRed);
    EXPECT_EQ(g.DrawImage(image, 0, 0, 0, 3), Status::InvalidParameter);
    EXPECT_EQ(g.DrawImage(Image(folder / "missing.png"), 0, 0, 3, 3), Status::WrongState);
}
