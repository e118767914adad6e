#include "imaging/Rendering.h"

#include "imaging/Grayscale.h"

namespace zorvanta {
namespace {

RenderResult Failure(Status status, std::string reason) {
    RenderResult result;
    result.status = status;
    result.failure = std::move(reason);
    return result;
}

std::string Megapixels(std::int64_t pixels) {
    return std::to_string(pixels / 1'000'000) + " megapikseli";
}

} // namespace

InterpolationMode InterpolationFor(ScalingMethod method) {
    switch (method) {
    case ScalingMethod::Nearest:
        return InterpolationMode::NearestNeighbor;
    case ScalingMethod::Bilinear:
        return InterpolationMode::HighQualityBilinear;
    case ScalingMethod::Bicubic:
        break;
    }
    return InterpolationMode::HighQualityBicubic;
}

std::string DescribeRenderFailure(Status status) {
    switch (status) {
    case Status::FileNotFound:
        return "plik nie istnieje";
    case Status::AccessDenied:
        return "brak dostępu do pliku";
    case Status::UnknownImageFormat:
        return "nieznany format obrazu";
    case Status::CorruptImage:
        return "plik obrazu jest uszkodzony lub niekompletny";
    case Status::TooLarge:
        return "zdjęcie jest za duże (ponad " + Megapixels(kMaxSourcePixels) + ")";
    case Status::OutOfMemory:
        return "za mało pamięci";
    default:
        return "nie udało się odczytać zdjęcia";
    }
}

RenderResult Render(const RenderRequest& request) {
    if (request.newWidth < 1 || request.newHeight < 1)
        return Failure(Status::InvalidParameter, "nowy rozmiar jest mniejszy niż 1 piksel");
    if (static_cast<std::int64_t>(request.newWidth) * request.newHeight > kMaxTargetPixels)
        return Failure(Status::TooLarge, "nowy rozmiar jest za duży (ponad " +
                                             std::to_string(kMaxTargetPixels / 1'000'000) + " megapikseli)");
    const Image source(request.sourcePath);
    if (source.GetLastStatus() != Status::Ok)
        return Failure(source.GetLastStatus(), DescribeRenderFailure(source.GetLastStatus()));
    if (static_cast<std::int64_t>(source.Width()) * source.Height() > kMaxSourcePixels)
        return Failure(Status::TooLarge, DescribeRenderFailure(Status::TooLarge));

    RenderResult result;
    result.status = Bitmap::Create(request.newWidth, request.newHeight, result.bitmap);
    if (result.status != Status::Ok)
        return Failure(result.status, DescribeRenderFailure(result.status));
    Graphics graphics(result.bitmap);
    graphics.SetInterpolationMode(InterpolationFor(request.method));
    result.status = graphics.DrawImage(source, 0, 0, request.newWidth, request.newHeight);
    if (result.status != Status::Ok)
        return Failure(result.status, DescribeRenderFailure(result.status));
    if (request.grayscale)
        ApplyGrayscale(result.bitmap);
    result.bitmap.SetResolution(source.HorizontalResolution(), source.VerticalResolution());
    if (request.keepMetadata)
        result.metadata = source.Metadata();
    return result;
}

} // namespace zorvanta
