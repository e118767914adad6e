#include "imaging/Rendering.h"

#include "imaging/Graphics.h"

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

std::optional<RenderResult> RefuseRender(const RenderRequest& request, Image& source) {
    if (request.newWidth < 1 || request.newHeight < 1)
        return Failure(Status::InvalidParameter, "nowy rozmiar jest mniejszy niż 1 piksel");
    if (static_cast<std::int64_t>(request.newWidth) * request.newHeight > kMaxTargetPixels)
        return Failure(Status::TooLarge, "nowy rozmiar jest za duży (ponad " +
                                             std::to_string(kMaxTargetPixels / 1'000'000) + " megapikseli)");
    source = Image(request.sourcePath);
    if (source.GetLastStatus() != Status::Ok)
        return Failure(source.GetLastStatus(), DescribeRenderFailure(source.GetLastStatus()));
    if (static_cast<std::int64_t>(source.Width()) * source.Height() > kMaxSourcePixels)
        return Failure(Status::TooLarge, DescribeRenderFailure(Status::TooLarge));
    return std::nullopt;
}

DrawOptions DrawOptionsFor(const RenderRequest& request, bool keepAlpha) {
    return {request.newWidth, request.newHeight, InterpolationFor(request.method), request.grayscale,
            keepAlpha};
}

RenderResult Render(const RenderRequest& request) {
    Image source;
    if (std::optional<RenderResult> refused = RefuseRender(request, source))
        return std::move(*refused);
    RenderResult result;
    result.status = UseDrawnPhoto(source, DrawOptionsFor(request, true), [&](const DrawPicture& draw) {
        return PictureToBitmap(draw(), result.bitmap);
    });
    if (result.status != Status::Ok)
        return Failure(result.status, DescribeRenderFailure(result.status));
    if (request.keepMetadata)
        result.metadata = source.Metadata();
    return result;
}

} // namespace zorvanta
