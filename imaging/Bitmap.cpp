#include "imaging/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace zorvanta {

Status Bitmap::Create(int width, int height, Bitmap& out) {
    if (width < 1 || height < 1)
        return Status::InvalidParameter;
    if (static_cast<std::int64_t>(width) * height > kMaxTargetPixels)
        return Status::TooLarge;
    try {
        Bitmap b;
        b.pixels_.assign(static_cast<std::size_t>(width) * height, 0u);
        b.width_ = width;
        b.height_ = height;
        out = std::move(b);
        return Status::Ok;
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
}

Status Bitmap::GetPixel(int x, int y, std::uint32_t* color) const {
    if (IsEmpty())
        return Status::WrongState;
    if (color == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_)
        return Status::InvalidParameter;
    *color = At(x, y);
    return Status::Ok;
}

Status Bitmap::SetPixel(int x, int y, std::uint32_t color) {
    if (IsEmpty())
        return Status::WrongState;
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Status::InvalidParameter;
    At(x, y) = color;
    return Status::Ok;
}

void Bitmap::SetResolution(double dpiX, double dpiY) {
    if (std::isfinite(dpiX) && std::isfinite(dpiY) && dpiX > 0.0 && dpiY > 0.0)
        dpiX_ = dpiX, dpiY_ = dpiY;
}

bool Bitmap::HasTransparency() const {
    return std::any_of(pixels_.begin(), pixels_.end(), [](std::uint32_t c) { return AlphaOf(c) != 255; });
}

} // namespace zorvanta
