#pragma once

// The folders of --keep-tree: a photo found in a walked folder keeps its path below that folder under the
// output folder. They are made by the program itself, one level at a time, never through a link.

#include "imaging/BatchEngine.h"

#include <optional>
#include <string>

namespace zorvanta {

// The reason given for a photo whose folder under the output folder is a link or a file.
inline constexpr const char* kOutputFolderIsLinkReason =
    N_("a folder on the way to the new file is a link or not a folder");

// A folder below the output folder, held open while a new file is written into it.
class CliOutputFolder {
public:
    // Opens `root` (as named: the output folder the user chose may be a link) and then each folder of
    // `relative` ("a/b/", plain names separated by '/') below it, creating those that are missing. A folder
    // on the way that is a link, or not a folder, is refused, so nothing is written through a link or outside
    // `root`; Failure() then says why.
    CliOutputFolder(const std::string& root, const std::string& relative);
    ~CliOutputFolder();
    CliOutputFolder(const CliOutputFolder&) = delete;
    CliOutputFolder& operator=(const CliOutputFolder&) = delete;

    const std::optional<EntryFailure>& Failure() const { return failure_; }
    // The path to write the new file `name` under. It goes through the open folder's descriptor
    // (/proc/self/fd), so a folder swapped for a link after it was checked is never followed; where /proc is
    // missing, the folder's own path.
    std::string PathFor(const std::string& name) const;

private:
    int fd_ = -1;
    std::string path_; // root + relative
    std::optional<EntryFailure> failure_;
};

} // namespace zorvanta
