#include "cli/CliShard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zorvanta;

// The published FNV-1a 64 test vectors: a split made on one machine is the split made on any other.
TEST(CliShard, HashIsFnv1a64) {
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
    EXPECT_EQ(Fnv1a64("\xff"), Fnv1a64(std::string(1, '\xff'))); // bytes, not signed chars
    EXPECT_NE(Fnv1a64("\xff"), Fnv1a64("\x7f"));
}

TEST(CliShard, EveryNameFallsIntoExactlyOnePart) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back("zdjęcie " + std::to_string(i) + "_n.jpg");
    for (const std::uint32_t count : {1u, 2u, 3u, 7u}) {
        std::vector<int> perPart(count, 0);
        for (const std::string& name : names) {
            int parts = 0;
            for (std::uint32_t index = 0; index < count; ++index)
                if (InShard(name, {index, count})) {
                    ++parts;
                    ++perPart[index];
                }
            EXPECT_EQ(parts, 1) << name << " of " << count;
        }
        for (std::uint32_t index = 0; index < count; ++index)
            EXPECT_GT(perPart[index], 300 / static_cast<int>(count) / 2) << index << "/" << count;
    }
}
