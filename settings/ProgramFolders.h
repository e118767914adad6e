#pragma once

#include <functional>
#include <string>

namespace zorvanta {

// The program's own library folder relative to the executable's folder in an installed layout
// (<prefix>/bin/zorvanta, <prefix>/lib/zorvanta/update.dll).
inline constexpr const char* ProgramLibraryFolderFromBin = "../lib/zorvanta";
// Where an installed program keeps the helper programs it runs (<prefix>/libexec/zorvanta), apart from its
// libraries, as the file system hierarchy wants executables.
inline constexpr const char* ProgramHelperFolderFromBin = "../libexec/zorvanta";

// Where the program keeps its settings file and finds its updater library.
struct ProgramFolders {
    bool installed = false;          // an installed program rather than one run from its build or own folder
    std::string settingsFolder;      // holds the "vindoral.ini" the window writes
    std::string settingsReadFolder;  // holds the "vindoral.ini" the window reads at start
    std::string updaterFolder;       // holds "update.dll"
    std::string updaterCallerFolder; // holds "zorvanta-update-check", the caller of "update.dll"
};

// Whether the current user may create files in folder (access(W_OK)).
bool FolderIsWritable(const std::string& folder);

// The one rule for both files. The program counts as installed when its library folder exists beside
// the executable's folder (what an install makes) or when the executable's folder can't be written.
// Installed: the settings file lives in userConfigFolder (the user's configuration folder for the
// program); until the user has one, the window starts from a "vindoral.ini" beside the executable when
// there is one. Otherwise it stays beside the executable. The updater library is taken from the program's
// library folder when there is one, its caller then from the program's helper folder; else both are taken
// from beside the executable. isWritable is the check used for the executable's folder (FolderIsWritable
// unless a test supplies its own).
ProgramFolders
LocateProgramFolders(const std::string& executableFolder, const std::string& userConfigFolder,
                     const std::function<bool(const std::string&)>& isWritable = FolderIsWritable);

} // namespace zorvanta
