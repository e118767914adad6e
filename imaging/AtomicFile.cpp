#include "imaging/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace zorvanta {

Status StatusFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
        return Status::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return Status::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Status::InsufficientSpace;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return Status::InvalidParameter;
    case ENOMEM:
        return Status::OutOfMemory;
    default:
        return Status::WriteFailed;
    }
}

AtomicFile::~AtomicFile() {
    Discard();
}

void AtomicFile::Discard() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

Status AtomicFile::Open(const std::string& path) {
    namespace fs = std::filesystem;
    Discard();
    const fs::path target(path);
    if (target.filename().empty())
        return Status::InvalidParameter;
    std::error_code ec;
    if (fs::is_directory(target, ec))
        return Status::AccessDenied;
    static thread_local std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        std::string temp =
            (target.parent_path() / ("." + target.filename().string() + "." + suffix + ".tmp")).string();
        if (target.parent_path().empty())
            temp = "." + target.filename().string() + "." + suffix + ".tmp";
        fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            path_ = path;
            temp_ = std::move(temp);
            return Status::Ok;
        }
        if (errno != EEXIST)
            return StatusFromErrno(errno);
    }
    return Status::WriteFailed;
}

Status AtomicFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0)
        return Status::WrongState;
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return StatusFromErrno(errno);
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return Status::Ok;
}

Status AtomicFile::Commit() {
    if (fd_ < 0)
        return Status::WrongState;
    Status status = Status::Ok;
    if (::close(fd_) != 0)
        status = StatusFromErrno(errno);
    fd_ = -1;
    if (status == Status::Ok && std::rename(temp_.c_str(), path_.c_str()) != 0)
        status = StatusFromErrno(errno);
    if (status == Status::Ok)
        temp_.clear();
    else
        Discard();
    return status;
}

Status WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes) {
    AtomicFile file;
    Status status = file.Open(path);
    if (status == Status::Ok)
        status = file.Write(bytes.data(), bytes.size());
    if (status == Status::Ok)
        status = file.Commit();
    return status;
}

} // namespace zorvanta
