#include "update/UpdateCheck.h"

#include "update/UpdaterCallReport.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zorvanta {

namespace {

std::string FileInFolder(const std::string& folder, const char* name) {
    std::string path = folder.empty() ? std::string("./") + name
                                      : (folder.back() == '/' ? folder + name : folder + "/" + name);
    // A path with a slash is used as it stands; a relative folder is made explicit.
    if (path.front() != '/' && path.rfind("./", 0) != 0)
        path = "./" + path;
    return path;
}

// A file descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

UpdateCheckResult Failure(std::string message) {
    return {UpdateCheckOutcome::Failed, false, std::move(message)};
}

// Starts the caller with its report channel on UpdaterReportFd, every signal at its default and none
// blocked, as a freshly started program has them. Returns 0 or the error number.
int StartCaller(const std::string& caller, const std::string& library, int flag, int reportFd, pid_t& pid) {
    const std::string flagText = std::to_string(flag);
    char* const argv[] = {const_cast<char*>(caller.c_str()), const_cast<char*>(library.c_str()),
                          const_cast<char*>(flagText.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, reportFd, UpdaterReportFd);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int error = posix_spawn(&pid, caller.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

std::string SignalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation ? std::string("SIG") + abbreviation : std::string("?");
}

} // namespace

std::string UpdaterLibraryPath(const std::string& folder) {
    return FileInFolder(folder, "update.dll");
}

std::string UpdaterCallerPath(const std::string& folder) {
    return FileInFolder(folder, UpdaterCallerName);
}

UpdateCheckResult CheckForUpdate(const std::string& libraryFolder, int flag,
                                 const std::string& callerFolder) {
    const std::string library = UpdaterLibraryPath(libraryFolder);
    std::error_code ec;
    if (!std::filesystem::exists(library, ec))
        return {UpdateCheckOutcome::LibraryMissing, false, {}};
    const std::string caller = UpdaterCallerPath(callerFolder.empty() ? libraryFolder : callerFolder);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return Failure("Nie można uruchomić programu '" + caller + "'");
    Descriptor reading(ends[0]), writing(ends[1]);
    // The caller's end goes onto UpdaterReportFd in the child; if it is that number already, it is moved
    // first, since a descriptor duplicated onto itself would keep its close-on-exec flag.
    if (writing.Get() == UpdaterReportFd)
        writing.Reset(fcntl(ends[1], F_DUPFD_CLOEXEC, UpdaterReportFd + 1));
    pid_t pid = 0;
    if (writing.Get() < 0 || StartCaller(caller, library, flag, writing.Get(), pid) != 0)
        return Failure("Nie można uruchomić programu '" + caller + "'");
    writing.Reset();

    // As long as the library takes: the program waits, as it always waited for the call.
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    const bool statusKnown = waited == pid; // not when the program's SIGCHLD is ignored: the child is reaped
    if (statusKnown && WIFSIGNALED(status))
        return Failure("Biblioteka '" + library + "' uległa awarii: sygnał " +
                       std::to_string(WTERMSIG(status)) + " (" + SignalName(WTERMSIG(status)) + ")");

    // The report is in the pipe once the caller has ended; reading never waits for anything the library may
    // have started that still holds the pipe.
    char report[32] = {};
    fcntl(reading.Get(), F_SETFL, O_NONBLOCK);
    const ssize_t length = read(reading.Get(), report, sizeof report - 1);
    const bool reported = length > 0 && (!statusKnown || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    if (reported && report[0] == UpdaterReportAnswer) {
        const int answer = static_cast<int>(std::strtol(report + 1, nullptr, 10));
        // Only the lowest 8 bits carry the answer.
        return {UpdateCheckOutcome::Answered, (answer & 0xFF) != 0, {}};
    }
    if (reported && report[0] == UpdaterReportNoEntry)
        return {UpdateCheckOutcome::EntryMissing, false, {}};
    if (reported && report[0] == UpdaterReportNotLoaded)
        return {UpdateCheckOutcome::LibraryMissing, false, {}};
    return Failure("Biblioteka '" + library + "' zakończyła działanie bez odpowiedzi" +
                   (statusKnown && WIFEXITED(status) ? " (kod " + std::to_string(WEXITSTATUS(status)) + ")"
                                                     : std::string()));
}

} // namespace zorvanta
