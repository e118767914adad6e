#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>

using namespace zorvanta;
namespace fs = std::filesystem;

namespace {

std::string UpdaterDir(const std::string& kind) {
    return std::string(TEST_UPDATERS_DIR) + "/updater_" + kind;
}

// True while the library at path is still mapped into the process.
bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

} // namespace

TEST(UpdateCheck, EachLibraryGivesItsAnswerAndIsUnloadedAfterTheCall) {
    struct Case {
        std::string folder;
        int flag;
        UpdateCheckOutcome outcome;
        bool endProgram;
    };
    const Case cases[] = {
        {UpdaterDir("true"), 1, UpdateCheckOutcome::Answered, true},
        {UpdaterDir("true"), 0, UpdateCheckOutcome::Answered, false}, // the flag reaches the library
        {UpdaterDir("256"), 1, UpdateCheckOutcome::Answered, false},  // lowest 8 bits are zero
        {UpdaterDir("noentry"), 1, UpdateCheckOutcome::EntryMissing, false},
        {BUILD_ROOT_DIR, 1, UpdateCheckOutcome::Answered, false}, // the reference library beside the program
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " flag " + std::to_string(c.flag));
        const std::string path = UpdaterLibraryPath(c.folder);
        ASSERT_TRUE(fs::exists(path));
        const UpdateCheckResult result = CheckForUpdate(c.folder, c.flag);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.endProgram, c.endProgram);
        EXPECT_FALSE(IsLoaded(path));
    }
}

TEST(UpdateCheck, MissingOrBrokenLibraryIsReportedAsMissing) {
    const fs::path dir = fs::temp_directory_path() / "zorvanta-update-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_EQ(CheckForUpdate(dir.string()).outcome, UpdateCheckOutcome::LibraryMissing);
    EXPECT_FALSE(CheckForUpdate(dir.string()).endProgram);

    std::ofstream(dir / "update.dll") << "not a library";
    const UpdateCheckResult broken = CheckForUpdate(dir.string());
    EXPECT_EQ(broken.outcome, UpdateCheckOutcome::LibraryMissing);
    EXPECT_FALSE(broken.endProgram);
    fs::remove_all(dir);
}

TEST(UpdateCheck, LibraryIsLookedForOnlyBesideTheExecutable) {
    EXPECT_EQ(UpdaterLibraryPath("/opt/zorvanta"), "/opt/zorvanta/update.dll");
    EXPECT_EQ(UpdaterLibraryPath("/opt/zorvanta/"), "/opt/zorvanta/update.dll");
    // An empty folder never falls back to the loader's search path.
    EXPECT_EQ(UpdaterLibraryPath(""), "./update.dll");
}
