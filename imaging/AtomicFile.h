#pragma once

// Writing a new file so that it is either whole or absent: the bytes go to a temporary file in the
// target's folder, which is renamed onto the target only once everything was written.

#include "imaging/ImagingLayer.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zorvanta {

// The Status of a failed system call's errno (a full disc, a missing folder, no permission, ...).
Status StatusFromErrno(int err);

// A new file being written. Open makes the temporary file; Commit renames it onto the target, replacing
// any file of that name. A file that is never committed (a failed write, an exception) is removed when the
// object goes away, so no partial file is left behind.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside `path`. A path that names a folder gives AccessDenied.
    Status Open(const std::string& path);
    // The open temporary file, for an encoder that writes to a descriptor; -1 when not open.
    int Descriptor() const { return fd_; }
    Status Write(const void* data, std::size_t size);
    // Closes the temporary file and renames it onto the path. Any failure removes the temporary file.
    Status Commit();

private:
    void Discard();
    std::string path_;
    std::string temp_;
    int fd_ = -1;
};

// Writes the bytes as the file `path` through an AtomicFile.
Status WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace zorvanta
