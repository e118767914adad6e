#pragma once

#include <climits>
#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace zorvanta {

// The longest path the system opens (PATH_MAX counts the closing NUL): a list entry longer than this can't
// name a file.
inline constexpr std::size_t kMaxPathBytes = PATH_MAX - 1;
// How much of a wrong entry its failure line shows.
inline constexpr std::size_t kWrongEntryShown = 64;

// An entry of a --files-from list that can't be a path.
struct WrongListEntry {
    std::string shown;  // its first kWrongEntryShown bytes, and "..." when it is longer
    const char* reason; // an English message (shown through Tr)
};

// The entries of a --files-from list, each kind in the list's order.
struct PathList {
    std::vector<std::string> paths;
    std::vector<WrongListEntry> wrong;
};

// Reads a --files-from list as a stream, in chunks: one path a line; a line may end in "\r\n" (a list
// written on Windows), so one carriage return before the line end is dropped. With `nullSeparated` (--null,
// what `find -print0` gives) the paths are separated by NUL bytes and taken byte for byte, so any file name
// works. Empty entries (blank lines, the separator after the last path) are passed over; spaces are kept.
// Wrong entries are not held, only their start: one longer than kMaxPathBytes, and a line that holds a NUL
// byte (the system would take the path only up to it, with another name and extension). So memory grows
// with the paths only, never with one endless entry or with endless empty ones (which are read, and passed
// over, until the list ends).
PathList ReadPathList(std::istream& in, bool nullSeparated);

} // namespace zorvanta
