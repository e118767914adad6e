#pragma once

// The command line's new files carry a small mark of their own (see PhotoJob::outputMark), so that a later
// run, or a later part of a split job, can tell them from the user's photos.

#include <string>

namespace zorvanta {

// Whether the file carries the mark of a new file written by the command line.
bool CarriesOutputMark(const std::string& path);

} // namespace zorvanta
