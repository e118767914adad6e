#include "cli/CliOptions.h"

#include "program/ProgramConstants.h"
#include "i18n/Translation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <getopt.h>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

namespace zorvanta {
namespace {

// What getopt_long returns for each option: the short letter where there is one.
enum OptionId : int {
    kSize = 's',
    kExact = 'e',
    kPercent = 'p',
    kMethod = 'm',
    kGray = 'g',
    kFormat = 'f',
    kQuality = 'q',
    kAffix = 'a',
    kOut = 'o',
    kJobs = 'j',
    kDryRun = 'n',
    kVersion = 'V',
    kHelp = 'h',
    kShrinkOnly = 256,
    kAffixAt,
    kLossless,
    kKeepMetadata,
    kKeepTree,
    kKeepDate,
    kReport,
    kSkipExisting,
    kShard,
    kFilesFrom,
    kNull,
};

struct OptionInfo {
    OptionId id;
    const char* name;     // without the dashes
    const char* argument; // the value's name in --help (a message or a plain text), nullptr for a flag
    const char* help;     // the message of --help; a line end starts a line of the description column
};

struct OptionGroup {
    const char* title;
    std::vector<OptionInfo> options;
};

const std::vector<OptionGroup>& OptionGroups() {
    static const std::vector<OptionGroup> groups = {
        {N_("Size (one of --size, --exact and --percent; by default --size 100x100):"),
         {
             {kSize, "size", N_("SIZE"),
              N_("fit into a box, keeping proportions; SIZE is one of\n"
                 "  WxH   a box of W by H pixels\n"
                 "  W     W pixels wide, any height\n"
                 "  xH    H pixels high, any width\n"
                 "  WxH>  only a photo larger than the box on either\n"
                 "        side, made smaller (also W> and xH>)\n"
                 "  WxH<  only a photo smaller than the box on both\n"
                 "        sides, made larger (also W< and xH<)\n"
                 "  WxH!  exactly W by H pixels, as --exact\n"
                 "  P%    P percent of the photo, as --percent P\n"
                 "        (PxQ%: P of the width and Q of the height)")},
             {kExact, "exact", N_("WxH"), N_("exactly this size")},
             {kPercent, "percent", "P[xQ]",
              N_("percent of the photo (P for both sides, or P of the\n"
                 "width and Q of the height)")},
             {kShrinkOnly, "shrink-only", nullptr,
              N_("never makes a photo larger: a photo that the size\n"
                 "would make larger on either side keeps its own size\n"
                 "(with every size option; --size WxH> is --size WxH\n"
                 "--shrink-only)")},
         }},
        {N_("Image:"),
         {
             {kMethod, "method", "M", N_("nearest, bilinear or bicubic (default bicubic)")},
             {kGray, "gray", nullptr, N_("in shades of gray")},
         }},
        {N_("New files:"),
         {
             {kFormat, "format", "F",
              N_("jpg (or jpeg), png, bmp, gif, tif, webp, avif or jxl\n"
                 "(default jpg)")},
             {kQuality, "quality", "N",
              N_("quality of JPG, WebP, AVIF and JPEG XL, from 1 to\n"
                 "100 (default 90)")},
             {kLossless, "lossless", nullptr,
              N_("the lossless kind of a format that has one (webp,\n"
                 "avif, jxl)")},
             {kAffix, "affix", N_("TEXT"), N_("affix of the new files' names (default _n), without /")},
             {kAffixAt, "affix-at", "end|start",
              N_("the affix at the end or at the start of the name\n"
                 "(default end)")},
             {kOut, "out", N_("FOLDER"), N_("folder of the new files (default the first photo's)")},
             {kKeepTree, "keep-tree", nullptr,
              N_("a photo found in a folder keeps its path below that\n"
                 "folder under --out (folders made as needed, never\n"
                 "through a link); needs --out")},
             {kKeepDate, "keep-date", nullptr,
              N_("the new file takes the photo's modification time\n"
                 "(default: the time it is written)")},
             {kKeepMetadata, "keep-metadata", nullptr,
              N_("copies the photo's EXIF (date, camera, exposure,\n"
                 "GPS), XMP and IPTC metadata into jpg and png files,\n"
                 "EXIF and XMP into webp, XMP into tif, with\n"
                 "orientation 1 and without the thumbnail (by default\n"
                 "nothing is copied)")},
         }},
        {N_("Run:"),
         {
             {kDryRun, "dry-run", nullptr,
              N_("writes nothing; prints for every photo\n"
                 "SOURCE<TAB>WxH<TAB>NEW_WxNEW_H<TAB>NEW_FILE\n"
                 "(in the paths a tab, line feed, carriage return and\n"
                 "\\ are written as \\t, \\n, \\r and \\\\, other control\n"
                 "characters and bytes that are not UTF-8 as \\xHH);\n"
                 "a photo that would not be written has a fifth field,\n"
                 "the reason")},
             {kJobs, "jobs", "N", N_("number of threads (default one per core)")},
             {kSkipExisting, "skip-existing", nullptr,
              N_("passes over a photo whose new file exists already (a\n"
                 "stopped job run again does only the rest; a new file\n"
                 "is written whole or not at all)")},
             {kShard, "shard", "K/N",
              N_("does only part K of N (K from 0 to N-1): N runs,\n"
                 "K = 0..N-1, on many machines too, do every photo\n"
                 "exactly once and give the files of one run")},
             {kReport, "report", N_("FILE"),
              N_("writes a report of the run as JSON Lines into FILE\n"
                 "(- is standard output, instead of the --dry-run\n"
                 "lines): one object a photo with source, width,\n"
                 "height, new_width, new_height, output, status\n"
                 "(written, skipped, failed, planned), reason (in\n"
                 "English), reason_local, cause (input, machine),\n"
                 "bytes, ms; a path that is not UTF-8 also byte for\n"
                 "byte in source_base64 and output_base64")},
         }},
        {N_("List of photos:"),
         {
             {kFilesFrom, "files-from", N_("FILE"),
              N_("adds the paths of a list (- is standard input), one\n"
                 "a line (without a closing CR), after those of the\n"
                 "command line; an entry longer than the longest path\n"
                 "(4095 bytes) is reported")},
             {kNull, "null", nullptr, N_("the list's paths end with a NUL byte (find -print0)")},
         }},
        {N_("Other:"),
         {
             {kVersion, "version", nullptr, N_("the program's name and version")},
             {kHelp, "help", nullptr, N_("this help")},
         }},
    };
    return groups;
}

const OptionInfo* FindOption(int id) {
    for (const OptionGroup& group : OptionGroups())
        for (const OptionInfo& option : group.options)
            if (option.id == id)
                return &option;
    return nullptr;
}

std::string LongName(int id) {
    return std::string("--") + FindOption(id)->name;
}

// Whole decimal digits only: no sign, no spaces, no exponent.
std::optional<long long> ParseWhole(std::string_view text, long long lowest, long long highest) {
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// A positive percentage; a decimal comma is taken like a point.
std::optional<double> ParsePercent(std::string_view text) {
    if (text.empty() ||
        ((text.front() < '0' || text.front() > '9') && text.front() != '.' && text.front() != ','))
        return std::nullopt;
    std::string withPoint(text);
    for (char& c : withPoint)
        if (c == ',')
            c = '.';
    double value = 0;
    const auto [end, error] = std::from_chars(withPoint.data(), withPoint.data() + withPoint.size(), value,
                                              std::chars_format::fixed);
    if (error != std::errc() || end != withPoint.data() + withPoint.size() || !std::isfinite(value) ||
        value <= 0)
        return std::nullopt;
    return value;
}

// Splits "AxB" (or "AXB") at its one 'x'.
std::optional<std::pair<std::string_view, std::string_view>> SplitPair(std::string_view text) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos || text.find_first_of("xX", x + 1) != std::string_view::npos)
        return std::nullopt;
    return std::pair{text.substr(0, x), text.substr(x + 1)};
}

// "P" or "PxQ": the width's and the height's percentage.
std::optional<std::pair<double, double>> ParsePercentPair(std::string_view text) {
    const auto pair = SplitPair(text);
    const auto width = ParsePercent(pair ? pair->first : text);
    const auto height = pair ? ParsePercent(pair->second) : width;
    if (!width || !height)
        return std::nullopt;
    return std::pair{*width, *height};
}

constexpr long long kMaxSide = std::numeric_limits<std::int32_t>::max();

// "WxH" with both sides from 1.
std::optional<std::pair<std::int32_t, std::int32_t>> ParseBox(std::string_view text) {
    const auto pair = SplitPair(text);
    const auto width = pair ? ParseWhole(pair->first, 1, kMaxSide) : std::nullopt;
    const auto height = pair ? ParseWhole(pair->second, 1, kMaxSide) : std::nullopt;
    if (!width || !height)
        return std::nullopt;
    return std::pair{static_cast<std::int32_t>(*width), static_cast<std::int32_t>(*height)};
}

// The rule of --exact WxH and of --percent P[xQ].
void SetExactBox(CliOptions& options, std::pair<std::int32_t, std::int32_t> box) {
    options.sizeMode = CliSizeMode::ExactBox;
    std::tie(options.targetWidth, options.targetHeight) = box;
    options.sizeLimit = ResizeLimit::None;
}

void SetPercent(CliOptions& options, std::pair<double, double> percent) {
    options.sizeMode = CliSizeMode::Percent;
    std::tie(options.widthPercent, options.heightPercent) = percent;
    options.sizeLimit = ResizeLimit::None;
}

// The value of --size: W, xH or WxH, each optionally followed by '>' (shrink only) or '<' (enlarge only);
// WxH! (exact box); P% or PxQ% (percent). Sets the options' rule and nothing else when it is one of these.
bool ParseSize(std::string_view text, CliOptions& options) {
    if (text.ends_with('%')) {
        const auto percent = ParsePercentPair(text.substr(0, text.size() - 1));
        if (percent)
            SetPercent(options, *percent);
        return percent.has_value();
    }
    const char suffix = text.empty() ? '\0' : text.back();
    if (suffix == '!') {
        const auto box = ParseBox(text.substr(0, text.size() - 1));
        if (box)
            SetExactBox(options, *box);
        return box.has_value();
    }
    const ResizeLimit limit = suffix == '>'   ? ResizeLimit::ShrinkOnly
                              : suffix == '<' ? ResizeLimit::EnlargeOnly
                                              : ResizeLimit::None;
    if (limit != ResizeLimit::None)
        text.remove_suffix(1);
    const auto pair = SplitPair(text);
    const std::string_view widthText = pair ? pair->first : text;
    // A side left out is no limit, but one side must be given: "x600" and "800", not "x" or "".
    const auto width = widthText.empty() ? std::nullopt : ParseWhole(widthText, 1, kMaxSide);
    const auto height = pair ? ParseWhole(pair->second, 1, kMaxSide) : std::nullopt;
    if ((!widthText.empty() && !width) || (pair && !height) || (!width && !height))
        return false;
    options.sizeMode = CliSizeMode::BoxFit;
    options.targetWidth = width ? std::optional(static_cast<std::int32_t>(*width)) : std::nullopt;
    options.targetHeight = height ? std::optional(static_cast<std::int32_t>(*height)) : std::nullopt;
    options.sizeLimit = limit;
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

CliParseResult UsageError(std::string message) {
    CliParseResult result;
    result.outcome = CliParseOutcome::UsageError;
    result.error = std::move(message);
    return result;
}

// "Wrong ...: "VALUE". ...": a message whose one %s is the value as typed.
CliParseResult WrongValue(const char* message, std::string_view value) {
    return UsageError(Fill(Tr(message), {value}));
}

// The message for a long option that getopt_long did not take: unknown, or the beginning of several.
CliParseResult UnknownLongOption(std::string_view argument) {
    const std::string_view typed = argument.substr(2, argument.find('=') - 2);
    std::string candidates;
    for (const OptionGroup& group : OptionGroups())
        for (const OptionInfo& option : group.options)
            if (std::string_view(option.name).starts_with(typed))
                candidates += (candidates.empty() ? "--" : ", --") + std::string(option.name);
    if (candidates.find(',') != std::string::npos)
        return UsageError(Fill(Tr(N_("Option --%s is ambiguous: %s.")), {typed, candidates}));
    return UsageError(Fill(Tr(N_("Unknown option: %s.")), {argument.substr(0, argument.find('='))}));
}

} // namespace

CliParseResult ParseCliArguments(const std::vector<std::string>& arguments) {
    std::vector<option> longOptions;
    std::string shortOptions = "-:"; // '-': paths come back in order; ':': a missing value is told apart
    for (const OptionGroup& group : OptionGroups()) {
        for (const OptionInfo& info : group.options) {
            longOptions.push_back(
                {info.name, info.argument ? required_argument : no_argument, nullptr, info.id});
            if (info.id < 256)
                shortOptions += std::string(1, static_cast<char>(info.id)) + (info.argument ? ":" : "");
        }
    }
    longOptions.push_back({});
    std::vector<std::string> copies = arguments; // getopt_long takes writable strings
    std::vector<char*> argv = {const_cast<char*>("zorvanta-cli")};
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    CliParseResult result;
    CliOptions& options = result.options;
    int sizeOption = 0; // the size option given, so that two different ones are refused
    opterr = 0;         // the messages are ours, in the user's language
    optind = 0;         // a fresh start for every call
    for (;;) {
        const int id = getopt_long(static_cast<int>(argv.size() - 1), argv.data(), shortOptions.c_str(),
                                   longOptions.data(), nullptr);
        if (id == -1)
            break;
        const std::string value = optarg != nullptr ? optarg : "";
        switch (id) {
        case 1: // a path among the options
            options.paths.push_back(value);
            continue;
        case ':':
            return UsageError(Fill(Tr(N_("Option %s needs a value.")), {LongName(optopt)}));
        case '?': {
            if (FindOption(optopt) != nullptr) // a flag given a value: --gray=yes
                return UsageError(Fill(Tr(N_("Option %s takes no value.")), {LongName(optopt)}));
            if (optopt != 0)
                return UsageError(
                    Fill(Tr(N_("Unknown option: %s.")), {std::string("-") + static_cast<char>(optopt)}));
            return UnknownLongOption(argv[optind - 1]);
        }
        case kHelp:
            result.outcome = CliParseOutcome::Help;
            return result;
        case kVersion:
            result.outcome = CliParseOutcome::Version;
            return result;
        case kSize:
        case kExact:
        case kPercent:
            if (sizeOption != 0 && sizeOption != id)
                return UsageError(Fill(Tr(N_("Options %s and %s exclude each other: give one size.")),
                                       {LongName(sizeOption), LongName(id)}));
            sizeOption = id;
            break;
        default:
            break;
        }

        switch (id) {
        case kSize:
            if (!ParseSize(value, options))
                return WrongValue(N_("Wrong size in --size: \"%s\". Give W, xH or WxH in pixels, optionally "
                                     "followed by > (only shrink), < (only enlarge) or ! (exactly), or P%, "
                                     "e.g. 800x600 or 800x600>."),
                                  value);
            break;
        case kExact: {
            const auto box = ParseBox(value);
            if (!box)
                return WrongValue(
                    N_("Wrong size in --exact: \"%s\". Give WIDTHxHEIGHT in pixels, e.g. 800x600."), value);
            SetExactBox(options, *box);
            break;
        }
        case kPercent: {
            const auto percent = ParsePercentPair(value);
            if (!percent)
                return WrongValue(N_("Wrong percentage in --percent: \"%s\". Give a number above 0 or two, "
                                     "e.g. 50 or 25x50."),
                                  value);
            SetPercent(options, *percent);
            break;
        }
        case kShrinkOnly:
            options.shrinkOnly = true;
            break;
        case kMethod: {
            const std::string method = Lower(value);
            if (method == "nearest")
                options.method = ScalingMethod::Nearest;
            else if (method == "bilinear")
                options.method = ScalingMethod::Bilinear;
            else if (method == "bicubic")
                options.method = ScalingMethod::Bicubic;
            else
                return WrongValue(
                    N_("Unknown scaling method: \"%s\". Available: nearest, bilinear, bicubic."), value);
            break;
        }
        case kGray:
            options.gray = true;
            break;
        case kFormat: {
            const std::string format = Lower(value);
            if (format == "jpg" || format == "jpeg")
                options.format = OutputFormat::Jpg;
            else if (format == "bmp")
                options.format = OutputFormat::Bmp;
            else if (format == "png")
                options.format = OutputFormat::Png;
            else if (format == "gif")
                options.format = OutputFormat::Gif;
            else if (format == "tif" || format == "tiff")
                options.format = OutputFormat::Tif;
            else if (format == "webp")
                options.format = OutputFormat::Webp;
            else if (format == "avif")
                options.format = OutputFormat::Avif;
            else if (format == "jxl")
                options.format = OutputFormat::Jxl;
            else
                return WrongValue(
                    N_("Unknown format: \"%s\". Available: jpg, jpeg, png, bmp, gif, tif, tiff, webp, avif, jxl."),
                    value);
            break;
        }
        case kQuality: {
            const auto quality = ParseWhole(value, 1, 100);
            if (!quality)
                return WrongValue(N_("Wrong quality: \"%s\". Give a number from 1 to 100."), value);
            options.quality = static_cast<int>(*quality);
            break;
        }
        case kLossless:
            options.lossless = true;
            break;
        case kAffix:
            // The window refuses an empty affix the same way: the new files would take the photos' own names.
            if (value.empty())
                return UsageError(Tr(N_("No affix set for the names of the new files")));
            // With a slash the new file would leave the output folder ("../", "sub/").
            if (value.find('/') != std::string::npos)
                return WrongValue(N_("The affix \"%s\" holds a /: the new files must stay in their folder."),
                                  value);
            options.affix = value;
            break;
        case kAffixAt: {
            const std::string at = Lower(value);
            if (at == "end")
                options.affixAt = AffixPosition::AtEnd;
            else if (at == "start")
                options.affixAt = AffixPosition::AtStart;
            else
                return WrongValue(N_("Wrong affix position: \"%s\". Available: end, start."), value);
            break;
        }
        case kOut:
            if (value.empty())
                return UsageError(Tr(N_("Option --out needs a folder.")));
            options.outputFolder = value.back() == '/' ? value : value + '/';
            break;
        case kKeepTree:
            options.keepTree = true;
            break;
        case kKeepDate:
            options.keepDate = true;
            break;
        case kKeepMetadata:
            options.keepMetadata = true;
            break;
        case kDryRun:
            options.dryRun = true;
            break;
        case kJobs: {
            const auto jobs = ParseWhole(value, 1, 1024);
            if (!jobs)
                return WrongValue(N_("Wrong number of threads: \"%s\". Give a number from 1 to 1024."),
                                  value);
            options.jobs = static_cast<unsigned>(*jobs);
            break;
        }
        case kSkipExisting:
            options.skipExisting = true;
            break;
        case kShard: {
            const std::size_t slash = value.find('/');
            const std::string_view text(value);
            const auto count =
                slash == std::string::npos ? std::nullopt : ParseWhole(text.substr(slash + 1), 1, UINT32_MAX);
            const auto index = count ? ParseWhole(text.substr(0, slash), 0, *count - 1) : std::nullopt;
            if (!index)
                return WrongValue(
                    N_("Wrong part in --shard: \"%s\". Give K/N, where N is the number of parts "
                       "and K from 0 to N-1, e.g. 0/3."),
                    value);
            options.shard = {static_cast<std::uint32_t>(*index), static_cast<std::uint32_t>(*count)};
            break;
        }
        case kReport:
            if (value.empty())
                return UsageError(Tr(N_("Option --report needs a file (- is standard output).")));
            options.report = value;
            break;
        case kFilesFrom:
            if (value.empty())
                return UsageError(Tr(N_("Option --files-from needs a file (- is standard input).")));
            options.filesFrom = value;
            break;
        case kNull:
            options.nullSeparated = true;
            break;
        }
    }
    // What follows "--" is paths only.
    for (std::size_t i = static_cast<std::size_t>(optind); i + 1 < argv.size(); ++i)
        options.paths.push_back(argv[i]);

    if (options.shrinkOnly && options.sizeLimit == ResizeLimit::EnlargeOnly)
        return UsageError(Tr(N_("--shrink-only and a size ending in < (only enlarge) exclude each other.")));
    if (options.nullSeparated && !options.filesFrom)
        return UsageError(Tr(N_("Option --null works only together with --files-from.")));
    if (options.paths.empty() && !options.filesFrom)
        return UsageError(Tr(N_("No photo or folder given.")));
    return result;
}

NewSize NewSizeByOptions(std::uint32_t w, std::uint32_t h, const CliOptions& options) {
    NewSize ruled;
    switch (options.sizeMode) {
    case CliSizeMode::BoxFit:
        ruled = BoxFitRule(w, h, options.targetWidth, options.targetHeight);
        break;
    case CliSizeMode::ExactBox:
        ruled = ExactBoxRule(options.targetWidth.value_or(0), options.targetHeight.value_or(0));
        break;
    case CliSizeMode::Percent:
        ruled = PercentRule(w, h, options.widthPercent, options.heightPercent);
        break;
    }
    // A side that the rule makes smaller than one pixel (a 20000 x 150 panorama at --size 100) is one pixel,
    // as in the other command-line tools.
    ruled.width = std::max(ruled.width, 1);
    ruled.height = std::max(ruled.height, 1);
    return LimitNewSize(ruled, w, h, options.shrinkOnly ? ResizeLimit::ShrinkOnly : options.sizeLimit);
}

std::string CliHelpText() {
    // Texts are measured in characters, not bytes, so that a Polish column lines up too.
    const auto width = [](std::string_view text) {
        std::size_t characters = 0;
        for (const char c : text)
            characters += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
        return characters;
    };
    constexpr std::size_t kColumn = 24;
    const std::string indent(kColumn, ' ');
    const auto entry = [&](std::string left, const std::string& description) {
        left += width(left) + 2 <= kColumn ? std::string(kColumn - width(left), ' ') : '\n' + indent;
        for (std::size_t at = 0, end = 0; end != std::string::npos; at = end + 1) {
            end = description.find('\n', at);
            left += (at == 0 ? "" : indent) + description.substr(at, end - at) + '\n';
        }
        return left;
    };

    std::string text =
        Tr(N_("Usage: zorvanta-cli [OPTION]... [--] PATH...\n"
              "Writes every photo at a new size as a new file. PATH is a photo (bmp, jpg, jpeg,\n"
              "tif, tiff, png, gif, heic, heif, avif, webp, jxl) or a folder, searched with its\n"
              "subfolders. A photo with a colour profile is converted to sRGB. A new file has\n"
              "the photo's resolution (dpi), or 96 dpi when the photo states none.\n"));
    for (const OptionGroup& group : OptionGroups()) {
        text += '\n' + Tr(group.title) + '\n';
        for (const OptionInfo& option : group.options) {
            std::string left = option.id < 256 ? std::string("  -") + static_cast<char>(option.id) + ", --"
                                               : std::string("      --");
            left += option.name;
            if (option.argument != nullptr)
                left += ' ' + Tr(option.argument);
            text += entry(left, Tr(option.help));
        }
    }
    text += entry("      --", Tr(N_("end of the options (for a file whose name starts with -)")));
    text += '\n' + Tr(N_("A long option may be shortened to any beginning that is its own (--dry for\n"
                         "--dry-run); a short option's value may follow it at once (-s800x600), and flags\n"
                         "may go together (-gn).\n"
                         "\n"
                         "Exit status: 0 when every photo was written, 1 when one was not through its own\n"
                         "fault (unreadable, damaged, its new file's name taken; the reason on standard\n"
                         "error), 75 when one was not through the machine's fault (full disc, file size\n"
                         "limit, I/O error, out of memory, the report not written; a run on another\n"
                         "machine may succeed), 2 for a wrong call (nothing is written then), 128 + the\n"
                         "signal when stopped by SIGTERM, SIGINT or SIGHUP. A skipped photo is no failure.\n"
                         "When two photos give the same new file, the first writes it and the later one\n"
                         "fails. Into a pipe go only failures and the --dry-run lines (or the report of\n"
                         "--report -); on a terminal also a progress line and a summary (written, skipped,\n"
                         "not written). Messages are in Polish under a Polish locale (LANGUAGE, LC_ALL,\n"
                         "LC_MESSAGES, LANG), in English otherwise.\n"));
    return text;
}

std::string CliVersionText() {
    return std::string("zorvanta-cli (") + ProductName + ") " + VersionText;
}

} // namespace zorvanta
