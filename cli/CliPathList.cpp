#include "cli/CliPathList.h"

namespace zorvanta {

std::vector<std::string> SplitPathList(std::string_view text, bool nullSeparated) {
    const char separator = nullSeparated ? '\0' : '\n';
    std::vector<std::string> paths;
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        std::string_view path = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!nullSeparated && !path.empty() && path.back() == '\r')
            path.remove_suffix(1);
        if (!path.empty())
            paths.emplace_back(path);
    }
    return paths;
}

} // namespace zorvanta
