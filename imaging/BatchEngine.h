#pragma once

#include "i18n/Translation.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zorvanta {

// One entry of a batch: its place in the photo list, the photo it reads and the file it writes.
struct BatchEntry {
    std::size_t index = 0;
    std::string sourcePath;
    std::string outputPath;
};

// Renders and writes the entry with this index; returns the reason when it failed, nothing when the file was
// written. Called on worker threads, several at once for different entries, so it must be thread-safe.
// An exception it throws counts as a failure with the exception's text.
using EntryWorker = std::function<std::optional<std::string>(std::size_t index)>;

// Told the number of entries finished so far (1, 2, ... up to the number of entries, in that order, one call
// at a time). It may run on a worker thread: a window posts it to its own thread. It must not wait for the
// run it reports on.
using BatchProgress = std::function<void(std::size_t finished)>;

struct BatchFailure {
    std::size_t index = 0;
    std::string sourcePath;
    std::string reason;
};

struct BatchReport {
    std::size_t written = 0;
    std::vector<BatchFailure> failures; // in list order
};

// The reason given for an entry whose output file is the source photo of an entry of the list.
inline constexpr const char* kOutputIsSourceReason =
    N_("the new file would replace a source photo of the list");

// The same text for every spelling of one file ("a/./b.jpg", a path through a symlinked folder), also for a
// file that does not exist yet.
std::string FileKey(const std::string& path);

// One worker per core (at least one).
unsigned DefaultJobs();

// Runs every entry (the vector is the list, in list order) on `jobs` worker threads (0: DefaultJobs()) and
// gives the same files as one run in list order:
// - entries that name the same output file run one after the other, in list order, on one worker, so the
//   last of them that succeeds leaves its file;
// - an entry whose output file is the source of any entry is not run, and fails with kOutputIsSourceReason;
// - only as many images as workers are in flight, and a photo whose decoder needs much memory (a large
//   progressive JPEG) starts only while the estimates of the photos in flight stay within `memoryBudget`
//   (one photo always runs). 0 takes MachineBatchMemoryBudget().
// With one job everything runs on the calling thread. With more, libvips' own concurrency is 1 while the
// run lasts, and each worker thread ends with vips_thread_shutdown().
BatchReport RunBatch(const std::vector<BatchEntry>& entries, const EntryWorker& worker, unsigned jobs,
                     const BatchProgress& onProgress = {}, std::uint64_t memoryBudget = 0);

// The decoders of a batch may hold half of the memory available (never less than kMinBatchMemoryBudget),
// so a small laptop keeps room for everything else and a large server runs a photo on every core.
inline constexpr std::uint64_t kMinBatchMemoryBudget = 64ull << 20;
std::uint64_t BatchMemoryBudget(std::uint64_t availableBytes);

// The MemAvailable figure of a /proc/meminfo text, in bytes; nothing when the text has none.
std::optional<std::uint64_t> ParseMemAvailable(const std::string& meminfo);

// BatchMemoryBudget of this machine's available memory now (/proc/meminfo); where that can't be read,
// kFallbackBatchMemoryBudget.
inline constexpr std::uint64_t kFallbackBatchMemoryBudget = 256ull << 20;
std::uint64_t MachineBatchMemoryBudget();

// The text of the message that ends a run with failures: how many photos of how many were not written,
// then "FILE: REASON" for the first `listed` of them and how many more there are; the window's text, so the
// reasons in Polish. Empty without failures.
std::string FormatBatchFailures(const BatchReport& report, std::size_t listed = 20);

// A batch that runs on a thread of its own, so that a window can keep its event loop (and its progress bar)
// going: poll Finished() and WaitFor() from a timer or between event-loop turns, then take the report.
// The destructor waits for the run to end (a run can't be cancelled).
class BatchRun {
public:
    // Starts at once. `onProgress` (optional) is called as by RunBatch, on the run's threads.
    BatchRun(std::vector<BatchEntry> entries, EntryWorker worker, unsigned jobs,
             BatchProgress onProgress = {});
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    std::size_t Total() const { return total_; }
    std::size_t Finished() const { return finished_.load(); }
    bool IsDone() const;
    // Waits at most `timeout`; true when the run has ended.
    bool WaitFor(std::chrono::milliseconds timeout);
    // Waits for the end and returns the report.
    const BatchReport& Report();

private:
    std::size_t total_;
    std::atomic<std::size_t> finished_{0};
    mutable std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;
    BatchReport report_;
    std::thread thread_;
};

} // namespace zorvanta
