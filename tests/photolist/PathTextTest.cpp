#include "photolist/PathText.h"

#include <gtest/gtest.h>

#include <random>

using namespace zorvanta;

TEST(PathText, ValidUtf8IsOrdinaryTextAndOtherBytesComeBackWhole) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"/Foto/a.jpg", u"/Foto/a.jpg"},
        {"/Zdj\xC4\x99"
         "cia/\xC5\xBC\xC3\xB3\xC5\x82w.png",
         u"/Zdjęcia/żółw.png"},
        {"/\xF0\x9F\x93\xB7.jpg", u"/\U0001F4F7.jpg"},
        {"/karta/\xB1\xE6.jpg", u"/karta/\xDCB1\xDCE6.jpg"}, // Latin-2 "ąć"
        {"/\xC4.jpg", u"/\xDCC4.jpg"},                       // a cut two-byte sequence
        {"/\xC0\xAF", u"/\xDCC0\xDCAF"},                     // an overlong '/'
        {"/\xED\xA0\x80", u"/\xDCED\xDCA0\xDC80"},           // an encoded surrogate
        {"/\xF4\x90\x80\x80", u"/\xDCF4\xDC90\xDC80\xDC80"}, // above U+10FFFF
        {"/\xE2\x82", u"/\xDCE2\xDC82"},                     // a cut three-byte sequence at the end
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathToUtf16(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(PathFromUtf16(c.text), c.bytes) << c.bytes;
    }
    // Any bytes at all come back whole.
    std::mt19937 random(3);
    for (int n = 0; n < 2000; ++n) {
        std::string bytes(random() % 12, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() % 4 == 0 ? 0x80 + random() % 0x80 : random() % 0x100);
        ASSERT_EQ(PathFromUtf16(PathToUtf16(bytes)), bytes);
    }
    // A lone surrogate that no path gives is written as U+FFFD.
    EXPECT_EQ(PathFromUtf16(u"a\xD800"
                            "b"),
              "a\xEF\xBF\xBD"
              "b");
}
