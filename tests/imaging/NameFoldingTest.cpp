#include "imaging/NameFolding.h"
#include "tests/imaging/ImagingFixtures.h"

#include <gtest/gtest.h>

using namespace zorvanta;
using namespace zorvanta::testing;

namespace {

TEST(NameFolding, NamesAreFoldedAsACaseInsensitiveFileSystemComparesThem) {
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"IMG_1_n.jpg", "img_1_n.JPG", true},
        {"Żółw_n.jpg", "żÓŁW_n.jpg", true},                        // Polish letters
        {"Straße.jpg", "STRASSE.jpg", true},                       // full case folding
        {"e\xCC\x81t\xC3\xA9.jpg", "\xC3\xA9t\xC3\xA9.jpg", true}, // é decomposed and composed
        {"\xB1\xE6.JPG", "\xB1\xE6.jpg", true},                    // Latin-2 bytes: ASCII letters only
        {"\xB1.jpg", "\xA1.jpg", false},
        {"a_n.jpg", "a_n.jpeg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldedName(c.a) == FoldedName(c.b), c.same) << c.a << " " << c.b;
}

TEST(NameFolding, AnOrdinaryFolderTellsLetterCaseApart) {
    TempFolder folder;
    EXPECT_FALSE(FolderFoldsCase(folder.Path().string())); // empty: by a probe, which is gone afterwards
    EXPECT_TRUE(folder.Names().empty());
    WriteBytes(folder / "a.jpg", {1});
    WriteBytes(folder / "A.JPG", {2}); // both spellings as files of their own
    WriteBytes(folder / "b.jpg", {3});
    EXPECT_FALSE(FolderFoldsCase(folder.Path().string()));
    EXPECT_FALSE(FolderFoldsCase(folder / "missing"));
}

} // namespace
