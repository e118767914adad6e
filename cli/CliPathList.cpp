#include "cli/CliPathList.h"

#include "i18n/Translation.h"

#include <algorithm>
#include <string_view>

namespace zorvanta {

PathList ReadPathList(std::istream& in, bool nullSeparated) {
    const char separator = nullSeparated ? '\0' : '\n';
    // Room for the longest path and a carriage return after it; one byte more marks an overlong entry.
    const std::size_t kept = kMaxPathBytes + (nullSeparated ? 1 : 2);
    PathList list;
    std::string entry;
    entry.reserve(kept);
    const auto finishEntry = [&] {
        if (!nullSeparated && entry.size() < kept && !entry.empty() && entry.back() == '\r')
            entry.pop_back();
        const char* reason = nullptr;
        if (entry.size() > kMaxPathBytes)
            reason = N_("the list's entry is longer than the longest path the system takes");
        else if (entry.find('\0') != std::string::npos)
            reason = N_("the list's entry holds a NUL byte, which no path can (a list of find -print0 needs "
                        "--null)");
        if (reason != nullptr)
            list.wrong.push_back(
                {entry.substr(0, kWrongEntryShown) + (entry.size() > kWrongEntryShown ? "..." : ""), reason});
        else if (!entry.empty())
            list.paths.push_back(entry);
        entry.clear();
    };

    std::string chunk(64 * 1024, '\0');
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        std::string_view data(chunk.data(), static_cast<std::size_t>(in.gcount()));
        while (!data.empty()) {
            if (entry.empty()) // a run of empty entries (a list of NULs) is passed over at once
                data.remove_prefix(std::min(data.find_first_not_of(separator), data.size()));
            const std::size_t end = data.find(separator);
            const std::string_view piece = data.substr(0, end);
            entry.append(piece.substr(0, kept - entry.size()));
            if (end == std::string_view::npos)
                break;
            finishEntry();
            data.remove_prefix(end + 1);
        }
    }
    finishEntry();
    return list;
}

} // namespace zorvanta
