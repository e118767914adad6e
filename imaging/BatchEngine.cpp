#include "imaging/BatchEngine.h"

#include "imaging/ImagingStartup.h"
#include "imaging/JpegFrameHeader.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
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

namespace {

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

std::optional<std::string> RunOne(const EntryWorker& worker, std::size_t index) {
    try {
        return worker(index);
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (...) {
        return std::string("nieznany błąd");
    }
}

} // namespace

unsigned DefaultJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

std::uint64_t BatchMemoryBudget(std::uint64_t availableBytes) {
    return std::max(availableBytes / 2, kMinBatchMemoryBudget);
}

std::optional<std::uint64_t> ParseMemAvailable(const std::string& meminfo) {
    std::istringstream lines(meminfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, unit;
        std::uint64_t value = 0;
        if (!(fields >> name) || name != "MemAvailable:")
            continue;
        if (!(fields >> value))
            return std::nullopt;
        fields >> unit;
        if (unit == "kB")
            return value * 1024;
        return unit.empty() ? std::optional<std::uint64_t>(value) : std::nullopt;
    }
    return std::nullopt;
}

std::uint64_t MachineBatchMemoryBudget() {
    std::ifstream file("/proc/meminfo");
    std::stringstream text;
    text << file.rdbuf();
    const std::optional<std::uint64_t> available = ParseMemAvailable(text.str());
    return available ? BatchMemoryBudget(*available) : kFallbackBatchMemoryBudget;
}

BatchReport RunBatch(const std::vector<BatchEntry>& entries, const EntryWorker& worker, unsigned jobs,
                     const BatchProgress& onProgress, std::uint64_t memoryBudget) {
    const ImagingHeld imaging;
    const std::size_t count = entries.size();

    std::unordered_set<std::string> sourceKeys;
    for (const BatchEntry& entry : entries)
        sourceKeys.insert(FileKey(entry.sourcePath));

    // Chains of positions naming one output file, in list order; chains ordered by their first position.
    std::vector<std::vector<std::size_t>> chains;
    std::vector<bool> refused(count, false);
    {
        std::unordered_map<std::string, std::size_t> chainOfOutput;
        for (std::size_t position = 0; position < count; ++position) {
            const std::string key = FileKey(entries[position].outputPath);
            if (sourceKeys.count(key) != 0)
                refused[position] = true;
            const auto [it, isNew] = chainOfOutput.try_emplace(key, chains.size());
            if (isNew)
                chains.emplace_back();
            chains[it->second].push_back(position);
        }
    }

    std::vector<std::optional<std::string>> results(count);
    std::mutex progressMutex;
    std::size_t finished = 0;
    if (jobs == 0)
        jobs = DefaultJobs();
    const std::size_t workers = std::min<std::size_t>(jobs, chains.size());
    MemoryBudget budget(memoryBudget != 0 ? memoryBudget : MachineBatchMemoryBudget());
    auto runChain = [&](const std::vector<std::size_t>& chain) {
        for (const std::size_t position : chain) {
            if (refused[position]) {
                results[position] = kOutputIsSourceReason;
            } else if (workers <= 1) {
                results[position] = RunOne(worker, entries[position].index);
            } else {
                const std::uint64_t cost = ProgressiveJpegMemory(entries[position].sourcePath);
                budget.Take(cost);
                results[position] = RunOne(worker, entries[position].index);
                budget.Give(cost);
            }
            std::lock_guard lock(progressMutex);
            ++finished;
            if (onProgress)
                onProgress(finished);
        }
    };

    if (workers <= 1) {
        for (const auto& chain : chains)
            runChain(chain);
    } else {
        SingleThreadedVips singleThreadedVips;
        std::atomic<std::size_t> nextChain{0};
        std::vector<std::thread> threads;
        threads.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) {
            threads.emplace_back([&] {
                for (std::size_t c = nextChain++; c < chains.size(); c = nextChain++)
                    runChain(chains[c]);
                vips_thread_shutdown();
            });
        }
        for (std::thread& thread : threads)
            thread.join();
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
        text += "\n" + report.failures[i].sourcePath + ": " + report.failures[i].reason;
    if (shown < report.failures.size())
        text += "\n\nPozostałe: " + std::to_string(report.failures.size() - shown) + ".";
    return text;
}

BatchRun::BatchRun(std::vector<BatchEntry> entries, EntryWorker worker, unsigned jobs,
                   BatchProgress onProgress)
    : total_(entries.size()) {
    thread_ = std::thread([this, entries = std::move(entries), worker = std::move(worker), jobs,
                           onProgress = std::move(onProgress)] {
        BatchReport report = RunBatch(entries, worker, jobs, [&](std::size_t finished) {
            finished_.store(finished);
            if (onProgress)
                onProgress(finished);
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
