#pragma once

// The conditions the fault tests put a batch under: a folder made read-only by a read-only bind mount, a
// small tmpfs that fills up, a file size limit where mounting is not allowed, and running the command-line
// program with a bound on its run time.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zorvanta::testing {

// A mount over `folder` for the guard's lifetime; Active() tells whether the system allowed it (root with
// the right to mount). Unmounted lazily, so that a failed check can't leave it busy.
class MountGuard {
public:
    MountGuard() = default;
    MountGuard(const MountGuard&) = delete;
    MountGuard& operator=(const MountGuard&) = delete;
    ~MountGuard() {
        if (active_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    // The folder becomes read-only (a bind mount of itself, remounted read-only).
    bool MakeReadOnly(const std::string& folder) {
        folder_ = folder;
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        active_ = true;
        return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    // A tmpfs of `bytes` over the folder.
    bool MountTmpfs(const std::string& folder, std::size_t bytes) {
        folder_ = folder;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        active_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        return active_;
    }
    bool Active() const { return active_; }

private:
    std::string folder_;
    bool active_ = false;
};

// A file size limit for this process while the guard lives (SIGXFSZ ignored, so a write past it fails with
// EFBIG): the disc is "full" for any file larger than `bytes`, even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

struct ProgramRun {
    int exitCode = -1; // -1 when it did not end by itself (a signal, or killed at the time bound)
    int signal = 0;    // the signal that ended it, if one did
    bool timedOut = false;
    std::string output; // standard output and standard error together
};

// Runs the program with these arguments, straight (no shell between), killed after `seconds`. A
// `fileSizeLimit` above 0 limits the size of every file it writes.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             int seconds = 120, rlim_t fileSizeLimit = 0) {
    ProgramRun run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        if (fileSizeLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

} // namespace zorvanta::testing
