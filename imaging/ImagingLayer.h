#pragma once

// The imaging layer: the few imaging operations the program needs (load, size, 32-bit ARGB bitmaps,
// scaled drawing, pixel access, encoders, saving to a file or a stream), implemented on libvips.
// Every call returns a Status; no exception ever leaves this layer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorvanta {

enum class Status {
    Ok,
    GenericError,
    InvalidParameter,
    OutOfMemory,
    WrongState, // the object was never created (an empty bitmap, a failed load)
    FileNotFound,
    AccessDenied,
    UnknownImageFormat, // not one of the accepted formats (JPEG, PNG, TIFF, GIF, BMP; HEIF, AVIF, WebP and
                        // JPEG XL once AllowModernFormats was called)
    CorruptImage,       // truncated or damaged image data
    TooLarge,           // above the source or target pixel limit
    WriteFailed,        // the write failed for another reason
    InsufficientSpace,  // the disc (or the user's quota) is full
    FileTooLarge,       // larger than the file size limit (ulimit -f) or the file system allows
};

// Limits against memory exhaustion, checked before any pixel is decoded or allocated. Every real photo
// and panorama passes the source limit; the target limit keeps one ARGB bitmap at most 800 MB.
inline constexpr std::int64_t kMaxSourcePixels = 1'000'000'000; // 1000 megapixels
inline constexpr std::int64_t kMaxTargetPixels = 200'000'000;   // 200 megapixels

// Heif covers HEIC and AVIF (one container, one loader).
enum class SourceFormat { None, Jpeg, Png, Gif, Tiff, Bmp, Heif, Webp, Jxl };

// The resolution of a picture that states none: what screens and most programs assume.
inline constexpr double kDefaultDpi = 96.0;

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
    Image() = default;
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
    // DCT coefficient (2 bytes a sample, chroma at its own resolution) until its last scan, whatever the
    // scale. 0 for other files.
    std::uint64_t DecodeMemoryEstimate() const { return decodeMemory_; }
    // The resolution in dots per inch of the oriented picture: the file's own (JPEG JFIF or EXIF density,
    // PNG pHYs, TIFF tags, BMP pixels per metre), or kDefaultDpi when it states none. 1 pixel per mm, the
    // imaging library's placeholder for "none", counts as none.
    double HorizontalResolution() const { return dpiX_; }
    double VerticalResolution() const { return dpiY_; }
    // The EXIF, XMP and IPTC blocks of the file, read from its header (empty after a failed load).
    PhotoMetadata Metadata() const;

private:
    friend class Graphics;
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

// A 32-bit ARGB bitmap held in memory: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7. Pixel access
// is an array access. A default-constructed bitmap is empty (not created).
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

enum class InterpolationMode { NearestNeighbor, HighQualityBilinear, HighQualityBicubic };

// A drawing context on a bitmap. DrawImage decodes the whole source, scaled into the rectangle, with the
// work sized to the result: for bilinear and bicubic a JPEG is shrunk while decoding to no less than twice
// the rectangle, then resized exactly with the method's kernel; nearest neighbour uses only real source
// pixel values, the one under each target pixel's centre. Every method aligns pixel centres, enlarging as
// well as shrinking, and gives fully transparent pixels as transparent black. The drawn pixels replace the
// rectangle's pixels (alpha kept); parts outside the bitmap are clipped.
class Graphics {
public:
    explicit Graphics(Bitmap& target) : target_(target) {}
    void SetInterpolationMode(InterpolationMode mode) { mode_ = mode; }
    InterpolationMode GetInterpolationMode() const { return mode_; }
    Status DrawImage(const Image& source, int x, int y, int width, int height);

private:
    Bitmap& target_;
    InterpolationMode mode_ = InterpolationMode::HighQualityBilinear;
};

using Clsid = std::array<std::uint8_t, 16>;

struct ImageCodecInfo {
    Clsid clsid;
    std::string formatDescription; // "JPEG", "BMP", "PNG", "GIF"
    std::string mimeType;          // "image/jpeg", "image/bmp", "image/png", "image/gif"
    std::string filenameExtension; // "*.jpg;*.jpeg"...
};

// The encoders, in the layer's fixed order: JPEG, BMP, PNG, GIF.
const std::vector<ImageCodecInfo>& GetImageEncoders();

// Parameters of one save. Only the JPEG encoder reads the quality (1..100, passed to it unchanged;
// without one it uses 90). Only the BMP encoder reads keepTransparency: a transparent bitmap then becomes
// a 32-bit BMP with alpha instead of being put on white (the preview's in-memory picture). Only the JPEG and
// PNG encoders write metadata: the EXIF block with its orientation set to 1 (the pixels are already turned)
// and without its embedded thumbnail, the XMP packet and the IPTC block (in PNG as a "Raw profile type
// iptc" text chunk). Without metadata nothing is copied.
struct EncoderParameters {
    std::optional<int> quality;
    bool keepTransparency = false;
    const PhotoMetadata* metadata = nullptr;
    std::optional<timespec>
        modificationTime; // saving to a file: the file's, instead of the time it's written
};

// The Stat record of a byte stream, after the COM STATSTG record.
inline constexpr std::uint32_t kStreamTypeStream = 2; // STGTY_STREAM
inline constexpr std::uint32_t kLockWrite = 1;        // LOCK_WRITE
struct StreamStat {
    const char* name = nullptr; // no name is ever supplied
    std::uint32_t type = 0;
    std::uint64_t size = 0;
    // Local date and time as 100-nanosecond intervals since 1601-01-01, not converted to UTC.
    std::uint64_t mtime = 0;
    std::uint64_t ctime = 0;
    std::uint64_t atime = 0;
    std::uint32_t mode = 0;
    std::uint32_t locksSupported = 0;
    Clsid clsid{};
    std::uint32_t stateBits = 0;
    std::uint32_t reserved = 0;
};

// The current local date and time in the StreamStat time form (a FILETIME of local time).
std::uint64_t LocalTimeAsFileTime();

// The Stat that a stream over memory of `size` bytes gives, whatever flag is asked: all fields cleared,
// then no name, type stream, the size, the three times read from the clock one after another, locks
// LOCK_WRITE.
StreamStat MakeMemoryStreamStat(std::uint64_t size);

// The small stream interface that saving to a stream writes through.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Writes `size` bytes; `written` (may be null) receives how many were taken.
    virtual Status Write(const void* data, std::size_t size, std::size_t* written) = 0;
    // Fills `stat`; `flag` is the caller's wish about the name, which a stream may ignore.
    virtual Status Stat(StreamStat* stat, std::uint32_t flag = 0) = 0;
};

// Encodes the bitmap with the encoder of that class id and writes it to the path, replacing any file of
// that name. A transparent bitmap saved as JPEG or BMP is put on white first. The bytes go to a temporary
// file in the same folder that is renamed into place, so a failed save leaves an earlier file of that name
// untouched and no partial file behind.
Status SaveBitmapToFile(const Bitmap& bitmap, const std::string& path, const Clsid& encoder,
                        const EncoderParameters* parameters = nullptr);

// Encodes the bitmap and writes the bytes through the stream.
Status SaveBitmapToStream(const Bitmap& bitmap, ByteStream& stream, const Clsid& encoder,
                          const EncoderParameters* parameters = nullptr);

} // namespace zorvanta
