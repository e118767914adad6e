#include "imaging/BmpHeader.h"

#include <algorithm>

namespace zorvanta {
namespace {

std::uint32_t Le16(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t Le32(const unsigned char* p) {
    return Le16(p) | (Le16(p + 2) << 16);
}

// Compression kinds whose rows are stored plainly (BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS).
bool Uncompressed(std::uint32_t compression) {
    return compression == 0 || compression == 3 || compression == 6;
}

constexpr std::int64_t kMaxSide = 10'000'000; // libvips' largest coordinate

} // namespace

std::optional<BmpSize> ReadBmpSize(const unsigned char* head, std::size_t got, std::uint64_t fileSize) {
    if (got < 18 || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    const std::uint32_t headerSize = Le32(head + 14);
    std::int64_t width = 0, height = 0;
    std::uint32_t bitCount = 0, compression = 0, xPixelsPerMetre = 0, yPixelsPerMetre = 0;
    if (headerSize == 12) {
        if (got < 26)
            return std::nullopt;
        width = Le16(head + 18);
        height = Le16(head + 20);
        bitCount = Le16(head + 24);
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
            return std::nullopt;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        if (got < kBmpHeadBytes)
            return std::nullopt;
        width = static_cast<std::int32_t>(Le32(head + 18));
        height = static_cast<std::int32_t>(Le32(head + 22));
        height = height < 0 ? -height : height;
        bitCount = Le16(head + 28);
        compression = Le32(head + 30);
        xPixelsPerMetre = Le32(head + 38);
        yPixelsPerMetre = Le32(head + 42);
        if (Uncompressed(compression) && bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 &&
            bitCount != 24 && bitCount != 32)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return std::nullopt;
    // The pixels start at the offset the file header gives, and never inside the headers.
    const std::uint64_t pixelStart = std::max<std::uint64_t>(Le32(head + 10), 14 + headerSize);
    if (pixelStart >= fileSize)
        return std::nullopt;
    if (Uncompressed(compression)) {
        // Rows are padded to whole 32-bit words; every row the header claims must be in the file.
        const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
        if (stride * static_cast<std::uint64_t>(height) > fileSize - pixelStart)
            return std::nullopt;
    }
    return BmpSize{static_cast<int>(width), static_cast<int>(height), xPixelsPerMetre, yPixelsPerMetre};
}

} // namespace zorvanta
