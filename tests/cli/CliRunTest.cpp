#include "cli/CliRun.h"

#include "cli/CliOutputTree.h"
#include "cli/CliPathList.h"
#include "i18n/Translation.h"
#include "imaging/BatchEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
            std::vector<WalkedPath> files;
            for (const auto& item : fs::recursive_directory_iterator(folder))
                if (item.is_regular_file())
                    files.push_back({item.path().string(), 0});
            std::sort(files.begin(), files.end(),
                      [](const WalkedPath& a, const WalkedPath& b) { return a.path < b.path; });
            return files;
        };
        pipeline.isWholeFile = [](const std::string& path) {
            std::error_code error;
            return fs::file_size(path, error) > 0 && !error;
        };
        pipeline.sizeRefusal = [](CliNewSize size, const CliOptions&) -> const char* {
            return size.width > 5000 ? "too large for the test" : nullptr;
        };
        pipeline.isAcceptedPhoto = [](const std::string& path) {
            std::string extension = fs::path(path).extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            return extension == ".jpg" || extension == ".png" || extension == ".gif" || extension == ".tif";
        };
        pipeline.carriesOutputMark = [this](const std::string& path) {
            std::lock_guard lock(mutex);
            return marked.count(fs::weakly_canonical(path)) != 0;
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
                                         const CliOptions&) -> std::optional<EntryFailure> {
            {
                std::lock_guard lock(mutex);
                rendered.push_back(photo.sourcePath);
            }
            if (onRender)
                onRender(photo);
            if (photo.sourcePath.find("fail") != std::string::npos)
                return EntryFailure{"zapis się nie udał"};
            if (photo.sourcePath.find("full") != std::string::npos)
                return EntryFailure{"brak miejsca na dysku", "", FailureCause::Machine};
            std::ofstream(photo.outputPath) << photo.newWidth << 'x' << photo.newHeight;
            std::lock_guard lock(mutex);
            marked.insert(fs::weakly_canonical(photo.outputPath)); // as the real new files carry a mark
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
    std::set<fs::path> marked; // the new files written, which carry the command line's mark
    std::function<void(const CliPhoto&)> onRender; // called as a photo is rendered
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
// one new file in the same part (so the earlier one writes it and the later one fails in every part alike),
// each failure reported once.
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
                      part.count(P("in/sub/b.gif") + "\t10x20\t5x10\t" + P("parts/b_n.jpg") + "\t" +
                                 Tr(kSameOutputReason) + ": " + P("in/b.jpg")));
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
        EXPECT_EQ(ReadFile(dir / "parts" / "b_n.jpg"), "400x300");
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
    pipeline.renderAndWrite = [](const CliPhoto& photo, const CliOptions&) -> std::optional<EntryFailure> {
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

// Photos that name one new file: one name in two folders, two formats of one name, and a pair whose first
// photo fails. The first in the walk writes the file (or nobody, when it fails); each later one fails naming
// it, in a run, a rerun with --skip-existing and a dry run alike.
TEST_F(CliRunTest, TheFirstPhotoThatNamesANewFileWritesIt) {
    for (const auto& [name, text] :
         std::vector<std::pair<std::string, std::string>>{{"pairs/x/p.jpg", "10x10"},
                                                          {"pairs/y/p.jpg", "20x20"},
                                                          {"pairs/q.gif", "30x30"},
                                                          {"pairs/q.png", "40x40"},
                                                          {"pairs/fail.gif", "50x50"},
                                                          {"pairs/z/fail.jpg", "60x60"}}) {
        fs::create_directories((dir / name).parent_path());
        Write(name, text);
    }
    const std::string taken = Tr(kSameOutputReason);
    const std::string collisions =
        "zorvanta-cli: " + P("pairs/q.png") + ": " + taken + ": " + P("pairs/q.gif") + "\n" +
        "zorvanta-cli: " + P("pairs/y/p.jpg") + ": " + taken + ": " + P("pairs/x/p.jpg") + "\n" +
        "zorvanta-cli: " + P("pairs/z/fail.jpg") + ": " + taken + ": " + P("pairs/fail.gif") + "\n";
    const std::string renderFailure = "zorvanta-cli: " + P("pairs/fail.gif") + ": zapis się nie udał\n";
    for (const char* extra : {"--jobs=1", "--skip-existing"}) {
        SCOPED_TRACE(extra);
        EXPECT_EQ(Run({"--percent", "100", "--jobs", "2", extra, "--out", P("out"), P("pairs")}), 1);
        EXPECT_EQ(err.str(), collisions + renderFailure);
        EXPECT_EQ(ReadFile(dir / "out/p_n.jpg"), "10x10");
        EXPECT_EQ(ReadFile(dir / "out/q_n.jpg"), "30x30");
        EXPECT_FALSE(fs::exists(dir / "out/fail_n.jpg")); // its first photo failed: no later one takes over
    }
    // Only the photos that write render; in a rerun the others are skipped or fail again.
    EXPECT_EQ(std::set<std::string>(rendered.begin(), rendered.end()),
              (std::set<std::string>{P("pairs/fail.gif"), P("pairs/q.gif"), P("pairs/x/p.jpg")}));

    // A dry run marks the lines of photos that would not be written with a fifth field, the reason.
    EXPECT_EQ(Run({"--dry-run", "--percent", "100", "--out", P("out"), P("pairs")}), 1);
    const std::string o = P("out") + "/";
    EXPECT_EQ(out.str(), P("pairs/fail.gif") + "\t50x50\t50x50\t" + o + "fail_n.jpg\n" + P("pairs/q.gif") +
                             "\t30x30\t30x30\t" + o + "q_n.jpg\n" + P("pairs/q.png") + "\t40x40\t40x40\t" +
                             o + "q_n.jpg\t" + taken + ": " + P("pairs/q.gif") + "\n" + P("pairs/x/p.jpg") +
                             "\t10x10\t10x10\t" + o + "p_n.jpg\n" + P("pairs/y/p.jpg") + "\t20x20\t20x20\t" +
                             o + "p_n.jpg\t" + taken + ": " + P("pairs/x/p.jpg") + "\n" +
                             P("pairs/z/fail.jpg") + "\t60x60\t60x60\t" + o + "fail_n.jpg\t" + taken + ": " +
                             P("pairs/fail.gif") + "\n");
    EXPECT_EQ(err.str(), collisions);
}

// --keep-tree: a walked photo keeps its folder below the walked folder under --out, a named photo goes into
// --out itself; folders are made as needed, never through a link, and parts of a split job still agree.
TEST_F(CliRunTest, KeepTreeKeepsTheWalkedFoldersUnderTheOutputFolder) {
    Write("in/sub/a.gif", "30x60"); // the name of in/a.gif, in another folder: no clash under --keep-tree
    EXPECT_EQ(Run({"--keep-tree", "--dry-run", "--out", P("out"), P("in"), P("lone.tif")}), 0) << err.str();
    EXPECT_TRUE(fs::is_empty(dir / "out")); // a dry run makes no folder
    EXPECT_EQ(Run({"--keep-tree", "--jobs", "2", "--out", P("out"), P("in"), P("lone.tif")}), 0) << err.str();
    std::set<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(dir / "out"))
        if (item.is_regular_file())
            files.insert(item.path().lexically_relative(dir / "out").string());
    EXPECT_EQ(files,
              (std::set<std::string>{"a_n.jpg", "b_n.jpg", "sub/a_n.jpg", "sub/c_n.jpg", "lone_n.jpg"}));
    EXPECT_EQ(ReadFile(dir / "out/sub/a_n.jpg"), "100x100");

    // The parts of a split job write the same tree.
    fs::create_directories(dir / "parts");
    for (std::uint32_t part = 0; part < 3; ++part)
        EXPECT_EQ(Run({"--keep-tree", "--shard", std::to_string(part) + "/3", "--out", P("parts"), P("in"),
                       P("lone.tif")}),
                  0);
    for (const std::string& file : files)
        EXPECT_EQ(ReadFile(dir / "parts" / file), ReadFile(dir / "out" / file)) << file;

    // A folder on the way that is a link (here to the photos' own folder) or a file is refused.
    for (const bool link : {true, false}) {
        fs::remove_all(dir / "linked");
        fs::create_directories(dir / "linked");
        if (link)
            fs::create_directory_symlink(dir / "in", dir / "linked/sub");
        else
            Write("linked/sub", "a file");
        EXPECT_EQ(Run({"--keep-tree", "--out", P("linked"), P("in")}), 1);
        EXPECT_EQ(err.str(), "zorvanta-cli: " + P("in/sub/a.gif") + ": " + Tr(kOutputFolderIsLinkReason) +
                                 "\n" + "zorvanta-cli: " + P("in/sub/c.PNG") + ": " +
                                 Tr(kOutputFolderIsLinkReason) + "\n");
        EXPECT_TRUE(fs::exists(dir / "linked/a_n.jpg"));
        EXPECT_FALSE(fs::exists(dir / "in/c_n.jpg"));
    }

    // Without --out the tree would grow among the photos: a wrong call.
    EXPECT_EQ(Run({"--keep-tree", P("in")}), 2);
    EXPECT_NE(err.str().find("--keep-tree"), std::string::npos) << err.str();
}

// Without --out the new files go into the first photo's folder. A rerun, or a later part of a split job,
// walks them again but passes over those that carry the mark, so it writes the files of one run, not "_n_n"
// files.
TEST_F(CliRunTest, ARerunTakesNoEarlierNewFileForAPhoto) {
    auto files = [&] {
        std::set<std::string> names;
        for (const auto& item : fs::recursive_directory_iterator(dir / "in"))
            names.insert(item.path().lexically_relative(dir / "in").string());
        return names;
    };
    EXPECT_EQ(Run({P("in")}), 0) << err.str();
    const std::set<std::string> afterOneRun = files();
    EXPECT_EQ(afterOneRun, (std::set<std::string>{"a.gif", "a_n.jpg", "b.jpg", "b_n.jpg", "c_n.jpg",
                                                  "notes.txt", "sub", "sub/c.PNG"}));
    for (const std::vector<std::string>& again :
         {std::vector<std::string>{"--percent", "50", P("in")}, {"--skip-existing", P("in")}}) {
        rendered.clear();
        EXPECT_EQ(Run(again), 0) << err.str();
        EXPECT_EQ(files(), afterOneRun);
    }
    EXPECT_EQ(ReadFile(dir / "in/b_n.jpg"), "400x300"); // the earlier run's file was replaced, as always
    EXPECT_TRUE(rendered.empty());                      // --skip-existing: nothing left to do

    for (std::uint32_t part = 0; part < 3; ++part)
        EXPECT_EQ(Run({"--shard", std::to_string(part) + "/3", P("in")}), 0) << err.str();
    EXPECT_EQ(files(), afterOneRun);
}

// A photo replaced after its header was read is measured again (its new file keeps its name); one that can't
// be read any more, or that changes while it is read, fails and leaves no new file.
TEST_F(CliRunTest, APhotoThatChangesDuringTheRunIsMeasuredAgainOrFails) {
    onRender = [&](const CliPhoto& photo) {
        if (photo.sourcePath == P("in/a.gif")) {
            Write("in/b.jpg", "1600x1200"); // replaced before its turn
            Write("in/sub/c.PNG", "garbage now");
        }
        if (photo.sourcePath == P("lone.tif"))
            Write("lone.tif", "40x40 and more"); // changes while it is read
    };
    EXPECT_EQ(Run({"--percent", "50", "--jobs", "1", "--out", P("out"), P("in"), P("lone.tif")}), 1);
    EXPECT_EQ(ReadFile(dir / "out/b_n.jpg"), "800x600");
    EXPECT_EQ(err.str(), "zorvanta-cli: " + P("in/sub/c.PNG") + ": " + Tr(kSourceChangedUnreadableReason) +
                             "\n" + "zorvanta-cli: " + P("lone.tif") + ": " +
                             Tr(kSourceChangedWhileReadReason) + "\n");
    EXPECT_FALSE(fs::exists(dir / "out/c_n.jpg"));
    EXPECT_FALSE(fs::exists(dir / "out/lone_n.jpg"));
}

// --report: one JSON object a path, written as photos end, also for skipped and failed photos and paths that
// give no photo; a failure of the machine's gives exit status 75.
TEST_F(CliRunTest, ReportHasALinePerPathAndTheExitStatusTellsWhoseFaultItWas) {
    Write("out/b_n.jpg", "from an earlier run");
    Write("full.jpg", "8x8");
    const std::string report = P("report.jsonl");
    EXPECT_EQ(Run({"--skip-existing", "--report", report, "--out", P("out"), P("in"), P("missing.jpg"),
                   P("fail.jpg"), P("full.jpg")}),
              75);
    std::vector<std::string> lines;
    std::istringstream text(ReadFile(report));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    const std::map<std::string, std::string> expected = {
        {P("in/a.gif"), "\"status\":\"written\""},
        {P("in/b.jpg"), "\"status\":\"skipped\""},
        {P("in/sub/c.PNG"), "\"status\":\"written\""},
        {P("missing.jpg"), "\"output\":null,\"status\":\"failed\""},
        {P("fail.jpg"), "\"cause\":\"input\""},
        {P("full.jpg"), "\"cause\":\"machine\""},
    };
    ASSERT_EQ(lines.size(), expected.size()) << ReadFile(report);
    for (const auto& [source, field] : expected) {
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with("{\"source\":\"" + source + "\"");
        });
        ASSERT_NE(line, lines.end()) << source;
        EXPECT_NE(line->find(field), std::string::npos) << *line;
    }

    // "-" is standard output, in place of the dry run's lines; the exit status of a dry run is the plan's.
    EXPECT_EQ(Run({"--dry-run", "--report", "-", P("lone.tif")}), 0);
    EXPECT_EQ(out.str(),
              "{\"source\":\"" + P("lone.tif") +
                  "\",\"width\":40,\"height\":40,\"new_width\":100,\"new_height\":100,\"output\":\"" +
                  P("lone_n.jpg") +
                  "\",\"status\":\"planned\",\"reason\":null,\"reason_local\":null,\"cause\":null,"
                  "\"bytes\":0,\"ms\":0}\n");
    // A report file that can't be made is a wrong call.
    EXPECT_EQ(Run({"--report", P("no/such/folder/report"), P("lone.tif")}), 2);
    EXPECT_FALSE(fs::exists(dir / "lone_n.jpg"));
}
