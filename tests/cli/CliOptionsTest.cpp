#include "cli/CliOptions.h"

#include <gtest/gtest.h>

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
        {{}, "Nie podano"},
        {{"--dry-run"}, "Nie podano"},
        {{"--bogus", "a.jpg"}, "--bogus"},
        {{"-x", "a.jpg"}, "-x"},
        {{"a.jpg", "--size"}, "wymaga wartości"},
        {{"--size", "0x100", "a.jpg"}, "0x100"},
        {{"--size", "-5x100", "a.jpg"}, "-5x100"},
        {{"--size", "100", "a.jpg"}, "SZEROKOŚĆxWYSOKOŚĆ"},
        {{"--size", "100x100x3", "a.jpg"}, "100x100x3"},
        {{"--size", "2147483648x1", "a.jpg"}, "2147483648x1"},
        {{"--exact", " 10x10", "a.jpg"}, "--exact"},
        {{"--percent", "0", "a.jpg"}, "--percent"},
        {{"--percent", "-50", "a.jpg"}, "--percent"},
        {{"--percent", "nan", "a.jpg"}, "--percent"},
        {{"--percent", "1e3", "a.jpg"}, "--percent"},
        {{"--percent", "50x", "a.jpg"}, "--percent"},
        {{"--size", "10x10", "--exact", "10x10", "a.jpg"}, "wykluczają się"},
        {{"--percent", "10", "--size", "10x10", "a.jpg"}, "wykluczają się"},
        {{"--method", "lanczos", "a.jpg"}, "lanczos"},
        {{"--format", "heic", "a.jpg"}, "heic"},
        {{"--quality", "0", "a.jpg"}, "od 1 do 100"},
        {{"--quality", "101", "a.jpg"}, "od 1 do 100"},
        {{"--affix", "", "a.jpg"}, "Brak ustawionego dopisu do nazw nowych plików"},
        {{"--affix-at", "middle", "a.jpg"}, "middle"},
        {{"--out", "", "a.jpg"}, "--out"},
        {{"--jobs", "0", "a.jpg"}, "liczba wątków"},
        {{"--gray=yes", "a.jpg"}, "--gray"},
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
    EXPECT_EQ(CliVersionText(), "zorvanta-cli (Zorvanta) 1.0.9");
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
        {{"a.jpg", "--shard"}, "wymaga wartości"},
        {{"--null", "a.jpg"}, "--files-from"},
        {{"--files-from", "", "a.jpg"}, "--files-from"},
        {{"--skip-existing=yes", "a.jpg"}, "--skip-existing"},
        {{"--null=1", "--files-from", "-"}, "--null"},
        {{"--skip-existing"}, "Nie podano"},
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
