// Runs the built zorvanta-cli program itself, on small photos made by the test.
#include "i18n/Translation.h"
#include "imaging/BatchEngine.h"
#include "imaging/ImagingStartup.h"
#include "imaging/OutputMark.h"
#include "imaging/PhotoJob.h"
#include "program/ProgramConstants.h"
#include "tests/imaging/ImagingFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace zorvanta;
using namespace zorvanta::testing;
namespace fs = std::filesystem;

namespace {

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

// The language settings of the program's environment: none of the caller's, then these.
const std::string kEnglish = "env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE LC_ALL=C.UTF-8";
const std::string kPolish = "env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE LC_ALL=C.UTF-8 LANGUAGE=pl";

ProgramResult RunProgram(const std::string& arguments, const std::string& language = kEnglish) {
    ProgramResult result;
    const TempFolder errFolder;
    const std::string errPath = errFolder / "err.txt";
    FILE* pipe =
        popen((language + " '" + ZORVANTA_CLI_PATH + "' " + arguments + " 2>'" + errPath + "'").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        result.out.append(buffer, read);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::vector<unsigned char> err = ReadBytes(errPath);
    result.err.assign(err.begin(), err.end());
    return result;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// A smooth picture with some detail, as a photo would have.
void WritePhoto(const std::string& path, int width, int height) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[static_cast<std::size_t>(y) * width + x] =
                MakeArgb(255, x * 255 / width, y * 255 / height, ((x / 4 + y / 4) % 2) * 200);
    const vips::VImage image = MakeVipsImage(width, height, px, false);
    image.write_to_file(path.c_str());
}

std::map<std::string, std::vector<unsigned char>> FilesOf(const fs::path& folder) {
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto& item : fs::directory_iterator(folder))
        files[item.path().filename().string()] = ReadBytes(item.path().string());
    return files;
}

} // namespace

TEST(CliProgram, HelpAndUsageErrors) {
    const ProgramResult help = RunProgram("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: zorvanta-cli", 0), 0u) << help.out;

    const ProgramResult usage = RunProgram("--quality 0 a.jpg");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("from 1 to 100"), std::string::npos) << usage.err;
}

// Polish under a Polish locale or LANGUAGE=pl with a locale other than C, English otherwise: --help, usage
// errors, the run's own reasons and the imaging core's, all from the catalogue the build compiled.
TEST(CliProgram, MessagesInTheUsersLanguage) {
    const TempFolder folder;
    WriteBytes(folder / "text.png", {'n', 'o', 't'});
    WritePhoto(folder / "cut.jpg", 400, 300);
    std::vector<unsigned char> bytes = ReadBytes(folder / "cut.jpg");
    bytes.resize(bytes.size() / 2);
    WriteBytes(folder / "cut.jpg", bytes);
    const std::string photos = Quoted(folder / "text.png") + " " + Quoted(folder / "cut.jpg");
    // A Polish locale counts only where the system has it; without it, as for every program, it is C.
    const bool polishLocale = std::system("locale -a 2>/dev/null | grep -qix 'pl_PL.utf-\\?8'") == 0;
    const std::string unset = "env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE ";
    const struct {
        std::string language;
        bool polish;
    } cases[] = {
        {kPolish, true},
        {unset + "LANG=C.UTF-8 LANGUAGE=de:pl", true}, // the first language with a catalogue
        {unset + "LC_MESSAGES=C.UTF-8 LANG=C LANGUAGE=pl", true},
        {unset + "LC_ALL=C LANGUAGE=pl", false}, // the C locale ignores LANGUAGE
        {unset + "LANGUAGE=pl", false},          // no locale at all is C
        {kEnglish, false},
        {unset + "LC_ALL=C.UTF-8 LANGUAGE=de", false},
        {unset + "LANG=pl_PL.UTF-8", polishLocale},
        {unset + "LANG=pl_PL.UTF-8 LC_MESSAGES=C.UTF-8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const ProgramResult help = RunProgram("-h", c.language);
        EXPECT_EQ(
            help.out.rfind(c.polish ? "Użycie: zorvanta-cli [OPCJE]" : "Usage: zorvanta-cli [OPTION]", 0), 0u)
            << help.out;
        const ProgramResult usage = RunProgram("--bogus", c.language);
        EXPECT_EQ(usage.err, c.polish
                                 ? "zorvanta-cli: Nieznana opcja: --bogus.\nPomoc: zorvanta-cli --help\n"
                                 : "zorvanta-cli: Unknown option: --bogus.\nHelp: zorvanta-cli --help\n");
        const ProgramResult run = RunProgram("--size 20x20 " + photos, c.language);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.polish ? "text.png: nie można odczytać zdjęcia\n"
                                        : "text.png: cannot read the photo\n"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(c.polish ? "cut.jpg: plik obrazu jest uszkodzony lub niekompletny\n"
                                        : "cut.jpg: the image file is damaged or incomplete\n"),
                  std::string::npos)
            << run.err;
    }
}

// Every output format from a folder of photos in every accepted source format.
TEST(CliProgram, WritesEveryFormatAtTheBoxFitSize) {
    const TempFolder folder;
    fs::create_directories(folder / "in/sub");
    fs::create_directories(folder / "out");
    WritePhoto(folder / "in/a.jpg", 80, 60);
    WritePhoto(folder / "in/b.png", 30, 60);
    WritePhoto(folder / "in/sub/c.tif", 64, 64);
    WritePhoto(folder / "in/sub/d.gif", 40, 20);
    const struct {
        const char* format;
        SourceFormat expected;
    } cases[] = {{"jpg", SourceFormat::Jpeg},
                 {"bmp", SourceFormat::Bmp},
                 {"png", SourceFormat::Png},
                 {"gif", SourceFormat::Gif}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        fs::remove_all(folder / "out");
        fs::create_directories(folder / "out");
        const ProgramResult run = RunProgram(std::string("--size 32x32 --format ") + c.format + " --out " +
                                             Quoted(folder / "out") + " " + Quoted(folder / "in"));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, ""); // no progress bar when standard error is not a terminal
        const std::string ext = std::string(".") + c.format;
        const std::map<std::string, std::pair<int, int>> expected = {{"a_n" + ext, {32, 24}},
                                                                     {"b_n" + ext, {16, 32}},
                                                                     {"c_n" + ext, {32, 32}},
                                                                     {"d_n" + ext, {32, 16}}};
        std::map<std::string, std::pair<int, int>> written;
        for (const auto& [name, bytes] : FilesOf(folder.Path() / "out")) {
            const Image image(folder / ("out/" + name));
            EXPECT_EQ(image.Format(), c.expected) << name;
            written[name] = {image.Width(), image.Height()};
        }
        EXPECT_EQ(written, expected); // and no temporary file left behind
    }
}

TEST(CliProgram, DryRunPrintsOneLinePerPhotoAndWritesNothing) {
    const TempFolder folder;
    WritePhoto(folder / "a.jpg", 80, 60);
    WritePhoto(folder / "b.png", 30, 60);
    const std::string a = folder / "a.jpg", b = folder / "b.png", d = folder.Path().string() + "/";
    const struct {
        const char* options;
        std::string lines;
    } cases[] = {
        {"--size 40x40", a + "\t80x60\t40x30\t" + d + "a_n.jpg\n" + b + "\t30x60\t20x40\t" + d + "b_n.jpg\n"},
        {"--exact 10x20 --format png --affix x_ --affix-at start",
         a + "\t80x60\t10x20\t" + d + "x_a.png\n" + b + "\t30x60\t10x20\t" + d + "x_b.png\n"},
        {"--percent 50x10",
         a + "\t80x60\t40x6\t" + d + "a_n.jpg\n" + b + "\t30x60\t15x6\t" + d + "b_n.jpg\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const ProgramResult run =
            RunProgram(std::string("--dry-run ") + c.options + " " + Quoted(a) + " " + Quoted(b));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.lines);
        EXPECT_EQ(folder.Names().size(), 2u);
    }
}

// A photo that fails is named on standard error with its reason; the others are still written.
TEST(CliProgram, AFailingPhotoIsReportedAndTheRestWritten) {
    const TempFolder folder;
    WritePhoto(folder / "good.jpg", 80, 60);
    WritePhoto(folder / "cut.jpg", 400, 300);
    std::vector<unsigned char> bytes = ReadBytes(folder / "cut.jpg");
    bytes.resize(bytes.size() / 2); // the header reads, the picture data ends early
    WriteBytes(folder / "cut.jpg", bytes);
    WriteBytes(folder / "text.png", {'n', 'o', 't'});

    const ProgramResult run = RunProgram("--size 20x20 " + Quoted(folder / "cut.jpg") + " " +
                                         Quoted(folder / "text.png") + " " + Quoted(folder / "good.jpg"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("zorvanta-cli: " + (folder / "text.png") + ": cannot read the photo\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("zorvanta-cli: " + (folder / "cut.jpg") + ": " +
                           DescribeRenderFailure(Status::CorruptImage) + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::exists(folder / "good_n.jpg"));
    EXPECT_FALSE(fs::exists(folder / "cut_n.jpg"));
    EXPECT_EQ(folder.Names().size(), 4u); // no half-written file

    // A photo whose new file would replace another photo of the run is not written; that photo stays.
    WritePhoto(folder / "other.jpg", 80, 60);
    WritePhoto(folder / "other_n.jpg", 60, 80);
    const std::vector<unsigned char> before = ReadBytes(folder / "other_n.jpg");
    const ProgramResult onto =
        RunProgram("--size 20x20 " + Quoted(folder / "other.jpg") + " " + Quoted(folder / "other_n.jpg"));
    EXPECT_EQ(onto.status, 1);
    EXPECT_EQ(onto.err, "zorvanta-cli: " + (folder / "other.jpg") + ": " + kOutputIsSourceReason + "\n");
    EXPECT_EQ(ReadBytes(folder / "other_n.jpg"), before);
    EXPECT_TRUE(fs::exists(folder / "other_n_n.jpg"));
}

// Two workers give the same files as one, also where two photos name one output file (the earlier one writes
// it, the later one fails naming it).
TEST(CliProgram, TwoJobsWriteTheSameFilesAsOne) {
    const TempFolder folder;
    fs::create_directories(folder / "in/sub");
    for (int i = 0; i < 6; ++i)
        WritePhoto(folder / ("in/p" + std::to_string(i) + ".jpg"), 120 + i * 10, 90);
    WritePhoto(folder / "in/sub/p0.png", 50, 100); // the same output name as in/p0.jpg, later in the walk
    std::map<std::string, std::vector<unsigned char>> results[2];
    for (int jobs = 1; jobs <= 2; ++jobs) {
        const std::string out = folder / ("out" + std::to_string(jobs));
        fs::create_directories(out);
        const ProgramResult run = RunProgram("--size 64x64 --method bilinear --jobs " + std::to_string(jobs) +
                                             " --out " + Quoted(out) + " " + Quoted(folder / "in"));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "zorvanta-cli: " + (folder / "in/sub/p0.png") + ": " + Tr(kSameOutputReason) +
                               ": " + (folder / "in/p0.jpg") + "\n");
        results[jobs - 1] = FilesOf(out);
    }
    EXPECT_EQ(results[0].size(), 6u);
    EXPECT_TRUE(results[0] == results[1]);
    const Image kept(folder / "out2/p0_n.jpg");
    EXPECT_EQ(kept.Width(), 64); // the landscape photo met first
    EXPECT_EQ(kept.Height(), 48);
}

TEST(CliProgram, VersionAndWrongCallsOfTheScriptOptions) {
    const ProgramResult version = RunProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zorvanta-cli (Zorvanta) " PROJECT_VERSION_TEXT "\n");

    const TempFolder folder;
    WritePhoto(folder / "a.jpg", 40, 30);
    const std::string photo = Quoted(folder / "a.jpg");
    for (const std::string& options :
         std::vector<std::string>{"--shard 3/3", "--shard 0/0", "--shard 1of3", "--null",
                                  "--files-from " + Quoted(folder / "missing.txt")}) {
        SCOPED_TRACE(options);
        const ProgramResult run = RunProgram(options + " " + photo);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("zorvanta-cli --help"), std::string::npos) << run.err;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.jpg"});
    }
}

// An affix with a slash would put the new file outside its folder, over whatever is there: a wrong call.
TEST(CliProgram, AnAffixCantLeaveTheFolder) {
    const TempFolder folder;
    fs::create_directories(folder / "in/out");
    WritePhoto(folder / "in/a.jpg", 40, 30);
    WriteBytes(folder / "a.jpg", {'k', 'e', 'p', 't'});
    for (const std::string& affix : std::vector<std::string>{"--affix ../ --affix-at start", "-a /x",
                                                             "-a=x/ --out " + Quoted(folder / "in/out")}) {
        SCOPED_TRACE(affix);
        const ProgramResult run = RunProgram(affix + " " + Quoted(folder / "in/a.jpg"));
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("holds a /"), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadBytes(folder / "a.jpg"), (std::vector<unsigned char>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(folder.Names().size(), 2u);
    EXPECT_TRUE(fs::is_empty(folder / "in/out"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "in"), fs::directory_iterator()),
              2); // a.jpg, out
}

// find -print0 | zorvanta-cli --files-from - --null: any file name works, a line break in it too.
TEST(CliProgram, ReadsANulSeparatedListFromStandardInput) {
    const TempFolder folder;
    fs::create_directories(folder / "in/sub");
    WritePhoto(folder / "in/two\nlines.jpg", 40, 30);
    WritePhoto(folder / "in/sub/plain.png", 30, 40);
    const std::string list = folder / "list";
    const std::string text = (folder / "in/two\nlines.jpg") + '\0' + (folder / "in/sub") + '\0';
    WriteBytes(list, std::vector<unsigned char>(text.begin(), text.end()));
    fs::create_directories(folder / "out");
    const ProgramResult run = RunProgram("--size 20x20 --out " + Quoted(folder / "out") +
                                         " --files-from - --null < " + Quoted(list));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::map<std::string, std::pair<int, int>> expected = {{"two\nlines_n.jpg", {20, 15}},
                                                                 {"plain_n.jpg", {15, 20}}};
    std::map<std::string, std::pair<int, int>> written;
    for (const auto& [name, bytes] : FilesOf(folder.Path() / "out")) {
        const Image image(folder / ("out/" + name));
        written[name] = {image.Width(), image.Height()};
    }
    EXPECT_EQ(written, expected);
}

// A job stopped half-way and run again with --skip-existing does only the rest, quietly into a pipe.
TEST(CliProgram, SkipExistingDoesOnlyTheRest) {
    const TempFolder folder;
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "out");
    for (int i = 0; i < 4; ++i)
        WritePhoto(folder / ("in/p" + std::to_string(i) + ".jpg"), 60 + i * 10, 50);
    const std::string job = "--size 32x32 --out " + Quoted(folder / "out") + " " + Quoted(folder / "in");
    ASSERT_EQ(RunProgram(job).status, 0);
    const auto full = FilesOf(folder / "out");

    fs::remove(folder / "out/p1_n.jpg");
    fs::remove(folder / "out/p3_n.jpg");
    WritePhoto(folder / "out/p2_n.jpg", 20, 20); // stands for a whole file of an earlier version's run
    const std::vector<unsigned char> kept = ReadBytes(folder / "out/p2_n.jpg");
    const ProgramResult rest = RunProgram("--skip-existing " + job);
    EXPECT_EQ(rest.status, 0);
    EXPECT_EQ(rest.out, "");
    EXPECT_EQ(rest.err, "");
    auto expected = full;
    expected["p2_n.jpg"] = kept;
    EXPECT_TRUE(FilesOf(folder / "out") == expected);
}

// On a terminal (script(1) gives the program one) the progress line and the summary show.
TEST(CliProgram, OnATerminalShowsProgressAndSummary) {
    const TempFolder folder;
    fs::create_directories(folder / "out");
    WritePhoto(folder / "a.jpg", 40, 30);
    WritePhoto(folder / "b.png", 30, 40);
    auto runOnTerminal = [&]() {
        // In Polish: a Polish locale shows exactly the Polish summary.
        const std::string command = kPolish + " script -qec \"'" + std::string(ZORVANTA_CLI_PATH) +
                                    "' --skip-existing --out '" + (folder / "out") + "' '" +
                                    (folder / "a.jpg") + "' '" + (folder / "b.png") +
                                    "'\" /dev/null </dev/null";
        std::string text;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return text;
        char buffer[4096];
        while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, read);
        pclose(pipe);
        return text;
    };
    const std::string first = runOnTerminal();
    EXPECT_NE(first.find("\r[------------------------------] 0/2   0%"), std::string::npos) << first;
    EXPECT_NE(first.find("2/2 100%"), std::string::npos) << first;
    EXPECT_NE(first.find("Zapisano: 2, pominięto (nowy plik już istnieje): 0, nie zapisano: 0."),
              std::string::npos)
        << first;
    const std::string again = runOnTerminal();
    EXPECT_NE(again.find("Zapisano: 0, pominięto (nowy plik już istnieje): 2, nie zapisano: 0."),
              std::string::npos)
        << again;
}

TEST(CliProgram, ReadsHeifAvifWebpAndJpegXlByContentInFilesAndFolders) {
    const TempFolder folder;
    fs::create_directories(folder / "in/sub");
    fs::create_directories(folder / "out");
    const std::uint32_t red = MakeArgb(255, 220, 30, 40), blue = MakeArgb(255, 30, 60, 200);
    std::vector<std::uint32_t> px(64 * 48);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = i < px.size() / 2 ? red : blue;
    const vips::VImage halves = MakeVipsImage(64, 48, px, false);
    halves.heifsave((folder / "in/a.heic").c_str());
    halves.heifsave((folder / "in/b.avif").c_str(),
                    vips::VImage::option()->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1));
    halves.webpsave((folder / "in/sub/c.webp").c_str());
    halves.jxlsave((folder / "in/sub/d.jxl").c_str());
    halves.webpsave((folder / "e.png").c_str()); // named as another format: read by its content

    const ProgramResult run = RunProgram("--exact 32x24 --format png --out " + Quoted(folder / "out") + " " +
                                         Quoted(folder / "in") + " " + Quoted(folder / "e.png"));
    EXPECT_EQ(run.status, 0) << run.err;
    std::set<std::string> written;
    for (const auto& [name, bytes] : FilesOf(folder.Path() / "out")) {
        written.insert(name);
        const RenderResult back = Render({folder / ("out/" + name), 32, 24, ScalingMethod::Nearest, false});
        ASSERT_TRUE(back.Ok()) << name;
        for (const auto& [pixel, expected] :
             {std::pair{back.bitmap.At(16, 4), red}, {back.bitmap.At(16, 20), blue}})
            EXPECT_LE(std::max({std::abs(RedOf(pixel) - RedOf(expected)),
                                std::abs(GreenOf(pixel) - GreenOf(expected)),
                                std::abs(BlueOf(pixel) - BlueOf(expected))}),
                      12)
                << name << std::hex << " " << pixel;
    }
    EXPECT_EQ(written, (std::set<std::string>{"a_n.png", "b_n.png", "c_n.png", "d_n.png", "e_n.png"}));
}

TEST(CliProgram, KeepMetadataCopiesWhatEachFormatHolds) {
    const TempFolder folder;
    // A camera photo turned by its EXIF orientation, with date, camera, exposure, GPS position and an
    // embedded thumbnail, an XMP packet and an IPTC block (a caption in Photoshop's resource block).
    vips::VImage photo = MakeVipsImage(40, 30, Noise(40, 30), false).copy();
    photo.set("exif-ifd0-Make", "Fotobox");
    photo.set("exif-ifd2-DateTimeOriginal", "2024:05:06 07:08:09");
    photo.set("exif-ifd2-ExposureTime", "1/250");
    photo.set("exif-ifd3-GPSLatitudeRef", "N");
    photo.set("exif-ifd3-GPSLatitude", "52/1 13/1 7/1");
    photo.set(VIPS_META_ORIENTATION, 6);
    VipsBlob* thumbnail = MakeVipsImage(8, 6, Noise(8, 6), false).jpegsave_buffer();
    std::size_t thumbnailSize = 0;
    const void* thumbnailData = vips_blob_get(thumbnail, &thumbnailSize);
    vips_image_set_blob_copy(photo.get_image(), "jpeg-thumbnail-data", thumbnailData, thumbnailSize);
    vips_area_unref(reinterpret_cast<VipsArea*>(thumbnail));
    const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>";
    vips_image_set_blob_copy(photo.get_image(), VIPS_META_XMP_NAME, xmp.data(), xmp.size());
    const std::string caption = "Wakacje";
    std::string iptc = std::string("Photoshop 3.0\0"
                                   "8BIM\x04\x04\0\0",
                                   22);
    const std::string dataset = std::string("\x1c\x02\x78\0", 4) + char(caption.size()) + caption;
    iptc += std::string("\0\0\0", 3) + char(dataset.size()) + dataset;
    vips_image_set_blob_copy(photo.get_image(), VIPS_META_IPTC_NAME, iptc.data(), iptc.size());
    photo.jpegsave((folder / "photo.jpg").c_str());
    const vips::VImage source = vips::VImage::new_from_file((folder / "photo.jpg").c_str());
    ASSERT_NE(source.get_typeof("jpeg-thumbnail-data"), 0u);
    ASSERT_NE(source.get_typeof(VIPS_META_IPTC_NAME), 0u);

    const auto text = [](const vips::VImage& image, const char* field) {
        return image.get_typeof(field) == 0 ? std::string() : std::string(image.get_string(field));
    };
    const auto blob = [](const vips::VImage& image, const char* field) {
        if (image.get_typeof(field) == 0)
            return std::string();
        std::size_t size = 0;
        const void* data = image.get_blob(field, &size);
        return std::string(static_cast<const char*>(data), size);
    };
    // The IPTC block of a PNG, from its "Raw profile type iptc" text chunk (hex after a length line).
    const auto pngIptc = [](const std::string& path) {
        const std::vector<unsigned char> bytes = ReadBytes(path);
        const std::string file(bytes.begin(), bytes.end());
        const std::string key = std::string("tEXtRaw profile type iptc\0", 26);
        const std::size_t at = file.find(key);
        if (at == std::string::npos)
            return std::string();
        std::istringstream chunk(file.substr(at + key.size()));
        std::string name, hexLine, hex;
        std::size_t length = 0;
        chunk >> name >> length;
        while (hex.size() < 2 * length && chunk >> hexLine)
            hex += hexLine;
        std::string decoded;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            decoded += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return decoded;
    };

    // What each format holds (FormatKeepsMetadata): TIFF only XMP, WebP no IPTC.
    const struct {
        const char* format;
        bool exif, iptc;
    } formats[] = {{"jpg", true, true}, {"png", true, true}, {"tif", false, false}, {"webp", true, false}};
    AllowModernFormats(); // to read the WebP copies back
    for (const bool keep : {true, false}) {
        for (const auto& [format, holdsExif, holdsIptc] : formats) {
            SCOPED_TRACE(std::string(format) + (keep ? " kept" : " not kept"));
            const std::string out = folder / (keep ? "kept" : "plain");
            fs::create_directories(out);
            const ProgramResult run =
                RunProgram(std::string(keep ? "--keep-metadata " : "") + "--percent 50 --format " + format +
                           " --out " + Quoted(out) + " " + Quoted(folder / "photo.jpg"));
            ASSERT_EQ(run.status, 0) << run.err;
            const std::string path = out + "/photo_n." + format;
            const vips::VImage copy = vips::VImage::new_from_file(path.c_str());
            EXPECT_EQ(copy.width(), 15); // turned: the orientation is in the pixels
            EXPECT_EQ(copy.height(), 20);
            EXPECT_EQ(copy.get_typeof("jpeg-thumbnail-data"), 0u);
            const std::string iptcBack =
                std::string(format) == "png" ? pngIptc(path) : blob(copy, VIPS_META_IPTC_NAME);
            if (keep) {
                if (holdsExif) {
                    EXPECT_EQ(text(copy, "exif-ifd0-Make").rfind("Fotobox", 0), 0u);
                    EXPECT_EQ(text(copy, "exif-ifd2-DateTimeOriginal").rfind("2024:05:06 07:08:09", 0), 0u);
                    EXPECT_EQ(text(copy, "exif-ifd2-ExposureTime").rfind("1/250", 0), 0u);
                    EXPECT_EQ(text(copy, "exif-ifd3-GPSLatitude").rfind("52/1 13/1 7/1", 0), 0u);
                    EXPECT_EQ(text(copy, "exif-ifd0-Orientation").rfind("1 ", 0), 0u);
                    EXPECT_EQ(copy.get_int(VIPS_META_ORIENTATION), 1);
                }
                EXPECT_EQ(blob(copy, VIPS_META_XMP_NAME).substr(0, xmp.size()), xmp);
                EXPECT_EQ(iptcBack, holdsIptc ? iptc : "");
            } else {
                EXPECT_EQ(text(copy, "exif-ifd0-Make"), "");
                EXPECT_EQ(text(copy, "exif-ifd2-DateTimeOriginal"), "");
                EXPECT_EQ(text(copy, "exif-ifd3-GPSLatitude"), "");
                EXPECT_EQ(blob(copy, VIPS_META_XMP_NAME), "");
                EXPECT_EQ(iptcBack, "");
            }
        }
    }
}

// --keep-date gives the new file the photo's modification time, to the nanosecond the file system keeps;
// without it the new file has the time it was written.
TEST(CliProgram, KeepDateGivesTheNewFileThePhotosModificationTime) {
    const TempFolder folder;
    const std::string photo = folder / "photo.jpg";
    WritePhoto(photo, 40, 30);
    const timespec taken[2] = {{1'000'000'000, 123'456'789}, {1'000'000'000, 123'456'789}}; // 2001
    ASSERT_EQ(utimensat(AT_FDCWD, photo.c_str(), taken, 0), 0);
    struct stat source {};
    ASSERT_EQ(stat(photo.c_str(), &source), 0);
    for (const bool keep : {true, false}) {
        const std::string out = folder / (keep ? "kept" : "today");
        fs::create_directories(out);
        const ProgramResult run = RunProgram(std::string(keep ? "--keep-date " : "") + "--size 20x20 --out " +
                                             Quoted(out) + " " + Quoted(photo));
        ASSERT_EQ(run.status, 0) << run.err;
        struct stat written {};
        ASSERT_EQ(stat((out + "/photo_n.jpg").c_str(), &written), 0);
        if (keep) {
            EXPECT_EQ(written.st_mtim.tv_sec, source.st_mtim.tv_sec);
            EXPECT_EQ(written.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
        } else {
            EXPECT_GT(written.st_mtim.tv_sec, source.st_mtim.tv_sec + 365 * 24 * 3600);
        }
    }
}

TEST(CliProgram, FurtherFormatsTakeTheQualityAndTheLosslessChoice) {
    const TempFolder folder;
    MakeVipsImage(48, 36, Noise(48, 36), false).pngsave((folder / "noise.png").c_str());
    AllowModernFormats(); // to read the copies back
    const auto write = [&](const std::string& format, const std::string& choice) {
        const std::string out = folder / (format + choice);
        fs::create_directories(out);
        const ProgramResult run = RunProgram("--percent 100 --format " + format + " " + choice + " --out " +
                                             Quoted(out) + " " + Quoted(folder / "noise.png"));
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string path = out + "/noise_n." + (format == "tiff" ? "tif" : format);
        const Image image(path);
        EXPECT_EQ(image.GetLastStatus(), Status::Ok) << path;
        EXPECT_EQ(image.Width(), 48) << path;
        return ReadBytes(path);
    };
    write("tiff", "");
    for (const std::string format : {"webp", "avif", "jxl"}) {
        SCOPED_TRACE(format);
        const std::size_t low = write(format, "--quality 10").size();
        const std::size_t high = write(format, "--quality 95").size();
        const std::vector<unsigned char> lossless = write(format, "--lossless");
        EXPECT_LT(low, high);
        EXPECT_LT(high, lossless.size()); // noise: only the lossless mode keeps all of it
        if (format == "webp") {
            const std::string bytes(lossless.begin(), lossless.end());
            EXPECT_NE(bytes.find("VP8L"), std::string::npos);
        }
    }
}

// --report read back with Python's json module, as a pipeline would: one object a photo with its sizes, new
// file, size in bytes and time; a name that isn't UTF-8 comes back byte for byte from its base64 field. With
// --keep-tree the new files lie in the walked folders' tree under --out.
TEST(CliProgram, ReportReadsBackInPythonAndKeepTreeMirrorsTheFolders) {
    const TempFolder folder;
    fs::create_directories(folder / "in/sub");
    fs::create_directories(folder / "out");
    WritePhoto(folder / "in/a.jpg", 80, 60);
    WritePhoto(folder / "in/sub/a.png", 30, 60);       // the name of in/a.jpg, in another folder
    WritePhoto(folder / "in/sub/pla\xBF.jpg", 40, 40); // Latin-2 "plaż", not UTF-8
    WritePhoto(folder / "in/cut.jpg", 400, 300);
    std::vector<unsigned char> bytes = ReadBytes(folder / "in/cut.jpg");
    bytes.resize(bytes.size() / 2); // the header reads, the picture data ends early
    WriteBytes(folder / "in/cut.jpg", bytes);

    const ProgramResult run =
        RunProgram("--keep-tree --size 32x32 --report " + Quoted(folder / "report.jsonl") + " --out " +
                   Quoted(folder / "out") + " " + Quoted(folder / "in"));
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string script = folder / "read.py";
    const std::string python = R"(import base64, json, os, sys
report, photos, out = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
def path(record, name):
    if name + "_base64" in record:
        return base64.b64decode(record[name + "_base64"])
    return record[name].encode()
for line in open(report, encoding="utf-8"):
    r = json.loads(line)
    source = path(r, "source")
    written = r["status"] == "written"
    assert os.path.isfile(source), source
    assert r["bytes"] == (os.path.getsize(path(r, "output")) if written else 0), r
    assert isinstance(r["ms"], int) and r["ms"] >= 0, r
    assert (r["cause"] is None) == written and (r["reason_local"] is None) == written, r
    print(repr(os.path.relpath(source, photos)), r["status"], r["width"], r["height"], r["new_width"],
          r["new_height"], repr(os.path.relpath(path(r, "output"), out)), r["cause"])
)";
    WriteBytes(script, std::vector<unsigned char>(python.begin(), python.end()));
    const ProgramResult read = [&] {
        ProgramResult result;
        FILE* pipe = popen(("python3 " + Quoted(script) + " " + Quoted(folder / "report.jsonl") + " " +
                            Quoted(folder / "in") + " " + Quoted(folder / "out") + " 2>&1")
                               .c_str(),
                           "r");
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            result.out.append(buffer, n);
        result.status = WEXITSTATUS(pclose(pipe));
        return result;
    }();
    ASSERT_EQ(read.status, 0) << read.out;
    std::multiset<std::string> lines;
    std::istringstream text(read.out);
    for (std::string line; std::getline(text, line);)
        lines.insert(line);
    EXPECT_EQ(lines, (std::multiset<std::string>{
                         "b'a.jpg' written 80 60 32 24 b'a_n.jpg' None",
                         "b'cut.jpg' failed 400 300 32 24 b'cut_n.jpg' input",
                         "b'sub/a.png' written 30 60 16 32 b'sub/a_n.jpg' None",
                         "b'sub/pla\\xbf.jpg' written 40 40 32 32 b'sub/pla\\xbf_n.jpg' None",
                     }))
        << read.out;
    EXPECT_EQ(Image(folder / "out/sub/a_n.jpg").Width(), 16);
}

// A rerun into the photos' own folder (no --out), and the parts of a split job, take the earlier new files
// for no photos: the folder holds the files of one run.
TEST(CliProgram, ARerunInThePhotosFolderWritesTheFilesOfOneRun) {
    const TempFolder folder;
    fs::create_directories(folder / "in");
    for (int i = 0; i < 3; ++i)
        WritePhoto(folder / ("in/p" + std::to_string(i) + ".jpg"), 60 + i * 10, 50);
    ASSERT_EQ(RunProgram("--size 32x32 " + Quoted(folder / "in")).status, 0);
    if (!CarriesOutputMark(folder / "in/p0_n.jpg"))
        GTEST_SKIP() << "the new files carry no mark of their own in this build";
    const auto oneRun = FilesOf(folder / "in");
    EXPECT_EQ(oneRun.size(), 6u);
    for (const char* again : {"--skip-existing", "--shard 0/2", "--shard 1/2", ""}) {
        const ProgramResult run = RunProgram(std::string(again) + " --size 32x32 " + Quoted(folder / "in"));
        EXPECT_EQ(run.status, 0) << again << run.err;
        EXPECT_TRUE(FilesOf(folder / "in") == oneRun) << again;
    }
}

// A photo too large for the memory the program may take is reported as that, never as a damaged file
// that its owner might throw away.
TEST(CliProgram, LackOfMemoryIsNotADamagedPhoto) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#endif
    const TempFolder folder;
    // A progressive JPEG whose frame header says 16384 x 16384 pixels: libjpeg asks for all of its
    // coefficients (512 MB) before it reads the first scan, which the limit below refuses.
    const std::string path = folder / "huge.jpg";
    vips::VImage::black(16, 16).jpegsave(path.c_str(), vips::VImage::option()->set("interlace", true));
    std::vector<unsigned char> jpeg = ReadBytes(path);
    const unsigned char sof2[] = {0xFF, 0xC2};
    const auto frame = std::search(jpeg.begin(), jpeg.end(), std::begin(sof2), std::end(sof2));
    ASSERT_NE(frame, jpeg.end());
    for (const std::size_t at : {5, 7}) // height, then width
        frame[at] = 0x40, frame[at + 1] = 0x00;
    WriteBytes(path, jpeg);

    const TempFolder out;
    // In Polish, the words a user would read.
    const std::string command = "ulimit -v 400000; LC_ALL=C.UTF-8 LANGUAGE=pl exec '" +
                                std::string(ZORVANTA_CLI_PATH) + "' --size 100x100 --out " +
                                Quoted(out.Path().string()) + " " + Quoted(path) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 75) << output; // the machine's limit: another machine may have the memory
    EXPECT_NE(output.find("huge.jpg"), std::string::npos) << output;
    EXPECT_NE(output.find("za mało pamięci"), std::string::npos) << output;
    EXPECT_EQ(output.find("uszkodzony"), std::string::npos) << output;
    EXPECT_TRUE(out.Names().empty());
}
