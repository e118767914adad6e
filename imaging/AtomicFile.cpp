#include "imaging/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace zorvanta {

Status StatusFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return Status::FileNotFound;
    case EISDIR:
        return Status::NameIsFolder;
    case EACCES:
    case EPERM:
        return Status::AccessDenied;
    case EROFS:
        return Status::ReadOnlyFileSystem;
    case EIO:
        return Status::IoError;
    case ENOSPC:
        return Status::InsufficientSpace;
    case EDQUOT:
        return Status::QuotaExceeded;
    case EFBIG:
        return Status::FileTooLarge;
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

namespace {

constexpr std::string_view kTemporaryPrefix = ".zorvanta-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 16;

std::string NewTemporaryName() {
    static thread_local std::mt19937_64 random(std::random_device{}());
    char name[48];
    std::snprintf(name, sizeof name, ".zorvanta-%016llx.tmp", static_cast<unsigned long long>(random()));
    return name;
}

bool IsTemporaryName(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix))
        return false;
    for (const char c : name.substr(kTemporaryPrefix.size(), kTemporaryDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in the folder is still the file open as `fd`.
bool NameIsFile(int folder, const char* name, int fd) {
    struct stat byName {};
    struct stat open {};
    return ::fstatat(folder, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           SameFile(byName, open);
}

// The temporary files this process is writing, for AbandonTemporaryFiles. A file is made and added, and
// renamed and taken out, under the lock, so that after taking it for good the stop sees every file there is.
// Never destroyed: a signal may come while the process ends.
struct InFlight {
    int folder;
    std::string name;
};
struct TemporaryFiles {
    std::mutex mutex;
    std::unordered_map<const AtomicFile*, InFlight> files;
};
TemporaryFiles& InFlightFiles() {
    static auto* files = new TemporaryFiles;
    return *files;
}

// The new file's descriptor, or minus errno.
int CreateTemporary(const AtomicFile* owner, int folder, const std::string& name) {
    TemporaryFiles& inFlight = InFlightFiles();
    const std::lock_guard lock(inFlight.mutex);
    const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return -errno;
    inFlight.files.emplace(owner, InFlight{folder, name});
    return fd;
}

// 0, or the errno of a failed rename.
int RenameTemporary(const AtomicFile* owner, int folder, const std::string& temp, const std::string& name) {
    TemporaryFiles& inFlight = InFlightFiles();
    const std::lock_guard lock(inFlight.mutex);
    if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0)
        return errno;
    inFlight.files.erase(owner);
    return 0;
}

// Removes the file if `name` is still the one open as `fd` (a clean-up may have taken it meanwhile).
void RemoveTemporary(const AtomicFile* owner, int folder, const std::string& name, int fd) {
    TemporaryFiles& inFlight = InFlightFiles();
    const std::lock_guard lock(inFlight.mutex);
    if (NameIsFile(folder, name.c_str(), fd))
        ::unlinkat(folder, name.c_str(), 0);
    inFlight.files.erase(owner);
}

// Removes the files of the temporary pattern that no process holds. A file is removed only while this
// holds its lock and its name still leads to it, so a writer that made its file but has not locked it yet
// finds it gone and makes another (see AtomicFile::Open).
void RemoveStaleTemporaryFiles(int folder) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* dir = ::fdopendir(listed);
    if (dir == nullptr) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        // Only a regular file is opened: opening a device can do something of its own.
        struct stat file {};
        if (!IsTemporaryName(entry->d_name) ||
            ::fstatat(folder, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode))
            continue;
        // Open for writing: NFS takes an exclusive flock only on such a file (it is a lock on the server).
        const int fd =
            ::openat(folder, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameIsFile(folder, entry->d_name, fd))
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The file systems new files were written to since the last SyncWrittenFileSystems, each with a file
// opened on it before the first of them was written, so that its sync reports every write-back error since.
// Never destroyed: a signal may come while the process ends.
struct WrittenFileSystems {
    std::mutex mutex;
    std::map<dev_t, int> files;
};
WrittenFileSystems& Written() {
    static auto* written = new WrittenFileSystems;
    return *written;
}

void NoteWrittenFileSystem(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return;
    WrittenFileSystems& written = Written();
    const std::lock_guard lock(written.mutex);
    if (written.files.count(info.st_dev) == 0)
        if (const int duplicate = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); duplicate >= 0)
            written.files.emplace(info.st_dev, duplicate);
}

// Once a process: stale files appear only when a process ends early, and a folder of many photos is read
// once, not once a photo.
void RemoveStaleTemporaryFilesOnce(int folder) {
    static std::mutex mutex;
    static std::set<std::pair<dev_t, ino_t>> cleaned;
    struct stat info {};
    if (::fstat(folder, &info) != 0)
        return;
    {
        const std::lock_guard lock(mutex);
        if (!cleaned.emplace(info.st_dev, info.st_ino).second)
            return;
    }
    RemoveStaleTemporaryFiles(folder);
}

} // namespace

AtomicFile::~AtomicFile() {
    Discard();
}

void AtomicFile::Discard() {
    if (fd_ >= 0) {
        RemoveTemporary(this, folder_, temp_, fd_);
        ::close(fd_);
    }
    if (folder_ >= 0)
        ::close(folder_);
    fd_ = -1;
    folder_ = -1;
    name_.clear();
    temp_.clear();
    modificationTime_.reset();
}

Status AtomicFile::Open(const std::string& path) {
    Discard();
    const std::filesystem::path target(path);
    const std::string name = target.filename().string();
    if (name.empty())
        return Status::InvalidParameter;
    const std::string folderPath = target.has_parent_path() ? target.parent_path().string() : ".";
    const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return StatusFromErrno(errno);
    // A folder of that name, or a name the file system can't hold, fails before anything is written.
    struct stat existing {};
    const int statError = ::fstatat(folder, name.c_str(), &existing, 0) == 0 ? 0 : errno;
    if ((statError == 0 && S_ISDIR(existing.st_mode)) || statError == ENAMETOOLONG) {
        ::close(folder);
        return statError == 0 ? Status::NameIsFolder : Status::InvalidParameter;
    }
    RemoveStaleTemporaryFilesOnce(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = NewTemporaryName();
        const int fd = CreateTemporary(this, folder, temp);
        if (fd == -EEXIST)
            continue;
        if (fd < 0) {
            ::close(folder);
            return StatusFromErrno(-fd);
        }
        // Locked, and still the file of that name: no clean-up took it between the create and the lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameIsFile(folder, temp.c_str(), fd)) {
            folder_ = folder;
            name_ = name;
            temp_ = std::move(temp);
            fd_ = fd;
            return Status::Ok;
        }
        RemoveTemporary(this, folder, temp, fd);
        ::close(fd);
    }
    ::close(folder);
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
    // Closing a duplicate makes the file system report what a close reports (NFS writes the data back here
    // and tells of a full disc), while the file stays open, and so locked, until it has its name.
    const int duplicate = ::dup(fd_);
    if (duplicate < 0 || ::close(duplicate) != 0)
        status = StatusFromErrno(errno);
    if (status == Status::Ok && modificationTime_) {
        const timespec times[2] = {{0, UTIME_OMIT}, *modificationTime_};
        if (::futimens(fd_, times) != 0)
            status = StatusFromErrno(errno);
    }
    if (status == Status::Ok)
        NoteWrittenFileSystem(fd_);
    if (status == Status::Ok) {
        if (const int err = RenameTemporary(this, folder_, temp_, name_); err != 0)
            status = StatusFromErrno(err);
    }
    if (status != Status::Ok) {
        Discard();
        return status;
    }
    ::close(fd_);
    fd_ = -1;
    Discard();
    return Status::Ok;
}

Status WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                           const std::optional<timespec>& modificationTime) {
    AtomicFile file;
    Status status = file.Open(path);
    if (status == Status::Ok)
        status = file.Write(bytes.data(), bytes.size());
    if (status == Status::Ok && modificationTime)
        file.SetModificationTime(*modificationTime);
    if (status == Status::Ok)
        status = file.Commit();
    return status;
}

std::vector<FileSystemSyncFailure> SyncWrittenFileSystems() {
    std::map<dev_t, int> files;
    {
        WrittenFileSystems& written = Written();
        const std::lock_guard lock(written.mutex);
        files.swap(written.files);
    }
    std::vector<FileSystemSyncFailure> failures;
    for (const auto& [device, fd] : files) {
        if (::syncfs(fd) != 0)
            failures.push_back({device, StatusFromErrno(errno)});
        ::close(fd);
    }
    return failures;
}

void AbandonTemporaryFiles() {
    TemporaryFiles& inFlight = InFlightFiles();
    inFlight.mutex.lock(); // for good: no file may be made or renamed into place after this
    for (const auto& [owner, file] : inFlight.files)
        ::unlinkat(file.folder, file.name.c_str(), 0);
}

} // namespace zorvanta
