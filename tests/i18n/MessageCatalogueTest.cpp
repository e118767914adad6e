#include "i18n/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace zorvanta;

namespace {

// A catalogue as msgfmt lays it out: the header, the ids' table, the translations' table, then the strings,
// each followed by a NUL; the ids sorted by their bytes. `bigEndian` writes every number the other way round.
std::string MakeCatalogue(const std::map<std::string, std::string>& messages, bool bigEndian = false) {
    std::string bytes;
    const auto word = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(v >> (bigEndian ? 24 - 8 * i : 8 * i));
    };
    const auto count = static_cast<std::uint32_t>(messages.size());
    const std::uint32_t ids = 28, translations = ids + 8 * count;
    std::uint32_t offset = translations + 8 * count;
    std::string strings;
    std::string idTable, translationTable;
    word(0x950412de);
    word(0);
    word(count);
    word(ids);
    word(translations);
    word(0); // no hash table
    word(0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> idEntries, translationEntries;
    for (const auto& [id, translation] : messages) {
        idEntries.push_back({static_cast<std::uint32_t>(id.size()), offset});
        offset += static_cast<std::uint32_t>(id.size()) + 1;
        strings += id + '\0';
    }
    for (const auto& [id, translation] : messages) {
        translationEntries.push_back({static_cast<std::uint32_t>(translation.size()), offset});
        offset += static_cast<std::uint32_t>(translation.size()) + 1;
        strings += translation + '\0';
    }
    for (const auto& table : {idEntries, translationEntries})
        for (const auto& [length, at] : table) {
            word(length);
            word(at);
        }
    return bytes + strings;
}

} // namespace

TEST(MessageCatalogue, FindsEveryTranslationInEitherByteOrder) {
    using namespace std::string_literals;
    std::map<std::string, std::string> messages = {{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                                   {"cannot read the photo", "nie można odczytać zdjęcia"},
                                                   {"\xc5\xbc first by its bytes", "high"},
                                                   {"plural\0plurals"s, "form 0\0form 1"s},
                                                   {"untranslated", ""}};
    for (int i = 0; i < 200; ++i)
        messages["id " + std::to_string(i)] = "translation " + std::to_string(i);
    for (const bool bigEndian : {false, true}) {
        const std::string bytes = MakeCatalogue(messages, bigEndian);
        const MessageCatalogue catalogue(bytes);
        EXPECT_EQ(catalogue.Size(), messages.size());
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(catalogue.Find("id " + std::to_string(i)), "translation " + std::to_string(i));
        EXPECT_EQ(catalogue.Find("cannot read the photo"), "nie można odczytać zdjęcia");
        EXPECT_EQ(catalogue.Find("\xc5\xbc first by its bytes"), "high");
        EXPECT_EQ(catalogue.Find("plural"), "form 0");
        EXPECT_EQ(catalogue.Find(""), std::nullopt); // the header is no message
        EXPECT_EQ(catalogue.Find("untranslated"), std::nullopt);
        EXPECT_EQ(catalogue.Find("id 2000"), std::nullopt);
        EXPECT_EQ(catalogue.Find("id"), std::nullopt);
    }
}

// Whatever the bytes, a catalogue is read safely: cut anywhere, or with a table or string beyond its end,
// it is empty.
TEST(MessageCatalogue, BytesThatAreNoCatalogueGiveAnEmptyOne) {
    const std::string bytes = MakeCatalogue({{"a", "b"}, {"c", "d"}});
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const std::string cut = bytes.substr(0, size);
        const MessageCatalogue catalogue(cut);
        EXPECT_EQ(catalogue.Find("a"), std::nullopt) << size;
    }
    std::string wrongMagic = bytes;
    wrongMagic[0] = 0;
    EXPECT_EQ(MessageCatalogue(wrongMagic).Size(), 0u);
    std::string hugeCount = bytes;
    hugeCount[11] = '\x7f';
    EXPECT_EQ(MessageCatalogue(hugeCount).Size(), 0u);
    std::string farString = bytes;
    farString[28 + 4 + 3] = '\x7f'; // the first id's offset
    EXPECT_EQ(MessageCatalogue(farString).Size(), 0u);
    std::string noNul = bytes;
    noNul.back() = 'x';
    EXPECT_EQ(MessageCatalogue(noNul).Size(), 0u);
    EXPECT_EQ(MessageCatalogue(bytes).Find("c"), "d");
}
