#include "cli/CliRun.h"

#include "imaging/BatchEngine.h"
#include "photolist/PhotoSources.h"

#include <filesystem>

namespace zorvanta {
namespace {

struct Rejected {
    std::string path;
    std::string reason;
};

int ReportUsageError(std::ostream& err, const std::string& message) {
    err << "zorvanta-cli: " << message << "\nPomoc: zorvanta-cli --help\n";
    return kCliExitUsage;
}

// Adds one photo when its header reads; a photo named by its extension that can't be read is a failure.
void AddPhoto(const std::string& path, const CliPipeline& pipeline, std::vector<CliPhoto>& photos,
              std::vector<Rejected>& rejected) {
    const std::optional<CliSourceSize> size = pipeline.readHeader(path);
    if (!size) {
        rejected.push_back({path, "nie można odczytać zdjęcia"});
        return;
    }
    CliPhoto photo;
    photo.sourcePath = path;
    photo.width = size->width;
    photo.height = size->height;
    photos.push_back(std::move(photo));
}

} // namespace

int RunCli(const std::vector<std::string>& arguments, const CliPipeline& pipeline, std::ostream& out,
           std::ostream& err, bool errIsTerminal) {
    namespace fs = std::filesystem;
    const CliParseResult parsed = ParseCliArguments(arguments);
    if (parsed.outcome == CliParseOutcome::Help) {
        out << CliHelpText();
        return kCliExitWritten;
    }
    if (parsed.outcome == CliParseOutcome::UsageError)
        return ReportUsageError(err, parsed.error);
    const CliOptions& options = parsed.options;

    std::error_code error;
    if (!options.outputFolder.empty() && !fs::is_directory(options.outputFolder, error))
        return ReportUsageError(err, "Folder wyjściowy nie istnieje: " + options.outputFolder);

    // The photos in processing order: the paths as given, a folder's files in the walk's order. Files met in
    // a folder that are not photos are passed over quietly, as the window does; a path named on the command
    // line that gives no photo is reported.
    std::vector<CliPhoto> photos;
    std::vector<Rejected> rejected;
    for (const std::string& path : options.paths) {
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) {
            for (const std::string& file : pipeline.walkFolder(path))
                if (pipeline.isAcceptedPhoto(file))
                    AddPhoto(file, pipeline, photos, rejected);
        } else if (!fs::exists(status)) {
            rejected.push_back({path, "nie ma takiego pliku ani folderu"});
        } else if (!pipeline.isAcceptedPhoto(path)) {
            rejected.push_back({path, "to nie jest zdjęcie obsługiwanego rodzaju (bmp, jpg, jpeg, tif, tiff, "
                                      "png, gif, heic, heif, "
                                      "avif, webp, jxl)"});
        } else {
            AddPhoto(path, pipeline, photos, rejected);
        }
    }
    for (const Rejected& one : rejected)
        err << FormatFailureLine(one.path, one.reason) << '\n';
    if (photos.empty()) {
        if (rejected.empty())
            err << "zorvanta-cli: Nie znaleziono żadnego zdjęcia.\n";
        return kCliExitFailed;
    }

    const std::string folder =
        options.outputFolder.empty() ? FolderOfPath(photos.front().sourcePath) : options.outputFolder;
    for (CliPhoto& photo : photos) {
        const CliNewSize newSize = pipeline.newSize({photo.width, photo.height}, options);
        photo.newWidth = newSize.width;
        photo.newHeight = newSize.height;
        photo.outputPath = pipeline.outputPath(photo.sourcePath, folder, options);
    }

    if (options.dryRun) {
        for (const CliPhoto& photo : photos)
            out << FormatDryRunLine(photo) << '\n';
        out.flush();
        return CliExitCode(rejected.size());
    }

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
    const BatchReport report = RunBatch(
        entries, [&](std::size_t index) { return pipeline.renderAndWrite(photos[index], options); },
        options.jobs, onProgress);
    if (errIsTerminal)
        err << '\n';

    for (const BatchFailure& failure : report.failures)
        err << FormatFailureLine(failure.sourcePath, failure.reason) << '\n';
    return CliExitCode(rejected.size() + report.failures.size());
}

} // namespace zorvanta
