#include "imaging/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvanta {
namespace {

RegularFileOpen FromErrno(int err) {
    return err == EACCES || err == EPERM ? RegularFileOpen::AccessDenied : RegularFileOpen::NotFound;
}

} // namespace

RegularFile OpenRegularFile(const std::string& path) {
    RegularFile file;
    struct stat info {};
    // Looked at before opening: opening a pipe for reading waits for a writer, opening a device may act.
    if (::stat(path.c_str(), &info) != 0) {
        file.result = FromErrno(errno);
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.result = S_ISDIR(info.st_mode) ? RegularFileOpen::NotFound : RegularFileOpen::NotRegular;
        return file;
    }
    // Non-blocking and checked again once open, in case the name was swapped for a pipe meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        file.result = FromErrno(errno);
        return file;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        file.result = RegularFileOpen::NotRegular;
        return file;
    }
    file.result = RegularFileOpen::Opened;
    file.fd = fd;
    file.size = static_cast<std::uint64_t>(info.st_size);
    return file;
}

FileReader::FileReader(const std::string& path) : file_(OpenRegularFile(path)) {}

FileReader::~FileReader() {
    if (file_.fd >= 0)
        ::close(file_.fd);
}

bool FileReader::ReadAt(std::uint64_t offset, void* buf, std::size_t size) const {
    auto* bytes = static_cast<unsigned char*>(buf);
    while (size > 0) {
        const ssize_t n = ::pread(file_.fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n, offset += static_cast<std::uint64_t>(n), size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace zorvanta
