#include "imaging/Rendering.h"

#include "i18n/Translation.h"
#include "imaging/Graphics.h"

namespace zorvanta {
namespace {

RenderResult Failure(Status status, std::string reason) {
    RenderResult result;
    result.status = status;
    result.failure = std::move(reason);
    return result;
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
        return N_("the file does not exist");
    case Status::AccessDenied:
        return N_("no access to the file");
    case Status::UnknownImageFormat:
        return N_("unknown image format");
    case Status::CorruptImage:
        return N_("the image file is damaged or incomplete");
    case Status::TooLarge:
        static_assert(kMaxSourcePixels == 1'000'000'000, "the message names the limit");
        return N_("the photo is too large (over 1000 megapixels)");
    case Status::OutOfMemory:
        return N_("not enough memory");
    default:
        return N_("the photo could not be read");
    }
}

const char* NewSizeRefusal(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1)
        return N_("the new size is smaller than 1 pixel");
    static_assert(kMaxTargetPixels == 200'000'000, "the message names the limit");
    if (width * height > kMaxTargetPixels)
        return N_("the new size is too large (over 200 megapixels)");
    return nullptr;
}

std::optional<RenderResult> RefuseRender(const RenderRequest& request, Image& source) {
    if (const char* refused = NewSizeRefusal(request.newWidth, request.newHeight))
        return Failure(request.newWidth < 1 || request.newHeight < 1 ? Status::InvalidParameter
                                                                     : Status::TooLarge,
                       refused);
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
