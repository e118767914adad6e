#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace zorvanta;
namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zorvanta-ini-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    std::string Path(const std::string& name = "vindoral.ini") const { return (dir_ / name).string(); }

    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::size_t EntriesInDir() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    fs::path dir_;
};

} // namespace

TEST_F(IniFileTest, WritingKeepsEveryOtherByteAndPutsMissingPiecesInPlace) {
    struct Case {
        const char* name;
        std::string eol;
    };
    for (const Case& c : {Case{"LF", "\n"}, Case{"CRLF", "\r\n"}}) {
        SCOPED_TRACE(c.name);
        const std::string& n = c.eol;
        const std::string path = Path(std::string(c.name) + ".ini");
        Put(path, "; settings of the program" + n + "[Other]" + n + "Top=5" + n + n + " [LOOK] " + n +
                      "  top = 7   " + n + ";Width1=3" + n + "width2=1" + n + "Custom=x" + n + n + "[Tail]" +
                      n + "a=b");
        IniFile ini(path);
        ini.WriteInteger("Look", "Top", 100);    // replaced where it stands, its spelling kept
        ini.WriteInteger("Look", "Width1", 808); // a comment is not a key: appended after the last key
        ini.WriteString("tail", "C", "d");       // the last line had no line end
        ini.WriteBool("Ustawienia", "Wersja", true);
        ini.WriteBool("USTAWIENIA", "wersja", false);
        EXPECT_EQ(Get(path), "; settings of the program" + n + "[Other]" + n + "Top=5" + n + n + " [LOOK] " +
                                 n + "  top = 100" + n + ";Width1=3" + n + "width2=1" + n + "Custom=x" + n +
                                 "Width1=808" + n + n + "[Tail]" + n + "a=b" + n + "C=d" + n + n +
                                 "[Ustawienia]" + n + "Wersja=0" + n);
    }
}

TEST_F(IniFileTest, FirstWriteCreatesTheFileAndAnEmptySectionGetsItsKey) {
    IniFile ini(Path());
    ini.WriteInteger("Look", "Top", -20);
    EXPECT_EQ(Get(Path()), "[Look]\nTop=-20\n");

    Put(Path("empty.ini"), "[Look]\n[Next]\nk=v\n");
    IniFile(Path("empty.ini")).WriteInteger("look", "Left", 3);
    EXPECT_EQ(Get(Path("empty.ini")), "[Look]\nLeft=3\n[Next]\nk=v\n");
}

// A carriage return that ends a line's text, with no line feed after it, means the same as the one of a
// CRLF line end: a section or key line reads the same whether the writer has put a line end after it or
// not, so what is written next to it reads back.
TEST_F(IniFileTest, LoneCarriageReturnAtALineEndIsALineEndBlank) {
    struct Case {
        std::string before;
        std::string section, key, value;
    };
    const Case cases[] = {
        {"[*\r", "*", "k", "v"},                 // the fuzzer's ten bytes: the header's CR was cut off
        {"[Look]\r", "Look", "Top", "5"},        // the section found, the key put after its header
        {"[Look]\nTop=1\r", "Look", "Top", "5"}, // a value replaced where it stands
        {"[Look]\nTop=1\r", "Look", "Left", "7"},
        {"[Look]\r\r\nTop=1\r\n", "Look", "Width2", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Put(Path(), c.before);
        IniFile ini(Path());
        const std::optional<std::string> readBefore = ini.ReadValue(c.section, "Top");
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(ini.ReadValue(c.section, c.key), c.value);
        if (c.key != "Top") {
            EXPECT_EQ(ini.ReadValue(c.section, "Top"), readBefore);
        }
        const std::string after = Get(Path());
        EXPECT_EQ(std::count(after.begin(), after.end(), '['), 1) << after; // no second section
    }
}

TEST_F(IniFileTest, ReadingMatchesNamesWithoutCaseAndNeverTouchesTheFile) {
    const std::string content = "Top=1\n[Look]\n;Top=2\n  TOP = 3 \ntop=4\n[Other]\nLeft=5\n";
    Put(Path(), content);
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("look", "Top", -1), 3);   // first key of the section, blanks trimmed
    EXPECT_EQ(ini.ReadInteger("Look", "Left", -1), -1); // other section's key is not this one
    EXPECT_EQ(ini.ReadString("Missing", "Top", "dflt"), "dflt");
    EXPECT_EQ(Get(Path()), content);

    const IniFile absent(Path("absent.ini"));
    EXPECT_EQ(absent.ReadInteger("Look", "Top", 42), 42);
    EXPECT_TRUE(absent.ReadBool("Ustawienia", "Wersja", true));
    EXPECT_FALSE(fs::exists(Path("absent.ini")));
}

TEST(IniInteger, TextsAndTheirValues) {
    struct Case {
        const char* text;
        int value;
    };
    const int d = -777;
    const Case cases[] = {
        {"5", 5},
        {"-12", -12},
        {"+3", 3},
        {"0", 0},
        {"0x1", 1},
        {"0X1f", 31},
        {"$ff", 255},
        {"$FFFFFFFF", -1},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", d},
        {"99999999999", d},
        {"$100000000", d},
        {"yes", d},
        {"abc", d},
        {"", d},
        {"0x", d},
        {"$", d},
        {"-", d},
        {"12abc", d},
        {"1.5", d},
        {"0xg", d},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIniInteger(c.text).value_or(d), c.value) << '"' << c.text << '"';
}

TEST_F(IniFileTest, SwitchesReadAnyNonzeroIntegerAsOn) {
    struct Case {
        const char* value;
        bool on;
    };
    for (const Case& c :
         {Case{"5", true}, Case{"0x1", true}, Case{"yes", false}, Case{"0", false}, Case{"1", true}}) {
        Put(Path(), std::string("[Ustawienia]\nWersja=") + c.value + "\n");
        EXPECT_EQ(IniFile(Path()).ReadBool("Ustawienia", "Wersja", false), c.on) << c.value;
    }
}

TEST_F(IniFileTest, FailedWriteIsReportedAndLosesNothing) {
    // The target is a folder: the rename fails after the temporary file was written.
    fs::create_directories(Path("taken.ini"));
    try {
        IniFile(Path("taken.ini")).WriteInteger("Look", "Top", 1);
        FAIL() << "no error";
    } catch (const IniWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + Path("taken.ini"));
    }
    EXPECT_EQ(EntriesInDir(), 1u); // no temporary file left behind

    const std::string noFolder = (dir_ / "missing" / "vindoral.ini").string();
    EXPECT_THROW(IniFile(noFolder).WriteInteger("Look", "Top", 1), IniWriteError);

    if (geteuid() != 0) { // permissions do not stop root
        Put(Path(), "[Look]\nTop=1\n");
        fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_THROW(IniFile(Path()).WriteInteger("Look", "Top", 2), IniWriteError);
        EXPECT_EQ(Get(Path()), "[Look]\nTop=1\n");

        fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
        fs::permissions(Path(), fs::perms::owner_read, fs::perm_options::remove);
        // A file that cannot be read back is not replaced by one holding only the new key.
        EXPECT_THROW(IniFile(Path()).WriteInteger("Look", "Top", 2), IniWriteError);
        fs::permissions(Path(), fs::perms::owner_read, fs::perm_options::add);
        EXPECT_EQ(Get(Path()), "[Look]\nTop=1\n");
    }
}

TEST_F(IniFileTest, ReadOnlyFileInAWritableFolderIsNotReplaced) {
    // Mode 0444 for every user (root included, who could write it); 0644 of another user's file is the
    // same case for anybody but root.
    Put(Path(), "[Look]\nTop=1\n");
    fs::permissions(Path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    try {
        IniFile(Path()).WriteInteger("Look", "Top", 2);
        FAIL() << "no error";
    } catch (const IniWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + Path());
    }
    EXPECT_EQ(Get(Path()), "[Look]\nTop=1\n");
    EXPECT_EQ(fs::status(Path()).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(IniFileTest, WriteGoesThroughLinksAndKeepsTheFilesMode) {
    fs::create_directories(dir_ / "real");
    struct Case {
        const char* what;
        std::string link;       // the path the program writes ("" : no link)
        std::string linkTarget; // what the link says
        std::string file;       // the file that gets the value
        bool fileExists;
    };
    const Case cases[] = {
        {"plain file", "", "", Path("plain.ini"), true},
        {"relative link", Path("rel.ini"), "real/rel.ini", Path("real/rel.ini"), true},
        {"absolute link", Path("abs.ini"), Path("real/abs.ini"), Path("real/abs.ini"), true},
        {"link to a link", Path("chain.ini"), "abs.ini", Path("real/abs.ini"), true},
        {"link to a file not made yet", Path("new.ini"), "real/new.ini", Path("real/new.ini"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fileExists && !fs::exists(c.file)) {
            Put(c.file, "[Look]\nTop=1\nCustom=x\n");
            fs::permissions(c.file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        }
        if (!c.link.empty())
            fs::create_symlink(c.linkTarget, c.link);
        const std::string written = c.link.empty() ? c.file : c.link;
        IniFile(written).WriteInteger("Look", "Top", 2);

        if (!c.link.empty()) {
            EXPECT_TRUE(fs::is_symlink(c.link));
            EXPECT_EQ(fs::read_symlink(c.link).string(), c.linkTarget);
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.file)));
        EXPECT_EQ(Get(c.file), c.fileExists ? "[Look]\nTop=2\nCustom=x\n" : "[Look]\nTop=2\n");
        if (c.fileExists) {
            EXPECT_EQ(fs::status(c.file).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        }
    }
    // No temporary file left beside a link or its file.
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string().rfind(".vindoral-ini-", 0), 0u) << entry.path();

    // A chain of links that never ends is an unwritable file, not a hang.
    fs::create_symlink("loop-b.ini", Path("loop-a.ini"));
    fs::create_symlink("loop-a.ini", Path("loop-b.ini"));
    EXPECT_THROW(IniFile(Path("loop-a.ini")).WriteInteger("Look", "Top", 2), IniWriteError);
}
