#include "imaging/AtomicFile.h"
#include "imaging/OutputWriter.h"
#include "imaging/PhotoJob.h"
#include "tests/imaging/ImagingFixtures.h"

#include <gtest/gtest.h>

#include <cerrno>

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

// What a failed write's errno says, and whose fault it is: the machine's faults (exit status 75 in the
// command line) say what happened, not "no permission".
TEST(AtomicFile, EachErrnoSaysWhatHappenedAndWhoseFaultItIs) {
    const struct {
        int error;
        const char* reason;
        FailureCause cause;
    } cases[] = {
        {EROFS, "read-only file system", FailureCause::Machine},
        {EIO, "input/output error", FailureCause::Machine},
        {ENOSPC, "no space left on the disc", FailureCause::Machine},
        {EDQUOT, "disc quota exceeded", FailureCause::Machine},
        {EFBIG, "file too large", FailureCause::Machine},
        {ENOMEM, "not enough memory", FailureCause::Machine},
        {EACCES, "no permission to write the output file", FailureCause::Input},
        {ENOENT, "the output folder does not exist", FailureCause::Input},
        {EISDIR, "a folder has the new file's name", FailureCause::Input},
        {ENAMETOOLONG, "the output file's name is not allowed", FailureCause::Input},
    };
    for (const auto& c : cases) {
        const Status status = StatusFromErrno(c.error);
        EXPECT_EQ(DescribeWriteFailure(status), c.reason) << c.error;
        EXPECT_EQ(CauseOf(status), c.cause) << c.error;
    }
}

} // namespace
