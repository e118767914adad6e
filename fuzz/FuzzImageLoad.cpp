// The designed formats (JPEG, PNG, GIF, TIFF, BMP), as the window reads them.
#include "fuzz/FuzzPhotoFile.h"
#include "imaging/ImagingStartup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = (zorvanta::EnsureImagingInitialised(), true);
    (void)started;
    FuzzPhotoFile(data, size);
    return 0;
}
