#include "cli/CliText.h"

#include <gtest/gtest.h>

using namespace zorvanta;

TEST(CliText, DryRunLineIsTabSeparated) {
    const CliPhoto photo{"/in/zdjęcie a.JPG", 800, 600, 100, 75, "/out/zdjęcie a_n.jpg"};
    EXPECT_EQ(FormatDryRunLine(photo), "/in/zdjęcie a.JPG\t800x600\t100x75\t/out/zdjęcie a_n.jpg");
    const CliPhoto thin{"t.png", 1000, 1, 100, 0, "t_n.jpg"};
    EXPECT_EQ(FormatDryRunLine(thin), "t.png\t1000x1\t100x0\tt_n.jpg");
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
    EXPECT_EQ(CliExitCode(250), 1); // not the count: an exit status wraps at 256
    EXPECT_EQ(FormatFailureLine("/a/b.jpg", "nie można odczytać zdjęcia"),
              "zorvanta-cli: /a/b.jpg: nie można odczytać zdjęcia");
}
