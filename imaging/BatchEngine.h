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

// One entry of a batch: its place in the photo list, the photo it reads and the file it writes. With an
// output folder, the new file must lie directly in it: a name that would lead elsewhere (an affix with a '/')
// is refused.
struct BatchEntry {
    std::size_t index = 0;
    std::string sourcePath;
    std::string outputPath;
    std::string outputFolder{}; // ends with '/'; empty: not checked
};

// Whose fault a failure is, which decides whether running the photo again elsewhere may help.
enum class FailureCause {
    Input,   // the photo or the call: unreadable, damaged, unknown format, too large, a name taken, ...
    Machine, // the machine: disc full, a quota or file size limit, an I/O error, out of memory
};

// Why an entry was not written.
struct EntryFailure {
    std::string reason{}; // the English message (its catalogue id), without the file's name
    std::string detail{}; // shown after the reason as it is (another photo's path); may be empty
    FailureCause cause = FailureCause::Input;
    bool operator==(const EntryFailure&) const = default;
};

// The reason as a person reads it: the message through `translate` (Tr for the command line, Polish for the
// window), then ": " and the detail when there is one.
std::string ReasonText(const EntryFailure& failure, std::string (*translate)(const char*));

// Renders and writes the entry with this index; returns why it failed, nothing when the file was written.
// Called on worker threads, several at once for different entries, so it must be thread-safe. An exception
// it throws counts as a failure with the exception's text (std::bad_alloc as the machine's).
using EntryWorker = std::function<std::optional<EntryFailure>(std::size_t index)>;

// Told of each entry as it ends: how many have ended so far (1, 2, ... up to the number of entries, in that
// order, one call at a time), the entry's index and its failure (nothing when it was written). It may run on
// a worker thread: a window posts it to its own thread. It must not wait for the run it reports on.
using BatchProgress =
    std::function<void(std::size_t finished, std::size_t index, const std::optional<EntryFailure>& failure)>;

struct BatchFailure {
    std::size_t index = 0;
    std::string sourcePath;
    EntryFailure failure;
};

struct BatchReport {
    std::size_t written = 0;
    std::vector<BatchFailure> failures; // in list order
};

// The reason given for an entry whose output file is the source photo of an entry of the list.
inline constexpr const char* kOutputIsSourceReason =
    N_("the new file would replace a source photo of the list");
// The reason given for an entry whose new file an earlier entry names (the detail names that entry's photo).
inline constexpr const char* kSameOutputReason = N_("an earlier photo of this run writes the same new file");
// The reason given for an entry whose new file has the name of a folder (one that the run makes for another
// entry's new file, whose photo the detail names).
inline constexpr const char* kNameIsFolderReason = N_("a folder has the new file's name");
// The reason given for an entry whose new file would not lie in the output folder.
inline constexpr const char* kOutsideOutputFolderReason =
    N_("the new file would not be in the output folder");

// The same text for every spelling of one file ("a/./b.jpg", a path through a symlinked folder), also for a
// file that does not exist yet.
std::string FileKey(const std::string& path);

// What a run decides before it writes anything, for each entry in list order: nothing when it is to be
// written, or why it is not:
// - its new file is the source of an entry (kOutputIsSourceReason);
// - its new file is not directly in its output folder (kOutsideOutputFolderReason);
// - its new file has the name of a folder an entry's new file goes into (kNameIsFolderReason, the detail
//   the first such entry's source);
// - an earlier entry names the same new file (kSameOutputReason, the detail that entry's source): the first
//   entry that names a file is its only writer, even when it fails, so what is written never depends on
//   which photos fail.
// Files are compared as their folder's file system takes names: where it takes names that differ only in
// letter case for one file (exFAT, a Samba share), such names are one file (see NameFolding.h).
std::vector<std::optional<EntryFailure>> PlanBatch(const std::vector<BatchEntry>& entries);

// One worker per core (at least one).
unsigned DefaultJobs();

// Runs every entry (the vector is the list, in list order) on `jobs` worker threads (0: DefaultJobs()) and
// gives the same files whatever the number of jobs:
// - an entry that PlanBatch refuses is not run, and fails with its reason;
// - only as many images as workers are in flight, and a photo whose decoder needs much memory (a large
//   progressive JPEG) starts only while the estimates of the photos in flight stay within `memoryBudget`
//   (one photo always runs). 0 takes ProcessBatchMemoryBudget().
// With one job everything runs on the calling thread. With more, libvips' own concurrency is 1 while the
// run lasts, and each worker thread ends with vips_thread_shutdown(). Before it returns, every file system
// written to is synced (SyncWrittenFileSystems), so what the report counts as written is on the disc; an
// entry written to one whose sync failed is a failure of the machine's.
BatchReport RunBatch(const std::vector<BatchEntry>& entries, const EntryWorker& worker, unsigned jobs,
                     const BatchProgress& onProgress = {}, std::uint64_t memoryBudget = 0);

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
