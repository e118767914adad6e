#include "cli/CliPathList.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace zorvanta;

namespace {

PathList Read(const std::string& text, bool nullSeparated) {
    std::istringstream in(text);
    return ReadPathList(in, nullSeparated);
}

} // namespace

TEST(CliPathList, SplitsLinesOrNulSeparatedPaths) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        bool nullSeparated;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"a.jpg\nfolder/\n", false, {"a.jpg", "folder/"}},
        {"last without end", false, {"last without end"}},
        {"windows.jpg\r\n\r\n\n  spaced .jpg \r\nr\r\r\n", false, {"windows.jpg", "  spaced .jpg ", "r\r"}},
        {"", false, {}},
        {"\n\n", false, {}},
        {"line\nbreak.jpg\0cr\r\0\0-\0"s, true, {"line\nbreak.jpg", "cr\r", "-"}},
        {"no end"s, true, {"no end"}},
        {"\0\0\0\0a\0\0"s, true, {"a"}},
        {"\xff\xfe.jpg\n"s, false, {"\xff\xfe.jpg"}},
    };
    for (const Case& c : cases) {
        const PathList list = Read(c.text, c.nullSeparated);
        EXPECT_EQ(list.paths, c.paths) << testing::PrintToString(c.text);
        EXPECT_TRUE(list.wrong.empty());
    }
}

// An entry longer than a path can be, or a line with a NUL byte, is reported by its start and not held;
// entries around it, and entries that cross the reader's chunks, are read whole.
TEST(CliPathList, EntriesThatCantBePathsAreReportedByTheirStart) {
    using namespace std::string_literals;
    const std::string longest(kMaxPathBytes, 'p');
    const std::string overlong = "start-" + std::string(kMaxPathBytes, 'o');
    const std::string endless(3 << 20, 'e'); // far beyond a chunk
    const std::string tooLong = "the list's entry is longer than the longest path the system takes";
    for (const bool nullSeparated : {false, true}) {
        const char end = nullSeparated ? '\0' : '\n';
        std::string text = longest + end + overlong + end + "a.jpg" + end + endless + end +
                           std::string(70000, end) + "crossing.jpg" + end; // after the first chunk
        std::vector<std::string> paths = {longest, "a.jpg", "crossing.jpg"};
        if (!nullSeparated) {
            text += longest + "\r\n"; // its carriage return is not part of it
            paths.push_back(longest);
        }
        const PathList list = Read(text + endless, nullSeparated);
        EXPECT_EQ(list.paths, paths) << nullSeparated;
        std::vector<std::pair<std::string, std::string>> wrong;
        for (const WrongListEntry& entry : list.wrong)
            wrong.emplace_back(entry.shown, entry.reason);
        EXPECT_EQ(wrong, (std::vector<std::pair<std::string, std::string>>{
                             {overlong.substr(0, kWrongEntryShown) + "...", tooLong},
                             {std::string(kWrongEntryShown, 'e') + "...", tooLong},
                             {std::string(kWrongEntryShown, 'e') + "...", tooLong}}))
            << nullSeparated;
    }
    EXPECT_EQ(Read(longest + "x\r\n", false).wrong.size(), 1u);

    // A line is a path only up to a NUL byte: such a line would name another file.
    const PathList nul = Read("/photos/a.jpg\0.png\nb.jpg\n"s + std::string(100, '\0') + "\n", false);
    EXPECT_EQ(nul.paths, std::vector<std::string>{"b.jpg"});
    ASSERT_EQ(nul.wrong.size(), 2u);
    EXPECT_EQ(nul.wrong[0].shown, "/photos/a.jpg\0.png"s);
    EXPECT_EQ(nul.wrong[1].shown, std::string(kWrongEntryShown, '\0') + "...");
    EXPECT_NE(std::string(nul.wrong[0].reason).find("NUL"), std::string::npos);
}
