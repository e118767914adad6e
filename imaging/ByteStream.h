#pragma once

// The small stream interface that saving to a stream writes through, and its Stat record.

#include "imaging/ImagingStatus.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zorvanta {

using Clsid = std::array<std::uint8_t, 16>;

// The Stat record of a byte stream, after the COM STATSTG record.
inline constexpr std::uint32_t kStreamTypeStream = 2; // STGTY_STREAM
inline constexpr std::uint32_t kLockWrite = 1;        // LOCK_WRITE
struct StreamStat {
    const char* name = nullptr; // no name is ever supplied
    std::uint32_t type = 0;
    std::uint64_t size = 0;
    // Local date and time as 100-nanosecond intervals since 1601-01-01, not converted to UTC.
    std::uint64_t mtime = 0;
    std::uint64_t ctime = 0;
    std::uint64_t atime = 0;
    std::uint32_t mode = 0;
    std::uint32_t locksSupported = 0;
    Clsid clsid{};
    std::uint32_t stateBits = 0;
    std::uint32_t reserved = 0;
};

// The current local date and time in the StreamStat time form (a FILETIME of local time).
std::uint64_t LocalTimeAsFileTime();

// The Stat that a stream over memory of `size` bytes gives, whatever flag is asked: all fields cleared,
// then no name, type stream, the size, the three times read from the clock one after another, locks
// LOCK_WRITE.
StreamStat MakeMemoryStreamStat(std::uint64_t size);

class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Writes `size` bytes; `written` (may be null) receives how many were taken.
    virtual Status Write(const void* data, std::size_t size, std::size_t* written) = 0;
    // Fills `stat`; `flag` is the caller's wish about the name, which a stream may ignore.
    virtual Status Stat(StreamStat* stat, std::uint32_t flag = 0) = 0;
};

} // namespace zorvanta
