#pragma once

#include "photolist/ListEditing.h"
#include "sizing/SizeRules.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zorvanta {

// Gives every record its new size again from its stored path and source size, by the rule chosen at
// recalculation; no file is opened. Path and source size are written back unchanged. A record whose
// fields do not read cannot come from the program's own entries; it is left as it is and counted.
// Returns the number of records left as they were for that reason.
size_t RecalculatePhotoRecords(std::vector<std::string>& records, const ResizeValues& values);

// The list after a recalculation: every text replaced (which unmarks every row), then the remembered
// focused entry, if any, made current again as the only selected entry. Returns whether there is such an
// entry (the window then refreshes its preview when "Podgląd" is ticked).
bool RecalculatePhotoList(PhotoListModel& list, const ResizeValues& values);

} // namespace zorvanta
