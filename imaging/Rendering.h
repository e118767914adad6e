#pragma once

// Rendering one photo at its new size: load, EXIF orientation, scale with the chosen method, conversion
// to sRGB from an embedded colour profile, optional grayscale pass. The result is an ARGB bitmap (the
// preview's) or, for a batch, the picture an encoder streams (PhotoJob); a failure has a plain reason (the
// caller names the file).

#include "imaging/Bitmap.h"
#include "imaging/PhotoPipeline.h"
#include "imaging/SourceImage.h"

#include <optional>
#include <string>

namespace zorvanta {

// The scaling methods of the window's radio group: "Zwykła" (nearest), "Bilinear", "Bicubic".
enum class ScalingMethod { Nearest, Bilinear, Bicubic };

// The limits a render checks from the header before any decode (see ImagingStatus.h):
// kMaxSourcePixels for the source, kMaxTargetPixels for the new size.

struct RenderRequest {
    std::string sourcePath;
    int newWidth = 0;
    int newHeight = 0;
    ScalingMethod method = ScalingMethod::Bicubic;
    bool grayscale = false;
    bool keepMetadata = false; // read the source's EXIF, XMP and IPTC into the result
};

struct RenderResult {
    Status status = Status::GenericError;
    Bitmap bitmap;                      // newWidth x newHeight when status is Ok, else empty; sRGB, at the
                                        // source's resolution
    PhotoMetadata metadata;             // with keepMetadata: the source's metadata
    std::optional<std::string> failure; // the reason when status is not Ok: an English message (Tr, Polish)
    bool Ok() const { return status == Status::Ok; }
};

InterpolationMode InterpolationFor(ScalingMethod method);

// A source that can't be loaded, a new size below 1, a source or a new size above its limit, or damaged
// image data is a failure, never a blank picture.
RenderResult Render(const RenderRequest& request);

// Opens the request's source into `source` and checks it and the new size, before any decode: the
// failure Render gives for them, or nothing when the photo can be drawn.
std::optional<RenderResult> RefuseRender(const RenderRequest& request, Image& source);

// Why a new size can't be rendered, or nullptr when it can: a side below 1 pixel, or more than
// kMaxTargetPixels. An English message (shown through Tr or Polish).
const char* NewSizeRefusal(std::int64_t width, std::int64_t height);

// The DrawPhoto options of the request, with transparency kept or put on white.
DrawOptions DrawOptionsFor(const RenderRequest& request, bool keepAlpha);

// The reason for a failed load or render status ("the file does not exist", ...): an English message that
// the command line shows through Tr and the window through Polish.
std::string DescribeRenderFailure(Status status);

} // namespace zorvanta
