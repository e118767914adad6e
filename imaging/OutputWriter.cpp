#include "imaging/OutputWriter.h"

#include "i18n/Translation.h"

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

WriteResult WriteBitmap(const Bitmap& bitmap, const std::string& outputPath, OutputFormat format,
                        int jpegQuality, const PhotoMetadata* metadata,
                        const std::optional<timespec>& modificationTime) {
    WriteResult result;
    if (format == OutputFormat::Jpg && (jpegQuality < 1 || jpegQuality > 100)) {
        result.status = Status::InvalidParameter;
        result.failure = N_("the JPEG quality must be a number from 1 to 100");
        return result;
    }
    Clsid clsid{};
    if (FindEncoderByMime(std::string(FormatMime(format)), &clsid) < 0) {
        result.status = Status::GenericError;
        result.failure = N_("no encoder for the chosen format");
        return result;
    }
    EncoderParameters parameters;
    parameters.metadata = metadata;
    parameters.modificationTime = modificationTime;
    if (format == OutputFormat::Jpg)
        parameters.quality = jpegQuality;
    result.status = SaveBitmapToFile(bitmap, outputPath, clsid, &parameters);
    if (result.status != Status::Ok)
        result.failure = DescribeWriteFailure(result.status);
    return result;
}

} // namespace zorvanta
