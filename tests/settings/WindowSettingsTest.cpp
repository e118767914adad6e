#include "settings/WindowSettings.h"

#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace zorvanta;
namespace fs = std::filesystem;

namespace {

class WindowSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zorvanta-window-settings-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = SettingsFilePath(dir_.string());
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Put(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string Get() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string path_;
};

bool operator==(const StoredWindowSettings& a, const StoredWindowSettings& b) {
    return a.checkUpdate == b.checkUpdate && a.top == b.top && a.left == b.left && a.width == b.width &&
           a.height == b.height && a.listPaneWidth == b.listPaneWidth;
}

} // namespace

TEST_F(WindowSettingsTest, FirstCloseWritesTwoSectionsAndSixKeysInOrder) {
    EXPECT_EQ(path_, (dir_ / "vindoral.ini").string());
    WindowSettingsValues v{true, -8, 1930, 1024, 768, 0};
    WriteWindowSettings(path_, v);
    EXPECT_EQ(Get(),
              "[Ustawienia]\nWersja=1\n\n[Look]\nTop=-8\nLeft=1930\nWidth1=1024\nHeight1=768\nWidth2=0\n");
    EXPECT_TRUE(ReadWindowSettings(path_) == (StoredWindowSettings{true, -8, 1930, 1024, 768, 0}));

    // A second close rewrites the values where they stand.
    v.checkUpdate = false;
    v.top = 12;
    WriteWindowSettings(path_, v);
    EXPECT_EQ(Get(),
              "[Ustawienia]\nWersja=0\n\n[Look]\nTop=12\nLeft=1930\nWidth1=1024\nHeight1=768\nWidth2=0\n");
}

TEST_F(WindowSettingsTest, EachMissingOrUnreadableValueIsToldApart) {
    EXPECT_TRUE(ReadWindowSettings(path_) == StoredWindowSettings{});
    EXPECT_FALSE(fs::exists(path_)); // reading never creates the file

    Put("[ustawienia]\nwersja=0x1\n[Look]\nTop=abc\nLeft=7\nHeight1=\nWidth2=300\n");
    StoredWindowSettings expected;
    expected.checkUpdate = true;
    expected.left = 7;
    expected.listPaneWidth = 300;
    EXPECT_TRUE(ReadWindowSettings(path_) == expected);
}

TEST_F(WindowSettingsTest, HostileGeometryIsKeptWithinBounds) {
    Put("[Look]\nTop=-2147483648\nLeft=99999999\nWidth1=-5\nHeight1=2147483647\nWidth2=-1\n");
    const StoredWindowSettings v = ReadWindowSettings(path_);
    EXPECT_EQ(v.top, MinWindowCoordinate);
    EXPECT_EQ(v.left, MaxWindowCoordinate);
    EXPECT_EQ(v.width, 0);
    EXPECT_EQ(v.height, MaxWindowExtent);
    EXPECT_EQ(v.listPaneWidth, 0);
}

TEST_F(WindowSettingsTest, UnwritableFileReportsItsPath) {
    fs::create_directories(path_); // a folder stands where the file should be
    try {
        WriteWindowSettings(path_, WindowSettingsValues{});
        FAIL() << "no error";
    } catch (const IniWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_);
    }
}
