#include "imaging/OutputWriter.h"

#include "i18n/Translation.h"
#include "imaging/BatchEngine.h"
#include "imaging/Encoders.h"

#include <functional>

namespace zorvanta {

std::string DescribeWriteFailure(Status status) {
    switch (status) {
    case Status::FileNotFound:
        return N_("the output folder does not exist");
    case Status::AccessDenied:
        return N_("no permission to write the output file");
    case Status::InsufficientSpace:
        return N_("no space left on the disc");
    case Status::FileTooLarge:
        return N_("file too large");
    case Status::QuotaExceeded:
        return N_("disc quota exceeded");
    case Status::ReadOnlyFileSystem:
        return N_("read-only file system");
    case Status::IoError:
        return N_("input/output error");
    case Status::NameIsFolder:
        return kNameIsFolderReason;
    case Status::InvalidParameter:
        return N_("the output file's name is not allowed");
    case Status::WrongState:
        return N_("no image to save");
    case Status::OutOfMemory:
        return N_("not enough memory");
    default:
        return N_("the file could not be written");
    }
}

namespace {

// Runs `write` with the format's encoder and parameters, or gives why it can't.
WriteResult WriteWith(const WriteOptions& options,
                      const std::function<Status(const Clsid&, const EncoderParameters&)>& write) {
    WriteResult result;
    if (FormatIsLossy(options.format) && (options.quality < 1 || options.quality > 100)) {
        result.status = Status::InvalidParameter;
        result.failure = options.format == OutputFormat::Jpg
                             ? N_("the JPEG quality must be a number from 1 to 100")
                             : N_("the quality must be a number from 1 to 100");
        return result;
    }
    Clsid clsid{};
    if (FindEncoderByMime(std::string(FormatMime(options.format)), &clsid) < 0) {
        result.status = Status::GenericError;
        result.failure = N_("no encoder for the chosen format");
        return result;
    }
    EncoderParameters parameters;
    parameters.quality = options.quality;
    parameters.lossless = options.lossless;
    parameters.metadata = options.metadata;
    parameters.outputMark = options.outputMark;
    parameters.modificationTime = options.modificationTime;
    result.status = write(clsid, parameters);
    if (result.status != Status::Ok)
        result.failure = DescribeWriteFailure(result.status);
    return result;
}

} // namespace

WriteResult WritePicture(const DrawPicture& draw, const std::string& outputPath,
                         const WriteOptions& options) {
    return WriteWith(options, [&](const Clsid& clsid, const EncoderParameters& parameters) {
        return EncodePictureToFile(draw, outputPath, clsid, &parameters);
    });
}

WriteResult WriteBitmap(const Bitmap& bitmap, const std::string& outputPath, OutputFormat format,
                        int jpegQuality, const PhotoMetadata* metadata) {
    WriteOptions options;
    options.format = format;
    options.quality = jpegQuality;
    options.metadata = metadata;
    return WriteWith(options, [&](const Clsid& clsid, const EncoderParameters& parameters) {
        return SaveBitmapToFile(bitmap, outputPath, clsid, &parameters);
    });
}

} // namespace zorvanta
