#include "imaging/OutputNaming.h"

#include "imaging/Encoders.h"

#include <gtest/gtest.h>

using namespace zorvanta;

TEST(OutputNaming, ComposesPathsLikeTheNamingRule) {
    struct Case {
        const char* source;
        const char* affix;
        AffixPosition position;
        const char* folder;
        OutputFormat format;
        const char* expected;
    };
    const Case cases[] = {
        {"/img/Beach.JPG", "_n", AffixPosition::AtEnd, "/out/", OutputFormat::Png, "/out/Beach_n.png"},
        {"/img/Beach.JPG", "_n", AffixPosition::AtStart, "/out/", OutputFormat::Png, "/out/_nBeach.png"},
        {"/img/holiday.jpg.jpg", "_n", AffixPosition::AtEnd, "/out/", OutputFormat::Jpg,
         "/out/holiday.jpg_n.jpg"},
        {"/img/my.jpgs.jpg", "_n", AffixPosition::AtEnd, "/out/", OutputFormat::Jpg, "/out/my.jpgs_n.jpg"},
        {"/img/scan.tiff", "_n", AffixPosition::AtEnd, "/out/", OutputFormat::Jpg, "/out/scan_n.jpg"},
        {"/img/Beach.JPG", "_n", AffixPosition::AtEnd, "/", OutputFormat::Jpg, "/Beach_n.jpg"},
        {"/img/noext", " x ", AffixPosition::AtEnd, "/o/", OutputFormat::Bmp, "/o/noext x .bmp"},
        {"/im.g/photo", "_n", AffixPosition::AtEnd, "/o/", OutputFormat::Gif, "/o/photo_n.gif"},
        {"/img/a.b.PNG", "", AffixPosition::AtStart, "/o/", OutputFormat::Gif, "/o/a.b.gif"},
        {"/img/Zdjęcie ąłż.jpeg", "-mały", AffixPosition::AtEnd, "/wyj/", OutputFormat::Png,
         "/wyj/Zdjęcie ąłż-mały.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeOutputPath(c.source, c.affix, c.position, c.folder, c.format), c.expected)
            << c.source;
}

TEST(OutputNaming, FormatsAndEncoders) {
    const OutputFormat formats[] = {OutputFormat::Jpg,  OutputFormat::Bmp, OutputFormat::Png,
                                    OutputFormat::Gif,  OutputFormat::Tif, OutputFormat::Webp,
                                    OutputFormat::Avif, OutputFormat::Jxl};
    const char* extensions[] = {".jpg", ".bmp", ".png", ".gif", ".tif", ".webp", ".avif", ".jxl"};
    const char* mimes[] = {"image/jpeg", "image/bmp",  "image/png",  "image/gif",
                           "image/tiff", "image/webp", "image/avif", "image/jxl"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(FormatExtension(formats[i]), extensions[i]);
        EXPECT_EQ(FormatMime(formats[i]), mimes[i]);
        Clsid clsid{};
        const int index = FindEncoderByMime(mimes[i], &clsid);
        ASSERT_GE(index, 0);
        EXPECT_EQ(GetImageEncoders()[index].clsid, clsid);
        EXPECT_EQ(index, i); // the encoders are listed in the formats' order
    }
    Clsid untouched{};
    untouched[0] = 42;
    EXPECT_EQ(FindEncoderByMime("IMAGE/JPEG", &untouched), -1); // case-sensitive
    EXPECT_EQ(FindEncoderByMime("image/x-portable-pixmap", &untouched), -1);
    EXPECT_EQ(untouched[0], 42);
}
