#include "imaging/ByteStream.h"

#include <chrono>
#include <ctime>

namespace zorvanta {

std::uint64_t LocalTimeAsFileTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The local wall-clock fields counted as if they were UTC: the time is stored without conversion.
    const std::int64_t localSeconds = timegm(&local);
    const auto sub = duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1'000'000'000;
    constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    return static_cast<std::uint64_t>((localSeconds + kSecondsFrom1601To1970) * 10'000'000 + sub / 100);
}

StreamStat MakeMemoryStreamStat(std::uint64_t size) {
    StreamStat stat{};
    stat.name = nullptr;
    stat.type = kStreamTypeStream;
    stat.size = size;
    stat.mtime = LocalTimeAsFileTime();
    stat.ctime = LocalTimeAsFileTime();
    stat.atime = LocalTimeAsFileTime();
    stat.locksSupported = kLockWrite;
    return stat;
}

} // namespace zorvanta
