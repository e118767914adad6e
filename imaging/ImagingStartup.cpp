#include "imaging/ImagingStartup.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <vips/vips.h>

namespace zorvanta {
namespace {

std::mutex tokensMutex;
std::set<CodecToken> activeTokens;
CodecToken nextToken = 1;

void InitialiseVipsOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        VIPS_INIT("zorvanta");
        std::atexit([] { vips_shutdown(); });
        // Only the loaders of the accepted formats may ever run on input: every other loader (SVG, PDF,
        // the vips format, ...) is blocked for the whole process. BMP is read through the ImageMagick
        // loader, which the layer only hands files that start with a BMP signature.
        vips_operation_block_set("VipsForeignLoad", TRUE);
        for (const char* allowed : {"VipsForeignLoadJpeg", "VipsForeignLoadPng", "VipsForeignLoadNsgif",
                                    "VipsForeignLoadTiff", "VipsForeignLoadMagick"})
            vips_operation_block_set(allowed, FALSE);
        // Photos change on disc between renders; a cached load would show the old picture.
        vips_cache_set_max(0);
    });
}

} // namespace

void EnsureImagingInitialised() {
    InitialiseVipsOnce();
}

CodecToken ImagingStartup() {
    InitialiseVipsOnce();
    std::lock_guard lock(tokensMutex);
    const CodecToken token = nextToken++;
    activeTokens.insert(token);
    return token;
}

bool ImagingShutdown(CodecToken token) {
    std::lock_guard lock(tokensMutex);
    // Nothing to free here: the operation cache is off, and vips_cache_drop_all() would tear down the
    // cache table for good (it belongs to the final shutdown at process exit).
    return activeTokens.erase(token) != 0;
}

int ImagingActiveTokens() {
    std::lock_guard lock(tokensMutex);
    return static_cast<int>(activeTokens.size());
}

} // namespace zorvanta
