#include "imaging/Graphics.h"

#include <algorithm>
#include <memory>

namespace zorvanta {

Status PictureToBitmap(const vips::VImage& picture, Bitmap& out) {
    Bitmap bitmap;
    const Status status = Bitmap::Create(picture.width(), picture.height(), bitmap);
    if (status != Status::Ok)
        return status;
    const int bands = picture.bands();
    std::size_t size = 0;
    const std::unique_ptr<void, decltype(&g_free)> memory(picture.write_to_memory(&size), &g_free);
    if (size != static_cast<std::size_t>(picture.width()) * picture.height() * bands)
        return Status::GenericError;
    const auto* p = static_cast<const unsigned char*>(memory.get());
    std::uint32_t* o = bitmap.Pixels();
    for (std::size_t i = 0, n = static_cast<std::size_t>(picture.width()) * picture.height(); i < n;
         ++i, p += bands)
        o[i] = MakeArgb(bands == 4 ? p[3] : 255, p[0], p[1], p[2]);
    bitmap.SetResolution(picture.xres() * 25.4, picture.yres() * 25.4);
    out = std::move(bitmap);
    return Status::Ok;
}

Status Graphics::DrawImage(const Image& source, int x, int y, int width, int height) {
    if (target_.IsEmpty() || source.GetLastStatus() != Status::Ok)
        return Status::WrongState;
    if (width < 1 || height < 1)
        return Status::InvalidParameter;
    if (static_cast<std::int64_t>(width) * height > kMaxTargetPixels ||
        static_cast<std::int64_t>(source.Width()) * source.Height() > kMaxSourcePixels)
        return Status::TooLarge;
    Bitmap drawn;
    const Status status =
        UseDrawnPhoto(source, {width, height, mode_, false, true},
                      [&](const DrawPicture& draw) { return PictureToBitmap(draw(), drawn); });
    if (status != Status::Ok)
        return status;
    for (int row = std::max(0, -y); row < height && y + row < target_.Height(); ++row)
        for (int col = std::max(0, -x); col < width && x + col < target_.Width(); ++col)
            target_.At(x + col, y + row) = drawn.At(col, row);
    return Status::Ok;
}

} // namespace zorvanta
