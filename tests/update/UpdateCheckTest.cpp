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

// True while the library at path is mapped into this process.
bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

} // namespace

// Each answer comes back whole from the caller's process; the library is never loaded into the program's.
TEST(UpdateCheck, EachLibraryGivesItsAnswerFromAProcessOfItsOwn) {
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
        {UpdaterDir("high"), 1, UpdateCheckOutcome::Answered, true},  // 0x80000001: the lowest 8 bits count
        {UpdaterDir("noentry"), 1, UpdateCheckOutcome::EntryMissing, false},
        {BUILD_ROOT_DIR, 1, UpdateCheckOutcome::Answered, false}, // the reference library beside the program
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " flag " + std::to_string(c.flag));
        const std::string path = UpdaterLibraryPath(c.folder);
        ASSERT_TRUE(fs::exists(path));
        const UpdateCheckResult result = CheckForUpdate(c.folder, c.flag, BUILD_ROOT_DIR);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.endProgram, c.endProgram);
        EXPECT_FALSE(IsLoaded(path));
    }
}

TEST(UpdateCheck, MissingOrBrokenLibraryIsReportedAsMissing) {
    const fs::path dir = fs::temp_directory_path() / "zorvanta-update-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_EQ(CheckForUpdate(dir.string(), 1, BUILD_ROOT_DIR).outcome, UpdateCheckOutcome::LibraryMissing);
    EXPECT_FALSE(CheckForUpdate(dir.string(), 1, BUILD_ROOT_DIR).endProgram);

    std::ofstream(dir / "update.dll") << "not a library";
    const UpdateCheckResult broken = CheckForUpdate(dir.string(), 1, BUILD_ROOT_DIR);
    EXPECT_EQ(broken.outcome, UpdateCheckOutcome::LibraryMissing);
    EXPECT_FALSE(broken.endProgram);
    fs::remove_all(dir);
}

// The library runs in the caller's process: a fault or an exit inside the call ends that process, not this
// one, and comes back as a failure that names the library; a caller that can't be started names itself.
TEST(UpdateCheck, CallThatBringsNoAnswerIsAFailureAndTheProgramGoesOn) {
    struct Case {
        std::string libraryFolder;
        std::string callerFolder;
        std::string message;
    };
    const std::string missingCaller = (fs::temp_directory_path() / "zorvanta-no-caller").string();
    const Case cases[] = {
        {UpdaterDir("crash"), BUILD_ROOT_DIR,
         "Biblioteka '" + UpdaterLibraryPath(UpdaterDir("crash")) + "' uległa awarii: sygnał 11 (SIGSEGV)"},
        {UpdaterDir("exit"), BUILD_ROOT_DIR,
         "Biblioteka '" + UpdaterLibraryPath(UpdaterDir("exit")) +
             "' zakończyła działanie bez odpowiedzi (kod 3)"},
        {UpdaterDir("true"), missingCaller,
         "Nie można uruchomić programu '" + missingCaller + "/zorvanta-update-check'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.libraryFolder);
        const UpdateCheckResult result = CheckForUpdate(c.libraryFolder, 1, c.callerFolder);
        EXPECT_EQ(result.outcome, UpdateCheckOutcome::Failed);
        EXPECT_FALSE(result.endProgram);
        EXPECT_EQ(result.failure, c.message);
    }
}

TEST(UpdateCheck, LibraryIsLookedForOnlyBesideTheExecutable) {
    EXPECT_EQ(UpdaterLibraryPath("/opt/zorvanta"), "/opt/zorvanta/update.dll");
    EXPECT_EQ(UpdaterLibraryPath("/opt/zorvanta/"), "/opt/zorvanta/update.dll");
    // An empty folder never falls back to the loader's search path.
    EXPECT_EQ(UpdaterLibraryPath(""), "./update.dll");
}
