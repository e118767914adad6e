/*
 * Checks TFixedStreamAdapter, which writes into a caller-owned byte vector. Stat must report the
 * vector's current size, no name, and zeroed or fixed fields whatever flag is passed. A whole BMP
 * saved through the stream must stay in the vector intact after the adapter is destroyed.
 */
#include "imaging/TFixedStreamAdapter.h"
#include "imaging/OutputNaming.h"
#include "tests/imaging/ImagingFixtures.h"

#include <gtest/gtest.h>

using namespace zorvanta;

namespace {

constexpr std::uint32_t kStatFlagDefault = 0; // asks for the name
constexpr std::uint32_t kStatFlagNoName = 1;

// Each pass writes three bytes after its Stat, so the first pass sees size 0, the second sees 3
// and the final Stat after the loop sees 6.
TEST(TFixedStreamAdapter, StatReportsTheBufferAtTheMomentOfTheCallAndNeverAName) {
    std::vector<std::uint8_t> memory;
    TFixedStreamAdapter adapter(memory);
    const std::uint64_t before = LocalTimeAsFileTime();

    for (const std::uint32_t flag : {kStatFlagDefault, kStatFlagNoName}) {
        StreamStat stat;
        stat.name = "left over"; // every field is cleared first
        stat.mode = 7;
        stat.stateBits = 7;
        stat.reserved = 7;
        stat.clsid.fill(0xAB);
        ASSERT_EQ(adapter.Stat(&stat, flag), Status::Ok);
        EXPECT_EQ(stat.name, nullptr);
        EXPECT_EQ(stat.type, kStreamTypeStream);
        EXPECT_EQ(stat.size, memory.size());
        EXPECT_EQ(stat.mode, 0u);
        EXPECT_EQ(stat.locksSupported, kLockWrite);
        EXPECT_EQ(stat.clsid, Clsid{});
        EXPECT_EQ(stat.stateBits, 0u);
        EXPECT_EQ(stat.reserved, 0u);
        // Local time, the clock read again for each of the three.
        EXPECT_LE(before, stat.mtime);
        // The chain of EXPECT_LE holds only if the times are read in the order mtime, ctime,
        // atime, none earlier than the start of the test.
        EXPECT_LE(stat.mtime, stat.ctime);
        EXPECT_LE(stat.ctime, stat.atime);
        EXPECT_LE(stat.atime, LocalTimeAsFileTime());

        const std::uint8_t more[3] = {1, 2, 3};
        std::size_t written = 0;
        ASSERT_EQ(adapter.Write(more, sizeof more, &written), Status::Ok);
        EXPECT_EQ(written, sizeof more);
    }
    StreamStat stat;
    ASSERT_EQ(adapter.Stat(&stat), Status::Ok);
    EXPECT_EQ(stat.size, 6u);
    // A null output pointer is refused with a status instead of being written through.
    EXPECT_EQ(adapter.Stat(nullptr), Status::InvalidParameter);
}

// Fills a 5 by 3 bitmap with distinct colours, so the encoder has real pixels to carry; pixel
// (4,2), for example, gets red 160 and green 120.
TEST(TFixedStreamAdapter, CarriesAWholeBmpIntoTheBorrowedBuffer) {
    EnsureImagingInitialised();
    Bitmap bitmap;
    ASSERT_EQ(Bitmap::Create(5, 3, bitmap), Status::Ok);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            bitmap.At(x, y) = MakeArgb(255, 40 * x, 60 * y, 200);
    std::vector<std::uint8_t> memory;
    {
        TFixedStreamAdapter adapter(memory);
        Clsid bmp{};
        // Any result of zero or more counts as success, with bmp then naming the encoder that
        // SaveBitmapToStream uses.
        ASSERT_GE(FindEncoderByMime("image/bmp", &bmp), 0);
        ASSERT_EQ(SaveBitmapToStream(bitmap, adapter, bmp), Status::Ok);
        StreamStat stat;
        ASSERT_EQ(adapter.Stat(&stat), Status::Ok);
        EXPECT_EQ(stat.size, memory.size());
    }
    // The buffer stays the caller's after the adapter has gone.
    ASSERT_GT(memory.size(), 54u);
    EXPECT_EQ(memory[0], 'B');
    EXPECT_EQ(memory[1], 'M');
    // Bytes 2 to 5 hold the file size little-endian, so 0x72 0x00 0x00 0x00 reads as 114; it must
    // equal the whole buffer, so nothing was cut or added.
    const std::uint32_t fileSize = memory[2] | memory[3] << 8 | memory[4] << 16 | memory[5] << 24;
    EXPECT_EQ(fileSize, memory.size());
}

} // namespace
