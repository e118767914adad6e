#include "imaging/BatchEngine.h"

#include "i18n/Translation.h"
#include "imaging/AtomicFile.h"
#include "imaging/ImagingStartup.h"
#include "imaging/JpegFrameHeader.h"
#include "imaging/NameFolding.h"
#include "imaging/OutputWriter.h"
#include "imaging/ProcessMemory.h"
#include "imaging/Rendering.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <vips/vips.h>

namespace zorvanta {

std::string FileKey(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path key = fs::weakly_canonical(fs::path(path), error);
    if (error) {
        key = fs::absolute(fs::path(path), error);
        if (error)
            return fs::path(path).lexically_normal().string();
        key = key.lexically_normal();
    }
    return key.string();
}

std::string ReasonText(const EntryFailure& failure, std::string (*translate)(const char*)) {
    std::string text = translate(failure.reason.c_str());
    if (!failure.detail.empty())
        text += ": " + failure.detail;
    return text;
}

namespace {

// Whether the path names a file directly in the folder: the rest after the folder text is a plain name.
bool LiesDirectlyIn(const std::string& path, const std::string& folder) {
    if (folder.empty())
        return true;
    if (!path.starts_with(folder))
        return false;
    const std::string_view name = std::string_view(path).substr(folder.size());
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The folder a path lies in: "/out" for "/out/a.jpg" and for "/out/a/"; empty for one at the top ("/a",
// "a").
std::string ParentFolder(std::string path) {
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Each path's key as its folder's file system takes it: FileKey, with the name folded (FoldedName) where the
// folder takes names that differ in letter case for one file. Only a folder where folding makes two of the
// names one is asked how it takes names, so a folder that holds no such pair is never probed.
class LandingKeys {
public:
    explicit LandingKeys(const std::vector<std::string>& paths) {
        std::unordered_map<std::string, std::unordered_map<std::string, std::string>>
            folded; // folder: folded: name
        std::unordered_set<std::string> toAsk;
        for (const std::string& path : paths) {
            const std::string key = FileKey(path);
            const auto [known, added] = keys_.try_emplace(path, key);
            if (!added)
                continue;
            const auto [folder, name] = Split(key);
            const auto [spelling, first] = folded[folder].try_emplace(FoldedName(name), name);
            if (!first && spelling->second != name)
                toAsk.insert(folder);
        }
        for (const std::string& folder : toAsk)
            if (FolderFoldsCase(folder.empty() ? "/" : folder))
                folding_.insert(folder);
    }
    // The key of one of the paths given.
    std::string Of(const std::string& path) const {
        const std::string& key = keys_.at(path);
        const auto [folder, name] = Split(key);
        return folding_.count(folder) != 0 ? folder + '/' + FoldedName(name) : key;
    }

private:
    static std::pair<std::string, std::string> Split(const std::string& key) {
        std::string trimmed = key;
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        const std::size_t slash = trimmed.rfind('/');
        if (slash == std::string::npos)
            return {".", trimmed};
        return {trimmed.substr(0, slash), trimmed.substr(slash + 1)};
    }

    std::unordered_map<std::string, std::string> keys_;
    std::unordered_set<std::string> folding_;
};

// libvips would otherwise start its own threads for every image on top of ours. Several runs may overlap:
// the first one sets it and the last one puts the old value back.
class SingleThreadedVips {
public:
    SingleThreadedVips() {
        std::lock_guard lock(mutex);
        if (users++ == 0) {
            saved = vips_concurrency_get();
            vips_concurrency_set(1);
        }
    }
    ~SingleThreadedVips() {
        std::lock_guard lock(mutex);
        if (--users == 0)
            vips_concurrency_set(saved);
    }

private:
    static inline std::mutex mutex;
    static inline int users = 0;
    static inline int saved = 0;
};

// A run holds libvips started: its concurrency setting and vips_thread_shutdown() need it, even when the
// caller has not started it (a worker that never touches an image).
class ImagingHeld {
public:
    ImagingHeld() : token(ImagingStartup()) {}
    ~ImagingHeld() { ImagingShutdown(token); }
    ImagingHeld(const ImagingHeld&) = delete;
    ImagingHeld& operator=(const ImagingHeld&) = delete;

private:
    CodecToken token;
};

// Holds back a photo whose decoder needs much memory while others are in flight and the sum would pass the
// budget. A photo always runs when nothing else is in flight, so every photo gets its turn.
class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t budget) : budget_(budget) {}
    void Take(std::uint64_t bytes) {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [&] { return inFlight_ == 0 || used_ + bytes <= budget_; });
        ++inFlight_;
        used_ += bytes;
    }
    void Give(std::uint64_t bytes) {
        {
            std::lock_guard lock(mutex_);
            --inFlight_;
            used_ -= bytes;
        }
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::uint64_t budget_;
    std::uint64_t used_ = 0;
    std::size_t inFlight_ = 0;
};

std::optional<EntryFailure> RunOne(const EntryWorker& worker, std::size_t index) {
    try {
        return worker(index);
    } catch (const std::bad_alloc&) {
        return EntryFailure{DescribeRenderFailure(Status::OutOfMemory), "", FailureCause::Machine};
    } catch (const std::exception& error) {
        return EntryFailure{error.what()};
    } catch (...) {
        return EntryFailure{N_("unknown error")};
    }
}

} // namespace

unsigned DefaultJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<std::optional<EntryFailure>> PlanBatch(const std::vector<BatchEntry>& entries) {
    // Every path the plan compares: the sources, the new files, and the folders the new files go into
    // (with those on the way down to them), each once.
    std::vector<std::string> paths;
    for (const BatchEntry& entry : entries) {
        paths.push_back(entry.sourcePath);
        paths.push_back(entry.outputPath);
    }
    std::unordered_map<std::string, std::size_t> folderUser; // a folder's path: the first entry that needs it
    for (std::size_t position = 0; position < entries.size(); ++position) {
        std::string folder = entries[position].outputFolder;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        for (; !folder.empty() && folder != "/"; folder = ParentFolder(folder))
            if (folderUser.try_emplace(folder, position).second)
                paths.push_back(folder);
    }
    const LandingKeys keys(paths);

    std::unordered_set<std::string> sourceKeys;
    for (const BatchEntry& entry : entries)
        sourceKeys.insert(keys.Of(entry.sourcePath));
    std::unordered_map<std::string, std::size_t> folderKeys;
    for (const auto& [folder, position] : folderUser) {
        const auto [known, added] = folderKeys.try_emplace(keys.Of(folder), position);
        if (!added)
            known->second = std::min(known->second, position);
    }
    std::unordered_map<std::string, std::size_t> writerOf; // a new file's key: the position of its writer
    std::vector<std::optional<EntryFailure>> plan(entries.size());
    for (std::size_t position = 0; position < entries.size(); ++position) {
        const BatchEntry& entry = entries[position];
        const std::string key = keys.Of(entry.outputPath);
        const auto [writer, isFirst] = writerOf.try_emplace(key, position);
        const auto folder = folderKeys.find(key);
        if (sourceKeys.count(key) != 0)
            plan[position] = EntryFailure{kOutputIsSourceReason};
        else if (!LiesDirectlyIn(entry.outputPath, entry.outputFolder))
            plan[position] = EntryFailure{kOutsideOutputFolderReason};
        else if (folder != folderKeys.end())
            plan[position] = EntryFailure{kNameIsFolderReason, entries[folder->second].sourcePath};
        else if (!isFirst)
            plan[position] = EntryFailure{kSameOutputReason, entries[writer->second].sourcePath};
    }
    return plan;
}

BatchReport RunBatch(const std::vector<BatchEntry>& entries, const EntryWorker& worker, unsigned jobs,
                     const BatchProgress& onProgress, std::uint64_t memoryBudget) {
    const ImagingHeld imaging;
    const std::size_t count = entries.size();
    // Every entry that runs writes a file of its own, so entries may run in any order.
    std::vector<std::optional<EntryFailure>> results = PlanBatch(entries);
    std::vector<bool> refused(count);
    for (std::size_t position = 0; position < count; ++position)
        refused[position] = results[position].has_value();

    std::mutex progressMutex;
    std::size_t finished = 0;
    if (jobs == 0)
        jobs = DefaultJobs();
    const std::size_t workers = std::min<std::size_t>(jobs, count);
    MemoryBudget budget(memoryBudget != 0 ? memoryBudget : ProcessBatchMemoryBudget());
    auto runEntry = [&](std::size_t position) {
        const BatchEntry& entry = entries[position];
        if (!refused[position]) {
            // Only photos running side by side need the estimate of their decoders' memory.
            const std::uint64_t cost = workers > 1 ? ProgressiveJpegMemory(entry.sourcePath) : 0;
            budget.Take(cost);
            results[position] = RunOne(worker, entry.index);
            budget.Give(cost);
        }
        std::lock_guard lock(progressMutex);
        ++finished;
        if (onProgress)
            onProgress(finished, entry.index, results[position]);
    };

    if (workers <= 1) {
        for (std::size_t position = 0; position < count; ++position)
            runEntry(position);
    } else {
        SingleThreadedVips singleThreadedVips;
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> threads;
        threads.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) {
            threads.emplace_back([&] {
                for (std::size_t position = next++; position < count; position = next++)
                    runEntry(position);
                vips_thread_shutdown();
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }

    // Nothing counts as written before it is on the disc: one sync of each file system written to. Where
    // that fails, the files written there may not be whole: they are failures too.
    for (const FileSystemSyncFailure& failed : SyncWrittenFileSystems())
        for (std::size_t position = 0; position < count; ++position) {
            struct stat folder {};
            const std::string path = entries[position].outputPath;
            const std::size_t slash = path.rfind('/');
            if (!results[position] &&
                ::stat(slash == std::string::npos ? "." : path.substr(0, slash + 1).c_str(), &folder) == 0 &&
                folder.st_dev == failed.device)
                results[position] =
                    EntryFailure{DescribeWriteFailure(failed.status), "", FailureCause::Machine};
        }

    BatchReport report;
    for (std::size_t position = 0; position < count; ++position) {
        if (results[position])
            report.failures.push_back(
                {entries[position].index, entries[position].sourcePath, *results[position]});
        else
            ++report.written;
    }
    return report;
}

std::string FormatBatchFailures(const BatchReport& report, std::size_t listed) {
    if (report.failures.empty())
        return {};
    const std::size_t total = report.written + report.failures.size();
    std::string text = "Nie udało się zapisać zdjęć: " + std::to_string(report.failures.size()) + " z " +
                       std::to_string(total) + ".\n";
    const std::size_t shown = std::min(listed, report.failures.size());
    for (std::size_t i = 0; i < shown; ++i)
        text += "\n" + report.failures[i].sourcePath + ": " + ReasonText(report.failures[i].failure, Polish);
    if (shown < report.failures.size())
        text += "\n\nPozostałe: " + std::to_string(report.failures.size() - shown) + ".";
    return text;
}

BatchRun::BatchRun(std::vector<BatchEntry> entries, EntryWorker worker, unsigned jobs,
                   BatchProgress onProgress)
    : total_(entries.size()) {
    thread_ = std::thread([this, entries = std::move(entries), worker = std::move(worker), jobs,
                           onProgress = std::move(onProgress)] {
        BatchReport report = RunBatch(
            entries, worker, jobs,
            [&](std::size_t finished, std::size_t index, const std::optional<EntryFailure>& failure) {
                finished_.store(finished);
                if (onProgress)
                    onProgress(finished, index, failure);
            });
        vips_thread_shutdown();
        {
            std::lock_guard lock(mutex_);
            report_ = std::move(report);
            done_ = true;
        }
        doneChanged_.notify_all();
    });
}

BatchRun::~BatchRun() {
    if (thread_.joinable())
        thread_.join();
}

bool BatchRun::IsDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}

bool BatchRun::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return doneChanged_.wait_for(lock, timeout, [this] { return done_; });
}

const BatchReport& BatchRun::Report() {
    std::unique_lock lock(mutex_);
    doneChanged_.wait(lock, [this] { return done_; });
    return report_;
}

} // namespace zorvanta
