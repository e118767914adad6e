// What exit status 0 promises, through the built zorvanta-cli program: every photo is on the disc, whole,
// and every photo left out is named. Each case is a way in which a run once ended with 0 while photos or new
// files were missing: empty or cut-off files kept by --skip-existing, folders that can't be read, the mark
// hiding photos, a report or a camera card's file system replacing a photo, encoders' limits and sides
// below one pixel found only while writing, and a memory limit the batch did not know.
#include "imaging/ImagingStartup.h"
#include "imaging/OutputMark.h"
#include "imaging/PhotoJob.h"
#include "tests/reliability/FaultConditions.h"
#include "tests/reliability/ReliabilityHelpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vips/vips8>

using namespace zorvanta;
using namespace zorvanta::testing;
namespace fs = std::filesystem;

namespace {

constexpr int kTimeBound = 300; // seconds; far above any of these runs

const std::vector<std::string> kEnglish = {"LC_ALL=C", "LANGUAGE="};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ProgramRun Cli(const std::vector<std::string>& arguments, uid_t user = 0) {
    return RunProgram(CliProgram(), arguments, kTimeBound, 0, kEnglish, user);
}

// A photo of w x h, a smooth picture with some detail, in the format its name gives.
void Photo(const std::string& path, int w, int h) {
    const vips::VImage xy = vips::VImage::xyz(w, h);
    (xy[0] * (255.0 / w))
        .bandjoin(xy[1] * (255.0 / h))
        .bandjoin(vips::VImage::black(w, h) + 90)
        .cast(VIPS_FORMAT_UCHAR)
        .write_to_file(path.c_str());
}

// The report's lines, one string each.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream text(ReadText(path));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
    for (const std::string& line : lines) {
        bool all = true;
        for (const std::string& part : parts)
            all = all && line.find(part) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}

// An empty file and a cut-off one under new files' names (as a power cut leaves them) are written again; a
// whole file is kept, the command line's and an earlier version's (unmarked) alike.
TEST(CliPromises, SkipExistingKeepsOnlyWholeFiles) {
    ScratchFolder work("skip");
    fs::create_directories(work / "in");
    fs::create_directories(work / "out");
    for (const char* name : {"empty", "cut", "older", "whole"})
        Photo(work / ("in/" + std::string(name) + ".png"), 120, 80);
    ASSERT_EQ(
        Cli({"--exact", "60x40", "--out", work / "out", work / "in/cut.png", work / "in/whole.png"}).exitCode,
        0);
    std::string cut = ReadText(work / "out/cut_n.jpg");
    cut.resize(cut.size() / 2);
    std::ofstream(work / "out/cut_n.jpg", std::ios::binary) << cut;
    std::ofstream(work / "out/empty_n.jpg").close();
    Photo(work / "out/older_n.jpg", 60, 40); // a whole file without the mark
    const std::string whole = ReadText(work / "out/whole_n.jpg");

    const ProgramRun run = Cli({"--skip-existing", "--exact", "60x40", "--report", work / "report.jsonl",
                                "--out", work / "out", work / "in"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> report = Lines(work / "report.jsonl");
    for (const char* name : {"empty", "cut"}) {
        EXPECT_TRUE(HasLine(report, {std::string(name) + ".png\"", "\"status\":\"written\""})) << name;
        EXPECT_TRUE(IsWholeImageFile(work / ("out/" + std::string(name) + "_n.jpg"))) << name;
    }
    for (const char* name : {"older", "whole"})
        EXPECT_TRUE(HasLine(report, {std::string(name) + ".png\"", "\"status\":\"skipped\""})) << name;
    EXPECT_EQ(ReadText(work / "out/whole_n.jpg"), whole);
}

// A folder of the walk that can't be listed is a failure that names it, with exit status 1: on standard
// error, in the report and in a dry run. (Run as a user without root's right to read every folder.)
TEST(CliPromises, AFolderThatCantBeReadIsNamed) {
    ScratchFolder work("unreadable");
    fs::create_directories(work / "in/locked");
    fs::create_directories(work / "out");
    Photo(work / "in/a.jpg", 40, 30);
    Photo(work / "in/locked/b.jpg", 40, 30);
    fs::permissions(work / "in/locked", fs::perms(0700));
    fs::permissions(work / "out", fs::perms(0777));
    const std::string locked = work / "in/locked/";
    const std::string reason = "no permission to read the folder: its photos are left out";
    const std::string nobodyReport = work / "out/report.jsonl";

    const ProgramRun run =
        Cli({"-s", "20", "--report", nobodyReport, "--out", work / "out", work / "in"}, kNobody);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("zorvanta-cli: " + locked + ": " + reason), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(work / "out/a_n.jpg"));
    EXPECT_TRUE(HasLine(Lines(nobodyReport), {locked, "\"status\":\"failed\"", reason}));

    const ProgramRun dry = Cli({"-n", "-s", "20", "--out", work / "out", work / "in"}, kNobody);
    EXPECT_EQ(dry.exitCode, 1) << dry.output;
    EXPECT_NE(dry.output.find("zorvanta-cli: " + locked + ": " + reason), std::string::npos) << dry.output;
}

// The mark hides only this run's own earlier new files: those in its output folder (the photos' own folder
// without --out). Marked files elsewhere are photos; every file passed over is in the report.
TEST(CliPromises, TheMarkHidesOnlyThisRunsOwnNewFiles) {
    ScratchFolder work("mark");
    fs::create_directories(work / "photos");
    for (const char* name : {"a.jpg", "b.jpg"})
        Photo(work / ("photos/" + std::string(name)), 160, 120);
    fs::create_directories(work / "web");
    fs::create_directories(work / "thumbs");
    ASSERT_EQ(Cli({"-s", "80", "-o", work / "web", work / "photos"}).exitCode, 0);

    const ProgramRun thumbs = Cli({"-s", "20", "-o", work / "thumbs", work / "web"});
    EXPECT_EQ(thumbs.exitCode, 0) << thumbs.output;
    EXPECT_EQ(ReadImageHeader(work / "thumbs/a_n_n.jpg").width, 20);
    EXPECT_EQ(ReadImageHeader(work / "thumbs/b_n_n.jpg").width, 20);

    // A rerun into the same folder passes over its own earlier files, and says so.
    const ProgramRun again = Cli(
        {"-s", "20", "--report", work / "again.jsonl", "-o", work / "web", work / "web", work / "photos"});
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_FALSE(fs::exists(work / "web/a_n_n.jpg"));
    const std::vector<std::string> report = Lines(work / "again.jsonl");
    for (const char* name : {"web/a_n.jpg", "web/b_n.jpg"})
        EXPECT_TRUE(HasLine(report, {name, "\"status\":\"skipped\"", "carries the program's mark"})) << name;
}

// --report never replaces a photo of the job nor a file that is not a report: a wrong call, nothing written.
TEST(CliPromises, TheReportReplacesOnlyAReport) {
    ScratchFolder work("report");
    Photo(work / "a.jpg", 40, 30);
    Photo(work / "b.jpg", 40, 30);
    std::ofstream(work / "notes.txt") << "my notes\n";
    const std::string photo = ReadText(work / "a.jpg");
    for (const std::string& target : {work / "a.jpg", work / "notes.txt"}) {
        const ProgramRun run = Cli({"-s", "20", "--report", target, work / "a.jpg", work / "b.jpg"});
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(target), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(work / "b_n.jpg"));
    }
    EXPECT_EQ(ReadText(work / "a.jpg"), photo);
    EXPECT_EQ(ReadText(work / "notes.txt"), "my notes\n");
    // An empty file is written over, and so is an earlier report.
    std::ofstream(work / "report.jsonl").close();
    for (int run = 0; run < 2; ++run) {
        const ProgramRun again = Cli({"-s", "20", "--report", work / "report.jsonl", work / "a.jpg"});
        EXPECT_EQ(again.exitCode, 0) << again.output;
        EXPECT_EQ(Lines(work / "report.jsonl").size(), 1u);
    }
}

// On a camera card's file system (exFAT) two new names that differ only in letter case are one file: the
// later photo fails naming the first, and no new file lands on a photo there.
TEST(CliPromises, ACameraCardsFileSystemReplacesNoFile) {
    ScratchFolder work("card");
    fs::create_directories(work / "card");
    LoopFileSystem card;
    if (!card.MountExfat(work / "card.img", work / "card", 32))
        GTEST_SKIP() << "no exFAT here: it needs root, a loop device, FUSE and the packages exfatprogs and "
                        "exfat-fuse (scripts/deps.sh installs them)";
    fs::create_directories(work / "in/a");
    fs::create_directories(work / "in/b");
    Photo(work / "in/a/IMG_1.jpg", 40, 30);
    Photo(work / "in/b/img_1.jpg", 60, 30);
    Photo(work / "card/X_n.JPG", 40, 30);
    Photo(work / "in/x.jpg", 40, 30);
    const std::string photoOnCard = ReadText(work / "card/X_n.JPG");
    const ProgramRun run =
        Cli({"--percent", "50", "--out", work / "card", work / "in", work / "card/X_n.JPG"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(
                  work / "in/b/img_1.jpg" +
                  ": an earlier photo of this run writes the same new file: " + work / "in/a/IMG_1.jpg"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(work / "in/x.jpg" + ": the new file would replace a source photo of the list"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(ReadImageHeader(work / "card/IMG_1_n.jpg").width, 20); // the first photo's
    EXPECT_EQ(ReadText(work / "card/X_n.JPG"), photoOnCard);
}

// Under --keep-tree a folder made for a photo and another photo's new file of that name: the new file fails,
// whichever comes first.
TEST(CliPromises, ANewFileNamedLikeAFolderOfTheRunFails) {
    ScratchFolder work("tree");
    fs::create_directories(work / "in/a_n.jpg");
    fs::create_directories(work / "out");
    Photo(work / "in/a.jpg", 40, 30);
    Photo(work / "in/a_n.jpg/b.jpg", 40, 30);
    const ProgramRun run = Cli({"--keep-tree", "-j", "1", "-s", "20", "-o", work / "out", work / "in"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(work / "in/a.jpg" +
                              ": a folder has the new file's name: " + work / "in/a_n.jpg/b.jpg"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::exists(work / "out/a_n.jpg/b_n.jpg"));
}

// A size the format can't take fails before anything is written, naming the limit, and the dry run marks
// every photo the run would refuse (new sizes over 200 megapixels too). A side that a rule makes smaller than
// one pixel is one pixel.
TEST(CliPromises, SizesAreCheckedWhenTheBatchIsPlanned) {
    ScratchFolder work("sizes");
    Photo(work / "wide.png", 20000, 1000);
    Photo(work / "strip.png", 20000, 150);
    Photo(work / "dot.png", 1, 1);
    const std::string tooWide = work / "wide.png" + ": too large for WebP (at most 16383 pixels a side)";
    const ProgramRun webp = Cli({"--percent", "100", "-f", "webp", work / "wide.png"});
    EXPECT_EQ(webp.exitCode, 1) << webp.output;
    EXPECT_NE(webp.output.find(tooWide), std::string::npos) << webp.output;
    EXPECT_FALSE(fs::exists(work / "wide_n.webp"));

    const ProgramRun dry =
        Cli({"-n", "--percent", "2000", "-f", "webp", work / "wide.png", work / "dot.png"});
    EXPECT_EQ(dry.exitCode, 1) << dry.output;
    EXPECT_NE(dry.output.find("400000x20000\t" + work / "wide_n.webp\tthe new size is too large (over 200 "
                                                        "megapixels)"),
              std::string::npos)
        << dry.output;
    EXPECT_NE(dry.output.find("1x1\t20x20\t" + work / "dot_n.webp\n"), std::string::npos) << dry.output;

    const ProgramRun small = Cli({"--size", "100", work / "strip.png"});
    EXPECT_EQ(small.exitCode, 0) << small.output;
    EXPECT_EQ(ReadImageHeader(work / "strip_n.jpg").height, 1);
    EXPECT_EQ(ReadImageHeader(work / "strip_n.jpg").width, 100);
    const ProgramRun half = Cli({"--percent", "50", work / "dot.png"});
    EXPECT_EQ(half.exitCode, 0) << half.output;
    EXPECT_EQ(ReadImageHeader(work / "dot_n.jpg").width, 1);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Two 100 MP progressive photos with full-resolution chroma hold 600 MB of coefficients each while they
// decode: under an address space limit of 1,000,000 kB (ulimit -v) they no longer run side by side, and both
// are written.
TEST(CliPromises, TheMemoryBudgetFollowsTheAddressSpaceLimit) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's shadow memory needs far more address space than such a limit";
    ScratchFolder work("memory");
    vips::VImage::black(10000, 10000, vips::VImage::option()->set("bands", 3))
        .jpegsave((work / "p1.jpg").c_str(), vips::VImage::option()
                                                 ->set("interlace", true)
                                                 ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF));
    fs::copy_file(work / "p1.jpg", work / "p2.jpg");
    const ProgramRun run = RunProgram("/bin/bash",
                                      {"-c", "ulimit -v 1000000 && exec \"$0\" \"$@\"", CliProgram(),
                                       "--jobs", "2", "-s", "100", work / "p1.jpg", work / "p2.jpg"},
                                      kTimeBound, 0, kEnglish);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadImageHeader(work / "p1_n.jpg").width, 100);
    EXPECT_EQ(ReadImageHeader(work / "p2_n.jpg").width, 100);
}

} // namespace
