#include "imaging/PhotoJob.h"

#include "i18n/Translation.h"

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
        return N_("the output file would be the source file");
    RenderResult rendered = Render(job.render);
    if (!rendered.Ok())
        return rendered.failure;
    WriteResult written = WriteBitmap(rendered.bitmap, job.outputPath, job.format, job.jpegQuality,
                                      job.render.keepMetadata ? &rendered.metadata : nullptr);
    if (!written.Ok())
        return written.failure;
    return std::nullopt;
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
