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

} // namespace zorvanta
