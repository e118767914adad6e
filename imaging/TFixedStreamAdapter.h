#pragma once

// The stream the preview step encodes its BMP through: a ByteStream over an in-memory byte buffer that it
// borrows (the buffer is the caller's and outlives the adapter; the adapter never frees it).

#include "imaging/ImagingLayer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvanta {

class TFixedStreamAdapter : public ByteStream {
public:
    explicit TFixedStreamAdapter(std::vector<std::uint8_t>& memory) : memory_(memory) {}

    // Appends the bytes at the end of the buffer; takes them all.
    Status Write(const void* data, std::size_t size, std::size_t* written) override;
    // The record cleared, then: no name (even when one is asked for), type stream, the buffer's current
    // size, the local time read three times, locks LOCK_WRITE. Any flag; always Ok.
    Status Stat(StreamStat* stat, std::uint32_t flag = 0) override;

private:
    std::vector<std::uint8_t>& memory_;
};

} // namespace zorvanta
