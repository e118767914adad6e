#include "cli/CliRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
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
            return CliNewSize{options.targetWidth, options.targetHeight};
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
        return RunCli(arguments, pipeline, out, err, terminal);
    }

    fs::path dir;
    CliPipeline pipeline;
    std::mutex mutex;
    std::vector<std::string> rendered;
    int walks = 0;
    std::ostringstream out, err;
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
        "zorvanta-cli: " + P("missing.jpg") + ": nie ma takiego pliku ani folderu\n" +
            "zorvanta-cli: " + P("in/notes.txt") +
            ": to nie jest zdjęcie obsługiwanego rodzaju (bmp, jpg, jpeg, tif, tiff, png, gif, heic, heif, "
            "avif, webp, jxl)\n" +
            "zorvanta-cli: " + P("broken.jpg") + ": nie można odczytać zdjęcia\n" +
            "zorvanta-cli: -x.jpg: nie ma takiego pliku ani folderu\n" + //
            "zorvanta-cli: " + P("fail.jpg") + ": zapis się nie udał\n");
    EXPECT_EQ(ReadFile(dir / "lone_n.jpg"), "100x100");
    EXPECT_FALSE(fs::exists(dir / "fail_n.jpg"));
}

TEST_F(CliRunTest, ShowsAProgressBarOnATerminal) {
    EXPECT_EQ(Run({P("in")}, true), 0);
    const std::string progress = err.str();
    EXPECT_EQ(progress.rfind("\r[", 0), 0u) << progress;
    EXPECT_NE(progress.find("0/3   0%"), std::string::npos) << progress;
    const std::string end = "3/3 100%\n";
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
    EXPECT_NE(err.str().find("Nie znaleziono żadnego zdjęcia"), std::string::npos);
}

TEST_F(CliRunTest, HelpAndUsageNeedNoPipeline) {
    const CliPipeline empty;
    std::ostringstream helpOut, helpErr;
    EXPECT_EQ(RunCli({"--help"}, empty, helpOut, helpErr, false), 0);
    EXPECT_EQ(helpOut.str(), CliHelpText());
    EXPECT_EQ(RunCli({"--jobs"}, empty, helpOut, helpErr, false), 2);
}
