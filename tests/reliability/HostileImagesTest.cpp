// The fixture set of broken, hostile and unusual photos through the header read, the render and the write
// in every format, one by one and as one batch.
#include "imaging/BatchEngine.h"
#include "imaging/ImagingStartup.h"
#include "imaging/OutputNaming.h"
#include "imaging/PhotoJob.h"
#include "tests/fixtures/FixtureSet.h"
#include "tests/reliability/ReliabilityHelpers.h"

#include <gtest/gtest.h>

#include <set>

using namespace zorvanta;
using namespace zorvanta::testing;

namespace {

constexpr int kNewWidth = 32, kNewHeight = 24;
constexpr OutputFormat kFormats[] = {OutputFormat::Jpg, OutputFormat::Bmp, OutputFormat::Png,
                                     OutputFormat::Gif};

// Samples from the middle of the top half and of the bottom half of a kNewWidth x kNewHeight picture.
void ExpectHalves(const Bitmap& b, std::uint32_t top, std::uint32_t bottom, int tolerance,
                  const std::string& what) {
    ASSERT_EQ(b.Width(), kNewWidth) << what;
    ASSERT_EQ(b.Height(), kNewHeight) << what;
    EXPECT_LE(Distance(b.At(kNewWidth / 2, kNewHeight / 4), top), tolerance)
        << what << std::hex << " top " << b.At(kNewWidth / 2, kNewHeight / 4);
    EXPECT_LE(Distance(b.At(kNewWidth / 2, kNewHeight * 3 / 4), bottom), tolerance)
        << what << std::hex << " bottom " << b.At(kNewWidth / 2, kNewHeight * 3 / 4);
}

class HostileImages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        AllowModernFormats(); // as the command line does
        sources = new ScratchFolder("fixtures");
        fixtures = MakeFixtureSet(sources->Path().string());
    }
    static void TearDownTestSuite() {
        delete sources;
        sources = nullptr;
    }
    static ScratchFolder* sources;
    static std::vector<Fixture> fixtures;
};

ScratchFolder* HostileImages::sources = nullptr;
std::vector<Fixture> HostileImages::fixtures;

TEST_F(HostileImages, HeaderAndRenderGiveTheFilesOwnResult) {
    for (const Fixture& f : fixtures) {
        const ImageHeader header = ReadImageHeader(*sources / f.name);
        EXPECT_EQ(header.status == Status::Ok, f.headerReads)
            << f.name << " " << static_cast<int>(header.status);
        if (f.headerReads) {
            EXPECT_EQ(header.width, f.width) << f.name;
            EXPECT_EQ(header.height, f.height) << f.name;
        }
        for (ScalingMethod method :
             {ScalingMethod::Nearest, ScalingMethod::Bilinear, ScalingMethod::Bicubic}) {
            const RenderResult r = Render({*sources / f.name, kNewWidth, kNewHeight, method, false});
            const std::string what = f.name + " method " + std::to_string(static_cast<int>(method));
            ASSERT_EQ(r.Ok(), f.renders) << what << ": " << r.failure.value_or("");
            if (f.renders) {
                ExpectHalves(r.bitmap, f.top, f.bottom, f.tolerance + 2, what);
            } else {
                EXPECT_TRUE(r.bitmap.IsEmpty()) << what;
                EXPECT_FALSE(r.failure.value_or("").empty()) << what;
            }
        }
    }
}

TEST_F(HostileImages, EveryFormatWritesWhatReadsAndLeavesNothingOfWhatFails) {
    for (OutputFormat format : kFormats) {
        ScratchFolder out("out");
        std::set<std::string> expected;
        for (const Fixture& f : fixtures) {
            const std::string output = ComposeOutputPath(*sources / f.name, "_n", AffixPosition::AtEnd,
                                                         out.Path().string() + "/", format);
            const PhotoJob job{{*sources / f.name, kNewWidth, kNewHeight, ScalingMethod::Bicubic, false},
                               output,
                               format,
                               90};
            const std::optional<EntryFailure> failure = RenderAndWrite(job);
            const std::string what = f.name + " as " + std::string(FormatExtension(format));
            EXPECT_EQ(!failure, f.renders) << what << ": " << (failure ? failure->reason : "");
            if (!f.renders) {
                EXPECT_FALSE(std::filesystem::exists(output)) << what;
                continue;
            }
            expected.insert(std::filesystem::path(output).filename().string());
            const RenderResult back = ReadBack(output);
            ASSERT_TRUE(back.Ok()) << what << ": " << back.failure.value_or("");
            const int lossy = format == OutputFormat::Jpg ? 8 : format == OutputFormat::Gif ? 6 : 0;
            ExpectHalves(back.bitmap, AsWritten(f.top, format), AsWritten(f.bottom, format),
                         f.tolerance + lossy + 2, what);
        }
        // Exactly the written copies: no temporary or partial file of a failed photo.
        const std::vector<std::string> names = out.Names();
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    }
}

TEST_F(HostileImages, OneBatchReportsExactlyTheBrokenPhotosAndWritesTheRest) {
    ScratchFolder out("batch");
    std::vector<BatchEntry> entries;
    std::set<std::string> broken;
    for (const Fixture& f : fixtures) {
        entries.push_back({entries.size(), *sources / f.name,
                           ComposeOutputPath(*sources / f.name, "_n", AffixPosition::AtEnd,
                                             out.Path().string() + "/", OutputFormat::Png)});
        if (!f.renders)
            broken.insert(*sources / f.name);
    }
    const BatchReport report = RunBatch(
        entries,
        [&](std::size_t i) {
            return RenderAndWrite(
                {{entries[i].sourcePath, kNewWidth, kNewHeight, ScalingMethod::Bilinear, false},
                 entries[i].outputPath,
                 OutputFormat::Png,
                 90});
        },
        2);
    std::set<std::string> failed;
    for (const BatchFailure& failure : report.failures) {
        failed.insert(failure.sourcePath);
        EXPECT_FALSE(failure.failure.reason.empty());
        EXPECT_EQ(failure.failure.cause, FailureCause::Input) << failure.sourcePath; // a broken photo's own
    }
    EXPECT_EQ(failed, broken);
    EXPECT_EQ(report.written, fixtures.size() - broken.size());
    EXPECT_EQ(out.Names().size(), report.written);
    for (const BatchEntry& entry : entries) {
        if (broken.count(entry.sourcePath) == 0) {
            EXPECT_EQ(ReadImageHeader(entry.outputPath).width, kNewWidth) << entry.outputPath;
        }
    }
}

} // namespace
