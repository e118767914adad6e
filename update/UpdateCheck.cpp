#include "update/UpdateCheck.h"

#include "app/ProgramConstants.h"

#include <dlfcn.h>

namespace zorvanta {

namespace {

using SprVerFunction = int (*)(const char*, const char*, const char*, int);

} // namespace

std::string UpdaterLibraryPath(const std::string& folder) {
    if (folder.empty())
        return "./update.dll";
    return folder.back() == '/' ? folder + "update.dll" : folder + "/update.dll";
}

UpdateCheckResult CheckForUpdate(const std::string& executableFolder, int flag) {
    std::string path = UpdaterLibraryPath(executableFolder);
    // A path with a slash is loaded from exactly there; a relative folder is made explicit.
    if (path.front() != '/' && path.rfind("./", 0) != 0)
        path = "./" + path;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return {UpdateCheckOutcome::LibraryMissing, false};
    UpdateCheckResult result{UpdateCheckOutcome::EntryMissing, false};
    if (void* entry = dlsym(library, "_SprVer")) {
        const auto sprVer = reinterpret_cast<SprVerFunction>(entry);
        const int answer = sprVer(ProgramId, VersionText, ProductName, flag);
        // Only the lowest 8 bits carry the answer.
        result = {UpdateCheckOutcome::Answered, (answer & 0xFF) != 0};
    }
    dlclose(library);
    return result;
}

} // namespace zorvanta
