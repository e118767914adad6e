// The adapters between the command line and the rest of the program: each member of the pipeline is a few
// lines over a unit of the photo list, the size rules or the imaging layer, so that the command line adds,
// sizes, names and writes photos exactly as the window does.
#include "cli/CliPipeline.h"

#include "imaging/OutputMark.h"
#include "imaging/OutputNaming.h"
#include "imaging/PhotoJob.h"
#include "imaging/Rendering.h"
#include "photolist/PhotoSources.h"

namespace zorvanta {

CliPipeline MakeCliPipeline() {
    CliPipeline pipeline;
    pipeline.walkFolder = [](const std::string& folder) { return WalkFolderTree(FolderText(folder)); };
    pipeline.isAcceptedPhoto = HasCommandLinePhotoExtension;
    pipeline.carriesOutputMark = CarriesOutputMark;
    pipeline.isWholeFile = IsWholeImageFile;
    pipeline.sizeRefusal = [](CliNewSize size, const CliOptions& options) {
        const char* refused = NewSizeRefusal(size.width, size.height);
        return refused != nullptr ? refused : FormatSizeRefusal(options.format, size.width, size.height);
    };
    pipeline.readHeader = [](const std::string& path) -> std::optional<CliSourceSize> {
        const ImageHeader header = ReadImageHeader(path);
        if (header.status != Status::Ok)
            return std::nullopt;
        return CliSourceSize{static_cast<std::uint32_t>(header.width),
                             static_cast<std::uint32_t>(header.height)};
    };
    pipeline.newSize = [](CliSourceSize source, const CliOptions& options) {
        const NewSize size = NewSizeByOptions(source.width, source.height, options);
        return CliNewSize{size.width, size.height};
    };
    pipeline.outputPath = [](const std::string& sourcePath, const std::string& folder,
                             const CliOptions& options) {
        return ComposeOutputPath(sourcePath, options.affix, options.affixAt, folder, options.format);
    };
    pipeline.renderAndWrite = [](const CliPhoto& photo, const CliOptions& options) {
        PhotoJob job;
        job.render.sourcePath = photo.sourcePath;
        job.render.newWidth = photo.newWidth;
        job.render.newHeight = photo.newHeight;
        job.render.method = options.method;
        job.render.grayscale = options.gray;
        job.render.keepMetadata = options.keepMetadata;
        job.outputPath = photo.outputPath;
        job.format = options.format;
        job.quality = options.quality;
        job.lossless = options.lossless;
        job.keepDate = options.keepDate;
        job.outputMark = true;
        return RenderAndWrite(job);
    };
    return pipeline;
}

} // namespace zorvanta
