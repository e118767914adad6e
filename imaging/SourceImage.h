#pragma once

// A photo opened for its way through the program: its header (size, orientation, resolution, metadata,
// the decoder's memory) read at once, its pixels decoded later, in one sequential pass.

#include "imaging/ImagingStatus.h"
#include "imaging/SourceOpening.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <vips/vips8>

namespace zorvanta {

// The photo's descriptive metadata as the file carries it: the EXIF block (starting "Exif\0\0"), the XMP
// packet and the IPTC block. Empty parts are absent.
struct PhotoMetadata {
    std::vector<unsigned char> exif;
    std::vector<unsigned char> xmp;
    std::vector<unsigned char> iptc;
};

// An image loaded lazily from a file: construction reads the header only; pixels are decoded when the
// image is drawn. Width and height are those after the EXIF orientation is applied.
class Image {
public:
    Image();
    explicit Image(const std::string& path);
    ~Image();
    Image(Image&&) noexcept;
    Image& operator=(Image&&) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Status GetLastStatus() const { return status_; }
    // 0 when the load failed.
    int Width() const { return status_ == Status::Ok ? width_ : 0; }
    int Height() const { return status_ == Status::Ok ? height_ : 0; }
    SourceFormat Format() const { return format_; }
    const std::string& Path() const { return path_; }
    // EXIF orientation 1..8 (1 when the file has none).
    int Orientation() const { return orientation_; }
    // Memory the decoder needs beyond the streamed pixels, from the header: a progressive JPEG keeps every
    // DCT coefficient (2 bytes a sample, each component at the resolution its frame header gives) until its
    // last scan, whatever the scale. 0 for other files.
    std::uint64_t DecodeMemoryEstimate() const { return decodeMemory_; }
    // The resolution in dots per inch of the oriented picture, as the file states it (JPEG JFIF or EXIF
    // density, PNG pHYs, TIFF tags, BMP pixels per metre, the EXIF block of HEIF, WebP and JPEG XL), or
    // kDefaultDpi when it states none. 1 pixel per mm, the imaging library's placeholder for "none", counts
    // as none.
    double HorizontalResolution() const { return dpiX_; }
    double VerticalResolution() const { return dpiY_; }
    // The EXIF, XMP and IPTC blocks of the file, read from its header (empty after a failed load).
    PhotoMetadata Metadata() const;

    // The pixels in the file's own orientation, for one sequential pass; a JPEG at 1/`jpegShrink` of its
    // size. Throws vips::VError (for a failed decode, also later, when the pixels are read).
    vips::VImage Decode(int jpegShrink = 1) const;
    // After a failed decode of a JPEG: true when the failure was only libjpeg's warning and the file decodes
    // whole all the same (JpegDecodesWhole); later decodes then accept such warnings. False for every other
    // failure, which stands.
    bool ForgiveHarmlessJpegWarnings() const;

private:
    struct Header;
    std::string path_;
    Status status_ = Status::WrongState;
    SourceFormat format_ = SourceFormat::None;
    int width_ = 0;
    int height_ = 0;
    int orientation_ = 1;
    std::uint64_t decodeMemory_ = 0;
    double dpiX_ = kDefaultDpi;
    double dpiY_ = kDefaultDpi;
    std::unique_ptr<Header> header_; // the opened libvips header (pixels not yet decoded)
};

} // namespace zorvanta
