#include "settings/ProgramFolders.h"
#include "settings/WindowSettings.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace zorvanta;
namespace fs = std::filesystem;

namespace {

// A fresh folder tree for one test, removed afterwards.
class ProgramFoldersTest : public ::testing::Test {
protected:
    fs::path root;
    std::string config;

    void SetUp() override {
        root = fs::temp_directory_path() / ("zorvanta-folders-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        config = (root / "home/.config/Zorvanta").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    std::string Make(const std::string& relative) {
        fs::create_directories(root / relative);
        return (root / relative).string();
    }
};

bool Writable(const std::string&) {
    return true;
}
bool ReadOnly(const std::string&) {
    return false;
}

} // namespace

TEST_F(ProgramFoldersTest, EachLayoutGetsItsSettingsAndUpdaterFolder) {
    const std::string build = Make("build");
    const std::string installedBin = Make("usr/bin");
    const std::string installedLib = Make("usr/lib/zorvanta");
    const std::string installedHelpers = (root / "usr/libexec/zorvanta").string();
    const std::string readOnlyOwn = Make("opt/zorvanta");

    struct Case {
        const char* what;
        std::string exe;
        bool (*writable)(const std::string&);
        bool installed;
        std::string settings;
        std::string updater;
        std::string caller;
    };
    const Case cases[] = {
        {"run from its build", build, Writable, false, build, build, build},
        // root can write /usr/bin: the library folder still marks the program as installed
        {"installed, folder writable", installedBin, Writable, true, config, installedLib, installedHelpers},
        {"installed, folder read-only", installedBin, ReadOnly, true, config, installedLib, installedHelpers},
        {"own folder that can't be written", readOnlyOwn, ReadOnly, true, config, readOnlyOwn, readOnlyOwn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramFolders folders = LocateProgramFolders(c.exe, config, c.writable);
        EXPECT_EQ(folders.installed, c.installed);
        EXPECT_EQ(folders.settingsFolder, c.settings);
        EXPECT_EQ(folders.updaterFolder, c.updater);
        EXPECT_EQ(folders.updaterCallerFolder, c.caller);
    }
}

TEST_F(ProgramFoldersTest, InstalledWithoutAConfigurationFolderKeepsTheFileBesideTheExecutable) {
    const std::string bin = Make("usr/bin");
    EXPECT_EQ(LocateProgramFolders(bin, "", ReadOnly).settingsFolder, bin);
}

TEST_F(ProgramFoldersTest, RealWritabilityCheckDecidesForAFolderOfItsOwn) {
    const std::string own = Make("own");
    EXPECT_TRUE(FolderIsWritable(own));
    EXPECT_FALSE(FolderIsWritable((root / "missing").string()));
    EXPECT_FALSE(LocateProgramFolders(own, config).installed);
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write every folder; the read-only case is covered by the predicate";
    fs::permissions(own, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(FolderIsWritable(own));
    EXPECT_EQ(LocateProgramFolders(own, config).settingsFolder, config);
}

// The installed layout: the library in the program's library folder, its caller in the helper folder.
TEST_F(ProgramFoldersTest, InstalledProgramLoadsTheUpdaterFromItsLibraryFolder) {
    const std::string bin = Make("usr/bin");
    const std::string lib = Make("usr/lib/zorvanta");
    const std::string helpers = Make("usr/libexec/zorvanta");
    fs::copy_file(std::string(BUILD_ROOT_DIR) + "/update.dll", lib + "/update.dll");
    fs::copy_file(std::string(BUILD_ROOT_DIR) + "/zorvanta-update-check", helpers + "/zorvanta-update-check");
    const ProgramFolders folders = LocateProgramFolders(bin, config, Writable);
    const UpdateCheckResult result = CheckForUpdate(folders.updaterFolder, 1, folders.updaterCallerFolder);
    EXPECT_EQ(result.outcome, UpdateCheckOutcome::Answered);
    EXPECT_FALSE(result.endProgram);
    EXPECT_EQ(SettingsFilePath(folders.settingsFolder), config + "/vindoral.ini");
}

TEST_F(ProgramFoldersTest, InstalledProgramStartsFromTheFileBesideItUntilTheUserHasOne) {
    const std::string bin = Make("usr/bin");
    Make("usr/lib/zorvanta");
    const std::string build = Make("build");
    auto put = [](const std::string& path) { std::ofstream(path) << "[Look]\nTop=5\n"; };
    struct Step {
        const char* what;
        std::string exe;
        std::string besideFile; // made before the step ("": none)
        std::string userFile;   // made before the step ("": none)
        std::string read;       // folder read at start
        std::string written;    // folder written at close
    };
    const Step steps[] = {
        {"installed, no file anywhere", bin, "", "", config, config},
        {"installed, a file beside the program only", bin, bin + "/vindoral.ini", "", bin, config},
        {"installed, the user has a file of their own", bin, "", config + "/vindoral.ini", config, config},
        {"run from its build", build, build + "/vindoral.ini", "", build, build},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (!s.besideFile.empty())
            put(s.besideFile);
        if (!s.userFile.empty()) {
            fs::create_directories(config);
            put(s.userFile);
        }
        const ProgramFolders folders = LocateProgramFolders(s.exe, config, Writable);
        EXPECT_EQ(folders.settingsReadFolder, s.read);
        EXPECT_EQ(folders.settingsFolder, s.written);
    }
}
