#include "imaging/OutputWriter.h"

#include "i18n/Translation.h"
#include "imaging/Encoders.h"

#include <functional>

namespace zorvanta {

std::string DescribeWriteFailure(Status status) {
    switch (status) {
    case Status::FileNotFound:
        return "folder wynikowy nie istnieje";
    case Status::AccessDenied:
        return "brak uprawnień do zapisu pliku wynikowego";
    case Status::InsufficientSpace:
        return "brak miejsca na dysku";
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

namespace {

// Runs `write` with the format's encoder and parameters, or gives why it can't.
WriteResult WriteWith(const WriteOptions& options,
                      const std::function<Status(const Clsid&, const EncoderParameters&)>& write) {
    WriteResult result;
    if (FormatIsLossy(options.format) && (options.quality < 1 || options.quality > 100)) {
        result.status = Status::InvalidParameter;
        result.failure = options.format == OutputFormat::Jpg
                             ? "jakość JPEG musi być liczbą od 1 do 100"
                             : N_("the quality must be a number from 1 to 100");
        return result;
    }
    Clsid clsid{};
    if (FindEncoderByMime(std::string(FormatMime(options.format)), &clsid) < 0) {
        result.status = Status::GenericError;
        result.failure = "brak kodera dla wybranego formatu";
        return result;
    }
    EncoderParameters parameters;
    parameters.quality = options.quality;
    parameters.lossless = options.lossless;
    parameters.metadata = options.metadata;
    parameters.outputMark = options.outputMark;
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
