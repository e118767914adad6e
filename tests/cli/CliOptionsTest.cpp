#include "cli/CliOptions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>

using namespace zorvanta;

namespace {

CliParseResult Parse(std::vector<std::string> arguments) {
    return ParseCliArguments(arguments);
}

} // namespace

TEST(CliOptions, DefaultsAreTheWindowsOwn) {
    const CliParseResult result = Parse({"a.jpg"});
    ASSERT_EQ(result.outcome, CliParseOutcome::Run);
    const CliOptions& o = result.options;
    EXPECT_EQ(o.sizeMode, CliSizeMode::BoxFit);
    EXPECT_EQ(o.targetWidth, 100);
    EXPECT_EQ(o.targetHeight, 100);
    EXPECT_EQ(o.method, ScalingMethod::Bicubic);
    EXPECT_FALSE(o.gray);
    EXPECT_EQ(o.format, OutputFormat::Jpg);
    EXPECT_EQ(o.quality, 90);
    EXPECT_EQ(o.affix, "_n");
    EXPECT_EQ(o.affixAt, AffixPosition::AtEnd);
    EXPECT_EQ(o.outputFolder, "");
    EXPECT_FALSE(o.dryRun);
    EXPECT_EQ(o.jobs, 0u);
    EXPECT_EQ(o.paths, std::vector<std::string>{"a.jpg"});
}

TEST(CliOptions, ReadsEveryOptionInBothForms) {
    const CliParseResult result = Parse({"--exact", "800x600", "--method=nearest", "--gray", "one.png",
                                         "--format", "GIF", "--quality=1", "--affix", " mały", "--affix-at",
                                         "start", "--out=/tmp/out", "--dry-run", "--jobs", "3", "dir"});
    ASSERT_EQ(result.outcome, CliParseOutcome::Run) << result.error;
    const CliOptions& o = result.options;
    EXPECT_EQ(o.sizeMode, CliSizeMode::ExactBox);
    EXPECT_EQ(o.targetWidth, 800);
    EXPECT_EQ(o.targetHeight, 600);
    EXPECT_EQ(o.method, ScalingMethod::Nearest);
    EXPECT_TRUE(o.gray);
    EXPECT_EQ(o.format, OutputFormat::Gif);
    EXPECT_EQ(o.quality, 1);
    EXPECT_EQ(o.affix, " mały"); // used exactly as typed
    EXPECT_EQ(o.affixAt, AffixPosition::AtStart);
    EXPECT_EQ(o.outputFolder, "/tmp/out/");
    EXPECT_TRUE(o.dryRun);
    EXPECT_EQ(o.jobs, 3u);
    EXPECT_EQ(o.paths, (std::vector<std::string>{"one.png", "dir"}));
}

TEST(CliOptions, SizeRules) {
    struct Case {
        std::vector<std::string> arguments;
        CliSizeMode mode;
        int width, height;
        double widthPercent, heightPercent;
    };
    const std::vector<Case> cases = {
        {{"--size", "1024X768"}, CliSizeMode::BoxFit, 1024, 768, 100, 100},
        {{"--size", "2147483647x1"}, CliSizeMode::BoxFit, 2147483647, 1, 100, 100},
        {{"--percent", "50"}, CliSizeMode::Percent, 100, 100, 50, 50},
        {{"--percent", "25x50"}, CliSizeMode::Percent, 100, 100, 25, 50},
        {{"--percent", "79.6"}, CliSizeMode::Percent, 100, 100, 79.6, 79.6},
        {{"--percent", "12,5x.5"}, CliSizeMode::Percent, 100, 100, 12.5, 0.5},
        {{"--size", "10x10", "--size", "20x30"}, CliSizeMode::BoxFit, 20, 30, 100, 100}, // the last one
                                                                                         // counts
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("x.jpg");
        const CliParseResult result = Parse(arguments);
        SCOPED_TRACE(arguments[1]);
        ASSERT_EQ(result.outcome, CliParseOutcome::Run) << result.error;
        EXPECT_EQ(result.options.sizeMode, c.mode);
        EXPECT_EQ(result.options.targetWidth, c.width);
        EXPECT_EQ(result.options.targetHeight, c.height);
        EXPECT_DOUBLE_EQ(result.options.widthPercent, c.widthPercent);
        EXPECT_DOUBLE_EQ(result.options.heightPercent, c.heightPercent);
    }
}

TEST(CliOptions, UsageErrorsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        std::string inMessage;
    };
    const std::vector<Case> cases = {
        {{}, "No photo or folder"},
        {{"--dry-run"}, "No photo or folder"},
        {{"--bogus", "a.jpg"}, "--bogus"},
        {{"--bogus=1", "a.jpg"}, "Unknown option: --bogus."},
        {{"-x", "a.jpg"}, "-x"},
        {{"-gx", "a.jpg"}, "Unknown option: -x."},
        {{"a.jpg", "--size"}, "--size needs a value"},
        {{"a.jpg", "-s"}, "--size needs a value"},
        {{"--s", "1", "a.jpg"}, "--size, --shrink-only, --skip-existing, --shard"}, // ambiguous
        {{"--aff", "y", "a.jpg"}, "--affix, --affix-at"},
        {{"--size", "0x100", "a.jpg"}, "0x100"},
        {{"--size", "-5x100", "a.jpg"}, "-5x100"},
        {{"--size", "100x100x3", "a.jpg"}, "100x100x3"},
        {{"--size", "2147483648x1", "a.jpg"}, "2147483648x1"},
        {{"--exact", " 10x10", "a.jpg"}, "--exact"},
        {{"--percent", "0", "a.jpg"}, "--percent"},
        {{"--percent", "-50", "a.jpg"}, "--percent"},
        {{"--percent", "nan", "a.jpg"}, "--percent"},
        {{"--percent", "1e3", "a.jpg"}, "--percent"},
        {{"--percent", "50x", "a.jpg"}, "--percent"},
        {{"--size", "10x10", "--exact", "10x10", "a.jpg"}, "exclude each other"},
        {{"--percent", "10", "-s", "10x10", "a.jpg"}, "--percent and --size exclude each other"},
        {{"--method", "lanczos", "a.jpg"}, "lanczos"},
        {{"--format", "heic", "a.jpg"}, "heic"},
        {{"--quality", "0", "a.jpg"}, "from 1 to 100"},
        {{"-q101", "a.jpg"}, "from 1 to 100"},
        {{"--affix", "", "a.jpg"}, "No affix set"},
        {{"--affix", "../", "--affix-at", "start", "a.jpg"}, "\"../\" holds a /"},
        {{"-a", "sub/x", "a.jpg"}, "\"sub/x\" holds a /"},
        {{"--affix-at", "middle", "a.jpg"}, "middle"},
        {{"--out", "", "a.jpg"}, "--out"},
        {{"--jobs", "0", "a.jpg"}, "number of threads"},
        {{"--gray=yes", "a.jpg"}, "Option --gray takes no value."},
        {{"--dry=yes", "a.jpg"}, "Option --dry-run takes no value."},
        {{"--size", "100x100<", "--shrink-only", "a.jpg"}, "exclude each other"},
    };
    for (const Case& c : cases) {
        const CliParseResult result = Parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(result.outcome, CliParseOutcome::UsageError);
        EXPECT_NE(result.error.find(c.inMessage), std::string::npos) << result.error;
    }
}

TEST(CliOptions, DoubleDashEndsTheOptions) {
    const CliParseResult result = Parse({"--gray", "--", "-photo.jpg", "--help", "--size"});
    ASSERT_EQ(result.outcome, CliParseOutcome::Run) << result.error;
    EXPECT_TRUE(result.options.gray);
    EXPECT_EQ(result.options.paths, (std::vector<std::string>{"-photo.jpg", "--help", "--size"}));
    // A lone dash is a file name; an affix may start with a dash.
    const CliParseResult dash = Parse({"--affix", "-small", "-"});
    ASSERT_EQ(dash.outcome, CliParseOutcome::Run) << dash.error;
    EXPECT_EQ(dash.options.affix, "-small");
    EXPECT_EQ(dash.options.paths, std::vector<std::string>{"-"});
}

TEST(CliOptions, HelpEndsTheReading) {
    EXPECT_EQ(Parse({"--help"}).outcome, CliParseOutcome::Help);
    EXPECT_EQ(Parse({"a.jpg", "--quality", "500", "-h"}).outcome, CliParseOutcome::UsageError);
    EXPECT_EQ(Parse({"a.jpg", "-h", "--quality", "500"}).outcome, CliParseOutcome::Help);
    EXPECT_NE(CliHelpText().find("--dry-run"), std::string::npos);
}

TEST(CliOptions, OptionsForScriptsAndSplitJobs) {
    const CliParseResult result =
        Parse({"--skip-existing", "--shard=2/5", "--files-from", "-", "--null", "extra.jpg"});
    ASSERT_EQ(result.outcome, CliParseOutcome::Run) << result.error;
    const CliOptions& o = result.options;
    EXPECT_TRUE(o.skipExisting);
    EXPECT_EQ(o.shard.index, 2u);
    EXPECT_EQ(o.shard.count, 5u);
    EXPECT_EQ(o.filesFrom, "-");
    EXPECT_TRUE(o.nullSeparated);
    EXPECT_EQ(o.paths, std::vector<std::string>{"extra.jpg"});

    const CliParseResult listOnly = Parse({"--files-from=list.txt"}); // the list alone is enough
    ASSERT_EQ(listOnly.outcome, CliParseOutcome::Run) << listOnly.error;
    EXPECT_TRUE(listOnly.options.paths.empty());
    const CliOptions defaults = Parse({"a.jpg"}).options;
    EXPECT_FALSE(defaults.skipExisting);
    EXPECT_EQ(defaults.shard.index, 0u);
    EXPECT_EQ(defaults.shard.count, 1u);
    EXPECT_FALSE(defaults.filesFrom);
    EXPECT_EQ(Parse({"--shard", "4294967294/4294967295", "a.jpg"}).options.shard.index, 4294967294u);

    EXPECT_EQ(Parse({"--version"}).outcome, CliParseOutcome::Version);
    EXPECT_EQ(Parse({"a.jpg", "--version", "--shard", "9/1"}).outcome, CliParseOutcome::Version);
    EXPECT_EQ(CliVersionText(), "zorvanta-cli (Zorvanta) " PROJECT_VERSION_TEXT);
}

TEST(CliOptions, WrongCallsOfTheScriptOptions) {
    struct Case {
        std::vector<std::string> arguments;
        std::string inMessage;
    };
    const std::vector<Case> cases = {
        {{"--shard", "3/3", "a.jpg"}, "\"3/3\""},
        {{"--shard", "0/0", "a.jpg"}, "--shard"},
        {{"--shard", "a/b", "a.jpg"}, "--shard"},
        {{"--shard", "1", "a.jpg"}, "K/N"},
        {{"--shard", "-1/3", "a.jpg"}, "--shard"},
        {{"--shard", "1/3/5", "a.jpg"}, "--shard"},
        {{"--shard", " 1/3", "a.jpg"}, "--shard"},
        {{"--shard", "0/4294967296", "a.jpg"}, "--shard"},
        {{"a.jpg", "--shard"}, "needs a value"},
        {{"--null", "a.jpg"}, "--files-from"},
        {{"--files-from", "", "a.jpg"}, "--files-from"},
        {{"--skip-existing=yes", "a.jpg"}, "--skip-existing"},
        {{"--null=1", "--files-from", "-"}, "--null"},
        {{"--skip-existing"}, "No photo or folder"},
    };
    for (const Case& c : cases) {
        const CliParseResult result = Parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(result.outcome, CliParseOutcome::UsageError);
        EXPECT_NE(result.error.find(c.inMessage), std::string::npos) << result.error;
    }
}

TEST(CliOptions, KeepMetadataIsAFlagOffByDefault) {
    EXPECT_FALSE(Parse({"a.jpg"}).options.keepMetadata);
    EXPECT_TRUE(Parse({"--keep-metadata", "a.jpg"}).options.keepMetadata);
    EXPECT_EQ(Parse({"--keep-metadata=yes", "a.jpg"}).outcome, CliParseOutcome::UsageError);
    const std::string help = CliHelpText();
    for (const char* shown : {"--keep-metadata", "heic", "heif", "avif", "webp", "jxl"})
        EXPECT_NE(help.find(shown), std::string::npos) << shown;
}

TEST(CliOptions, GnuConventions) {
    // Short options, a value joined or apart, bundled flags, unique beginnings of long options, paths and
    // options in any order with the paths kept in theirs.
    const CliParseResult result = Parse({"one.jpg", "-s800x600>",      "-gn",   "-m",       "nearest",
                                         "two.png", "-fpng",           "-q",    "77",       "-a",
                                         "-small",  "--affix-a=start", "-o",    "/tmp/out", "-j2",
                                         "--dry",   "--keep-m",        "--shr", "--",       "-three.jpg"});
    ASSERT_EQ(result.outcome, CliParseOutcome::Run) << result.error;
    const CliOptions& o = result.options;
    EXPECT_EQ(o.sizeMode, CliSizeMode::BoxFit);
    EXPECT_EQ(o.targetWidth, 800);
    EXPECT_EQ(o.targetHeight, 600);
    EXPECT_EQ(o.sizeLimit, ResizeLimit::ShrinkOnly);
    EXPECT_TRUE(o.gray);
    EXPECT_TRUE(o.dryRun);
    EXPECT_EQ(o.method, ScalingMethod::Nearest);
    EXPECT_EQ(o.format, OutputFormat::Png);
    EXPECT_EQ(o.quality, 77);
    EXPECT_EQ(o.affix, "-small");
    EXPECT_EQ(o.affixAt, AffixPosition::AtStart);
    EXPECT_EQ(o.outputFolder, "/tmp/out/");
    EXPECT_EQ(o.jobs, 2u);
    EXPECT_TRUE(o.keepMetadata);
    EXPECT_TRUE(o.shrinkOnly);
    EXPECT_EQ(o.paths, (std::vector<std::string>{"one.jpg", "two.png", "-three.jpg"}));

    // The options that other parts of the program act on are read too.
    const CliOptions more =
        Parse({"-e", "10x20", "--lossless", "--keep-tree", "--keep-date", "--report=-", "-f", "JXL", "a.jpg"})
            .options;
    EXPECT_EQ(more.sizeMode, CliSizeMode::ExactBox);
    EXPECT_TRUE(more.lossless);
    EXPECT_TRUE(more.keepTree);
    EXPECT_TRUE(more.keepDate);
    EXPECT_EQ(more.report, "-");
    EXPECT_EQ(more.format, OutputFormat::Jxl);
    for (const auto& [name, format] :
         std::vector<std::pair<std::string, OutputFormat>>{{"jpeg", OutputFormat::Jpg},
                                                           {"bmp", OutputFormat::Bmp},
                                                           {"gif", OutputFormat::Gif},
                                                           {"tif", OutputFormat::Tif},
                                                           {"tiff", OutputFormat::Tif},
                                                           {"webp", OutputFormat::Webp},
                                                           {"avif", OutputFormat::Avif}})
        EXPECT_EQ(Parse({"--format", name, "a.jpg"}).options.format, format) << name;

    EXPECT_EQ(Parse({"-V"}).outcome, CliParseOutcome::Version);
    EXPECT_EQ(Parse({"-gh"}).outcome, CliParseOutcome::Help);
    // A fresh start for every call: nothing of an earlier parse stays.
    EXPECT_EQ(Parse({"-g"}).outcome, CliParseOutcome::UsageError);
    EXPECT_FALSE(Parse({"b.jpg"}).options.gray);
}

// Every form of --size against the new size it gives, through the size rules' exact arithmetic.
TEST(CliOptions, SizeExpressionsGiveTheirSizes) {
    struct Case {
        std::vector<std::string> options;
        std::uint32_t w, h;
        int newW, newH;
    };
    const Case cases[] = {
        {{"--size", "800x600"}, 4000, 3000, 800, 600}, // equal aspects take the box
        {{"--size", "300x300"}, 1024, 768, 300, 225},  // 224 with the inner quotient as a double
        {{"--size", "300"}, 1024, 768, 300, 225},      // a side left out: the same arithmetic
        {{"--size", "x225"}, 1024, 768, 300, 225},
        {{"--size", "800"}, 3000, 4000, 800, 1066}, // the height is not bounded
        {{"--size", "x600"}, 4000, 3000, 800, 600},
        {{"--size", "100"}, 3000, 2000, 100, 66},      // truncated, not rounded
        {{"--size", "100"}, 1000, 1, 100, 1},          // a side below one pixel is one pixel
        {{"--size", "100x100>"}, 4000, 3000, 100, 75}, // larger on both sides: made smaller
        {{"--size", "100x100>"}, 120, 80, 100, 66},    // larger on one side only
        {{"--size", "100x100>"}, 50, 40, 50, 40},      // within the box: kept
        {{"--size", "100x100>"}, 100, 100, 100, 100},
        {{"--size", "100x100>"}, 100, 50, 100, 50},
        {{"--size", "x100>"}, 4000, 3000, 133, 100},
        {{"--size", "800>"}, 640, 4000, 640, 4000}, // no limit on the height
        {{"--size", "100x100<"}, 50, 40, 100, 80},  // smaller on both sides: made larger
        {{"--size", "100x100<"}, 120, 80, 120, 80}, // larger on one side: kept
        {{"--size", "100x100<"}, 20, 100, 20, 100}, // as high as the box: kept
        {{"--size", "100<"}, 50, 40, 100, 80},
        {{"--size", "100x100!"}, 4000, 3000, 100, 100}, // exact box
        {{"--size", "50%"}, 1000, 500, 500, 250},
        {{"--size", "33.3%"}, 1024, 768, 340, 255},
        {{"--size", "79.6%"}, 1500, 1500, 1194, 1194}, // 1193 with plain doubles
        {{"--size", "25x50%"}, 4000, 3000, 1000, 1500},
        {{"--size", "1%"}, 50, 50, 1, 1},
        {{"--size", "100x100", "--shrink-only"}, 50, 40, 50, 40},
        {{"--size", "100x100", "--shrink-only"}, 4000, 3000, 100, 75},
        {{"--exact", "800x600", "--shrink-only"}, 1000, 500, 1000, 500}, // would be taller: kept
        {{"--exact", "800x600", "--shrink-only"}, 1000, 700, 800, 600},
        {{"--percent", "150", "--shrink-only"}, 640, 480, 640, 480},
        {{"--percent", "150x50", "--shrink-only"}, 640, 480, 640, 480},
        {{"--percent", "50", "--shrink-only"}, 640, 480, 320, 240},
        {{"--size", "800x600>", "--size", "100x100"}, 50, 40, 100, 80}, // the last --size counts whole
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.push_back("x.jpg");
        const CliParseResult result = Parse(arguments);
        SCOPED_TRACE(testing::PrintToString(c.options) + " on " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        ASSERT_EQ(result.outcome, CliParseOutcome::Run) << result.error;
        EXPECT_EQ(NewSizeByOptions(c.w, c.h, result.options), (NewSize{c.newW, c.newH}));
    }
}

TEST(CliOptions, WrongSizeExpressions) {
    for (const char* size :
         {"",          "x",    "800x",  "0",        "x0",         "0x5>",        "800x600x", "800x600>>",
          "800x600<>", "800!", "x600!", "50%>",     "%",          "0%",          "50x%",     "-5",
          " 800",      "800 ", "1e3",   "800x600^", "2147483648", "x2147483648", "800,5",    "0x80>"}) {
        const CliParseResult result = Parse({"--size", size, "a.jpg"});
        EXPECT_EQ(result.outcome, CliParseOutcome::UsageError) << size;
        EXPECT_NE(result.error.find(std::string("\"") + size + "\""), std::string::npos) << result.error;
    }
}

// --size WxH keeps giving exactly the sizes of the window's add-time rule, but for a side that rule makes
// smaller than one pixel: the command line makes it one pixel.
TEST(CliOptions, SizeBoxGivesTheWindowsSizes) {
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t w = random() % 9000 + 1, h = random() % 9000 + 1;
        ResizeValues values;
        values.targetWidth = static_cast<std::int32_t>(random() % 5000 + 1);
        values.targetHeight = static_cast<std::int32_t>(random() % 5000 + 1);
        const std::string box =
            std::to_string(values.targetWidth) + "x" + std::to_string(values.targetHeight);
        const CliOptions options = Parse({"--size", box, "a.jpg"}).options;
        NewSize expected = NewSizeWhenAdded(w, h, values);
        expected.width = std::max(expected.width, 1);
        expected.height = std::max(expected.height, 1);
        ASSERT_EQ(NewSizeByOptions(w, h, options), expected) << w << "x" << h << " in " << box;
    }
}
