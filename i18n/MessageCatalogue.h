#pragma once

// A compiled gettext catalogue (a .mo file, as msgfmt writes it) read from memory: what the window needs to
// show the program's messages in Polish without asking the locale, which may not even exist on the system.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorvanta {

class MessageCatalogue {
public:
    // The catalogue held in `bytes`, which must outlive it. Bytes that are not a well-formed catalogue (a
    // wrong magic number, a table or string outside the bytes) give an empty one.
    explicit MessageCatalogue(std::string_view bytes);

    // The translation of the message id, or nothing when the catalogue has none. Looked up in the ids'
    // sorted table, as gettext does; the empty id (the catalogue's header) is never found.
    std::optional<std::string_view> Find(std::string_view id) const;

    std::uint32_t Size() const { return count_; }

private:
    std::uint32_t Word(std::size_t offset) const;
    // String `index` of the table at `table`: its bytes up to the first NUL.
    std::string_view Text(std::uint32_t table, std::uint32_t index) const;

    std::string_view bytes_;
    bool swapped_ = false;
    std::uint32_t count_ = 0;
    std::uint32_t ids_ = 0;
    std::uint32_t translations_ = 0;
};

} // namespace zorvanta
