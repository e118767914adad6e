#include "imaging/WriteSignals.h"

#include "imaging/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace zorvanta {
namespace {

int stopPipe[2] = {-1, -1};
std::atomic<bool> stopping{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only use lock-free atomics");

// A caught SIGXFSZ, unlike an ignored one, is not passed on to the programs this one starts; the write that
// raised it fails with EFBIG either way.
void OnFileSizeLimit(int) {}

// Only async-signal-safe calls here.
void OnStop(int signal) {
    const int savedErrno = errno;
    if (stopping.exchange(true)) {
        ::signal(signal, SIG_DFL);
        ::raise(signal); // delivered once this handler returns
    } else {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &number, 1);
    }
    errno = savedErrno;
}

void HandleUnlessIgnored(int signal, void (*handler)(int)) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // the other threads' calls go on until the process ends
    ::sigaction(signal, &action, nullptr);
}

[[noreturn]] void EndBySignal(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

} // namespace

void HandleWriteSignals(std::function<void(int signal)> onStop) {
    HandleUnlessIgnored(SIGXFSZ, OnFileSizeLimit);
    if (::pipe2(stopPipe, O_CLOEXEC) != 0)
        return;
    ::fcntl(stopPipe[1], F_SETFL, O_NONBLOCK);
    std::thread([onStop = std::move(onStop)] {
        unsigned char number = 0;
        ssize_t got = 0;
        while ((got = ::read(stopPipe[0], &number, 1)) < 0 && errno == EINTR) {
        }
        if (got != 1)
            return;
        AbandonTemporaryFiles();
        if (onStop)
            onStop(number);
        EndBySignal(number);
    }).detach();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        HandleUnlessIgnored(signal, OnStop);
}

} // namespace zorvanta
