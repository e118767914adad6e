#include "imaging/PhotoJob.h"

#include <filesystem>

namespace zorvanta {
bool IsSameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec, ecA, ecB;
    if (fs::equivalent(a, b, ec))
        return true;
    const fs::path canonicalA = fs::weakly_canonical(a, ecA);
    const fs::path canonicalB = fs::weakly_canonical(b, ecB);
    return !ecA && !ecB && canonicalA == canonicalB;
}

std::optional<std::string> RenderAndWrite(const PhotoJob& job) {
    if (IsSameFile(job.render.sourcePath, job.outputPath))
        return "plik wynikowy byłby plikiem źródłowym";
    Image source;
    if (const std::optional<RenderResult> refused = RefuseRender(job.render, source))
        return refused->failure;
    const PhotoMetadata metadata = job.render.keepMetadata ? source.Metadata() : PhotoMetadata{};
    WriteOptions options;
    options.format = job.format;
    options.quality = job.quality;
    options.lossless = job.lossless;
    options.metadata = job.render.keepMetadata ? &metadata : nullptr;
    options.outputMark = job.outputMark;
    std::optional<std::string> writeFailure;
    const Status status = UseDrawnPhoto(source, DrawOptionsFor(job.render, FormatKeepsAlpha(job.format)),
                                        [&](const DrawPicture& draw) {
                                            WriteResult written = WritePicture(draw, job.outputPath, options);
                                            writeFailure = std::move(written.failure);
                                            return written.status;
                                        });
    if (status == Status::Ok)
        return std::nullopt;
    return writeFailure ? writeFailure : DescribeRenderFailure(status);
}

ImageHeader ReadImageHeader(const std::string& path) {
    const Image image(path);
    ImageHeader header;
    header.status = image.GetLastStatus();
    header.width = image.Width();
    header.height = image.Height();
    return header;
}

} // namespace zorvanta
