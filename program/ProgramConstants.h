#pragma once

#include "program/ProjectVersion.h"

namespace zorvanta {

inline constexpr const char* ProductName = "Zorvanta";
inline constexpr const char* VersionText = ProjectVersion; // the project's version (CMakeLists.txt)
inline constexpr const char* ProgramId = "vindoral";

} // namespace zorvanta
