#include "i18n/MessageCatalogue.h"

#include <cstring>

namespace zorvanta {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;

std::uint32_t Swapped(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

} // namespace

MessageCatalogue::MessageCatalogue(std::string_view bytes) : bytes_(bytes) {
    // Header: magic, revision, count, offset of the ids' table, offset of the translations' table. Each
    // table holds a length and an offset per string; the string is followed by a NUL.
    if (bytes_.size() < 20)
        return;
    const std::uint32_t magic = Word(0);
    if (magic != kMagic && magic != kSwappedMagic)
        return;
    swapped_ = magic == kSwappedMagic;
    const std::uint32_t count = Word(8), ids = Word(12), translations = Word(16);
    for (const std::uint32_t table : {ids, translations}) {
        if (table > bytes_.size() || (bytes_.size() - table) / 8 < count)
            return;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t length = Word(table + 8 * std::size_t{i});
            const std::uint64_t offset = Word(table + 8 * std::size_t{i} + 4);
            if (offset + length >= bytes_.size() || bytes_[offset + length] != '\0')
                return;
        }
    }
    count_ = count;
    ids_ = ids;
    translations_ = translations;
}

std::uint32_t MessageCatalogue::Word(std::size_t offset) const {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes_.data() + offset, sizeof v);
    return swapped_ ? Swapped(v) : v;
}

std::string_view MessageCatalogue::Text(std::uint32_t table, std::uint32_t index) const {
    const std::size_t entry = table + 8 * std::size_t{index};
    const std::string_view text = bytes_.substr(Word(entry + 4), Word(entry));
    return text.substr(0, text.find('\0')); // a plural entry holds its forms after the first NUL
}

std::optional<std::string_view> MessageCatalogue::Find(std::string_view id) const {
    if (id.empty())
        return std::nullopt;
    // msgfmt sorts the ids by their bytes, as unsigned chars; string_view compares the same way.
    std::uint32_t low = 0, high = count_;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const int order = Text(ids_, middle).compare(id);
        if (order == 0) {
            const std::string_view translation = Text(translations_, middle);
            return translation.empty() ? std::nullopt : std::optional(translation);
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return std::nullopt;
}

} // namespace zorvanta
