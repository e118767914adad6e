#pragma once

// The picture size of a BMP file, read from its own headers: the BMP loader decodes the whole file at
// once, so the size shown when a photo is added comes from here, without decoding.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zorvanta {

struct BmpSize {
    int width = 0;
    int height = 0; // always positive: a top-down picture (negative height in the header) too
    // The stated resolution in pixels per metre (0 when the header has none: the core header, or unset).
    std::uint32_t xPixelsPerMetre = 0;
    std::uint32_t yPixelsPerMetre = 0;
};

// The bytes a BMP must begin with for ReadBmpSize to judge it: the file header and the largest
// field it reads of the info header.
inline constexpr std::size_t kBmpHeadBytes = 54;

// `head` holds the file's first `got` bytes, `fileSize` is its whole size. The info header's own size
// (at offset 14) says which header it is: the 12-byte core header (16-bit width and height) or an info
// header of 40, 52, 56, 108 or 124 bytes (32-bit width and height, negative height for top-down rows).
// Nothing when the headers make no sense (another header size, no pixels, a bit depth that doesn't
// exist) or when an uncompressed picture's rows don't fit in the file.
std::optional<BmpSize> ReadBmpSize(const unsigned char* head, std::size_t got, std::uint64_t fileSize);

} // namespace zorvanta
