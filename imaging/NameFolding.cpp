#include "imaging/NameFolding.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <memory>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvanta {
namespace {

bool HasAsciiLetter(const std::string& name) {
    for (const char c : name)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    return false;
}

std::string SwappedCase(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

bool Exists(int folder, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// An entry of the folder whose name has an ASCII letter and whose name in swapped case is not an entry of
// its own (a case-sensitive folder may hold both "a.jpg" and "A.JPG"); empty when there is none.
std::string EntryToSwap(int folder) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return {};
    DIR* dir = ::fdopendir(listed);
    if (dir == nullptr) {
        ::close(listed);
        return {};
    }
    std::set<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        names.insert(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names)
        if (HasAsciiLetter(name) && names.count(SwappedCase(name)) == 0)
            return name;
    return {};
}

// A probe file's answer: made under a name of the temporary pattern, then looked up in capitals.
bool ProbeFoldsCase(int folder) {
    static thread_local std::mt19937_64 random(std::random_device{}());
    char name[48];
    std::snprintf(name, sizeof name, ".zorvanta-%016llx.tmp", static_cast<unsigned long long>(random()));
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    const bool folds = Exists(folder, SwappedCase(name));
    ::unlinkat(folder, name, 0);
    return folds;
}

} // namespace

std::string FoldedName(const std::string& name) {
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii && g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
        const std::unique_ptr<gchar, decltype(&g_free)> normal(
            g_utf8_normalize(name.data(), static_cast<gssize>(name.size()), G_NORMALIZE_NFD), g_free);
        if (normal) {
            const std::unique_ptr<gchar, decltype(&g_free)> folded(g_utf8_casefold(normal.get(), -1), g_free);
            if (folded)
                return folded.get();
        }
    }
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool FolderFoldsCase(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::string entry = EntryToSwap(fd);
    const bool folds = entry.empty() ? ProbeFoldsCase(fd) : Exists(fd, SwappedCase(entry));
    ::close(fd);
    return folds;
}

} // namespace zorvanta
