/*
 * Checks the photo record text format. ComposePhotoRecord writes a path and four integers as <n>,
 * <w>, <h>, <nw> and <nh> tagged fields, ExtractTag reads one field's raw text, PathFromRecord
 * restores the path, and ParsePhotoRecord fills PhotoRecordFields or fails on broken input. The
 * cases cover exact output, number ranges, lookups that must not match inside longer tags, and
 * paths with angle brackets that would otherwise look like tags.
 */
#include "photolist/PhotoRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zorvanta;

TEST(PhotoRecord, ComposedByteForByteAndReadBack) {
    const std::string record = ComposePhotoRecord("/Foto/a.jpg", 800, 600, 100, 75);
    EXPECT_EQ(record, "<n>/Foto/a.jpg</n><w>800</w><h>600</h><nw>100</nw><nh>75</nh>");
    EXPECT_EQ(ExtractTag(record, "<n>"), "/Foto/a.jpg");
    EXPECT_EQ(ExtractTag(record, "<w>"), "800");
    EXPECT_EQ(ExtractTag(record, "<h>"), "600");
    EXPECT_EQ(ExtractTag(record, "<nw>"), "100");
    EXPECT_EQ(ExtractTag(record, "<nh>"), "75");
    EXPECT_EQ(PathFromRecord(record), "/Foto/a.jpg");
}

// INT_MAX, a negative new width and zero are written as plain decimal, and all of them parse back
// unchanged.
TEST(PhotoRecord, NumbersAsPlainDecimalText) {
    const std::string record = ComposePhotoRecord("/x.png", 2147483647, 1, -5, 0);
    EXPECT_EQ(record, "<n>/x.png</n><w>2147483647</w><h>1</h><nw>-5</nw><nh>0</nh>");
    PhotoRecordFields fields;
    ASSERT_TRUE(ParsePhotoRecord(record, fields));
    EXPECT_EQ(fields.path, "/x.png");
    EXPECT_EQ(fields.width, 2147483647);
    EXPECT_EQ(fields.height, 1);
    EXPECT_EQ(fields.newWidth, -5);
    EXPECT_EQ(fields.newHeight, 0);
}

// Lookups are exact and case-sensitive, so <N> and an empty tag find nothing. A missing close tag,
// a close tag ahead of the open one and an empty body also give an empty string, while text around
// a complete field is ignored.
TEST(PhotoRecord, ExtractTagCases) {
    struct Case {
        std::string record;
        std::string tag;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // Paths with tag-like letters, other brackets, dots, several extensions and '%' come back whole.
        {ComposePhotoRecord("/nwh/n (w) [h] {nh}/a.b.tar.jpg", 1, 2, 3, 4), "<n>",
         "/nwh/n (w) [h] {nh}/a.b.tar.jpg"},
        {ComposePhotoRecord("/100%/a%3C.jpg", 1, 2, 3, 4), "<n>", "/100%/a%3C.jpg"},
        // "<h>" does not match where "<nh>" stands, nor "<n>" where "<nw>" stands.
        {ComposePhotoRecord("/a.jpg", 1, 2, 3, 4), "<h>", "2"},
        {ComposePhotoRecord("/a.jpg", 1, 2, 3, 4), "<nh>", "4"},
        {ComposePhotoRecord("/a.jpg", 1, 2, 3, 4), "<N>", ""},
        {ComposePhotoRecord("/a.jpg", 1, 2, 3, 4), "<x>", ""},
        {ComposePhotoRecord("/a.jpg", 1, 2, 3, 4), "", ""},
        {"<w>800", "<w>", ""},
        {"</w><w>800</w>", "<w>", ""},
        {"<w></w>", "<w>", ""},
        {"<w>", "<w>", ""},
        {"", "<n>", ""},
        {"x<w>7</w>y", "<w>", "7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractTag(c.record, c.tag), c.expected) << c.record << " " << c.tag;
    }
}

// Each of these paths would look like tag markup if stored raw, such as /x/</n><w>9</w>.png. The
// stored <n> field must therefore hold no angle brackets, while PathFromRecord and
// ParsePhotoRecord still return the path exactly and the four numbers stay readable.
TEST(PhotoRecord, PathsWithAngleBracketsAreKeptReversibly) {
    const std::vector<std::string> paths = {
        "/a<b>.jpg", "/x/</n><w>9</w>.png", "/p/<nh>%3C%25%.gif", "<", ">", "/%3C<.jpg", "/end%",
    };
    for (const std::string& path : paths) {
        const std::string record = ComposePhotoRecord(path, 800, 600, 100, 75);
        EXPECT_EQ(PathFromRecord(record), path);
        EXPECT_EQ(ExtractTag(record, "<n>").find_first_of("<>"), std::string::npos) << path;
        EXPECT_EQ(ExtractTag(record, "<w>"), "800") << path;
        EXPECT_EQ(ExtractTag(record, "<h>"), "600") << path;
        EXPECT_EQ(ExtractTag(record, "<nw>"), "100") << path;
        EXPECT_EQ(ExtractTag(record, "<nh>"), "75") << path;
        // rfind with start position 0 only tests whether the record begins with <n>.
        EXPECT_EQ(record.rfind("<n>", 0), 0u) << path;
        PhotoRecordFields fields;
        ASSERT_TRUE(ParsePhotoRecord(record, fields));
        EXPECT_EQ(fields.path, path);
    }
    // The same characters without the marker are an ordinary path.
    EXPECT_EQ(PathFromRecord(ComposePhotoRecord("/a%3Cb.jpg", 1, 1, 1, 1)), "/a%3Cb.jpg");
}

// Parsing fails on an empty record, a non-numeric width, a missing <nh> field and a width of
// 99999999999, which is beyond a 32-bit int.
TEST(PhotoRecord, ParseRefusesBrokenRecords) {
    PhotoRecordFields fields;
    EXPECT_FALSE(ParsePhotoRecord("", fields));
    EXPECT_FALSE(ParsePhotoRecord("<n>/a.jpg</n><w>x</w><h>1</h><nw>1</nw><nh>1</nh>", fields));
    EXPECT_FALSE(ParsePhotoRecord("<n>/a.jpg</n><w>1</w><h>1</h><nw>1</nw>", fields));
    EXPECT_FALSE(ParsePhotoRecord("<n>/a.jpg</n><w>99999999999</w><h>1</h><nw>1</nw><nh>1</nh>", fields));
}
