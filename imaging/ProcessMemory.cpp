#include "imaging/ProcessMemory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <vector>

namespace zorvanta {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// "Name:   1234 kB" in a /proc text, in bytes.
std::optional<std::uint64_t> ParseKilobytes(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string field, unit;
        std::uint64_t value = 0;
        if (!(fields >> field) || field != name)
            continue;
        if (!(fields >> value))
            return std::nullopt;
        fields >> unit;
        if (unit == "kB")
            return value * 1024;
        return unit.empty() ? std::optional<std::uint64_t>(value) : std::nullopt;
    }
    return std::nullopt;
}

// A whole number of bytes as a cgroup file holds it; nothing for "max" (no limit) or anything else.
std::optional<std::uint64_t> ParseBytes(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    std::istringstream in(*text);
    std::uint64_t value = 0;
    if (!(in >> value))
        return std::nullopt;
    return value;
}

// A mountinfo field with its octal escapes ("\040" for a space) undone.
std::string Unescape(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

struct Cgroup2Mount {
    std::string root;       // the folder of the cgroup tree that is mounted ("/" unless in a namespace)
    std::string mountPoint; // where
};

std::optional<Cgroup2Mount> FindCgroup2Mount(const std::string& mountinfo) {
    std::istringstream lines(mountinfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::vector<std::string> fields;
        for (std::string field; in >> field;)
            fields.push_back(field);
        const auto separator = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || separator == fields.end() || separator + 1 == fields.end() ||
            *(separator + 1) != "cgroup2")
            continue;
        return Cgroup2Mount{Unescape(fields[3]), Unescape(fields[4])};
    }
    return std::nullopt;
}

// The process's cgroup v2 path, from the "0::/path" line.
std::optional<std::string> Cgroup2Path(const std::string& cgroups) {
    std::istringstream lines(cgroups);
    std::string line;
    while (std::getline(lines, line))
        if (line.starts_with("0::"))
            return line.substr(3);
    return std::nullopt;
}

} // namespace

std::uint64_t BatchMemoryBudget(const MemoryLimits& limits) {
    std::uint64_t budget = limits.available ? std::max(*limits.available / 2, kMinBatchMemoryBudget)
                                            : kFallbackBatchMemoryBudget;
    for (const std::optional<std::uint64_t>& left : {limits.addressSpaceLeft, limits.cgroupLeft})
        if (left)
            budget = std::min(budget, *left);
    return budget;
}

std::optional<std::uint64_t> ParseMemAvailable(const std::string& meminfo) {
    return ParseKilobytes(meminfo, "MemAvailable:");
}

std::optional<std::uint64_t> ParseVmSize(const std::string& status) {
    return ParseKilobytes(status, "VmSize:");
}

std::optional<std::uint64_t> CgroupMemoryLeft(const std::string& root) {
    const std::optional<std::string> mountinfo = ReadText(fs::path(root) / "proc/self/mountinfo");
    const std::optional<std::string> cgroups = ReadText(fs::path(root) / "proc/self/cgroup");
    if (!mountinfo || !cgroups)
        return std::nullopt;
    const std::optional<Cgroup2Mount> mount = FindCgroup2Mount(*mountinfo);
    const std::optional<std::string> path = Cgroup2Path(*cgroups);
    if (!mount || !path)
        return std::nullopt;
    // The cgroup's path is from the tree's top; the mount shows the tree from its own root down.
    const fs::path fromTop = fs::path(*path).lexically_normal();
    const fs::path below = fromTop.lexically_relative(fs::path(mount->root).lexically_normal());
    if (below.empty() || *below.begin() == "..")
        return std::nullopt;
    const fs::path top = (fs::path(root) / fs::path(mount->mountPoint).relative_path()).lexically_normal();
    std::optional<std::uint64_t> least;
    for (fs::path folder = below == "." ? top : (top / below).lexically_normal();;
         folder = folder.parent_path()) {
        const std::optional<std::uint64_t> limit = ParseBytes(ReadText(folder / "memory.max"));
        if (limit) {
            const std::uint64_t used = ParseBytes(ReadText(folder / "memory.current")).value_or(0);
            const std::uint64_t left = *limit > used ? *limit - used : 0;
            least = std::min(least.value_or(left), left);
        }
        if (folder == top || !folder.has_relative_path())
            break;
    }
    return least;
}

MemoryLimits ReadMemoryLimits(const std::string& root, std::optional<std::uint64_t> addressSpaceLimit) {
    MemoryLimits limits;
    if (const std::optional<std::string> meminfo = ReadText(fs::path(root) / "proc/meminfo"))
        limits.available = ParseMemAvailable(*meminfo);
    if (addressSpaceLimit) {
        const std::optional<std::string> status = ReadText(fs::path(root) / "proc/self/status");
        const std::uint64_t mapped = status ? ParseVmSize(*status).value_or(0) : 0;
        limits.addressSpaceLeft = *addressSpaceLimit > mapped ? *addressSpaceLimit - mapped : 0;
    }
    limits.cgroupLeft = CgroupMemoryLeft(root);
    return limits;
}

std::uint64_t ProcessBatchMemoryBudget() {
    rlimit addressSpace{};
    std::optional<std::uint64_t> limit;
    if (::getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY)
        limit = addressSpace.rlim_cur;
    return BatchMemoryBudget(ReadMemoryLimits("/", limit));
}

} // namespace zorvanta
