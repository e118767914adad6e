#include "imaging/BatchEngine.h"
#include "imaging/ImagingStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <sstream>
#include <thread>
#include <vips/vips8>

using namespace zorvanta;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

class BatchEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zorvanta-batch-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // `count` entries with their own sources, naming `outputs` different output files in turn.
    std::vector<BatchEntry> Entries(std::size_t count, std::size_t outputs) {
        std::vector<BatchEntry> entries;
        for (std::size_t i = 0; i < count; ++i) {
            const fs::path source = dir / ("photo" + std::to_string(i) + ".src");
            WriteFile(source, "source " + std::to_string(i));
            // Indices that are not positions, to show that the engine hands back the entry's own index.
            entries.push_back(
                {100 + i, source.string(), (dir / ("out" + std::to_string(i % outputs))).string()});
        }
        return entries;
    }

    fs::path dir;
};

// Writes the entry's index into its output file (through a temporary file, as the real save step does),
// after a pause that makes later entries tend to finish first; fails the indices in `failing`.
struct MarkerWorker {
    const std::vector<BatchEntry>* entries;
    std::set<std::size_t> failing;
    std::mutex mutex;
    std::vector<std::size_t> called;

    std::optional<EntryFailure> operator()(std::size_t index) {
        const BatchEntry& entry = (*entries)[index - 100];
        std::this_thread::sleep_for(std::chrono::microseconds(50 * ((entries->size() - (index - 100)) % 7)));
        {
            std::lock_guard lock(mutex);
            called.push_back(index);
        }
        if (failing.count(index) != 0)
            return EntryFailure{"nie udało się " + std::to_string(index)};
        const std::string temporary = entry.outputPath + ".tmp" + std::to_string(index);
        WriteFile(temporary, std::to_string(index));
        fs::rename(temporary, entry.outputPath);
        return std::nullopt;
    }
};

} // namespace

// The first entry that names a new file writes it, whatever the jobs, also when it fails: a later one never
// takes its place, so what is written doesn't depend on which photos fail.
TEST_F(BatchEngineTest, TheFirstEntryNamingANewFileIsItsOnlyWriter) {
    for (const std::set<std::size_t>& failing : {std::set<std::size_t>{}, {101}}) {
        for (const unsigned jobs : {1u, 2u, 4u, 8u}) {
            SCOPED_TRACE(std::to_string(failing.size()) + " failing, jobs " + std::to_string(jobs));
            fs::remove_all(dir);
            fs::create_directories(dir);
            const std::vector<BatchEntry> entries = Entries(40, 3);
            MarkerWorker worker{&entries, failing, {}, {}};
            std::vector<std::size_t> progress;
            std::set<std::size_t> reported;
            const BatchReport report = RunBatch(
                entries, [&](std::size_t index) { return worker(index); }, jobs,
                [&](std::size_t finished, std::size_t index, const std::optional<EntryFailure>& failure) {
                    progress.push_back(finished);
                    EXPECT_EQ(failure.has_value(), index > 102 || failing.count(index) != 0) << index;
                    reported.insert(index);
                });

            std::sort(worker.called.begin(), worker.called.end());
            EXPECT_EQ(worker.called, (std::vector<std::size_t>{100, 101, 102}));
            EXPECT_EQ(ReadFile(dir / "out0"), "100");
            EXPECT_EQ(fs::exists(dir / "out1"), failing.count(101) == 0);
            EXPECT_EQ(ReadFile(dir / "out2"), "102");
            EXPECT_EQ(report.written, 3u - failing.size());
            ASSERT_EQ(report.failures.size(), 37u + failing.size());
            std::size_t k = 0;
            for (const BatchEntry& entry : entries) {
                if (entry.index <= 102 && failing.count(entry.index) == 0)
                    continue;
                const BatchFailure& f = report.failures[k++];
                EXPECT_EQ(f.index, entry.index);
                EXPECT_EQ(f.sourcePath, entry.sourcePath);
                if (entry.index <= 102) {
                    EXPECT_EQ(f.failure.reason, "nie udało się " + std::to_string(entry.index));
                } else {
                    EXPECT_EQ(f.failure.reason, kSameOutputReason);
                    EXPECT_EQ(f.failure.detail,
                              entries[(entry.index - 100) % 3].sourcePath); // names the writer
                    EXPECT_EQ(f.failure.cause, FailureCause::Input);
                }
            }
            std::vector<std::size_t> oneToN(entries.size());
            std::iota(oneToN.begin(), oneToN.end(), 1);
            EXPECT_EQ(progress, oneToN);
            EXPECT_EQ(reported.size(), entries.size());
        }
    }
}

// A name that leads out of the output folder (an affix with a '/') is refused; without a folder nothing is
// checked.
TEST_F(BatchEngineTest, ANewFileOutsideItsOutputFolderIsRefused) {
    const std::string folder = dir.string() + "/out/";
    const std::vector<BatchEntry> entries = {
        {0, "/in/a.jpg", folder + "a_n.jpg", folder},
        {1, "/in/b.jpg", folder + "../b.jpg", folder},
        {2, "/in/c.jpg", folder + "sub/c.jpg", folder},
        {3, "/in/d.jpg", dir.string() + "/elsewhere/d.jpg", folder},
        {4, "/in/e.jpg", folder + "..", folder},
        {5, "/in/f.jpg", dir.string() + "/any/f.jpg", ""},
    };
    const std::vector<std::optional<EntryFailure>> plan = PlanBatch(entries);
    ASSERT_EQ(plan.size(), entries.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const bool outside = i >= 1 && i <= 4;
        EXPECT_EQ(plan[i], outside ? std::optional(EntryFailure{kOutsideOutputFolderReason}) : std::nullopt)
            << entries[i].outputPath;
    }
}

TEST_F(BatchEngineTest, NeverWritesOntoASourceOfTheList) {
    std::vector<BatchEntry> entries = Entries(4, 4);
    // Entry 2 would write onto entry 0's source, spelled another way; entry 3 onto its own source.
    const fs::path source0 = entries[0].sourcePath;
    entries[2].outputPath = (source0.parent_path() / "." / source0.filename()).string();
    entries[3].outputPath = entries[3].sourcePath;
    // Entry 1 writes through a symlinked folder onto entry 1's own source.
    fs::create_directory_symlink(dir, dir / "link");
    entries[1].outputPath = (dir / "link" / fs::path(entries[1].sourcePath).filename()).string();

    std::set<std::size_t> called;
    std::mutex mutex;
    const BatchReport report = RunBatch(
        entries,
        [&](std::size_t index) -> std::optional<EntryFailure> {
            std::lock_guard lock(mutex);
            called.insert(index);
            return std::nullopt;
        },
        4);

    EXPECT_EQ(called, (std::set<std::size_t>{100}));
    EXPECT_EQ(report.written, 1u);
    ASSERT_EQ(report.failures.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(report.failures[i].index, 101 + i);
        EXPECT_EQ(report.failures[i].failure.reason, kOutputIsSourceReason);
    }
    EXPECT_EQ(ReadFile(source0), "source 0");
}

TEST_F(BatchEngineTest, AnExceptionFromTheWorkerIsThatEntrysFailure) {
    const std::vector<BatchEntry> entries = Entries(6, 6);
    const BatchReport report = RunBatch(
        entries,
        [](std::size_t index) -> std::optional<EntryFailure> {
            if (index == 102)
                throw std::runtime_error("zepsuty plik");
            if (index == 104)
                throw 42;
            return std::nullopt;
        },
        3);
    EXPECT_EQ(report.written, 4u);
    ASSERT_EQ(report.failures.size(), 2u);
    EXPECT_EQ(report.failures[0].failure.reason, "zepsuty plik");
    EXPECT_EQ(report.failures[0].failure.cause, FailureCause::Input);
    EXPECT_EQ(report.failures[1].index, 104u);
    EXPECT_FALSE(report.failures[1].failure.reason.empty());
}

TEST_F(BatchEngineTest, LibvipsRunsSingleThreadedOnlyWhileAParallelRunLasts) {
    const CodecToken token = ImagingStartup();
    vips_concurrency_set(3);
    const std::vector<BatchEntry> entries = Entries(8, 8);
    for (const unsigned jobs : {1u, 4u}) {
        std::atomic<int> seenWrong{0};
        RunBatch(
            entries,
            [&](std::size_t) -> std::optional<EntryFailure> {
                if (vips_concurrency_get() != (jobs == 1 ? 3 : 1))
                    ++seenWrong;
                return std::nullopt;
            },
            jobs);
        EXPECT_EQ(seenWrong.load(), 0) << "jobs " << jobs;
        EXPECT_EQ(vips_concurrency_get(), 3);
    }
    ImagingShutdown(token);
}

TEST_F(BatchEngineTest, ARunOnItsOwnThreadCanBeWatchedWithoutBlocking) {
    const std::vector<BatchEntry> entries = Entries(5, 5);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> progressOnCaller{false};

    BatchRun run(
        entries,
        [opened](std::size_t index) -> std::optional<EntryFailure> {
            if (index == 104)
                opened.wait();
            return index == 101 ? std::optional<EntryFailure>(EntryFailure{"brak pliku"}) : std::nullopt;
        },
        2,
        [&](std::size_t, std::size_t, const std::optional<EntryFailure>&) {
            if (std::this_thread::get_id() == caller)
                progressOnCaller = true;
        });

    EXPECT_EQ(run.Total(), 5u);
    // The last entry is held: the run can't end, and the caller is not held with it.
    EXPECT_FALSE(run.WaitFor(std::chrono::milliseconds(50)));
    EXPECT_FALSE(run.IsDone());
    EXPECT_LT(run.Finished(), 5u);
    gate.set_value();
    while (!run.WaitFor(std::chrono::milliseconds(10))) {
    }
    EXPECT_TRUE(run.IsDone());
    EXPECT_EQ(run.Finished(), 5u);
    EXPECT_FALSE(progressOnCaller.load());
    const BatchReport& report = run.Report();
    EXPECT_EQ(report.written, 4u);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].index, 101u);
}

TEST_F(BatchEngineTest, LargeProgressiveJpegsWaitForTheMemoryBudget) {
    // Two progressive 4:2:0 JPEGs of 100 x 100 pixels: 37,632 bytes of coefficients each by the estimate
    // (whole blocks of 8 x 8, padded to whole MCUs of 16 x 16).
    std::vector<BatchEntry> entries;
    for (std::size_t i = 0; i < 2; ++i) {
        const fs::path source = dir / ("progressive" + std::to_string(i) + ".jpg");
        vips::VImage::black(100, 100, vips::VImage::option()->set("bands", 3))
            .jpegsave(source.c_str(), vips::VImage::option()->set("interlace", true));
        entries.push_back({i, source.string(), (dir / ("out" + std::to_string(i))).string()});
    }
    // Each worker waits a while for the other to be in flight too, and notes how many ran at once.
    auto mostAtOnce = [&](std::uint64_t budget, std::chrono::milliseconds wait) {
        std::mutex mutex;
        std::condition_variable changed;
        int inFlight = 0;
        int most = 0;
        RunBatch(
            entries,
            [&](std::size_t) -> std::optional<EntryFailure> {
                std::unique_lock lock(mutex);
                most = std::max(most, ++inFlight);
                changed.notify_all();
                changed.wait_for(lock, wait, [&] { return most == 2; });
                --inFlight;
                return std::nullopt;
            },
            2, {}, budget);
        return most;
    };
    EXPECT_EQ(mostAtOnce(75'000, std::chrono::milliseconds(200)), 1);
    EXPECT_EQ(mostAtOnce(76'000, std::chrono::seconds(10)), 2);
}

TEST_F(BatchEngineTest, AnEmptyListFinishesAtOnce) {
    bool called = false;
    const BatchReport report = RunBatch(
        {}, [](std::size_t) { return std::optional<EntryFailure>(); }, 4,
        [&](std::size_t, std::size_t, const std::optional<EntryFailure>&) { called = true; });
    EXPECT_EQ(report.written, 0u);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_FALSE(called);
    BatchRun run(
        {}, [](std::size_t) { return std::optional<EntryFailure>(); }, 0);
    EXPECT_TRUE(run.Report().failures.empty());
}

TEST(BatchFailureMessage, NamesTheFirstFailuresAndCountsTheRest) {
    BatchReport report;
    report.written = 5;
    EXPECT_EQ(FormatBatchFailures(report), "");
    report.failures = {{0, "/a/1.jpg", {"brak pliku"}},
                       {3, "/a/2.jpg", {"zły rozmiar"}},
                       {4, "/a/3.jpg", {kSameOutputReason, "/b/3.jpg"}}};
    // The window shows the reason in Polish, and the detail (the photo that writes the file) after it.
    EXPECT_EQ(FormatBatchFailures(report), "Nie udało się zapisać zdjęć: 3 z 8.\n"
                                           "\n/a/1.jpg: brak pliku\n/a/2.jpg: zły rozmiar\n/a/3.jpg: " +
                                               Polish(kSameOutputReason) + ": /b/3.jpg");
    EXPECT_EQ(FormatBatchFailures(report, 3), FormatBatchFailures(report));
    EXPECT_EQ(FormatBatchFailures(report, 2),
              "Nie udało się zapisać zdjęć: 3 z 8.\n"
              "\n/a/1.jpg: brak pliku\n/a/2.jpg: zły rozmiar\n\nPozostałe: 1.");
}
