// HEIF/AVIF, WebP and JPEG XL (with the designed formats), as the command line reads them: the decoders
// that are less hardened than the JPEG one.
#include "fuzz/FuzzPhotoFile.h"
#include "imaging/ImagingStartup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = (zorvanta::AllowModernFormats(), true);
    (void)started;
    FuzzPhotoFile(data, size);
    return 0;
}
