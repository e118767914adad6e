#include "imaging/PhotoJob.h"

#include "i18n/Translation.h"
#include "imaging/AtomicFile.h"
#include "imaging/OutputMark.h"
#include "imaging/SourceOpening.h"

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

FailureCause CauseOf(Status status) {
    switch (status) {
    case Status::OutOfMemory:
    case Status::WriteFailed:
    case Status::InsufficientSpace:
    case Status::FileTooLarge:
    case Status::QuotaExceeded:
    case Status::ReadOnlyFileSystem:
    case Status::IoError:
        return FailureCause::Machine;
    case Status::Ok:
    case Status::GenericError:
    case Status::InvalidParameter:
    case Status::WrongState:
    case Status::FileNotFound:
    case Status::AccessDenied:
    case Status::UnknownImageFormat:
    case Status::CorruptImage:
    case Status::TooLarge:
    case Status::NameIsFolder:
        break;
    }
    return FailureCause::Input;
}

EntryFailure FailureOf(Status status, std::string reason) {
    return EntryFailure{std::move(reason), "", CauseOf(status)};
}

std::optional<EntryFailure> RenderAndWrite(const PhotoJob& job) {
    if (IsSameFile(job.render.sourcePath, job.outputPath))
        return FailureOf(Status::InvalidParameter, N_("the output file would be the source file"));
    // Known from the sizes alone: the encoder is never asked (it would fail as if the photo were damaged).
    if (const char* refused = FormatSizeRefusal(job.format, job.render.newWidth, job.render.newHeight))
        return FailureOf(Status::TooLarge, refused);
    std::optional<timespec> sourceTime;
    if (job.keepDate) {
        struct stat source {};
        if (::stat(job.render.sourcePath.c_str(), &source) != 0) {
            const Status status = StatusFromErrno(errno);
            return FailureOf(status, DescribeRenderFailure(status));
        }
        sourceTime = source.st_mtim;
    }
    Image source;
    if (const std::optional<RenderResult> refused = RefuseRender(job.render, source))
        return FailureOf(refused->status, refused->failure.value_or(""));
    const PhotoMetadata metadata = job.render.keepMetadata ? source.Metadata() : PhotoMetadata{};
    WriteOptions options;
    options.format = job.format;
    options.quality = job.quality;
    options.lossless = job.lossless;
    options.metadata = job.render.keepMetadata ? &metadata : nullptr;
    options.outputMark = job.outputMark;
    options.modificationTime = sourceTime;
    std::optional<std::string> writeFailure;
    const Status status = UseDrawnPhoto(source, DrawOptionsFor(job.render, FormatKeepsAlpha(job.format)),
                                        [&](const DrawPicture& draw) {
                                            WriteResult written = WritePicture(draw, job.outputPath, options);
                                            writeFailure = std::move(written.failure);
                                            return written.status;
                                        });
    if (status == Status::Ok)
        return std::nullopt;
    return FailureOf(status, writeFailure ? *writeFailure : DescribeRenderFailure(status));
}

ImageHeader ReadImageHeader(const std::string& path) {
    const Image image(path);
    ImageHeader header;
    header.status = image.GetLastStatus();
    header.width = image.Width();
    header.height = image.Height();
    return header;
}

bool IsWholeImageFile(const std::string& path) {
    return EndsWithOutputMark(path) || (EndsWithClosingBytes(path) && DecodesWhole(path));
}

} // namespace zorvanta
