// Faults that strike while a batch runs: the output folder read-only or deleted, the disc filling up, a
// source gone after it was added. In each case the run ends, the report names exactly the photos not written,
// no partial file remains and every earlier file of the same name is as it was.
#include "imaging/BatchEngine.h"
#include "imaging/PhotoJob.h"
#include "tests/reliability/FaultConditions.h"
#include "tests/reliability/ReliabilityHelpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <vips/vips8>

using namespace zorvanta;
using namespace zorvanta::testing;
namespace fs = std::filesystem;

namespace {

const std::string kEarlier = "earlier file of this name";

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `count` noise photos (so their PNG copies don't compress) in `sources`, each with an earlier file of its
// output's name in `out`; entry i is rendered at sizes[i % sizes.size()] square.
struct FaultBatch {
    std::vector<BatchEntry> entries;
    std::vector<int> sides;

    FaultBatch(const ScratchFolder& sources, const std::string& out, int count, std::vector<int> sizes) {
        std::mt19937 random(3);
        for (int i = 0; i < count; ++i) {
            std::vector<unsigned char> raw(128 * 128 * 3);
            for (auto& v : raw)
                v = static_cast<unsigned char>(random());
            const std::string source = sources / ("photo" + std::to_string(i) + ".png");
            vips::VImage::new_from_memory(raw.data(), raw.size(), 128, 128, 3, VIPS_FORMAT_UCHAR)
                .pngsave(source.c_str());
            const std::string output = out + "/photo" + std::to_string(i) + "_n.png";
            std::ofstream(output) << kEarlier;
            entries.push_back({static_cast<std::size_t>(i), source, output});
            sides.push_back(sizes[i % sizes.size()]);
        }
    }

    std::optional<EntryFailure> Write(std::size_t i) const {
        return RenderAndWrite({{entries[i].sourcePath, sides[i], sides[i], ScalingMethod::Nearest, false},
                               entries[i].outputPath,
                               OutputFormat::Png,
                               90});
    }

    // Checks the outcome against the files: an entry is in the report exactly when its earlier file is still
    // there unchanged; a written one is its new picture; nothing else is in the folder. Returns the failures
    // of the failed entries.
    std::vector<EntryFailure> Check(const BatchReport& report, const std::string& out) const {
        std::set<std::size_t> failed;
        std::vector<EntryFailure> reasons;
        for (const BatchFailure& f : report.failures) {
            failed.insert(f.index);
            reasons.push_back(f.failure);
            EXPECT_EQ(f.sourcePath, entries[f.index].sourcePath);
        }
        EXPECT_EQ(report.written + report.failures.size(), entries.size());
        std::set<std::string> expectedNames;
        for (const BatchEntry& e : entries) {
            if (!fs::exists(out))
                break;
            expectedNames.insert(fs::path(e.outputPath).filename().string());
            if (failed.count(e.index) != 0) {
                EXPECT_EQ(ReadText(e.outputPath), kEarlier) << e.outputPath;
            } else {
                EXPECT_EQ(ReadImageHeader(e.outputPath).width, sides[e.index]) << e.outputPath;
            }
        }
        if (fs::exists(out)) {
            std::set<std::string> names;
            for (const auto& item : fs::directory_iterator(out))
                names.insert(item.path().filename().string());
            EXPECT_EQ(names, expectedNames) << "a partial or temporary file remains";
        }
        return reasons;
    }
};

TEST(BatchFaults, ReadOnlyOutputFolderFailsEveryPhotoAndKeepsTheEarlierFiles) {
    ScratchFolder sources("src"), out("ro");
    const FaultBatch batch(sources, out.Path().string(), 3, {16});
    MountGuard readOnly;
    // Root may write anywhere, so a mode of 0555 proves nothing under root: a read-only mount does. A
    // read-only file system is the machine's fault (another machine may write), a folder's mode the input's.
    const bool mounted = readOnly.MakeReadOnly(out.Path().string());
    if (!mounted) {
        if (geteuid() == 0)
            GTEST_SKIP() << "a read-only bind mount is not allowed here, and root ignores folder permissions";
        fs::permissions(out.Path(), fs::perms(0555));
    }
    const EntryFailure expected =
        mounted ? EntryFailure{"read-only file system", "", FailureCause::Machine}
                : EntryFailure{"no permission to write the output file", "", FailureCause::Input};
    EXPECT_EQ(expected.reason,
              DescribeWriteFailure(mounted ? Status::ReadOnlyFileSystem : Status::AccessDenied));
    for (unsigned jobs : {1u, 2u}) {
        const BatchReport report = RunBatch(
            batch.entries, [&](std::size_t i) { return batch.Write(i); }, jobs);
        EXPECT_EQ(report.written, 0u);
        for (const EntryFailure& failure : batch.Check(report, out.Path().string()))
            EXPECT_EQ(failure, expected);
    }
}

TEST(BatchFaults, OutputFolderDeletedWhileTheBatchRuns) {
    ScratchFolder sources("src"), parent("parent");
    const std::string out = parent / "out";
    fs::create_directory(out);
    const FaultBatch batch(sources, out, 5, {16});
    const BatchReport report = RunBatch(
        batch.entries,
        [&](std::size_t i) {
            if (i == 2)
                fs::remove_all(out);
            return batch.Write(i);
        },
        1);
    EXPECT_EQ(report.written, 2u);
    ASSERT_EQ(report.failures.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(report.failures[k].index, k + 2);
        EXPECT_EQ(report.failures[k].failure.reason, DescribeWriteFailure(Status::FileNotFound));
    }
    EXPECT_FALSE(fs::exists(out)); // nothing recreated it
}

TEST(BatchFaults, FullDiscFailsOnlyThePhotosThatDidNotFit) {
    ScratchFolder sources("src"), out("full");
    MountGuard tmpfs;
    std::optional<FileSizeLimit> limit;
    // Small and large copies in turn: a 96 KiB tmpfs takes the small ones and one or two large ones (about 48
    // KiB each); where mounting is not allowed, a 4 KiB file size limit refuses every large one.
    const bool mounted = tmpfs.MountTmpfs(out.Path().string(), 96 * 1024);
    const FaultBatch batch(sources, out.Path().string(), 6, {8, 128});
    if (!mounted)
        limit.emplace(4096);
    const BatchReport report = RunBatch(
        batch.entries, [&](std::size_t i) { return batch.Write(i); }, 2);
    limit.reset();
    EXPECT_GE(report.written, 1u);
    EXPECT_GE(report.failures.size(), mounted ? 1u : 3u);
    // A full disc is the machine's fault: another machine may write the photo.
    for (const EntryFailure& failure : batch.Check(report, out.Path().string()))
        EXPECT_EQ(failure, (EntryFailure{DescribeWriteFailure(mounted ? Status::InsufficientSpace
                                                                      : Status::FileTooLarge),
                                         "", FailureCause::Machine}));
}

TEST(BatchFaults, SourceDeletedAfterItWasAdded) {
    ScratchFolder sources("src"), out("out");
    const FaultBatch batch(sources, out.Path().string(), 4, {16});
    for (const BatchEntry& e : batch.entries)
        ASSERT_EQ(ReadImageHeader(e.sourcePath).status, Status::Ok); // added
    fs::remove(batch.entries[1].sourcePath);
    const BatchReport report = RunBatch(
        batch.entries,
        [&](std::size_t i) {
            if (i == 2)
                fs::remove(batch.entries[3].sourcePath); // while the batch runs
            return batch.Write(i);
        },
        1);
    ASSERT_EQ(report.failures.size(), 2u);
    EXPECT_EQ(report.failures[0].index, 1u);
    EXPECT_EQ(report.failures[1].index, 3u);
    for (const EntryFailure& failure : batch.Check(report, out.Path().string()))
        EXPECT_EQ(failure, (EntryFailure{DescribeRenderFailure(Status::FileNotFound)}));
}

} // namespace
