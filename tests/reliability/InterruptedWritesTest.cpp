// New files under what limits or ends a process: a file size limit, a stop signal half-way through a file,
// and a temporary file left by a run that was killed. zorvanta-cli runs as a child process with limits and
// signals of its own; the test process changes none of its own.
#include "imaging/AtomicFile.h"
#include "imaging/WriteSignals.h"
#include "tests/reliability/FaultConditions.h"
#include "tests/reliability/ReliabilityHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <vips/vips8>

using namespace zorvanta;
using namespace zorvanta::testing;

namespace {

constexpr int kTimeBound = 120; // seconds; far above a run of a few small photos

// A PNG of noise (which doesn't compress): a copy at the same size is about 3 x size x size bytes.
std::string NoisePng(const ScratchFolder& folder, const std::string& name, int size) {
    std::vector<unsigned char> raw(static_cast<std::size_t>(size) * size * 3);
    std::mt19937 random(size);
    for (auto& v : raw)
        v = static_cast<unsigned char>(random());
    const std::string path = folder / name;
    vips::VImage::new_from_memory(raw.data(), raw.size(), size, size, 3, VIPS_FORMAT_UCHAR)
        .pngsave(path.c_str());
    return path;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program's messages in English, whatever the machine's language.
const std::vector<std::string> kEnglish = {"LC_ALL=C", "LANGUAGE="};

TEST(InterruptedWrites, FileSizeLimitFailsOnlyTheFilesAboveIt) {
    ScratchFolder sources("limit-src"), out("limit-out");
    const std::string before = NoisePng(sources, "before.png", 8);
    const std::string large = NoisePng(sources, "large.png", 128); // about 48 KiB as PNG
    const std::string after = NoisePng(sources, "after.png", 8);
    std::ofstream(out / "large_n.png") << "earlier";
    const ProgramRun run = RunProgram(CliProgram(),
                                      {"--percent", "100", "--format", "png", "--jobs", "1", "--out",
                                       out.Path().string(), before, large, after},
                                      kTimeBound, 16 * 1024, kEnglish);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.signal, 0) << "ended by " << strsignal(run.signal) << "\n" << run.output;
    EXPECT_EQ(run.exitCode, 75) << run.output; // a limit of the machine: another machine may write it
    EXPECT_NE(run.output.find("zorvanta-cli: " + large + ": file too large"), std::string::npos)
        << run.output;
    EXPECT_EQ(ReadText(out / "large_n.png"), "earlier");
    EXPECT_EQ(ReadImageHeader(out / "before_n.png").width, 8);
    EXPECT_EQ(ReadImageHeader(out / "after_n.png").width, 8);
    EXPECT_EQ(out.Names(), (std::vector<std::string>{"after_n.png", "before_n.png", "large_n.png"}))
        << "a partial or temporary file remains";
}

TEST(InterruptedWrites, StopSignalRemovesTheTemporaryFileAndSaysSo) {
    ScratchFolder sources("stop-src");
    const std::string photo = NoisePng(sources, "photo.png", 64);
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    const struct {
        int signal;
        int exitCode;
        const char* name;
    } cases[] = {{SIGTERM, 143, "SIGTERM"}, {SIGINT, 130, "SIGINT"}};
    for (const auto& c : cases) {
        ScratchFolder out("stop-out");
        std::ofstream(out / "photo_n.png") << "earlier";
        std::vector<std::string> environment = kEnglish;
        environment.push_back(std::string("LD_PRELOAD=") + STALL_WRITES_PATH);
        environment.push_back("ZORVANTA_STALL_FOLDER=" + out.Path().string());
        // AddressSanitizer wants its runtime first, and the preloaded library comes before it.
        environment.push_back(std::string("ASAN_OPTIONS=") + (asanOptions != nullptr ? asanOptions : "") +
                              ":verify_asan_link_order=0");
        ChildProgram cli(CliProgram(),
                         {"--format", "png", "--jobs", "1", "--out", out.Path().string(), photo}, 0,
                         environment);
        ASSERT_TRUE(cli.WaitForOutput("write stalled", kTimeBound)) << c.name << "\n" << cli.Finish(1).output;
        EXPECT_EQ(out.Names().size(), 2u) << "the half-written temporary file beside the earlier file";
        cli.Signal(c.signal);
        const ProgramRun run = cli.Finish(kTimeBound);
        ASSERT_FALSE(run.timedOut) << c.name;
        EXPECT_EQ(run.signal, 0) << c.name << " ended the program without its clean-up";
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(std::string("zorvanta-cli: stopped by signal ") + c.name),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(out.Names(), std::vector<std::string>{"photo_n.png"}) << c.name;
        EXPECT_EQ(ReadText(out / "photo_n.png"), "earlier") << c.name;
    }
}

// The window leaves SIGTERM and SIGINT to their default action, as Qt does: it ends by the signal, now
// without its temporary files. Its entry point makes the call the child makes here.
TEST(InterruptedWrites, WindowEndsByTheSignalWithoutItsTemporaryFile) {
    for (const int signal : {SIGTERM, SIGINT}) {
        ScratchFolder out("stop-window");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(signal, SIG_DFL);
            HandleWriteSignals();
            AtomicFile file;
            const std::string half = "half a photo";
            if (file.Open(out / "photo_n.jpg") != Status::Ok ||
                file.Write(half.data(), half.size()) != Status::Ok)
                ::_exit(1);
            [[maybe_unused]] const ssize_t told = ::write(ready[1], "r", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        const bool isReady = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        EXPECT_TRUE(isReady);
        EXPECT_EQ(out.Names().size(), 1u) << "the temporary file is there";
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ": " << status;
        EXPECT_TRUE(out.Names().empty()) << strsignal(signal);
    }
}

// Parts of a split job may write into one folder at once, on one machine or several: a run removes the
// temporary files that a killed run left, and never one that a live writer is still writing, nor a file of
// the user's that only looks alike.
TEST(InterruptedWrites, LaterRunRemovesOnlyStaleTemporaryFiles) {
    ScratchFolder sources("stale-src"), out("stale-out");
    const std::string photo = NoisePng(sources, "photo.png", 16);
    AtomicFile live;
    ASSERT_EQ(live.Open(out / "live.png"), Status::Ok);
    const std::string firstHalf = "the first half, ";
    ASSERT_EQ(live.Write(firstHalf.data(), firstHalf.size()), Status::Ok);
    ASSERT_EQ(out.Names().size(), 1u);
    const std::string liveTemporary = out.Names()[0];

    // What a killed run leaves: a file of the program's pattern that no process holds.
    std::ofstream(out / ".zorvanta-0123456789abcdef.tmp") << "half a photo";
    const std::vector<std::string> lookalikes = {
        ".zorvanta-notes.tmp", "zorvanta-0123456789abcdef.tmp", ".zorvanta-0123456789ABCDEF.tmp",
        ".zorvanta-0123456789abcdef.tmp~", ".photo_n.png.0123456789abcdef.tmp"};
    for (const std::string& name : lookalikes)
        std::ofstream(out / name) << "the user's";

    const ProgramRun run = RunProgram(
        CliProgram(), {"--size", "8x8", "--format", "png", "--out", out.Path().string(), photo}, kTimeBound);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.output;

    std::vector<std::string> expected = lookalikes;
    expected.push_back(liveTemporary);
    expected.push_back("photo_n.png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(out.Names(), expected);
    for (const std::string& name : lookalikes)
        EXPECT_EQ(ReadText(out / name), "the user's") << name;

    const std::string secondHalf = "the second half";
    ASSERT_EQ(live.Write(secondHalf.data(), secondHalf.size()), Status::Ok);
    ASSERT_EQ(live.Commit(), Status::Ok);
    EXPECT_EQ(ReadText(out / "live.png"), firstHalf + secondHalf);
}

} // namespace
