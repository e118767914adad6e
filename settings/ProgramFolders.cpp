#include "settings/ProgramFolders.h"

#include "settings/WindowSettings.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace zorvanta {

bool FolderIsWritable(const std::string& folder) {
    return access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

ProgramFolders LocateProgramFolders(const std::string& executableFolder, const std::string& userConfigFolder,
                                    const std::function<bool(const std::string&)>& isWritable) {
    namespace fs = std::filesystem;
    const fs::path exe = executableFolder.empty() ? fs::path(".") : fs::path(executableFolder);
    const fs::path library = (exe / ProgramLibraryFolderFromBin).lexically_normal();
    std::error_code ec;
    // Root may write anywhere, so an installed program is known by its library folder too: without that
    // check root would leave a settings file in /usr/bin.
    const bool hasLibraryFolder = fs::is_directory(library, ec);

    ProgramFolders folders;
    folders.installed = hasLibraryFolder || !isWritable(executableFolder);
    // Without a configuration folder (no home) the file beside the executable is the only place left.
    folders.settingsFolder =
        folders.installed && !userConfigFolder.empty() ? userConfigFolder : executableFolder;
    folders.settingsReadFolder = folders.settingsFolder;
    if (folders.settingsFolder != executableFolder &&
        !fs::exists(SettingsFilePath(folders.settingsFolder), ec) &&
        fs::exists(SettingsFilePath(executableFolder), ec))
        folders.settingsReadFolder = executableFolder;
    folders.updaterFolder = hasLibraryFolder ? library.string() : executableFolder;
    folders.updaterCallerFolder =
        hasLibraryFolder ? (exe / ProgramHelperFolderFromBin).lexically_normal().string() : executableFolder;
    return folders;
}

} // namespace zorvanta
