#include "cli/CliPathList.h"

#include <gtest/gtest.h>

using namespace zorvanta;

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
        {"\xff\xfe.jpg\n"s, false, {"\xff\xfe.jpg"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitPathList(c.text, c.nullSeparated), c.paths) << testing::PrintToString(c.text);
}
