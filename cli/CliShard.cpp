#include "cli/CliShard.h"

namespace zorvanta {

std::uint64_t Fnv1a64(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool InShard(std::string_view outputPathInFolder, CliShard shard) {
    return Fnv1a64(outputPathInFolder) % shard.count == shard.index;
}

} // namespace zorvanta
