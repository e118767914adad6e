#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorvanta {

// The paths of a --files-from list, in order. One path a line; a line may end in "\r\n" (a list written on
// Windows), so one carriage return before the line end is dropped. With `nullSeparated` (--null, what
// `find -print0` gives) the paths are separated by NUL bytes and taken byte for byte, so any file name
// works. Empty entries (blank lines, the separator after the last path) are passed over; spaces are kept.
std::vector<std::string> SplitPathList(std::string_view text, bool nullSeparated);

} // namespace zorvanta
