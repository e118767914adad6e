#pragma once

namespace zorvanta {

inline constexpr const char* ProductName = "Zorvanta";
inline constexpr const char* VersionText = "1.0.9";
inline constexpr const char* ProgramId = "vindoral";

} // namespace zorvanta
