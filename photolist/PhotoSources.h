#pragma once

#include <string>
#include <vector>

namespace zorvanta {

// The extension of a path: the text from its last dot to the end, dot included, when that dot lies after
// the last '/'; otherwise the empty text. Letter case as in the path.
std::string ExtensionOf(const std::string& path);

// Whether the path names a photo the list accepts: its extension, lower-cased (ASCII letters only, other
// bytes unchanged), is one of ".bmp", ".jpg", ".jpeg", ".tif", ".tiff", ".png", ".gif". The file itself is
// never looked at.
bool HasAcceptedExtension(const std::string& path);

// Whether the path names a photo the command line accepts: an extension HasAcceptedExtension takes, or
// one of ".heic", ".heif", ".avif", ".webp", ".jxl" (lower-cased the same way).
bool HasCommandLinePhotoExtension(const std::string& path);

// The folder part of a path, up to and including its last '/'; the empty text when it has none.
std::string FolderOfPath(const std::string& path);

// The file name part of a path: everything after its last '/'.
std::string FileNameOfPath(const std::string& path);

// A folder text as the program composes paths with it: with one '/' appended unless it already ends in one.
std::string FolderText(const std::string& folder);

// Appends to pendingFiles the path of every file in folder and, depth-first, in every folder below it: a
// subfolder's content enters at the place where the subfolder is met. Entries of each folder are taken in
// byte order of their names; hidden entries are included. Links to folders are followed, but a folder that
// is already on the way down from the start (the same folder, by device and inode) is not entered again:
// that ends every link cycle, and a folder reached by two ways is walked under both. A folder that cannot
// be read contributes nothing, without a word (the window's design). folder must end in '/'; paths are
// composed as folder + name, keeping the folder text as given.
void ScanFolder(const std::string& folder, std::vector<std::string>& pendingFiles);

// What a walk met: a file (`error` 0), or a folder it could not list whole (its text, ending in '/', and
// the errno: no permission, an I/O error), whose photos are therefore missing.
struct WalkedPath {
    std::string path;
    int error = 0;
    bool operator==(const WalkedPath&) const = default;
};

// The walk of ScanFolder, in the same order, with every folder that could not be listed (or only in part,
// or whose entries can't be looked at) after the files it did give, the start folder included. For a
// caller that must name every photo it leaves out (the command line).
std::vector<WalkedPath> WalkFolderTree(const std::string& folder);

// Why the folder's photos are missing, for a WalkedPath's errno: an English message (shown through Tr).
const char* DescribeUnreadableFolder(int error);

// The paths of a drop, in drop order: a file is queued as it is; a folder, or a path whose status cannot be
// read (it then counts as a folder whose walk finds nothing), has its content queued at its place by
// ScanFolder.
void QueueDroppedPaths(const std::vector<std::string>& dropped, std::vector<std::string>& pendingFiles);

} // namespace zorvanta
