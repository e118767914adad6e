#include "cli/CliOutputTree.h"

#include "imaging/AtomicFile.h"
#include "imaging/OutputWriter.h"
#include "imaging/PhotoJob.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvanta {
namespace {

EntryFailure FailureOfErrno(int err) {
    const Status status = StatusFromErrno(err);
    return FailureOf(status, DescribeWriteFailure(status));
}

// The folder `name` in the open folder `parent`, made when it is missing; -1 and errno when it can't be had.
int OpenOrMakeFolder(int parent, const std::string& name) {
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(parent, name.c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
        // Another part of a split job may make it at the same moment.
        if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
            return -1;
        fd = ::openat(parent, name.c_str(), flags);
    }
    return fd;
}

} // namespace

CliOutputFolder::CliOutputFolder(const std::string& root, const std::string& relative)
    : path_(root + relative) {
    fd_ = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        failure_ = FailureOfErrno(errno);
        return;
    }
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string name = relative.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        if (name == "." || name == "..") {
            failure_ = EntryFailure{kOutsideOutputFolderReason};
            return;
        }
        const int next = OpenOrMakeFolder(fd_, name);
        if (next < 0) {
            const int err = errno;
            // O_NOFOLLOW gives ELOOP for a link, O_DIRECTORY ENOTDIR for a file.
            failure_ = err == ELOOP || err == ENOTDIR ? EntryFailure{kOutputFolderIsLinkReason}
                                                      : FailureOfErrno(err);
            return;
        }
        ::close(fd_);
        fd_ = next;
    }
}

CliOutputFolder::~CliOutputFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::string CliOutputFolder::PathFor(const std::string& name) const {
    const std::string throughDescriptor = "/proc/self/fd/" + std::to_string(fd_);
    struct stat info {};
    if (::stat(throughDescriptor.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return throughDescriptor + "/" + name;
    return path_ + name;
}

} // namespace zorvanta
