#include "imaging/OutputWriter.h"

#include "i18n/Translation.h"

namespace zorvanta {

std::string DescribeWriteFailure(Status status) {
    switch (status) {
    case Status::FileNotFound:
        return "folder wynikowy nie istnieje";
    case Status::AccessDenied:
        return "brak uprawnień do zapisu pliku wynikowego";
    case Status::InsufficientSpace:
        return "brak miejsca na dysku";
    case Status::FileTooLarge:
        return N_("file too large");
    case Status::InvalidParameter:
        return "niedozwolona nazwa pliku wynikowego";
    case Status::WrongState:
        return "brak obrazu do zapisania";
    case Status::OutOfMemory:
        return "za mało pamięci";
    default:
        return "nie udało się zapisać pliku";
    }
}

WriteResult WriteBitmap(const Bitmap& bitmap, const std::string& outputPath, OutputFormat format,
                        int jpegQuality, const PhotoMetadata* metadata,
                        const std::optional<timespec>& modificationTime) {
    WriteResult result;
    if (format == OutputFormat::Jpg && (jpegQuality < 1 || jpegQuality > 100)) {
        result.status = Status::InvalidParameter;
        result.failure = "jakość JPEG musi być liczbą od 1 do 100";
        return result;
    }
    Clsid clsid{};
    if (FindEncoderByMime(std::string(FormatMime(format)), &clsid) < 0) {
        result.status = Status::GenericError;
        result.failure = "brak kodera dla wybranego formatu";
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
