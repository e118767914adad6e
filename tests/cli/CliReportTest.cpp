#include "cli/CliReport.h"

#include <gtest/gtest.h>

using namespace zorvanta;

TEST(CliReport, JsonStringsKeepValidUtf8AndMarkEverythingElse) {
    const struct {
        std::string text;
        std::string json;
        bool valid;
    } cases[] = {
        {"/zdjęcia/plaża 1.jpg", "\"/zdjęcia/plaża 1.jpg\"", true},
        {"a\"b\\c\td\n\x01\x7F", "\"a\\\"b\\\\c\\u0009d\\u000a\\u0001\\u007f\"", true},
        {"\xF0\x9F\x93\xB7", "\"\xF0\x9F\x93\xB7\"", true},                  // U+1F4F7, four bytes
        {"pla\xBF.jpg", "\"pla\xEF\xBF\xBD.jpg\"", false},                   // Latin-2 "ż"
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", false},                 // an overlong '/'
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", false}, // a surrogate
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", false}, // above U+10FFFF
        {"x\xE2\x82", "\"x\xEF\xBF\xBD\xEF\xBF\xBD\"", false},                               // cut short
        {std::string("nul\0byte", 8), "\"nul\\u0000byte\"", true},
    };
    for (const auto& c : cases) {
        bool valid = !c.valid;
        EXPECT_EQ(JsonString(c.text, &valid), c.json) << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
    }
}

TEST(CliReport, Base64OfEveryRemainder) {
    EXPECT_EQ(Base64(""), "");
    EXPECT_EQ(Base64("f"), "Zg==");
    EXPECT_EQ(Base64("fo"), "Zm8=");
    EXPECT_EQ(Base64("foo"), "Zm9v");
    EXPECT_EQ(Base64("pla\xBF"), "cGxhvw==");
}

TEST(CliReport, ALineHoldsEveryFieldAndTheExactBytesOfAnOddPath) {
    CliReportLine line;
    line.source = "/in/pla\xBF.jpg";
    line.size = CliSourceSize{4000, 3000};
    line.newSize = CliNewSize{800, 600};
    line.output = "/out/x.jpg";
    line.failure = EntryFailure{kSameOutputReason, "/in/x.png"};
    EXPECT_EQ(FormatReportLine(line),
              "{\"source\":\"/in/pla\xEF\xBF\xBD.jpg\",\"source_base64\":\"L2luL3BsYb8uanBn\",\"width\":4000,"
              "\"height\":3000,\"new_width\":800,\"new_height\":600,\"output\":\"/out/x.jpg\",\"status\":"
              "\"failed\",\"reason\":\"" +
                  std::string(kSameOutputReason) +
                  ": /in/x.png\",\"reason_local\":" + JsonString(Tr(kSameOutputReason) + ": /in/x.png") +
                  ",\"cause\":\"input\",\"bytes\":0,\"ms\":0}");
}
