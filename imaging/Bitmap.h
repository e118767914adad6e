#pragma once

// A 32-bit ARGB picture held in memory: what the preview shows and what the window's tools draw into.

#include "imaging/ImagingStatus.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvanta {

// Alpha in bits 24-31, red 16-23, green 8-15, blue 0-7. Pixel access is an array access. A
// default-constructed bitmap is empty (not created).
class Bitmap {
public:
    Bitmap() = default;
    // Makes a bitmap of the given size, all pixels transparent black (0). Sizes below 1 give
    // InvalidParameter, sizes above kMaxTargetPixels TooLarge, a failed allocation OutOfMemory.
    static Status Create(int width, int height, Bitmap& out);

    bool IsEmpty() const { return width_ == 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t* Pixels() { return pixels_.data(); }
    const std::uint32_t* Pixels() const { return pixels_.data(); }
    std::uint32_t& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    std::uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    // InvalidParameter outside the bitmap; WrongState on an empty bitmap.
    Status GetPixel(int x, int y, std::uint32_t* color) const;
    Status SetPixel(int x, int y, std::uint32_t color);

    // True when any pixel is not fully opaque.
    bool HasTransparency() const;

    // The resolution (dots per inch) the encoders write; kDefaultDpi unless set. Values that are not
    // positive and finite are ignored.
    void SetResolution(double dpiX, double dpiY);
    double HorizontalResolution() const { return dpiX_; }
    double VerticalResolution() const { return dpiY_; }

private:
    int width_ = 0;
    int height_ = 0;
    double dpiX_ = kDefaultDpi;
    double dpiY_ = kDefaultDpi;
    std::vector<std::uint32_t> pixels_;
};

inline constexpr std::uint32_t MakeArgb(int a, int r, int g, int b) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}
inline constexpr int AlphaOf(std::uint32_t c) {
    return static_cast<int>(c >> 24);
}
inline constexpr int RedOf(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
inline constexpr int GreenOf(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline constexpr int BlueOf(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}

} // namespace zorvanta
