// A power cut right after a write: what a run (or the window's batch) reported as written is on the disc,
// whole, under its name. The power is cut on an ext4 of the test's own, in an image file on a loop device:
// a copy of the image holds only what reached the device, as a disc after a power cut does.
#include "imaging/BatchEngine.h"
#include "imaging/PhotoJob.h"
#include "tests/reliability/FaultConditions.h"
#include "tests/reliability/ReliabilityHelpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vips/vips8>

using namespace zorvanta;
using namespace zorvanta::testing;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PowerCut, WhatTheRunReportedWrittenIsOnTheDisc) {
    ScratchFolder work("power-cut");
    fs::create_directories(work / "photos");
    fs::create_directories(work / "disc");
    fs::create_directories(work / "after");
    for (int i = 0; i < 6; ++i)
        (vips::VImage::black(320, 240, vips::VImage::option()->set("bands", 3)) + 30 * i)
            .cast(VIPS_FORMAT_UCHAR)
            .jpegsave((work / ("photos/p" + std::to_string(i) + ".jpg")).c_str());
    LoopFileSystem disc;
    // A journal committed only every minute: nothing a write doesn't force reaches the device in the test.
    if (!disc.MountExt4(work / "disc.img", work / "disc", 32, "commit=60"))
        GTEST_SKIP() << "this system does not let the test make and mount an ext4 on a loop device";

    const ProgramRun run =
        RunProgram(CliProgram(), {"--size", "100x100", "--out", work / "disc", work / "photos"}, 120);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The window's batch goes the same way.
    const std::vector<BatchEntry> entries = {{0, work / "photos/p0.jpg", work / "disc/window.png"}};
    const BatchReport batch = RunBatch(
        entries,
        [&](std::size_t) {
            return RenderAndWrite({{entries[0].sourcePath, 50, 40, ScalingMethod::Bicubic, false},
                                   entries[0].outputPath,
                                   OutputFormat::Png});
        },
        1);
    ASSERT_EQ(batch.written, 1u);

    LoopFileSystem after;
    ASSERT_TRUE(disc.MountPowerCutCopy(work / "after.img", work / "after", after));
    for (int i = 0; i < 6; ++i) {
        const std::string name = "p" + std::to_string(i) + "_n.jpg";
        ASSERT_TRUE(fs::exists(work / ("after/" + name))) << name << " is gone after the power cut";
        EXPECT_EQ(ReadText(work / ("after/" + name)), ReadText(work / ("disc/" + name))) << name;
        EXPECT_TRUE(IsWholeImageFile(work / ("after/" + name))) << name;
    }
    EXPECT_EQ(ReadText(work / "after/window.png"), ReadText(work / "disc/window.png"));
}

} // namespace
