#pragma once

// Opening a photo for reading. Only a regular file (after following links) is opened: a named pipe would
// block the first read until something writes to it, and a device or socket is no photo either.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorvanta {

enum class RegularFileOpen {
    Opened,
    NotFound,     // missing, a folder on the way is missing, or a folder itself (no file)
    AccessDenied, // no permission to read it
    NotRegular,   // a pipe, socket or device: never opened for reading
};

struct RegularFile {
    RegularFileOpen result = RegularFileOpen::NotFound;
    int fd = -1;            // open for reading when result is Opened (the caller closes it)
    std::uint64_t size = 0; // the file's size in bytes when opened
};

RegularFile OpenRegularFile(const std::string& path);

// A regular file open for reading a few bytes here and there (a header, a chunk list); closed when it
// goes out of scope.
class FileReader {
public:
    explicit FileReader(const std::string& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool IsOpen() const { return file_.result == RegularFileOpen::Opened; }
    std::uint64_t Size() const { return file_.size; }
    // Reads exactly `size` bytes at `offset`; false past the end of the file or on an error.
    bool ReadAt(std::uint64_t offset, void* buf, std::size_t size) const;

private:
    RegularFile file_;
};

} // namespace zorvanta
