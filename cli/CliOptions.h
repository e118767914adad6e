#pragma once

#include "cli/CliShard.h"
#include "imaging/OutputNaming.h"
#include "imaging/Rendering.h"
#include "sizing/SizeRules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvanta {

// Which rule gives each photo its new size: --size (box-fit keeping proportions), --exact, --percent.
enum class CliSizeMode { BoxFit, ExactBox, Percent };

// The command line's settings; the defaults are the main window's.
struct CliOptions {
    CliSizeMode sizeMode = CliSizeMode::BoxFit;
    // --size / --exact, each at least 1; nothing for the side that --size W or --size xH leaves out (no
    // limit)
    std::optional<std::int32_t> targetWidth = 100;
    std::optional<std::int32_t> targetHeight = 100;
    double widthPercent = 100.0; // --percent, always above 0
    double heightPercent = 100.0;
    ResizeLimit sizeLimit = ResizeLimit::None; // --size WxH> (shrink only) or WxH< (enlarge only)
    ScalingMethod method = ScalingMethod::Bicubic;
    bool gray = false;
    OutputFormat format = OutputFormat::Jpg;
    int quality = 90; // 1..100, used by JPG only
    std::string affix = "_n";
    AffixPosition affixAt = AffixPosition::AtEnd;
    std::string outputFolder;          // ends with '/'; empty: the first photo's folder
    bool keepMetadata = false;         // copy EXIF, XMP and IPTC into JPG and PNG files
    bool lossless = false;             // the lossless choice of a format that has one (WebP, AVIF, JPEG XL)
    bool shrinkOnly = false;           // a photo already within the new size keeps its own size
    bool keepTree = false;             // a photo found in a walked folder keeps its path below that folder
    bool keepDate = false;             // the new file takes the source's modification time
    std::optional<std::string> report; // --report: the JSON Lines report's file, "-" for standard output
    bool dryRun = false;
    unsigned jobs = 0; // 0: one per core
    bool skipExisting = false;
    CliShard shard;
    std::optional<std::string> filesFrom; // the path list's file, "-" for standard input
    bool nullSeparated = false;           // the list's paths end with NUL bytes, not line ends
    std::vector<std::string> paths;
};

enum class CliParseOutcome { Run, Help, Version, UsageError };

struct CliParseResult {
    CliParseOutcome outcome = CliParseOutcome::Run;
    CliOptions options;
    std::string error; // the message of a usage error
};

// Parses the arguments that follow the program name, with getopt_long: GNU conventions, so "--name value"
// and "--name=value", a long option shortened to any unique beginning ("--dry" for --dry-run), "-s 800x600"
// and "-s800x600", bundled flags ("-gn"); paths and options in any order, paths kept in theirs; "--" ends the
// options, so that a file whose name starts with a dash can be given, and "-" alone is a path. Usage errors
// are in the user's language. Not reentrant (getopt_long's state is global).
CliParseResult ParseCliArguments(const std::vector<std::string>& arguments);

// The new size of a w x h photo by the options: their rule (box-fit as when the window adds a photo, a side
// left out being no limit; exact box; percent), a side below one pixel made one pixel (unlike the window),
// and their limit (--shrink-only, a --size ending in > or <).
NewSize NewSizeByOptions(std::uint32_t w, std::uint32_t h, const CliOptions& options);

// What --help prints, in the user's language.
std::string CliHelpText();

// What --version prints: "zorvanta-cli (Zorvanta) " with the version (VersionText), no line end.
std::string CliVersionText();

} // namespace zorvanta
