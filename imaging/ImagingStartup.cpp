#include "imaging/ImagingStartup.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vips/vips.h>

namespace zorvanta {
namespace {

std::mutex tokensMutex;
std::set<CodecToken> activeTokens;
CodecToken nextToken = 1;
std::atomic<bool> modernFormatsAllowed{false};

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
        // One libvips thread per image: photos are rendered side by side instead (one per worker), and
        // with several threads on one image libvips 8.14 now and then reports a truncated file as a
        // success (a failed tile is lost in the race), which would write a half-grey picture.
        vips_concurrency_set(1);
        // Failures come back as statuses with their own reasons; libvips' warnings ("error in tile")
        // would only clutter the command line's standard error.
        g_log_set_handler(
            "VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
            nullptr);
        // Photos change on disc between renders; a cached load would show the old picture.
        vips_cache_set_max(0);
    });
}

} // namespace

void EnsureImagingInitialised() {
    InitialiseVipsOnce();
}

void AllowModernFormats() {
    InitialiseVipsOnce();
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* allowed : {"VipsForeignLoadHeif", "VipsForeignLoadWebp", "VipsForeignLoadJxl"})
            vips_operation_block_set(allowed, FALSE);
        modernFormatsAllowed = true;
    });
}

bool ModernFormatsAllowed() {
    return modernFormatsAllowed;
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
