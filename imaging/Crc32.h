#pragma once

// The CRC-32 that PNG chunks carry (polynomial 0xEDB88320, as zlib computes it).

#include <cstddef>
#include <cstdint>

namespace zorvanta {

inline std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace zorvanta
