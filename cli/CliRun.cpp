#include "cli/CliRun.h"

#include "cli/CliFileStamp.h"
#include "cli/CliOutputTree.h"
#include "cli/CliPathList.h"
#include "cli/CliReport.h"
#include "i18n/Translation.h"
#include "imaging/BatchEngine.h"
#include "photolist/PhotoSources.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zorvanta {
namespace {

namespace fs = std::filesystem;

// A path of the job in processing order: a photo to add, or a path that gives none and why.
struct Gathered {
    explicit Gathered(std::string path, const char* reason = nullptr, std::string subfolder = {})
        : path(std::move(path)), reason(reason), subfolder(std::move(subfolder)) {}
    std::string path;
    const char* reason;    // set for a path that gives no photo
    std::string subfolder; // for a file found by a walk, its folder below the walked one ("a/b/"); else empty
    bool passedOver = false; // an earlier run's new file, passed over (`reason` says so); not a failure
    bool headerRead = false;
    std::optional<CliSourceSize> size;   // once headerRead: nothing when the header can't be read
    std::optional<CliFileStamp> stamp;   // the file as it was just before its header was read
    std::string outputPath;              // for a photo: its new file, once the output folder is known
    std::optional<EntryFailure> planned; // why the job's plan refuses the photo
};

// A photo of this part that is to be written, and what its writing gave.
struct PartPhoto {
    CliPhoto photo;
    std::string subfolder;
    std::optional<CliFileStamp> stamp;
    std::uint64_t bytes = 0;
    std::uint64_t milliseconds = 0;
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

// The folder of a walked file below the walked folder's text: "a/b/" for FOLDER/a/b/photo.jpg.
std::string SubfolderOf(const std::string& file, const std::string& folderText) {
    return file.starts_with(folderText) ? FolderOfPath(file.substr(folderText.size())) : std::string();
}

// Whether this run writes new files into the folder of a file found by a walk: with --out, the output folder
// (with --keep-tree, also every folder below it); without it, the folder of every photo.
bool WritesInto(const std::string& file, const CliOptions& options) {
    if (options.outputFolder.empty())
        return true;
    const auto folderKey = [](const std::string& folder) {
        std::string key = FileKey(folder.empty() ? "." : folder);
        while (key.size() > 1 && key.back() == '/')
            key.pop_back();
        return key;
    };
    const std::string folder = folderKey(FolderOfPath(file));
    const std::string out = folderKey(options.outputFolder);
    return folder == out || (options.keepTree && folder.starts_with(out + "/"));
}

// Files met in a folder that are not photos are passed over quietly, as the window does; a folder that can't
// be listed is reported, as its photos are missing. A file that carries the command line's mark and lies
// where this run writes its new files is an earlier run's new file, not a photo, so that a rerun or a later
// part of a split job never takes them for photos: it is passed over, and said so. A marked file anywhere
// else is a photo like any other. A path named by the caller that gives no photo is reported.
std::vector<Gathered> Gather(const std::vector<std::string>& paths, const CliPipeline& pipeline,
                             const CliOptions& options) {
    std::vector<Gathered> gathered;
    std::error_code error;
    for (const std::string& path : paths) {
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) {
            const std::string folderText = FolderText(path);
            for (WalkedPath& met : pipeline.walkFolder(path)) {
                if (met.error != 0) {
                    gathered.emplace_back(std::move(met.path), DescribeUnreadableFolder(met.error));
                    continue;
                }
                if (!pipeline.isAcceptedPhoto(met.path))
                    continue;
                std::string subfolder = SubfolderOf(met.path, folderText);
                const bool earlier = pipeline.carriesOutputMark(met.path) && WritesInto(met.path, options);
                gathered.emplace_back(std::move(met.path), earlier ? kEarlierNewFileReason : nullptr,
                                      std::move(subfolder));
                gathered.back().passedOver = earlier;
            }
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

// Why the report may not be written to `path`, or nullptr: it would replace a photo of the job, or an
// existing file that is not a report (a wrong call). A report of an earlier run, an empty file, a missing
// one and anything but a regular file (a pipe, /dev/null) may be written.
const char* ReportFileRefusal(const std::string& path, const std::vector<Gathered>& gathered) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return nullptr;
    for (const Gathered& one : gathered)
        if (one.reason == nullptr && fs::equivalent(path, one.path, error))
            return N_("The report file would replace a photo of the job: %s");
    return IsReportFile(path) ? nullptr : N_("The report file exists and is not a report: %s");
}

const std::optional<CliSourceSize>& SizeOf(Gathered& one, const CliPipeline& pipeline) {
    if (!one.headerRead) {
        one.stamp = ReadFileStamp(one.path);
        one.size = pipeline.readHeader(one.path);
        one.headerRead = true;
    }
    return one.size;
}

// The new file of each photo of the whole job, planned before a part takes its own, so that every part, a
// rerun and a dry run decide alike: no new file replaces a photo of the job, whichever part has it, and the
// first photo that names a new file is its writer.
void PlanNewFiles(std::vector<Gathered>& gathered, const std::string& folder, const CliPipeline& pipeline,
                  const CliOptions& options) {
    std::vector<BatchEntry> job;
    for (std::size_t i = 0; i < gathered.size(); ++i) {
        Gathered& one = gathered[i];
        if (one.reason != nullptr)
            continue;
        const std::string outputFolder = folder + (options.keepTree ? one.subfolder : "");
        one.outputPath = pipeline.outputPath(one.path, outputFolder, options);
        job.push_back({i, one.path, one.outputPath, outputFolder});
    }
    const std::vector<std::optional<EntryFailure>> plan = PlanBatch(job);
    for (std::size_t k = 0; k < job.size(); ++k)
        gathered[job[k].index].planned = plan[k];
}

std::uint64_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

void SetSizes(CliPhoto& photo, CliSourceSize size, const CliPipeline& pipeline, const CliOptions& options) {
    photo.width = size.width;
    photo.height = size.height;
    const CliNewSize newSize = pipeline.newSize(size, options);
    photo.newWidth = newSize.width;
    photo.newHeight = newSize.height;
}

CliReportLine ReportLineOf(const CliPhoto& photo, CliReportStatus status) {
    CliReportLine line;
    line.source = photo.sourcePath;
    line.size = CliSourceSize{photo.width, photo.height};
    line.newSize = CliNewSize{photo.newWidth, photo.newHeight};
    line.output = photo.outputPath;
    line.status = status;
    return line;
}

// Writes one photo of the part. A photo whose file changed since its header was read is measured again (its
// new size by the same rule; its new file keeps its name), and one that changes while it is read fails and
// leaves no new file, so that no new file shows one picture squeezed into another one's size. Under
// --keep-tree the new file goes into its folder below `folder`, made as needed and never through a link.
std::optional<EntryFailure> WritePhoto(PartPhoto& part, const std::string& folder,
                                       const CliPipeline& pipeline, const CliOptions& options) {
    CliPhoto& photo = part.photo;
    const std::optional<CliFileStamp> before = ReadFileStamp(photo.sourcePath);
    if (before && before != part.stamp) {
        const std::optional<CliSourceSize> size = pipeline.readHeader(photo.sourcePath);
        if (!size)
            return EntryFailure{kSourceChangedUnreadableReason};
        SetSizes(photo, *size, pipeline, options);
        part.stamp = before;
    }

    CliPhoto toWrite = photo;
    std::optional<CliOutputFolder> tree;
    if (options.keepTree) {
        tree.emplace(folder, part.subfolder);
        if (tree->Failure())
            return tree->Failure();
        toWrite.outputPath = tree->PathFor(FileNameOfPath(photo.outputPath));
    }
    if (std::optional<EntryFailure> failure = pipeline.renderAndWrite(toWrite, options))
        return failure;

    std::error_code error;
    // A file gone by now was read whole through its open descriptor; one replaced or rewritten was not.
    const std::optional<CliFileStamp> after = ReadFileStamp(photo.sourcePath);
    if (after && after != part.stamp) {
        fs::remove(toWrite.outputPath, error);
        return EntryFailure{kSourceChangedWhileReadReason};
    }
    const std::uintmax_t bytes = fs::file_size(toWrite.outputPath, error);
    part.bytes = error ? 0 : bytes;
    return std::nullopt;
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

    if (options.keepTree && options.outputFolder.empty())
        return ReportUsageError(err, Tr(N_("--keep-tree needs an output folder (--out).")));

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
    std::vector<Gathered> gathered = Gather(paths, pipeline, options);

    // The report goes to standard output in place of the --dry-run lines, or to its file, which must not be
    // a photo of the job or another file that is not a report.
    std::ofstream reportFile;
    std::ostream* reportStream = nullptr;
    if (options.report && *options.report == "-") {
        reportStream = &out;
    } else if (options.report) {
        if (const char* refused = ReportFileRefusal(*options.report, gathered))
            return ReportUsageError(err, Fill(Tr(refused), {*options.report}));
        reportFile.open(*options.report, std::ios::binary | std::ios::trunc);
        if (!reportFile)
            return ReportUsageError(err, Tr(N_("Cannot write the report file")) + ": " + *options.report);
        reportStream = &reportFile;
    }
    CliReport report(reportStream);
    const bool dryRunLines = reportStream != &out;

    if (gathered.empty() && wrongEntries.empty()) {
        err << "zorvanta-cli: " << Tr(N_("No photo found.")) << '\n';
        return kCliExitFailed;
    }

    // The output folder is the first photo's that reads, in every part of a split job alike.
    std::string folder = options.outputFolder;
    for (std::size_t i = 0; folder.empty() && i < gathered.size(); ++i)
        if (gathered[i].reason == nullptr && SizeOf(gathered[i], pipeline))
            folder = FolderOfPath(gathered[i].path);

    PlanNewFiles(gathered, folder, pipeline, options);

    // This part's photos, split by the new file's path within the folder, so that entries naming one new file
    // share a part. A path that gives no photo belongs to no entry: part 0 reports it, and so an earlier
    // run's new file passed over. What fails before the run is known now, a size the format can't take
    // included; a photo whose new file exists whole is passed over with --skip-existing (an empty or cut-off
    // file, which a power cut may leave, is written again).
    std::vector<PartPhoto> photos;
    std::vector<BatchFailure> failures;
    std::size_t skipped = 0;
    std::size_t passedOver = 0;
    for (Gathered& one : gathered) {
        if (one.passedOver) {
            if (options.shard.index == 0) {
                ++passedOver;
                CliReportLine line;
                line.source = one.path;
                line.status = CliReportStatus::Skipped;
                line.failure = EntryFailure{one.reason};
                report.Write(line);
            }
            continue;
        }
        if (one.reason != nullptr) {
            if (options.shard.index == 0) {
                failures.push_back({0, one.path, EntryFailure{one.reason}});
                CliReportLine line;
                line.source = one.path;
                line.failure = failures.back().failure;
                report.Write(line);
            }
            continue;
        }
        if (!InShard(pipeline.outputPath(one.path, options.keepTree ? one.subfolder : "", options),
                     options.shard))
            continue;
        const std::optional<CliSourceSize>& size = SizeOf(one, pipeline);
        if (!size) {
            failures.push_back({0, one.path, EntryFailure{N_("cannot read the photo")}});
            CliReportLine line;
            line.source = one.path;
            line.output = one.outputPath;
            line.failure = failures.back().failure;
            report.Write(line);
            continue;
        }
        PartPhoto part;
        part.photo.sourcePath = one.path;
        part.photo.outputPath = one.outputPath;
        SetSizes(part.photo, *size, pipeline, options);
        part.subfolder = one.subfolder;
        part.stamp = one.stamp;
        if (!one.planned)
            if (const char* refused =
                    pipeline.sizeRefusal(CliNewSize{part.photo.newWidth, part.photo.newHeight}, options))
                one.planned = EntryFailure{refused};
        if (one.planned) {
            failures.push_back({0, one.path, *one.planned});
            if (options.dryRun && dryRunLines)
                out << FormatDryRunLine(part.photo) << '\t' << EscapeForLine(ReasonText(*one.planned, Tr))
                    << '\n';
            CliReportLine line = ReportLineOf(part.photo, CliReportStatus::Failed);
            line.failure = one.planned;
            report.Write(line);
            continue;
        }
        if (options.skipExisting && pipeline.isWholeFile(part.photo.outputPath)) {
            ++skipped;
            report.Write(ReportLineOf(part.photo, CliReportStatus::Skipped));
            continue;
        }
        if (options.dryRun) {
            if (dryRunLines)
                out << FormatDryRunLine(part.photo) << '\n';
            report.Write(ReportLineOf(part.photo, CliReportStatus::Planned));
            continue;
        }
        photos.push_back(std::move(part));
    }
    if (options.shard.index == 0)
        for (const WrongListEntry& entry : wrongEntries) {
            failures.push_back({0, entry.shown, EntryFailure{entry.reason}});
            CliReportLine line;
            line.source = entry.shown;
            line.failure = failures.back().failure;
            report.Write(line);
        }
    for (const BatchFailure& failure : failures)
        err << FormatFailureLine(failure.sourcePath, ReasonText(failure.failure, Tr)) << '\n';

    BatchReport batch;
    if (!options.dryRun && !photos.empty()) {
        std::vector<BatchEntry> entries;
        entries.reserve(photos.size());
        for (std::size_t i = 0; i < photos.size(); ++i)
            entries.push_back({i, photos[i].photo.sourcePath, photos[i].photo.outputPath});

        if (errIsTerminal)
            err << '\r' << FormatProgressBar(0, photos.size()) << std::flush;
        // The engine calls this one call at a time, so the streams need no lock of their own.
        const BatchProgress onProgress = [&](std::size_t finished, std::size_t index,
                                             const std::optional<EntryFailure>& failure) {
            if (errIsTerminal)
                err << '\r' << FormatProgressBar(finished, photos.size()) << std::flush;
            const PartPhoto& part = photos[index];
            CliReportLine line =
                ReportLineOf(part.photo, failure ? CliReportStatus::Failed : CliReportStatus::Written);
            line.failure = failure;
            line.bytes = part.bytes;
            line.milliseconds = part.milliseconds;
            report.Write(line);
        };
        batch = RunBatch(
            entries,
            [&](std::size_t index) {
                const auto start = std::chrono::steady_clock::now();
                std::optional<EntryFailure> failure = WritePhoto(photos[index], folder, pipeline, options);
                photos[index].milliseconds = MillisecondsSince(start);
                return failure;
            },
            options.jobs, onProgress);
        if (errIsTerminal)
            err << '\n';
    }
    out.flush();

    for (const BatchFailure& failure : batch.failures)
        err << FormatFailureLine(failure.sourcePath, ReasonText(failure.failure, Tr)) << '\n';
    failures.insert(failures.end(), batch.failures.begin(), batch.failures.end());
    std::size_t machineFailures =
        static_cast<std::size_t>(std::count_if(failures.begin(), failures.end(), [](const BatchFailure& f) {
            return f.failure.cause == FailureCause::Machine;
        }));
    if (report.Failed()) {
        // Like a full disc: the pipeline can't trust the report, and another machine may do better.
        err << "zorvanta-cli: " << Tr(N_("The report could not be written whole.")) << '\n';
        ++machineFailures;
    }
    if (errIsTerminal && !options.dryRun)
        err << FormatCliSummary(batch.written, skipped, failures.size(), passedOver) << '\n';
    return CliExitCode(failures.size(), machineFailures);
}

} // namespace zorvanta
