#include "imaging/PhotoJob.h"

#include "imaging/AtomicFile.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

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
    std::optional<timespec> sourceTime;
    if (job.keepDate) {
        struct stat source {};
        if (::stat(job.render.sourcePath.c_str(), &source) != 0)
            return DescribeRenderFailure(StatusFromErrno(errno));
        sourceTime = source.st_mtim;
    }
    RenderResult rendered = Render(job.render);
    if (!rendered.Ok())
        return rendered.failure;
    WriteResult written = WriteBitmap(rendered.bitmap, job.outputPath, job.format, job.jpegQuality,
                                      job.render.keepMetadata ? &rendered.metadata : nullptr, sourceTime);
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
