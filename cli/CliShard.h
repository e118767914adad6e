#pragma once

#include <cstdint>
#include <string_view>

namespace zorvanta {

// --shard K/N: this run does part `index` of `count` (0 <= index < count).
struct CliShard {
    std::uint32_t index = 0;
    std::uint32_t count = 1;
};

// FNV-1a, 64 bits, over the bytes of `text`: the same on every machine, build and run.
std::uint64_t Fnv1a64(std::string_view text);

// Whether the entry whose new file has this path within the output folder belongs to the part: its
// FNV-1a 64 modulo the number of parts. Only the path within the folder counts, so machines that mount the
// photos at different places still split a job the same way, and entries naming one new file share a part.
bool InShard(std::string_view outputPathInFolder, CliShard shard);

} // namespace zorvanta
