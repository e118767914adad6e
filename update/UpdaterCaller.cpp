// The update check's caller: loads the updater library by the full path it is given, calls its _SprVer
// with the program's identifier, version, product name and the flag, unloads it and reports what happened
// on file descriptor UpdaterReportFd. The program runs it as a process of its own, so that whatever the
// library does (a fault, an exit) cannot take the program down.
// Usage (by the program only): zorvanta-update-check <library path> <flag>
#include "program/ProgramConstants.h"
#include "update/UpdaterCallReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using SprVerFunction = int (*)(const char*, const char*, const char*, int);

} // namespace

int main(int argc, char** argv) {
    using namespace zorvanta;
    // The report channel is the program's alone: nothing the library starts inherits it.
    if (argc != 3 || fcntl(UpdaterReportFd, F_SETFD, FD_CLOEXEC) != 0) {
        std::fputs("zorvanta-update-check: started by zorvanta for its update check only\n", stderr);
        return 2;
    }
    const char* path = argv[1];
    const int flag = std::atoi(argv[2]);

    char report[16] = {UpdaterReportNotLoaded, '\0'};
    // Only a path with a slash is loaded from exactly there, never through the loader's search path.
    void* library = std::strchr(path, '/') ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (library != nullptr) {
        report[0] = UpdaterReportNoEntry;
        if (void* entry = dlsym(library, "_SprVer")) {
            const int answer =
                reinterpret_cast<SprVerFunction>(entry)(ProgramId, VersionText, ProductName, flag);
            std::snprintf(report, sizeof report, "%c%d", UpdaterReportAnswer, answer);
        }
        // Unloaded before the report: a fault while the library is unloaded counts as a failed call.
        dlclose(library);
    }
    const ssize_t length = static_cast<ssize_t>(std::strlen(report));
    _exit(write(UpdaterReportFd, report, static_cast<size_t>(length)) == length ? 0 : 2);
}
