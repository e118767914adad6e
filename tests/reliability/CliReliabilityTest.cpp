// The fixture set and the batch faults through the built zorvanta-cli program: no crash, no hang, each broken
// photo named on standard error with exit status 1, every readable one written correctly. The fixture set is
// checked in a run with one job, whose order of work is fixed; a run with two jobs must then give the same
// lines and the same bytes, so a difference that depends on how the jobs interleave is named as such.
#include "cli/CliPathList.h"
#include "imaging/OutputNaming.h"
#include "imaging/OutputWriter.h"
#include "tests/fixtures/FixtureSet.h"
#include "tests/reliability/FaultConditions.h"
#include "tests/reliability/ReliabilityHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vips/vips8>

using namespace zorvanta;
using namespace zorvanta::testing;
namespace fs = std::filesystem;

namespace {

constexpr int kTimeBound = 120; // seconds; far above a normal run of a few dozen small photos

// The program's run, or a skip while its pipeline is not wired to the photo list and the imaging layer.
#define RUN_CLI_OR_SKIP(run, ...)                                                                            \
    const ProgramRun run = RunProgram(CliProgram(), __VA_ARGS__);                                            \
    if (run.output.find("not wired yet") != std::string::npos)                                               \
        GTEST_SKIP() << "zorvanta-cli answers \"not wired yet\": its pipeline is not connected in this "     \
                        "build";

// The programs started from here speak English, whatever the locale of the tests.
void SpeakEnglish() {
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// The program in `folder`, its memory bounded, as a user's shell would start it: by a limit of its address
// space (ulimit -v), or under AddressSanitizer, whose shadow memory needs far more address space than any
// such limit, by the sanitizer's own limit of its resident memory (it ends the program with a signal).
ProgramRun RunWithinMemory(const std::string& folder, std::size_t megabytes,
                           const std::vector<std::string>& arguments) {
    const std::string bound =
        kAddressSanitizer
            ? "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}abort_on_error=1:hard_rss_limit_mb=" +
                  std::to_string(megabytes) + "\""
            : "ulimit -v " + std::to_string(megabytes * 1024);
    std::vector<std::string> shell = {"-c", "cd \"$1\" && " + bound + " && shift && exec \"$0\" \"$@\"",
                                      CliProgram(), folder};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    return RunProgram("/bin/bash", shell, kTimeBound);
}

bool Names(const std::string& output, const std::string& path) {
    return output.find("zorvanta-cli: " + path + ": ") != std::string::npos;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program's own lines, in their order; decoders may write lines of their own between them.
std::vector<std::string> OwnLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);)
        if (line.starts_with("zorvanta-cli: "))
            lines.push_back(line);
    return lines;
}

// Every file of the folder by name, with its bytes.
std::map<std::string, std::string> Files(const ScratchFolder& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : folder.Names())
        files[name] = ReadText(folder / name);
    return files;
}

TEST(CliReliability, FixtureSetInEveryFormat) {
    ScratchFolder sources("cli-fixtures");
    const std::vector<Fixture> fixtures = MakeFixtureSet(sources.Path().string());
    const struct {
        const char* option;
        OutputFormat format;
    } formats[] = {{"jpg", OutputFormat::Jpg},
                   {"bmp", OutputFormat::Bmp},
                   {"png", OutputFormat::Png},
                   {"gif", OutputFormat::Gif}};
    const auto arguments = [&](const char* format, const ScratchFolder& out, const char* jobs) {
        std::vector<std::string> list = {"--exact", "32x24", "--format",          format, "--jobs",
                                         jobs,      "--out", out.Path().string(), "--"};
        for (const Fixture& fixture : fixtures)
            list.push_back(sources / fixture.name);
        return list;
    };
    for (const auto& f : formats) {
        ScratchFolder out("cli-out");
        RUN_CLI_OR_SKIP(run, arguments(f.option, out, "1"), kTimeBound);
        ASSERT_FALSE(run.timedOut) << f.option;
        EXPECT_EQ(run.exitCode, 1) << f.option << ", signal " << run.signal << "\n" << run.output;
        std::set<std::string> expected;
        for (const Fixture& fixture : fixtures) {
            const std::string source = sources / fixture.name;
            const std::string what = fixture.name + " as " + f.option;
            EXPECT_EQ(Names(run.output, source), !fixture.renders) << what << "\n" << run.output;
            if (!fixture.renders)
                continue;
            const std::string output =
                ComposeOutputPath(source, "_n", AffixPosition::AtEnd, out.Path().string() + "/", f.format);
            expected.insert(fs::path(output).filename().string());
            const RenderResult back = ReadBack(output);
            ASSERT_TRUE(back.Ok()) << what << ": " << back.failure.value_or("");
            ASSERT_EQ(back.bitmap.Width(), 32) << what;
            ASSERT_EQ(back.bitmap.Height(), 24) << what;
            const int tolerance = fixture.tolerance + 16;
            EXPECT_LE(Distance(back.bitmap.At(16, 6), AsWritten(fixture.top, f.format)), tolerance)
                << what << std::hex << " top " << back.bitmap.At(16, 6);
            EXPECT_LE(Distance(back.bitmap.At(16, 18), AsWritten(fixture.bottom, f.format)), tolerance)
                << what << std::hex << " bottom " << back.bitmap.At(16, 18);
        }
        const std::vector<std::string> names = out.Names();
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected) << f.option;

        ScratchFolder parallelOut("cli-out-2");
        RUN_CLI_OR_SKIP(parallel, arguments(f.option, parallelOut, "2"), kTimeBound);
        ASSERT_FALSE(parallel.timedOut) << f.option << " with two jobs";
        EXPECT_EQ(parallel.exitCode, run.exitCode)
            << f.option << " with two jobs, signal " << parallel.signal << "\n"
            << parallel.output;
        EXPECT_EQ(OwnLines(parallel.output), OwnLines(run.output)) << f.option << " with two jobs";
        const std::map<std::string, std::string> one = Files(out), two = Files(parallelOut);
        EXPECT_EQ(parallelOut.Names(), names) << f.option << " with two jobs";
        for (const auto& [name, bytes] : one)
            EXPECT_TRUE(two.count(name) != 0 && two.at(name) == bytes)
                << name << " with two jobs differs from the file of one job";
    }
}

// Three photos with earlier files of their output names in `out`.
std::vector<std::string> PhotosWithEarlierFiles(const ScratchFolder& sources, const std::string& out) {
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        std::vector<unsigned char> raw(128 * 128 * 3);
        std::mt19937 random(17 + i); // noise, so that the PNG copies don't compress
        for (auto& v : raw)
            v = static_cast<unsigned char>(random());
        const std::string path = sources / ("photo" + std::to_string(i) + ".png");
        vips::VImage::new_from_memory(raw.data(), raw.size(), 128, 128, 3, VIPS_FORMAT_UCHAR)
            .pngsave(path.c_str());
        std::ofstream(out + "/photo" + std::to_string(i) + "_n.png") << "earlier";
        paths.push_back(path);
    }
    return paths;
}

TEST(CliReliability, ReadOnlyOutputFolder) {
    ScratchFolder sources("cli-src"), out("cli-ro");
    std::vector<std::string> arguments = {"--exact", "16x16", "--format", "png",
                                          "--jobs",  "2",     "--out",    out.Path().string()};
    for (const std::string& p : PhotosWithEarlierFiles(sources, out.Path().string()))
        arguments.push_back(p);
    MountGuard readOnly;
    const bool mounted = readOnly.MakeReadOnly(out.Path().string());
    if (!mounted) {
        if (geteuid() == 0)
            GTEST_SKIP() << "a read-only bind mount is not allowed here, and root ignores folder permissions";
        fs::permissions(out.Path(), fs::perms(0555));
    }
    SpeakEnglish();
    RUN_CLI_OR_SKIP(run, arguments, kTimeBound);
    ASSERT_FALSE(run.timedOut);
    // A read-only file system is the machine's fault, said as such: a run elsewhere may succeed.
    EXPECT_EQ(run.exitCode, mounted ? 75 : 1) << run.output;
    for (std::size_t i = 8; i < arguments.size(); ++i)
        EXPECT_NE(
            run.output.find(arguments[i] + ": " +
                            (mounted ? "read-only file system" : "no permission to write the output file")),
            std::string::npos)
            << run.output;
    EXPECT_EQ(out.Names().size(), 3u);
    for (const std::string& name : out.Names())
        EXPECT_EQ(ReadText(out / name), "earlier") << name;
}

TEST(CliReliability, FullDisc) {
    SpeakEnglish();
    ScratchFolder sources("cli-src"), out("cli-full");
    MountGuard tmpfs;
    const bool mounted = tmpfs.MountTmpfs(out.Path().string(), 64 * 1024);
    std::vector<std::string> arguments = {"--exact", "128x128", "--format", "png",
                                          "--jobs",  "2",       "--out",    out.Path().string()};
    const std::vector<std::string> photos = PhotosWithEarlierFiles(sources, out.Path().string());
    arguments.insert(arguments.end(), photos.begin(), photos.end());
    // Each copy is about 48 KiB: the tmpfs takes one at most; a 4 KiB file size limit takes none.
    RUN_CLI_OR_SKIP(run, arguments, kTimeBound, mounted ? 0 : 4096);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 75) << run.output; // the machine's fault: a run elsewhere may succeed
    int failed = 0;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const std::string output = out / ("photo" + std::to_string(i) + "_n.png");
        if (Names(run.output, photos[i])) {
            ++failed;
            EXPECT_EQ(ReadText(output), "earlier") << output;
            EXPECT_NE(run.output.find(
                          photos[i] + ": " +
                          DescribeWriteFailure(mounted ? Status::InsufficientSpace : Status::FileTooLarge)),
                      std::string::npos)
                << run.output;
        } else {
            EXPECT_EQ(ReadImageHeader(output).width, 128) << output;
        }
    }
    EXPECT_GE(failed, 2);
    EXPECT_EQ(out.Names().size(), 3u) << "a partial or temporary file remains";
}

// A --files-from list is read as a stream: 512 MiB of NUL bytes (endless empty entries) or of one entry
// without an end goes through a program limited to 256 MB, which ends normally and names what it found.
TEST(CliReliability, ListsBeyondTheMemoryAreReadAsAStream) {
    SpeakEnglish();
    ScratchFolder folder("cli-list");
    const std::string zeros = folder / "zeros";
    std::ofstream(zeros).close();
    fs::resize_file(zeros, std::uintmax_t{512} << 20); // sparse: no disc space taken
    const ProgramRun nul = RunWithinMemory(folder.Path().string(), 256, {"--files-from", zeros, "--null"});
    ASSERT_FALSE(nul.timedOut);
    EXPECT_EQ(nul.exitCode, 1) << "signal " << nul.signal << "\n" << nul.output;
    EXPECT_EQ(OwnLines(nul.output), std::vector<std::string>{"zorvanta-cli: No photo found."});

    const ProgramRun line = RunWithinMemory(folder.Path().string(), 256, {"--files-from", zeros});
    ASSERT_FALSE(line.timedOut);
    EXPECT_EQ(line.exitCode, 1) << "signal " << line.signal << "\n" << line.output.substr(0, 1000);
    std::string start;
    for (std::size_t i = 0; i < kWrongEntryShown; ++i)
        start += "\\x00";
    EXPECT_EQ(OwnLines(line.output),
              std::vector<std::string>{"zorvanta-cli: " + start +
                                       "...: the list's entry is longer than the longest "
                                       "path the system takes"});
}

// Random bytes as a list of lines (head -c of /dev/urandom): every entry that names nothing, or can't be a
// path, is reported on a line of its own, none can forge another line, and no control byte of a name reaches
// the terminal.
TEST(CliReliability, ARandomListGivesOneSafeLinePerEntry) {
    SpeakEnglish();
    ScratchFolder folder("cli-random");
    std::mt19937 random(2024);
    std::string bytes(4 << 20, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    for (const std::size_t at : {100'000u, 2'000'000u}) // two entries longer than a path
        std::replace(bytes.begin() + at, bytes.begin() + at + 3 * kMaxPathBytes, '\n', 'x');
    const std::string list = folder / "list";
    std::ofstream(list, std::ios::binary) << bytes;

    fs::create_directories(folder / "empty");
    std::size_t expected = 0;
    std::istringstream entries(bytes);
    for (std::string entry; std::getline(entries, entry);) {
        if (!entry.empty() && entry.back() == '\r')
            entry.pop_back();
        std::error_code error;
        if (entry.empty() || entry == "." || entry == "..") // the empty folder it runs in, the scratch folder
            continue;
        const bool wrong = entry.size() > kMaxPathBytes || entry.find('\0') != std::string::npos;
        ASSERT_TRUE(wrong || !fs::exists(folder.Path() / "empty" / entry, error))
            << "the random list names a real file (" << ::testing::PrintToString(entry)
            << "); take another seed";
        ++expected;
    }
    const ProgramRun run = RunWithinMemory(folder / "empty", 256, {"--files-from", list});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1) << "signal " << run.signal;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < run.output.size(); at = run.output.find('\n', at) + 1, ++lines)
        ASSERT_EQ(run.output.compare(at, 14, "zorvanta-cli: "), 0) << "line " << lines;
    EXPECT_EQ(lines, expected);
    for (const char byte : run.output)
        ASSERT_TRUE((static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7f) || byte == '\n')
            << "control byte " << int(static_cast<unsigned char>(byte));
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), static_cast<long>(expected));
}

} // namespace
