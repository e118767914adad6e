// What the safety notes promise and a test can show.
#include "tests/reliability/ReliabilityHelpers.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zorvanta;
using namespace zorvanta::testing;

// An updater library in the current folder (or anywhere on the loader's search path) is never loaded: only
// the one beside the executable, by its full path.
TEST(Safety, UpdaterLibraryIsNotTakenFromTheCurrentFolder) {
    ScratchFolder empty("no-updater");
    const std::string current = std::filesystem::current_path().string();
    ASSERT_EQ(chdir((std::string(TEST_UPDATERS_DIR) + "/updater_true").c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists("update.dll"));
    const UpdateCheckResult result = CheckForUpdate(empty.Path().string(), 1);
    ASSERT_EQ(chdir(current.c_str()), 0);
    EXPECT_EQ(result.outcome, UpdateCheckOutcome::LibraryMissing);
    EXPECT_FALSE(result.endProgram);
}
