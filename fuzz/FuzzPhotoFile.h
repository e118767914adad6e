#pragma once

// Any bytes as a photo file: the header read when a photo is added, then the render of a small copy. A file
// declaring more than a few megapixels is only header-read here, to keep each run fast and small; the
// program's own limits against large pictures are checked by the normal tests. The first two bytes pick
// the render size and method.
#include "fuzz/FuzzCheck.h"
#include "imaging/PhotoJob.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

inline void FuzzPhotoFile(const std::uint8_t* data, std::size_t size) {
    using namespace zorvanta;
    static const std::string path = "/dev/shm/zorvanta-fuzz-" + std::to_string(getpid()) + ".img";
    if (size < 2)
        return;
    const int side = 1 + data[0] % 24;
    const auto method = static_cast<ScalingMethod>(data[1] % 3);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    }
    const ImageHeader header = ReadImageHeader(path);
    FUZZ_CHECK((header.status == Status::Ok) == (header.width > 0 && header.height > 0));
    if (header.status == Status::Ok && static_cast<std::int64_t>(header.width) * header.height <= 4'000'000) {
        const RenderResult r = Render({path, side, side + 1, method, (data[1] & 4) != 0});
        FUZZ_CHECK(r.Ok() == !r.bitmap.IsEmpty());
        FUZZ_CHECK(!r.Ok() || (r.bitmap.Width() == side && r.bitmap.Height() == side + 1));
    }
    unlink(path.c_str());
}
