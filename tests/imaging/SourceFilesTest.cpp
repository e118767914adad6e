// What the imaging layer accepts as a photo when it is added and drawn: regular files only, BMP sizes from
// each header kind's own fields and only when the file holds the pixels, and JPEGs whose libjpeg warnings
// cost no pixel.
#include "imaging/BmpHeader.h"
#include "imaging/ImagingLayer.h"
#include "imaging/JpegDamage.h"
#include "imaging/PhotoJob.h"
#include "imaging/Rendering.h"
#include "tests/imaging/ImagingFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace zorvanta;
using namespace zorvanta::testing;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low `size` bytes of `value` into `b` starting at `at`, least significant first, so
// value 0x1234 with size 2 stores 0x34 then 0x12; the caller must leave `at + size` within `b`.
void PutLe(Bytes& b, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        b[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A BMP with the given info header size (12 for the core header), fields and `pixelBytes` bytes of
// pixels after the headers.
Bytes MakeBmp(std::uint32_t headerSize, std::int64_t width, std::int64_t height, int bits,
              std::uint32_t compression, std::size_t pixelBytes) {
    // The pixel data starts right after the 14-byte file header and the info header, so a 40-byte
    // header gives offset 54.
    const std::size_t start = 14 + headerSize;
    Bytes b(start + pixelBytes, 0);
    b[0] = 'B', b[1] = 'M';
    // Offset 2 holds the whole file size, offset 10 where the pixels start, and offset 14 the info
    // header size that tells the header kinds apart.
    PutLe(b, 2, b.size(), 4);
    PutLe(b, 10, start, 4);
    PutLe(b, 14, headerSize, 4);
    // The 12-byte core header has 16-bit width and height, with planes and bits per pixel right
    // after and no compression field.
    if (headerSize == 12) {
        PutLe(b, 18, static_cast<std::uint64_t>(width), 2);
        PutLe(b, 20, static_cast<std::uint64_t>(height), 2);
        PutLe(b, 22, 1, 2);
        PutLe(b, 24, bits, 2);
    } else if (headerSize >= 40) {
        // Every header of 40 bytes or more gets the 40-byte layout: 32-bit width and height, then
        // planes, bits and compression; a negative height such as -91 is stored as its two's
        // complement low 32 bits.
        PutLe(b, 18, static_cast<std::uint64_t>(width), 4);
        PutLe(b, 22, static_cast<std::uint64_t>(height), 4);
        PutLe(b, 26, 1, 2);
        PutLe(b, 28, bits, 2);
        PutLe(b, 30, compression, 4);
    }
    return b;
}

// Rows padded to 32-bit words.
std::size_t Rows(std::int64_t width, std::int64_t height, int bits) {
    // Each row is rounded up to whole 32-bit words, e.g. 107 pixels at 24 bits: (2568 + 31) / 32 *
    // 4 = 324 bytes, times 91 rows = 29484; the height's sign is dropped so top-down images need
    // the same bytes.
    return static_cast<std::size_t>((width * bits + 31) / 32 * 4 * (height < 0 ? -height : height));
}

} // namespace

TEST(SourceFiles, BmpSizeFromEachHeaderKindAndOnlyWhenThePixelsFit) {
    struct Case {
        const char* what;
        Bytes bytes;
        int width, height; // 0 x 0: refused
    };
    // Rows that expect refusal are given exactly one byte too few, no pixels at all, or a field
    // value outside what the header kind allows.
    const Case cases[] = {
        {"core header, 16-bit sides", MakeBmp(12, 107, 91, 24, 0, Rows(107, 91, 24)), 107, 91},
        {"core header, 1 bit", MakeBmp(12, 9, 3, 1, 0, Rows(9, 3, 1)), 9, 3},
        {"core header, 32 bits do not exist there", MakeBmp(12, 8, 8, 32, 0, Rows(8, 8, 32)), 0, 0},
        {"info header", MakeBmp(40, 107, 91, 24, 0, Rows(107, 91, 24)), 107, 91},
        {"info header, top-down rows", MakeBmp(40, 107, -91, 24, 0, Rows(107, 91, 24)), 107, 91},
        {"52-byte header", MakeBmp(52, 5, 4, 32, 3, Rows(5, 4, 32)), 5, 4},
        {"56-byte header", MakeBmp(56, 5, 4, 16, 3, Rows(5, 4, 16)), 5, 4},
        {"version 4 header", MakeBmp(108, 5, 4, 32, 3, Rows(5, 4, 32)), 5, 4},
        {"version 5 header", MakeBmp(124, 5, 4, 32, 0, Rows(5, 4, 32)), 5, 4},
        {"only the headers, 10000 x 10000 claimed", MakeBmp(40, 10000, 10000, 24, 0, 0), 0, 0},
        {"one byte of the last row missing", MakeBmp(40, 107, 91, 24, 0, Rows(107, 91, 24) - 1), 0, 0},
        {"core header one byte short", MakeBmp(12, 107, 91, 24, 0, Rows(107, 91, 24) - 1), 0, 0},
        {"run-length coded: any data may hold it", MakeBmp(40, 1000, 1000, 8, 1, 10), 1000, 1000},
        {"run-length coded without data", MakeBmp(40, 1000, 1000, 8, 1, 0), 0, 0},
        {"unknown header size", MakeBmp(64, 5, 4, 24, 0, Rows(5, 4, 24)), 0, 0},
        {"no width", MakeBmp(40, 0, 4, 24, 0, 64), 0, 0},
        {"negative width", MakeBmp(40, -5, 4, 24, 0, 64), 0, 0},
        {"7 bits a pixel", MakeBmp(40, 5, 4, 7, 0, Rows(5, 4, 8)), 0, 0},
    };
    for (const Case& c : cases) {
        // The whole buffer is passed, with its length as both the second and the third argument.
        const std::optional<BmpSize> size = ReadBmpSize(c.bytes.data(), c.bytes.size(), c.bytes.size());
        // A refused BMP yields no size and is compared as 0 x 0, which is how the table marks
        // refusals.
        EXPECT_EQ(size ? size->width : 0, c.width) << c.what;
        EXPECT_EQ(size ? size->height : 0, c.height) << c.what;
    }

    // Through a file: the size shown when the photo is added, or a photo that is left out.
    TempFolder folder;
    // These pick table rows by index, so reordering the cases changes what the file checks: row 0
    // is the 107 x 91 core header, row 9 the header-only file.
    WriteBytes(folder / "core.bmp", cases[0].bytes);
    WriteBytes(folder / "header-only.bmp", cases[9].bytes);
    EXPECT_EQ(ReadImageHeader(folder / "core.bmp").width, 107);
    EXPECT_EQ(ReadImageHeader(folder / "core.bmp").height, 91);
    EXPECT_EQ(ReadImageHeader(folder / "header-only.bmp").status, Status::CorruptImage);
}

TEST(SourceFiles, OnlyRegularFilesAreOpened) {
    TempFolder folder;
    const std::string pipe = folder / "b.jpg";
    // A named pipe with a JPEG name; opening it to read could block until a writer appears.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    fs::create_directory(folder / "folder.png");
    fs::create_symlink(pipe, folder / "link-to-pipe.jpg");
    // Binding the Unix socket creates a socket file at a path ending in .png.
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder / "s.png";
    // The path must be strictly shorter than `sun_path`, so the zeroed address keeps a terminating
    // zero.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A real 4 x 3 PNG, so the link to it shows that a symlink to a regular file is followed and
    // accepted.
    MakeVipsImage(4, 3, Noise(4, 3), false).pngsave((folder / "photo.png").c_str());
    fs::create_symlink(folder / "photo.png", folder / "link-to-photo.png");

    // A read that blocks on the pipe would hang the test: after a while the pipe gets a writer that
    // closes at once, which ends such a read, and the test fails instead.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false, unblocked = false;
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        // The predicate guards against spurious wakeups; `wait_for` returns false only when 30
        // seconds pass with `done` still unset.
        if (!ended.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) {
            unblocked = true;
            ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
        }
    });
    // A directory counts as not found, the other special files as an unknown format, and a symlink
    // is judged by its target.
    const struct {
        std::string path;
        Status status;
    } cases[] = {
        {pipe, Status::UnknownImageFormat},
        {folder / "link-to-pipe.jpg", Status::UnknownImageFormat},
        {folder / "folder.png", Status::FileNotFound},
        {socketPath, Status::UnknownImageFormat},
        {"/dev/zero", Status::UnknownImageFormat},
        {folder / "link-to-photo.png", Status::Ok},
        {folder / "missing.jpg", Status::FileNotFound},
    };
    // Every path goes through the header read, a 2 x 2 render and the JPEG check; none is a JPEG,
    // so the check is false for all of them.
    for (const auto& c : cases) {
        EXPECT_EQ(ReadImageHeader(c.path).status, c.status) << c.path;
        const RenderResult rendered = Render({c.path, 2, 2, ScalingMethod::Bicubic, false});
        EXPECT_EQ(rendered.status, c.status) << c.path;
        EXPECT_EQ(JpegDecodesWhole(c.path), false) << c.path;
    }
    {
        // `done` is set under the mutex so the watcher cannot miss it between testing the
        // predicate and waiting.
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    watch.join();
    ::close(socketFd);
    // `unblocked` is set only when the watcher timed out, which means something stayed blocked on
    // the pipe.
    EXPECT_FALSE(unblocked) << "a read waited on the pipe";
}

namespace {

// Where the n-th marker of this kind (0xFF, code) starts.
std::size_t MarkerAt(const Bytes& jpeg, unsigned char code, int n = 1) {
    // Counts (0xFF, code) byte pairs from the start, and `--n` returns the n-th one; when there
    // are too few, the test is marked failed and 0 is returned.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code && --n == 0)
            return i;
    ADD_FAILURE() << "no such marker";
    return 0;
}

// Works on a copy and puts `more` in front of the byte at index `at`.
Bytes Inserted(Bytes bytes, std::size_t at, const Bytes& more) {
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
    return bytes;
}

Bytes CutScan(const Bytes& jpeg) {
    // Keeps the bytes before the first scan marker plus half of the rest, then appends an end
    // marker, so the file ends cleanly but the scan data stops partway: scan at 600 in 2000 bytes
    // keeps 1300 bytes plus 2.
    const std::size_t scan = MarkerAt(jpeg, 0xDA);
    Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan + (jpeg.size() - scan) / 2));
    cut.insert(cut.end(), {0xFF, 0xD9});
    return cut;
}

} // namespace

TEST(SourceFiles, JpegWarningsAreRefusedOnlyWhenTheyCostPixels) {
    TempFolder folder;
    // The same 64 x 48 noise is saved once sequential and once progressive, so each damaged copy
    // has a sound file that must draw identically.
    const vips::VImage noise = MakeVipsImage(64, 48, Noise(64, 48), false);
    noise.jpegsave((folder / "sequential.jpg").c_str());
    noise.jpegsave((folder / "progressive.jpg").c_str(), vips::VImage::option()->set("interlace", true));
    const Bytes sequential = ReadBytes(folder / "sequential.jpg");
    const Bytes progressive = ReadBytes(folder / "progressive.jpg");
    // Three stray bytes in front of a marker are skipped by libjpeg with a warning, without losing
    // pixels.
    const Bytes stray = {0x01, 0x02, 0x03};
    const struct {
        const char* name;
        Bytes bytes;
        const char* clean; // the sound file it must draw exactly like; nullptr: refused as damaged
    } cases[] = {
        {"stray-before-scan.jpg", Inserted(sequential, MarkerAt(sequential, 0xDA), stray), "sequential.jpg"},
        {"stray-before-tables.jpg", Inserted(sequential, MarkerAt(sequential, 0xC4), stray),
         "sequential.jpg"},
        // Met only while the pixels are decoded, not when the header is read.
        {"stray-before-third-scan.jpg", Inserted(progressive, MarkerAt(progressive, 0xDA, 3), stray),
         "progressive.jpg"},
        {"stray-before-end.jpg", Inserted(sequential, MarkerAt(sequential, 0xD9), stray), "sequential.jpg"},
        {"cut-scan.jpg", CutScan(sequential), nullptr},
        {"cut-progressive.jpg", CutScan(progressive), nullptr},
        {"truncated.jpg", Bytes(sequential.begin(), sequential.end() - 200), nullptr},
    };
    for (const auto& c : cases) {
        const std::string path = folder / c.name;
        WriteBytes(path, c.bytes);
        // Decoding must succeed whole exactly for the cases that have a sound counterpart.
        EXPECT_EQ(JpegDecodesWhole(path), c.clean != nullptr) << c.name;
        const ImageHeader header = ReadImageHeader(path);
        ASSERT_EQ(header.status, Status::Ok) << c.name; // the header itself is sound in every case
        for (ScalingMethod method :
             {ScalingMethod::Nearest, ScalingMethod::Bilinear, ScalingMethod::Bicubic}) {
            const std::string what =
                std::string(c.name) + " method " + std::to_string(static_cast<int>(method));
            // Each scaling method draws at 32 x 24, half the source size.
            const RenderResult drawn = Render({path, 32, 24, method, false});
            if (c.clean == nullptr) {
                EXPECT_EQ(drawn.status, Status::CorruptImage) << what;
                continue;
            }
            // The sound file is drawn with the same method, and the first 32 * 24 pixel elements
            // must match exactly.
            const RenderResult expected = Render({folder / c.clean, 32, 24, method, false});
            ASSERT_TRUE(drawn.Ok()) << what << ": " << drawn.failure.value_or("");
            EXPECT_TRUE(
                std::equal(drawn.bitmap.Pixels(), drawn.bitmap.Pixels() + 32 * 24, expected.bitmap.Pixels()))
                << what;
        }
    }
    // Control case: the unmodified sequential file decodes whole.
    EXPECT_TRUE(JpegDecodesWhole(folder / "sequential.jpg"));
    // A harmless warning in a progressive file whose header claims 60000 x 60000: judging it would take
    // some 20 GB of coefficients, so it is refused rather than allowed to take them.
    Bytes huge = Inserted(progressive, MarkerAt(progressive, 0xDA), stray);
    // In the progressive frame header, the marker and length take 4 bytes and precision 1, so the
    // 16-bit height sits at +5 and the width at +7.
    const std::size_t frame = MarkerAt(huge, 0xC2);
    for (const std::size_t at : {frame + 5, frame + 7})
        huge[at] = 0xEA, huge[at + 1] = 0x60; // 60000, big-endian
    WriteBytes(folder / "huge.jpg", huge);
    EXPECT_FALSE(JpegDecodesWhole(folder / "huge.jpg"));
    // Plain text with no JPEG marker at all must also fail the check.
    WriteBytes(folder / "text.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'});
    EXPECT_FALSE(JpegDecodesWhole(folder / "text.jpg"));
}
