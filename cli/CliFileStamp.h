#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorvanta {

// What tells one version of a file from another without reading it: the file (device and inode), its size and
// its modification time. A file replaced by a rename gets another inode; one rewritten in place another size
// or time.
struct CliFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const CliFileStamp&) const = default;
};

// The stamp of the file the path names (links followed); nothing when it can't be looked at.
std::optional<CliFileStamp> ReadFileStamp(const std::string& path);

} // namespace zorvanta
