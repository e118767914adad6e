#pragma once

#include <string>

namespace zorvanta {

// How an update check ended.
enum class UpdateCheckOutcome {
    LibraryMissing, // "update.dll" could not be loaded: the window warns the user; the answer is false
    EntryMissing,   // the library has no "_SprVer": no message; the answer is false
    Answered,       // the library was asked; see UpdateCheckResult::endProgram
};

struct UpdateCheckResult {
    UpdateCheckOutcome outcome = UpdateCheckOutcome::LibraryMissing;
    bool endProgram = false; // true only when the library answered with nonzero lowest 8 bits
};

// "update.dll" in the given folder (the executable's folder).
std::string UpdaterLibraryPath(const std::string& folder);

// Loads the updater library by its full path (never through the loader's search path), calls
// _SprVer("vindoral", "1.0.9", "Zorvanta", flag) and unloads it right after the call.
UpdateCheckResult CheckForUpdate(const std::string& executableFolder, int flag = 1);

} // namespace zorvanta
