#pragma once

// Writing a new file so that it is either whole or absent: the bytes go to a temporary file in the
// target's folder, which is renamed onto the target only once everything was written. A written file is on
// the disc once SyncWrittenFileSystems has synced its file system: one sync for a whole batch, which costs
// far less than forcing each file and its folder entry (see README, Safety).
//
// Temporary files are named ".zorvanta-" + 16 hexadecimal digits + ".tmp": 30 bytes whatever the target's
// name, so every name that fits the file system can be written. The process writing one holds an flock on
// it until the rename, so a file of that pattern that nobody holds was left by a process that ended first
// (killed, crashed, a machine that went down); the first write of a process into a folder removes those,
// and never a file that a live process (on this machine or another sharing the folder) is writing.

#include "imaging/ImagingLayer.h"

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zorvanta {

// The Status of a failed system call's errno (a full disc, a file too large, a missing folder, no
// permission, ...).
Status StatusFromErrno(int err);

// A new file being written. Open makes the temporary file; Commit renames it onto the target, replacing
// any file of that name. A file that is never committed (a failed write, an exception) is removed when the
// object goes away, so no partial file is left behind; a stop signal removes it too (HandleWriteSignals).
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside `path`. A path that names a folder gives AccessDenied, a name too
    // long for the folder's file system InvalidParameter.
    Status Open(const std::string& path);
    // The open temporary file (readable and writable), for an encoder that writes to a descriptor; -1 when
    // not open. It stays the object's: don't close it. A write through it that fails with errno EFBIG is
    // Status::FileTooLarge (see StatusFromErrno).
    int Descriptor() const { return fd_; }
    Status Write(const void* data, std::size_t size);
    // The modification time the open file will have (nanoseconds where the file system keeps them) instead
    // of the time of its last write. Set when it is committed, before the rename, so the file never
    // appears with another date.
    void SetModificationTime(const timespec& time) { modificationTime_ = time; }
    // Renames the temporary file onto the path and closes it, noting its file system for
    // SyncWrittenFileSystems. Any failure removes the temporary file.
    Status Commit();

private:
    void Discard();
    int folder_ = -1;  // the target's folder, held open so the temporary file and the rename stay in it
    std::string name_; // the target's name in the folder
    std::string temp_; // the temporary file's name in the folder
    int fd_ = -1;
    std::optional<timespec> modificationTime_;
};

// Writes the bytes as the file `path` through an AtomicFile, with that modification time when one is given.
Status WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                           const std::optional<timespec>& modificationTime = std::nullopt);

// A file system whose sync failed: new files on it may not be whole on the disc.
struct FileSystemSyncFailure {
    dev_t device;
    Status status; // what the sync's errno says (an I/O error, a full disc, ...)
};

// Forces every file system that new files were written to (by Commit) since the last call to the disc,
// data and folder entries alike (syncfs, which also reports the write-back errors since the first of those
// files was opened), and says which ones failed.
std::vector<FileSystemSyncFailure> SyncWrittenFileSystems();

// Removes every temporary file this process is writing, and keeps any other from being made or committed
// from then on: for a process that is about to end.
void AbandonTemporaryFiles();

} // namespace zorvanta
