#pragma once

// The conditions the fault tests put a batch under: a folder made read-only by a read-only bind mount, a
// small tmpfs that fills up, a file size limit where mounting is not allowed, and running the command-line
// program with a bound on its run time, a file size limit of its own, and signals.

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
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

// A small file system of its own for the guard's lifetime, made in an image file and mounted at a folder
// through a loop device: ext4, whose power can be cut, or exFAT (through FUSE, as this kernel has no exFAT
// driver), a camera card's file system, which takes names that differ in letter case for one file. Made
// with the system's own tools (mkfs.ext4, mkfs.exfat, mount, losetup); Mount* tell whether the system
// allowed it (root with loop devices, and for exFAT the packages exfatprogs and exfat-fuse).
class LoopFileSystem {
public:
    LoopFileSystem() = default;
    LoopFileSystem(const LoopFileSystem&) = delete;
    LoopFileSystem& operator=(const LoopFileSystem&) = delete;
    ~LoopFileSystem() {
        if (!folder_.empty())
            Run("umount -l '" + folder_ + "'");
        if (!device_.empty())
            Run("losetup -d '" + device_ + "'");
    }

    // A new ext4 of `megabytes` in `image`, mounted at `folder` with these mount options (commit=60 keeps
    // what was not forced to the disc off it for a minute).
    bool MountExt4(const std::string& image, const std::string& folder, int megabytes,
                   const std::string& options) {
        return Run("truncate -s " + std::to_string(megabytes) + "M '" + image + "' && mkfs.ext4 -q -F '" +
                   image + "'") &&
               MountImage(image, folder, "mount -t ext4 -o " + options + " ");
    }
    // A new exFAT of `megabytes` in `image`, mounted at `folder`.
    bool MountExfat(const std::string& image, const std::string& folder, int megabytes) {
        return Run("command -v mkfs.exfat") && Run("command -v mount.exfat-fuse") &&
               Run("truncate -s " + std::to_string(megabytes) + "M '" + image + "' && mkfs.exfat '" + image +
                   "'") &&
               MountImage(image, folder, "mount.exfat-fuse ");
    }
    // The ext4 as a power cut now would leave it: a copy of the image as far as the writes reached the
    // device (what is only in the page cache is not there), mounted at `folder` after its journal is
    // replayed, as a restart does.
    bool MountPowerCutCopy(const std::string& copyImage, const std::string& folder,
                           LoopFileSystem& copy) const {
        return Run("cp --sparse=always '" + image_ + "' '" + copyImage + "'") &&
               copy.MountImage(copyImage, folder, "mount -t ext4 ");
    }

private:
    static bool Run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }
    bool MountImage(const std::string& image, const std::string& folder, const std::string& mount) {
        image_ = image;
        std::array<char, 256> line{};
        FILE* pipe = ::popen(("losetup -f --show '" + image + "' 2>/dev/null").c_str(), "r");
        if (pipe == nullptr)
            return false;
        const bool read = std::fgets(line.data(), line.size(), pipe) != nullptr;
        ::pclose(pipe);
        if (!read)
            return false;
        device_ = line.data();
        while (!device_.empty() && device_.back() == '\n')
            device_.pop_back();
        if (!Run(mount + "'" + device_ + "' '" + folder + "'"))
            return false;
        folder_ = folder;
        return true;
    }

    std::string image_;
    std::string device_;
    std::string folder_;
};

// A file size limit of `bytes` for this process while the guard lives, even for root. SIGXFSZ is ignored
// meanwhile, so a write past the limit fails with EFBIG ("file too large") in the test's own calls.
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

// A program started straight (no shell between), its standard output and standard error into one pipe.
// It starts as from a user's shell, whatever this process ignores or blocks: no signal blocked, SIGXFSZ,
// SIGINT, SIGTERM and SIGHUP at their default action. A `fileSizeLimit` above 0 limits the size of every
// file it writes; `environment` holds "NAME=value" entries added to this process's environment (replacing
// those of the same name); a `user` other than 0 runs it as that user (and group), as root does with
// runuser: without root's right to read and write everything.
class ChildProgram {
public:
    ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                 rlim_t fileSizeLimit = 0, const std::vector<std::string>& environment = {}, uid_t user = 0) {
        std::vector<std::string> variables = environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            const std::string name = variable.substr(0, variable.find('=') + 1);
            bool replaced = false;
            for (const std::string& own : environment)
                replaced = replaced || own.starts_with(name);
            if (!replaced)
                variables.push_back(variable);
        }
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::dup2(pipeFds[1], STDERR_FILENO);
            for (const int signal : {SIGXFSZ, SIGINT, SIGTERM, SIGHUP})
                ::signal(signal, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (fileSizeLimit > 0) {
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0))
                ::_exit(126);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        output_ = pipeFds[0];
    }
    ~ChildProgram() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            Finish(10);
        }
        if (output_ >= 0)
            ::close(output_);
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Reads the output until it holds `text`; false when the output ends first or after `seconds`.
    bool WaitForOutput(const std::string& text, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (run_.output.find(text) == std::string::npos)
            if (!ReadSome(deadline))
                return false;
        return true;
    }
    void Signal(int signal) { ::kill(pid_, signal); }
    // Reads the rest of the output and waits for the end; killed after `seconds`.
    ProgramRun Finish(int seconds) {
        if (pid_ <= 0 || reaped_)
            return run_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (ReadSome(deadline)) {
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            run_.timedOut = true;
            ::kill(pid_, SIGKILL);
        }
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        run_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return run_;
    }

private:
    // Appends what the program writes before the deadline; false at the end of its output or the deadline.
    bool ReadSome(std::chrono::steady_clock::time_point deadline) {
        char buffer[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (output_ < 0 || left.count() <= 0)
                return false;
            pollfd p{output_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            run_.output.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
    }

    pid_t pid_ = -1;
    bool reaped_ = false;
    int output_ = -1;
    ProgramRun run_;
};

// The command-line program under test: the one built beside the tests, or another build named by
// ZORVANTA_CLI.
inline std::string CliProgram() {
    const char* other = std::getenv("ZORVANTA_CLI");
    return other != nullptr && *other != '\0' ? other : ZORVANTA_CLI_PATH;
}

// Runs the program with these arguments (see ChildProgram), killed after `seconds`.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             int seconds = 120, rlim_t fileSizeLimit = 0,
                             const std::vector<std::string>& environment = {}, uid_t user = 0) {
    return ChildProgram(program, arguments, fileSizeLimit, environment, user).Finish(seconds);
}

// The user "nobody" (65534 on Debian): a user without any right of root's.
inline constexpr uid_t kNobody = 65534;

} // namespace zorvanta::testing
