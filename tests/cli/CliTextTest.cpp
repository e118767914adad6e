#include "cli/CliText.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zorvanta;

TEST(CliText, DryRunLineIsTabSeparated) {
    const CliPhoto photo{"/in/zdjęcie a.JPG", 800, 600, 100, 75, "/out/zdjęcie a_n.jpg"};
    EXPECT_EQ(FormatDryRunLine(photo), "/in/zdjęcie a.JPG\t800x600\t100x75\t/out/zdjęcie a_n.jpg");
    const CliPhoto thin{"t.png", 1000, 1, 100, 0, "t_n.jpg"};
    EXPECT_EQ(FormatDryRunLine(thin), "t.png\t1000x1\t100x0\tt_n.jpg");
}

TEST(CliText, DryRunLineEscapesPathsSoEveryLineHasFourFields) {
    struct Case {
        const char* path;
        const char* field;
    };
    const Case cases[] = {
        {"/in/a\tb.jpg", "/in/a\\tb.jpg"},
        {"/in/line\nbreak.jpg", "/in/line\\nbreak.jpg"},
        {"/in/cr\r.jpg", "/in/cr\\r.jpg"},
        {"/in/back\\slash.jpg", "/in/back\\\\slash.jpg"},
        {"/in/\\t literal.jpg", "/in/\\\\t literal.jpg"}, // a backslash before a t stays tellable
        {"/in/zdjęcie \xB1.jpg", "/in/zdjęcie \xB1.jpg"}, // other bytes, even invalid UTF-8, as they are
    };
    for (const Case& c : cases) {
        const std::string out = std::string(c.path).replace(0, 4, "/out/");
        const std::string field = std::string(c.field).replace(0, 4, "/out/");
        const std::string line = FormatDryRunLine({c.path, 4, 3, 2, 1, out});
        EXPECT_EQ(line, std::string(c.field) + "\t4x3\t2x1\t" + field) << c.path;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << c.path;
        EXPECT_EQ(line.find_first_of("\n\r"), std::string::npos) << c.path;
    }
}

TEST(CliText, ProgressBar) {
    struct Case {
        std::size_t finished, total, width;
        const char* text;
    };
    const Case cases[] = {
        {0, 40, 10, "[----------]  0/40   0%"},
        {12, 40, 10, "[###-------] 12/40  30%"},
        {39, 40, 10, "[#########-] 39/40  97%"}, // never shows full before the end
        {40, 40, 10, "[##########] 40/40 100%"},
        {1, 3, 3, "[#--] 1/3  33%"},
        {0, 0, 4, "[####] 0/0 100%"},
        {7, 5, 5, "[#####] 5/5 100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatProgressBar(c.finished, c.total, c.width), c.text);
}

TEST(CliText, ExitCodeAndFailureLine) {
    EXPECT_EQ(CliExitCode(0), 0);
    EXPECT_EQ(CliExitCode(1), 1);
    EXPECT_EQ(CliExitCode(250), 1);   // not the count: an exit status wraps at 256
    EXPECT_EQ(CliExitCode(3, 1), 75); // any failure of the machine's: a retry elsewhere may succeed
    EXPECT_EQ(FormatFailureLine("/a/b.jpg", "nie można odczytać zdjęcia"),
              "zorvanta-cli: /a/b.jpg: nie można odczytać zdjęcia");
}
