#include "imaging/AtomicFile.h"
#include "tests/imaging/ImagingFixtures.h"

#include <gtest/gtest.h>

using namespace zorvanta;
using namespace zorvanta::testing;

namespace {

// A file system holds names of up to 255 bytes: every one of them can be written, whatever the temporary
// file's name, and a longer one fails before anything is written.
TEST(AtomicFile, NamesUpToTheFileSystemsLimitAreWritten) {
    const std::vector<unsigned char> bytes = {'p', 'h', 'o', 't', 'o'};
    for (const std::size_t length : {250u, 251u, 252u, 253u, 254u, 255u, 256u}) {
        TempFolder folder;
        // Two-byte letters, so bytes and not characters are what counts.
        std::string name = length % 2 == 0 ? "" : "_";
        while (name.size() + 4 < length)
            name += "ż";
        name += ".jpg";
        ASSERT_EQ(name.size(), length);
        const Status status = WriteFileAtomically(folder / name, bytes);
        if (length <= 255) {
            EXPECT_EQ(status, Status::Ok) << length;
            EXPECT_EQ(ReadBytes(folder / name), bytes) << length;
            EXPECT_EQ(folder.Names(), std::vector<std::string>{name}) << length;
        } else {
            EXPECT_EQ(status, Status::InvalidParameter) << length;
            EXPECT_TRUE(folder.Names().empty()) << length;
        }
    }
}

} // namespace
