#pragma once

// The result of every imaging call, and the limits and defaults that every step of a photo's way shares.

#include <cstdint>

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
    InsufficientSpace,  // the disc is full
    FileTooLarge,       // larger than the file size limit (ulimit -f) or the file system allows
    QuotaExceeded,      // the user's disc quota is used up
    ReadOnlyFileSystem, // the file system is mounted read-only (or the kernel made it so after errors)
    IoError,            // the disc failed to read or write
    NameIsFolder,       // a folder has the name of the file to write
};

// Limits against memory exhaustion, checked before any pixel is decoded or allocated. Every real photo
// and panorama passes the source limit; the target limit keeps one ARGB bitmap at most 800 MB.
inline constexpr std::int64_t kMaxSourcePixels = 1'000'000'000; // 1000 megapixels
inline constexpr std::int64_t kMaxTargetPixels = 200'000'000;   // 200 megapixels

// The resolution of a picture that states none: what screens and most programs assume.
inline constexpr double kDefaultDpi = 96.0;

} // namespace zorvanta
