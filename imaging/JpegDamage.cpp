#include "imaging/JpegDamage.h"

#include "imaging/RegularFile.h"

#include <csetjmp>
#include <cstdio>
#include <unistd.h>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace zorvanta {
namespace {

constexpr long kMaxCheckMemory = 1L << 30; // 1 GiB: a progressive photo of about 180 megapixels

struct Errors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

bool LeavesEveryPixel(int code) {
    switch (code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void Stop(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
}

void Judge(j_common_ptr info, int level) {
    // Levels of 0 and above are trace messages, not warnings.
    if (level < 0 && !LeavesEveryPixel(info->err->msg_code))
        Stop(info);
}

void Quiet(j_common_ptr) {}

// Decodes every row (at 1/8 scale: the warnings come from the entropy-coded data, which is read whole
// at any scale). Only C objects live here, since an error leaves through longjmp.
bool DecodeAll(std::FILE* file) {
    jpeg_decompress_struct info{};
    Errors errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = Stop;
    errors.pub.emit_message = Judge;
    errors.pub.output_message = Quiet;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // A progressive file keeps every coefficient in memory; past this bound libjpeg stops with an error
    // instead of taking what a hostile header asks for.
    info.mem->max_memory_to_use = kMaxCheckMemory;
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    const JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                     info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    // Like the loader, no jpeg_finish_decompress: what follows the last row is no part of the picture.
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

bool JpegDecodesWhole(const std::string& path) {
    const RegularFile opened = OpenRegularFile(path);
    if (opened.result != RegularFileOpen::Opened)
        return false;
    std::FILE* file = ::fdopen(opened.fd, "rb");
    if (file == nullptr) {
        ::close(opened.fd);
        return false;
    }
    const bool whole = DecodeAll(file);
    std::fclose(file);
    return whole;
}

} // namespace zorvanta
