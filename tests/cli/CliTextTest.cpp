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
        {"/in/zdjęcie ż.jpg", "/in/zdjęcie ż.jpg"},       // valid UTF-8 as it is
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

// No name reaches the terminal as a control sequence, and the output is valid UTF-8 whatever the name.
TEST(CliText, EscapesControlsAndBytesThatAreNotUtf8) {
    using namespace std::string_literals;
    struct Case {
        std::string text, escaped;
    };
    const Case cases[] = {
        {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"}, // title change, screen clear
        {"nul\0del\x7f"s, "nul\\x00del\\x7f"},
        {"csi \xc2\x9b 31m, nel \xc2\x85", "csi \\xc2\\x9b 31m, nel \\xc2\\x85"}, // C1 in UTF-8
        {"nbsp \xc2\xa0, é \xc3\xa9", "nbsp \xc2\xa0, é \xc3\xa9"},               // just after C1: text
        {"latin-2 \xb1\xea", "latin-2 \\xb1\\xea"},                               // not UTF-8
        {"lone \x9b", "lone \\x9b"},                                              // 8-bit CSI
        {"overlong \xc0\xaf \xe0\x80\xaf", "overlong \\xc0\\xaf \\xe0\\x80\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xf4\\x90\\x80\\x80"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {"cut then line \xe2\n", "cut then line \\xe2\\n"},
        {"euro \xe2\x82\xac, U+FFFF \xef\xbf\xbf, 🙂 \xf4\x8f\xbf\xbf",
         "euro \xe2\x82\xac, U+FFFF \xef\xbf\xbf, 🙂 \xf4\x8f\xbf\xbf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeForLine(c.text), c.escaped) << testing::PrintToString(c.text);
    // Every byte value alone: only printable ASCII, the four named escapes and \xHH come out.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string escaped = EscapeForLine(std::string(1, static_cast<char>(byte)));
        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
            EXPECT_EQ(escaped, std::string(1, static_cast<char>(byte)));
        else
            EXPECT_TRUE(escaped.size() == 2 || escaped.size() == 4) << byte << " " << escaped;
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
    EXPECT_EQ(FormatFailureLine("/a/b.jpg", "cannot read the photo"),
              "zorvanta-cli: /a/b.jpg: cannot read the photo");
    // A line feed in a name can't forge a second failure line, nor a reason (an exception's text) one.
    EXPECT_EQ(FormatFailureLine("/a/x.jpg\nzorvanta-cli: /a/y.jpg: ok\x1b[2J", "bad\nline"),
              "zorvanta-cli: /a/x.jpg\\nzorvanta-cli: /a/y.jpg: ok\\x1b[2J: bad\\nline");
    EXPECT_EQ(FormatCliSummary(12, 3, 1),
              "Written: 12, skipped (new file exists already): 3, not written: 1.");
}
