#include "i18n/Translation.h"

#include "tests/imaging/ImagingFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zorvanta;
using namespace zorvanta::testing;
namespace fs = std::filesystem;

// The window's language comes from the catalogue built into the program, whatever this process's locale.
TEST(Translation, PolishWhateverTheLocale) {
    EXPECT_EQ(Polish("cannot read the photo"), "nie można odczytać zdjęcia");
    EXPECT_EQ(Polish("the new file would replace a source photo of the list"),
              "nowy plik zastąpiłby zdjęcie źródłowe z listy");
    EXPECT_EQ(Polish("Written: %s, skipped (new file exists already): %s, not written: %s."),
              "Zapisano: %s, pominięto (nowy plik już istnieje): %s, nie zapisano: %s.");
    EXPECT_EQ(Polish("a text of no message"), "a text of no message");
    EXPECT_EQ(Polish(""), "");
    // Tr without StartTranslation: English, and the empty text is not the catalogue's header.
    EXPECT_EQ(Tr("cannot read the photo"), "cannot read the photo");
    EXPECT_EQ(Tr(""), "");
}

TEST(Translation, FillPutsTheValuesInOrder) {
    EXPECT_EQ(Fill("Options %s and %s exclude each other.", {"--size", "--exact"}),
              "Options --size and --exact exclude each other.");
    EXPECT_EQ(Fill("%s%s", {"a", "b"}), "ab");
    EXPECT_EQ(Fill("value \"%s\"", {"%s and 50%"}), "value \"%s and 50%\""); // a value is never read again
    EXPECT_EQ(Fill("50% of %s, %s", {"one"}), "50% of one, %s");             // too few values
    EXPECT_EQ(Fill("no directive", {"unused"}), "no directive");
    EXPECT_EQ(Fill("", {}), "");
}

TEST(Translation, CataloguesBesideTheBuildOrInShare) {
    const TempFolder folder;
    fs::create_directories(folder / "build");
    EXPECT_EQ(LocaleFolderOf(folder / "build"), folder / "build/locale");
    fs::create_directories(folder / "prefix/bin");
    fs::create_directories(folder / "prefix/share/locale/pl/LC_MESSAGES");
    EXPECT_EQ(LocaleFolderOf(folder / "prefix/bin"), folder / "prefix/bin/locale"); // no catalogue yet
    WriteBytes(folder / "prefix/share/locale/pl/LC_MESSAGES/zorvanta.mo", {'m', 'o'});
    EXPECT_EQ(LocaleFolderOf(folder / "prefix/bin"), folder / "prefix/share/locale");
}
