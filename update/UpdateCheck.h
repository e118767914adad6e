#pragma once

#include <string>

namespace zorvanta {

// How an update check ended.
enum class UpdateCheckOutcome {
    LibraryMissing, // "update.dll" could not be loaded: the window warns the user; the answer is false
    EntryMissing,   // the library has no "_SprVer": no message; the answer is false
    Answered,       // the library was asked; see UpdateCheckResult::endProgram
    Failed,         // the call brought no answer (the library crashed or ended its process, or the caller
                    // could not be started): UpdateCheckResult::failure says so; the answer is false
};

struct UpdateCheckResult {
    UpdateCheckOutcome outcome = UpdateCheckOutcome::LibraryMissing;
    bool endProgram = false; // true only when the library answered with nonzero lowest 8 bits
    std::string failure;     // Failed: a plain Polish message that names the file
};

// The small program that makes the call for the program: beside the updater library in a build or a folder
// of its own, in the program's helper folder when installed.
inline constexpr const char* UpdaterCallerName = "zorvanta-update-check";

// "update.dll" in the given folder (the program's updater folder).
std::string UpdaterLibraryPath(const std::string& folder);

// The caller program in the given folder.
std::string UpdaterCallerPath(const std::string& folder);

// Asks the updater library "update.dll" in libraryFolder: the caller program in callerFolder (by default
// libraryFolder) loads it by its full path (never through the loader's search path) in a process of its
// own, calls _SprVer(ProgramId, VersionText, ProductName, flag), unloads it and reports the answer. Waits as
// long as the library takes. A library that crashes or ends the caller's process gives Failed; the program
// goes on. A missing library file is LibraryMissing without starting the caller.
UpdateCheckResult CheckForUpdate(const std::string& libraryFolder, int flag = 1,
                                 const std::string& callerFolder = {});

} // namespace zorvanta
