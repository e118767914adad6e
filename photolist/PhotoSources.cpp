#include "photolist/PhotoSources.h"

#include "i18n/Translation.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace zorvanta {

namespace fs = std::filesystem;

namespace {

std::string AsciiLower(std::string text) {
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return text;
}

// A folder as the file system knows it, whatever the path (or links) that lead to it.
struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

// `descent` holds the folders from the walk's start down to this one's parent. A folder already on it is
// not entered again: a link back up would walk forever, but a folder reached once more by another way
// (a link to a sibling, say) is walked again, so no folder is left out.
void WalkFolder(const std::string& folder, std::vector<WalkedPath>& met, std::vector<FolderId>& descent) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        met.push_back({folder, errno});
        return;
    }
    const FolderId id{info.st_dev, info.st_ino};
    if (std::find(descent.begin(), descent.end(), id) != descent.end())
        return;
    descent.push_back(id);
    std::error_code ec;
    std::vector<std::string> names;
    fs::directory_iterator it(fs::path(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // The names read before an error are still walked; the folder is named as not read whole. So is a
    // folder whose entries can't be looked at (read permission without search permission): a folder among
    // them can't be told from a file.
    int unreadable = ec.value();
    // The file system's own order varies between runs and machines; a sorted walk gives the same list.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + name;
        std::error_code statusError;
        const fs::file_status status = fs::status(path, statusError);
        if (unreadable == 0 && statusError && statusError != std::errc::no_such_file_or_directory &&
            statusError != std::errc::too_many_symbolic_link_levels)
            unreadable = statusError.value();
        if (fs::is_directory(status)) {
            WalkFolder(path + "/", met, descent);
        } else {
            met.push_back({path, 0});
        }
    }
    if (unreadable != 0)
        met.push_back({folder, unreadable});
    descent.pop_back();
}

} // namespace

std::string ExtensionOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot);
}

bool HasAcceptedExtension(const std::string& path) {
    static const std::array<const char*, 7> kAccepted = {".bmp",  ".jpg", ".jpeg", ".tif",
                                                         ".tiff", ".png", ".gif"};
    const std::string extension = AsciiLower(ExtensionOf(path));
    return std::any_of(kAccepted.begin(), kAccepted.end(), [&](const char* e) { return extension == e; });
}

bool HasCommandLinePhotoExtension(const std::string& path) {
    static const std::array<const char*, 5> kModern = {".heic", ".heif", ".avif", ".webp", ".jxl"};
    const std::string extension = AsciiLower(ExtensionOf(path));
    return HasAcceptedExtension(path) ||
           std::any_of(kModern.begin(), kModern.end(), [&](const char* e) { return extension == e; });
}

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderText(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') {
        return folder;
    }
    return folder + "/";
}

void ScanFolder(const std::string& folder, std::vector<std::string>& pendingFiles) {
    for (WalkedPath& met : WalkFolderTree(folder))
        if (met.error == 0)
            pendingFiles.push_back(std::move(met.path));
}

std::vector<WalkedPath> WalkFolderTree(const std::string& folder) {
    std::vector<WalkedPath> met;
    std::vector<FolderId> descent;
    WalkFolder(folder, met, descent);
    return met;
}

const char* DescribeUnreadableFolder(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return N_("no permission to read the folder: its photos are left out");
    case EIO:
        return N_("input/output error while reading the folder: its photos are left out");
    default:
        return N_("the folder could not be read: its photos are left out");
    }
}

void QueueDroppedPaths(const std::vector<std::string>& dropped, std::vector<std::string>& pendingFiles) {
    for (const std::string& path : dropped) {
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (ec || fs::is_directory(status)) {
            ScanFolder(FolderText(path), pendingFiles);
        } else {
            pendingFiles.push_back(path);
        }
    }
}

} // namespace zorvanta
