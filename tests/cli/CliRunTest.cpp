#include "cli/CliRun.h"

#include "cli/CliPathList.h"
#include "imaging/BatchEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

using namespace zorvanta;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A photo list of text files: a "photo" holds its size as "WxH"; anything else has no readable header.
class CliRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir =
            fs::temp_directory_path() /
            ("zorvanta-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "in" / "sub");
        fs::create_directories(dir / "out");
        Write("in/b.jpg", "800x600");
        Write("in/sub/c.PNG", "600x800");
        Write("in/notes.txt", "not a photo");
        Write("in/a.gif", "100x50");
        Write("lone.tif", "40x40");
        Write("broken.jpg", "garbage");
        Write("fail.jpg", "10x10");

        pipeline.walkFolder = [this](const std::string& folder) {
            ++walks;
            std::vector<std::string> files;
            for (const auto& item : fs::recursive_directory_iterator(folder))
                if (item.is_regular_file())
                    files.push_back(item.path().string());
            std::sort(files.begin(), files.end());
            return files;
        };
        pipeline.isAcceptedPhoto = [](const std::string& path) {
            std::string extension = fs::path(path).extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            return extension == ".jpg" || extension == ".png" || extension == ".gif" || extension == ".tif";
        };
        pipeline.readHeader = [](const std::string& path) -> std::optional<CliSourceSize> {
            unsigned w = 0, h = 0;
            if (std::sscanf(ReadFile(path).c_str(), "%ux%u", &w, &h) != 2)
                return std::nullopt;
            return CliSourceSize{w, h};
        };
        pipeline.newSize = [](CliSourceSize source, const CliOptions& options) {
            if (options.sizeMode == CliSizeMode::Percent)
                return CliNewSize{static_cast<std::int32_t>(source.width * options.widthPercent / 100),
                                  static_cast<std::int32_t>(source.height * options.heightPercent / 100)};
            return CliNewSize{options.targetWidth.value_or(0), options.targetHeight.value_or(0)};
        };
        pipeline.outputPath = [](const std::string& source, const std::string& folder,
                                 const CliOptions& options) {
            return folder + fs::path(source).stem().string() + options.affix + ".jpg";
        };
        pipeline.renderAndWrite = [this](const CliPhoto& photo,
                                         const CliOptions&) -> std::optional<std::string> {
            {
                std::lock_guard lock(mutex);
                rendered.push_back(photo.sourcePath);
            }
            if (photo.sourcePath.find("fail") != std::string::npos)
                return "zapis się nie udał";
            std::ofstream(photo.outputPath) << photo.newWidth << 'x' << photo.newHeight;
            return std::nullopt;
        };
    }
    void TearDown() override { fs::remove_all(dir); }

    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::string P(const std::string& name) const { return (dir / name).string(); }

    int Run(std::vector<std::string> arguments, bool terminal = false) {
        out.str("");
        err.str("");
        return RunCli(arguments, pipeline, out, err, terminal, input);
    }

    fs::path dir;
    CliPipeline pipeline;
    std::mutex mutex;
    std::vector<std::string> rendered;
    int walks = 0;
    std::ostringstream out, err;
    std::istringstream input; // standard input for "--files-from -"
};

} // namespace

TEST_F(CliRunTest, DryRunListsThePhotosInProcessingOrderAndWritesNothing) {
    const int status = Run({"--dry-run", "--size", "64x48", P("lone.tif"), P("in")});
    EXPECT_EQ(status, 0) << err.str();
    // Paths in the order given, a folder's files in the walk's order, other files passed over quietly; the
    // output folder is the first photo's.
    const std::string d = dir.string() + "/";
    EXPECT_EQ(out.str(), d + "lone.tif\t40x40\t64x48\t" + d + "lone_n.jpg\n" +   //
                             d + "in/a.gif\t100x50\t64x48\t" + d + "a_n.jpg\n" + //
                             d + "in/b.jpg\t800x600\t64x48\t" + d + "b_n.jpg\n" + d +
                             "in/sub/c.PNG\t600x800\t64x48\t" + d + "c_n.jpg\n")
        << out.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(rendered.empty());
    EXPECT_FALSE(fs::exists(dir / "lone_n.jpg"));
}

TEST_F(CliRunTest, WritesEveryPhotoIntoTheOutputFolder) {
    const int status = Run({"--percent", "50", "--affix=-m", "--out", P("out"), "--jobs", "2", P("in")});
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(err.str(), ""); // quiet when standard error is not a terminal
    EXPECT_EQ(ReadFile(dir / "out" / "a-m.jpg"), "50x25");
    EXPECT_EQ(ReadFile(dir / "out" / "b-m.jpg"), "400x300");
    EXPECT_EQ(ReadFile(dir / "out" / "c-m.jpg"), "300x400");
    EXPECT_EQ(rendered.size(), 3u);
}

TEST_F(CliRunTest, ReportsEachFailureWithItsFileAndExitsWithOne) {
    const int status = Run(
        {P("fail.jpg"), P("missing.jpg"), P("in/notes.txt"), P("broken.jpg"), P("lone.tif"), "--", "-x.jpg"});
    EXPECT_EQ(status, 1);
    // What can't be gathered first, in the order given, then what failed in the run, in list order.
    EXPECT_EQ(
        err.str(),
        "zorvanta-cli: " + P("missing.jpg") + ": no such file or folder\n" +
            "zorvanta-cli: " + P("in/notes.txt") +
            ": not a photo of a supported kind (bmp, jpg, jpeg, tif, tiff, png, gif, heic, heif, avif, webp, "
            "jxl)\n" +
            "zorvanta-cli: " + P("broken.jpg") + ": cannot read the photo\n" +
            "zorvanta-cli: -x.jpg: no such file or folder\n" + //
            "zorvanta-cli: " + P("fail.jpg") + ": zapis się nie udał\n");
    EXPECT_EQ(ReadFile(dir / "lone_n.jpg"), "100x100");
    EXPECT_FALSE(fs::exists(dir / "fail_n.jpg"));
}

TEST_F(CliRunTest, ShowsAProgressBarOnATerminal) {
    EXPECT_EQ(Run({P("in")}, true), 0);
    const std::string progress = err.str();
    EXPECT_EQ(progress.rfind("\r[", 0), 0u) << progress;
    EXPECT_NE(progress.find("0/3   0%"), std::string::npos) << progress;
    const std::string end = "3/3 100%\nWritten: 3, skipped (new file exists already): 0, not written: 0.\n";
    EXPECT_EQ(progress.substr(progress.size() - end.size()), end) << progress;
}

TEST_F(CliRunTest, AUsageErrorWritesNothing) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--size", "0x0", P("in")}, {"--out", P("nowhere"), P("in")}, {}}) {
        EXPECT_EQ(Run(arguments), 2);
        EXPECT_NE(err.str().find("zorvanta-cli: "), std::string::npos);
        EXPECT_NE(err.str().find("--help"), std::string::npos);
        EXPECT_EQ(out.str(), "");
    }
    EXPECT_EQ(walks, 0);
    EXPECT_TRUE(rendered.empty());
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(CliRunTest, NothingToDo) {
    fs::create_directories(dir / "empty");
    EXPECT_EQ(Run({P("empty")}), 1);
    EXPECT_NE(err.str().find("No photo found."), std::string::npos);
}

TEST_F(CliRunTest, HelpAndUsageNeedNoPipeline) {
    const CliPipeline empty;
    std::ostringstream helpOut, helpErr;
    EXPECT_EQ(RunCli({"--help"}, empty, helpOut, helpErr, false), 0);
    EXPECT_EQ(helpOut.str(), CliHelpText());
    EXPECT_EQ(RunCli({"--jobs"}, empty, helpOut, helpErr, false), 2);
}

TEST_F(CliRunTest, FilesFromAddsTheListsPathsAfterTheCommandLines) {
    Write("list.txt", P("in/sub") + "\r\n\n" + P("missing.jpg") + "\n" + P("in/a.gif"));
    EXPECT_EQ(Run({"--dry-run", "--size", "8x8", "--files-from", P("list.txt"), P("lone.tif")}), 1);
    const std::string d = dir.string() + "/";
    EXPECT_EQ(out.str(), d + "lone.tif\t40x40\t8x8\t" + d + "lone_n.jpg\n" +        //
                             d + "in/sub/c.PNG\t600x800\t8x8\t" + d + "c_n.jpg\n" + //
                             d + "in/a.gif\t100x50\t8x8\t" + d + "a_n.jpg\n");
    EXPECT_EQ(err.str(), "zorvanta-cli: " + P("missing.jpg") + ": no such file or folder\n");

    input.str(P("in/b.jpg") + '\0' + P("lone.tif") + '\0');
    EXPECT_EQ(Run({"--dry-run", "--files-from", "-", "--null"}), 0) << err.str();
    EXPECT_EQ(out.str(), d + "in/b.jpg\t800x600\t100x100\t" + d + "in/b_n.jpg\n" + //
                             d + "lone.tif\t40x40\t100x100\t" + d + "in/lone_n.jpg\n");
}

TEST_F(CliRunTest, AListThatCantBeReadIsAWrongCall) {
    for (const std::string& list : {P("no-list.txt"), P("in")}) {
        EXPECT_EQ(Run({"--files-from", list, P("lone.tif")}), 2);
        EXPECT_EQ(err.str(),
                  "zorvanta-cli: Cannot read the list of files: " + list + "\nHelp: zorvanta-cli --help\n");
    }
    EXPECT_EQ(walks, 0);
    EXPECT_TRUE(rendered.empty());
    EXPECT_FALSE(fs::exists(dir / "lone_n.jpg"));
}

// Parts run one after the other give the files of one run: each entry in exactly one part, entries naming
// one new file in the same part (so the later one's file stays), each failure reported once.
TEST_F(CliRunTest, PartsTogetherDoEveryEntryOnce) {
    Write("in/sub/b.gif", "10x20"); // the same new file as in/b.jpg, later in the walk
    fs::create_directories(dir / "parts");
    auto run = [&](const std::string& shard, const std::string& outFolder, bool dryRun) {
        std::vector<std::string> arguments = {"--shard", shard, "--percent", "50", "--out", outFolder};
        if (dryRun)
            arguments.push_back("--dry-run");
        arguments.insert(arguments.end(), {P("in"), P("missing.jpg"), P("broken.jpg")});
        return Run(arguments);
    };
    auto lines = [](const std::string& text) {
        std::multiset<std::string> result;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
            result.insert(line);
        return result;
    };

    EXPECT_EQ(run("0/1", P("out"), false), 1);
    const std::string oneRunErr = err.str();
    run("0/1", P("parts"), true); // writes nothing: lines to compare with the parts'
    const std::multiset<std::string> oneRun = lines(out.str());
    ASSERT_EQ(oneRun.size(), 4u);

    for (const std::uint32_t count : {2u, 3u}) {
        SCOPED_TRACE(count);
        std::multiset<std::string> parts, partErrs;
        for (std::uint32_t index = 0; index < count; ++index) {
            const std::string shard = std::to_string(index) + "/" + std::to_string(count);
            run(shard, P("parts"), true);
            const std::multiset<std::string> part = lines(out.str());
            // in/b.jpg and in/sub/b.gif name one new file: both or neither.
            EXPECT_EQ(part.count(P("in/b.jpg") + "\t800x600\t400x300\t" + P("parts/b_n.jpg")),
                      part.count(P("in/sub/b.gif") + "\t10x20\t5x10\t" + P("parts/b_n.jpg")));
            parts.insert(part.begin(), part.end());
            EXPECT_NE(run(shard, P("parts"), false), 2);
            const std::multiset<std::string> errLines = lines(err.str());
            partErrs.insert(errLines.begin(), errLines.end());
            EXPECT_EQ(errLines.count("zorvanta-cli: " + P("missing.jpg") + ": no such file or folder"),
                      index == 0 ? 1u : 0u);
        }
        EXPECT_EQ(parts, oneRun);
        EXPECT_EQ(partErrs, lines(oneRunErr));
        for (const char* name : {"a_n.jpg", "b_n.jpg", "c_n.jpg"})
            EXPECT_EQ(ReadFile(dir / "parts" / name), ReadFile(dir / "out" / name)) << name;
        EXPECT_EQ(ReadFile(dir / "parts" / "b_n.jpg"), "5x10");
    }
}

// No part writes over a photo of the job, not even one that another part takes.
TEST_F(CliRunTest, NoPartReplacesAPhotoOfAnotherPart) {
    bool separated = false;
    for (const std::uint32_t count : {1u, 2u, 3u, 4u}) {
        fs::remove_all(dir / "pair");
        fs::create_directories(dir / "pair");
        Write("pair/x.jpg", "10x10");
        Write("pair/x_n.jpg", "20x20"); // the new file of x.jpg
        separated = separated || Fnv1a64("x_n.jpg") % count != Fnv1a64("x_n_n.jpg") % count;
        std::size_t refusals = 0;
        for (std::uint32_t index = 0; index < count; ++index) {
            Run({"--shard", std::to_string(index) + "/" + std::to_string(count), P("pair")});
            refusals += err.str() == "zorvanta-cli: " + P("pair/x.jpg") + ": " + kOutputIsSourceReason + "\n";
        }
        EXPECT_EQ(refusals, 1u) << count;
        EXPECT_EQ(ReadFile(dir / "pair/x_n.jpg"), "20x20") << count;
        EXPECT_EQ(ReadFile(dir / "pair/x_n_n.jpg"), "100x100") << count;
    }
    EXPECT_TRUE(separated); // some split put the two into different parts
}

TEST_F(CliRunTest, SkipExistingPassesOverNewFilesThatExist) {
    Write("out/b_n.jpg", "from an earlier run");
    EXPECT_EQ(Run({"--skip-existing", "--out", P("out"), P("in"), P("fail.jpg")}, true), 1);
    EXPECT_EQ(ReadFile(dir / "out" / "b_n.jpg"), "from an earlier run");
    EXPECT_EQ(ReadFile(dir / "out" / "a_n.jpg"), "100x100");
    EXPECT_EQ(ReadFile(dir / "out" / "c_n.jpg"), "100x100");
    EXPECT_EQ(rendered.size(), 3u); // a, c and the failing one
    const std::string summary = "Written: 2, skipped (new file exists already): 1, not written: 1.\n";
    EXPECT_EQ(err.str().substr(err.str().size() - summary.size()), summary) << err.str();

    // Run again, only the failed one is left; nothing but failures goes into a pipe.
    rendered.clear();
    EXPECT_EQ(Run({"--skip-existing", "--dry-run", "--out", P("out"), P("in"), P("fail.jpg")}), 0);
    EXPECT_EQ(out.str(), P("fail.jpg") + "\t10x10\t100x100\t" + P("out/fail_n.jpg") + "\n");
    Write("fail.jpg", "10x10 fails no more");
    pipeline.renderAndWrite = [](const CliPhoto& photo, const CliOptions&) -> std::optional<std::string> {
        std::ofstream(photo.outputPath) << "written";
        return std::nullopt;
    };
    EXPECT_EQ(Run({"--skip-existing", "--out", P("out"), P("in"), P("fail.jpg")}), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(ReadFile(dir / "out" / "fail_n.jpg"), "written");
    EXPECT_EQ(ReadFile(dir / "out" / "a_n.jpg"), "100x100");

    // Everything done: a success that writes nothing.
    EXPECT_EQ(Run({"--skip-existing", "--out", P("out"), P("in"), P("fail.jpg")}, true), 0);
    EXPECT_EQ(err.str(), "Written: 0, skipped (new file exists already): 4, not written: 0.\n");
}

// Names from a list reach standard error escaped, and an entry too long to be a path is reported by its start
// (by part 0 only, like any path that gives no photo) while the rest of the list is done.
TEST_F(CliRunTest, ListEntriesThatCantBePathsAreReportedSafely) {
    using namespace std::string_literals;
    const std::string overlong = "/" + std::string(kMaxPathBytes, 'o');
    input.str(P("lone.tif") + '\0' + overlong + '\0' + P("gone\n\x1b[2J.jpg") + '\0');
    EXPECT_EQ(Run({"--files-from", "-", "--null"}), 1);
    EXPECT_EQ(err.str(), "zorvanta-cli: " + P("gone\\n\\x1b[2J.jpg") + ": no such file or folder\n" +
                             "zorvanta-cli: " + overlong.substr(0, kWrongEntryShown) +
                             "...: the list's entry is longer than the longest path the system takes\n");
    EXPECT_EQ(ReadFile(dir / "lone_n.jpg"), "100x100");

    input.clear();
    input.str(overlong + '\n');
    EXPECT_EQ(Run({"--files-from", "-", "--shard", "1/2"}), 0);
    EXPECT_EQ(err.str(), "");
    input.clear();
    input.str(overlong + '\n');
    EXPECT_EQ(Run({"--files-from", "-", "--shard", "0/2"}), 1);
    EXPECT_EQ(err.str().find("zorvanta-cli: /ooo"), 0u) << err.str();
}
