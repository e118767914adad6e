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
    });
}

} // namespace

CodecToken ImagingStartup() {
    InitialiseVipsOnce();
    std::lock_guard lock(tokensMutex);
    const CodecToken token = nextToken++;
    activeTokens.insert(token);
    return token;
}

bool ImagingShutdown(CodecToken token) {
    std::lock_guard lock(tokensMutex);
    if (activeTokens.erase(token) == 0)
        return false;
    if (activeTokens.empty())
        vips_cache_drop_all();
    return true;
}

int ImagingActiveTokens() {
    std::lock_guard lock(tokensMutex);
    return static_cast<int>(activeTokens.size());
}

} // namespace zorvanta
