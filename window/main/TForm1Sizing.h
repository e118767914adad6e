#pragma once

#include <optional>

namespace zorvanta {

// The decimal separator the percent fields read and write: the system locale's (a one-character ASCII
// separator; '.' otherwise), or the one set in DecimalSeparatorOverride. Tests set it to run the fields
// under ',' and under '.' alike.
inline std::optional<char> DecimalSeparatorOverride;
char PercentFieldDecimalSeparator();

} // namespace zorvanta
