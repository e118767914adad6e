#include "cli/CliRun.h"

#include "cli/CliPathList.h"
#include "i18n/Translation.h"
#include "imaging/BatchEngine.h"
#include "photolist/PhotoSources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>

namespace zorvanta {
namespace {

namespace fs = std::filesystem;

struct Rejected {
    std::string path;
    std::string reason;
};

// A path of the job in processing order: a photo to add, or a path that gives none and why.
struct Gathered {
    explicit Gathered(std::string path, const char* reason = nullptr)
        : path(std::move(path)), reason(reason) {}
    std::string path;
    const char* reason; // set for a path that gives no photo
    bool headerRead = false;
    std::optional<CliSourceSize> size; // once headerRead: nothing when the header can't be read
};

// The message may quote what was typed: escaped like a path.
int ReportUsageError(std::ostream& err, const std::string& message) {
    err << "zorvanta-cli: " << EscapeForLine(message) << '\n' << Tr(N_("Help: zorvanta-cli --help")) << '\n';
    return kCliExitUsage;
}

// The --files-from list, read as a stream; nothing when it can't be opened.
std::optional<PathList> ReadList(const std::string& name, bool nullSeparated, std::istream& in) {
    if (name == "-")
        return ReadPathList(in, nullSeparated);
    std::error_code error;
    if (fs::is_directory(name, error))
        return std::nullopt;
    std::ifstream file(name, std::ios::binary);
    if (!file)
        return std::nullopt;
    return ReadPathList(file, nullSeparated);
}

// Files met in a folder that are not photos are passed over quietly, as the window does; a path named by
// the caller that gives no photo is reported.
std::vector<Gathered> Gather(const std::vector<std::string>& paths, const CliPipeline& pipeline) {
    std::vector<Gathered> gathered;
    std::error_code error;
    for (const std::string& path : paths) {
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) {
            for (std::string& file : pipeline.walkFolder(path))
                if (pipeline.isAcceptedPhoto(file))
                    gathered.emplace_back(std::move(file));
        } else if (!fs::exists(status)) {
            gathered.emplace_back(path, N_("no such file or folder"));
        } else if (!pipeline.isAcceptedPhoto(path)) {
            gathered.emplace_back(path, N_("not a photo of a supported kind (bmp, jpg, jpeg, tif, tiff, png, "
                                           "gif, heic, heif, avif, webp, jxl)"));
        } else {
            gathered.emplace_back(path);
        }
    }
    return gathered;
}

const std::optional<CliSourceSize>& SizeOf(Gathered& one, const CliPipeline& pipeline) {
    if (!one.headerRead) {
        one.size = pipeline.readHeader(one.path);
        one.headerRead = true;
    }
    return one.size;
}

} // namespace

int RunCli(const std::vector<std::string>& arguments, const CliPipeline& pipeline, std::ostream& out,
           std::ostream& err, bool errIsTerminal, std::istream& in) {
    const CliParseResult parsed = ParseCliArguments(arguments);
    if (parsed.outcome == CliParseOutcome::Help) {
        out << CliHelpText();
        return kCliExitWritten;
    }
    if (parsed.outcome == CliParseOutcome::Version) {
        out << CliVersionText() << '\n';
        return kCliExitWritten;
    }
    if (parsed.outcome == CliParseOutcome::UsageError)
        return ReportUsageError(err, parsed.error);
    const CliOptions& options = parsed.options;

    std::error_code error;
    if (!options.outputFolder.empty() && !fs::is_directory(options.outputFolder, error))
        return ReportUsageError(err,
                                Fill(Tr(N_("The output folder does not exist: %s")), {options.outputFolder}));

    std::vector<std::string> paths = options.paths;
    std::vector<WrongListEntry> wrongEntries; // of the list, shown by their start
    if (options.filesFrom) {
        std::optional<PathList> list = ReadList(*options.filesFrom, options.nullSeparated, in);
        if (!list)
            return ReportUsageError(err,
                                    Fill(Tr(N_("Cannot read the list of files: %s")), {*options.filesFrom}));
        paths.insert(paths.end(), std::make_move_iterator(list->paths.begin()),
                     std::make_move_iterator(list->paths.end()));
        wrongEntries = std::move(list->wrong);
    }

    // The paths in processing order, a folder's files in the walk's order.
    std::vector<Gathered> gathered = Gather(paths, pipeline);
    if (gathered.empty() && wrongEntries.empty()) {
        err << "zorvanta-cli: " << Tr(N_("No photo found.")) << '\n';
        return kCliExitFailed;
    }

    // The output folder is the first photo's that reads, in every part of a split job alike.
    std::string folder = options.outputFolder;
    for (std::size_t i = 0; folder.empty() && i < gathered.size(); ++i)
        if (gathered[i].reason == nullptr && SizeOf(gathered[i], pipeline))
            folder = FolderOfPath(gathered[i].path);

    // This part's photos, split by the new file's path within the folder, so that entries naming one new file
    // share a part. A path that gives no photo belongs to no entry: part 0 reports it.
    std::vector<CliPhoto> photos;
    std::vector<Rejected> rejected;
    for (Gathered& one : gathered) {
        if (one.reason != nullptr) {
            if (options.shard.index == 0)
                rejected.push_back({one.path, one.reason});
            continue;
        }
        if (!InShard(pipeline.outputPath(one.path, "", options), options.shard))
            continue;
        const std::optional<CliSourceSize>& size = SizeOf(one, pipeline);
        if (!size) {
            rejected.push_back({one.path, N_("cannot read the photo")});
            continue;
        }
        CliPhoto photo;
        photo.sourcePath = one.path;
        photo.width = size->width;
        photo.height = size->height;
        const CliNewSize newSize = pipeline.newSize(*size, options);
        photo.newWidth = newSize.width;
        photo.newHeight = newSize.height;
        photo.outputPath = pipeline.outputPath(one.path, folder, options);
        photos.push_back(std::move(photo));
    }
    if (options.shard.index == 0)
        for (const WrongListEntry& entry : wrongEntries)
            rejected.push_back({entry.shown, entry.reason});
    for (const Rejected& one : rejected)
        err << FormatFailureLine(one.path, Tr(one.reason.c_str())) << '\n';

    // New files are written through a temporary file and a rename, so one that exists is complete.
    std::size_t skipped = 0;
    if (options.skipExisting)
        skipped = std::erase_if(photos, [](const CliPhoto& photo) {
            std::error_code existsError;
            return fs::exists(photo.outputPath, existsError);
        });

    if (options.dryRun) {
        for (const CliPhoto& photo : photos)
            out << FormatDryRunLine(photo) << '\n';
        out.flush();
        return CliExitCode(rejected.size());
    }

    BatchReport report;
    if (!photos.empty()) {
        // The engine sees only this part's photos, but no new file may replace any photo of the job.
        std::unordered_set<std::string> sourceKeys;
        for (const Gathered& one : gathered)
            if (one.reason == nullptr)
                sourceKeys.insert(FileKey(one.path));
        std::vector<BatchEntry> entries;
        entries.reserve(photos.size());
        for (std::size_t i = 0; i < photos.size(); ++i)
            entries.push_back({i, photos[i].sourcePath, photos[i].outputPath});

        BatchProgress onProgress;
        if (errIsTerminal) {
            err << '\r' << FormatProgressBar(0, photos.size()) << std::flush;
            // The engine calls this one call at a time, so the stream needs no lock of its own.
            onProgress = [&](std::size_t finished) {
                err << '\r' << FormatProgressBar(finished, photos.size()) << std::flush;
            };
        }
        report = RunBatch(
            entries,
            [&](std::size_t index) -> std::optional<std::string> {
                if (sourceKeys.count(FileKey(photos[index].outputPath)) != 0)
                    return kOutputIsSourceReason;
                return pipeline.renderAndWrite(photos[index], options);
            },
            options.jobs, onProgress);
        if (errIsTerminal)
            err << '\n';
    }

    for (const BatchFailure& failure : report.failures)
        err << FormatFailureLine(failure.sourcePath, Tr(failure.reason.c_str())) << '\n';
    const std::size_t failed = rejected.size() + report.failures.size();
    if (errIsTerminal)
        err << FormatCliSummary(report.written, skipped, failed) << '\n';
    return CliExitCode(failed);
}

} // namespace zorvanta
