#pragma once

// How much memory the decoders of a batch may hold at once: the least of half the memory the machine has
// available, what the process's address-space limit (ulimit -v) leaves, and what the memory limit of its
// cgroup (a container's, a Kubernetes pod's) leaves. Photos whose decoders would pass it together are
// decoded one after the other.

#include <cstdint>
#include <optional>
#include <string>

namespace zorvanta {

// What limits the process's memory; nothing where a limit is not set or can't be read.
struct MemoryLimits {
    std::optional<std::uint64_t> available;        // the machine's MemAvailable
    std::optional<std::uint64_t> addressSpaceLeft; // RLIMIT_AS less what the process maps already
    std::optional<std::uint64_t> cgroupLeft;       // the least memory.max less memory.current up its cgroups
};

// Half the available memory (never less than kMinBatchMemoryBudget, so a starved laptop still runs a photo
// on each core; kFallbackBatchMemoryBudget when it can't be read), but no more than either limit leaves.
inline constexpr std::uint64_t kMinBatchMemoryBudget = 64ull << 20;
inline constexpr std::uint64_t kFallbackBatchMemoryBudget = 256ull << 20;
std::uint64_t BatchMemoryBudget(const MemoryLimits& limits);

// The MemAvailable figure of a /proc/meminfo text, in bytes; nothing when the text has none.
std::optional<std::uint64_t> ParseMemAvailable(const std::string& meminfo);

// The VmSize figure of a /proc/PID/status text (the address space the process maps), in bytes.
std::optional<std::uint64_t> ParseVmSize(const std::string& status);

// What the memory limits of the process's cgroup v2 and of every cgroup above it leave: the least of
// memory.max less memory.current. The cgroup is the "0::" line of proc/self/cgroup, found under the
// cgroup2 mount that proc/self/mountinfo names; every path is read below `root` ("/" for the running
// system). Nothing without a cgroup v2 or a limit.
std::optional<std::uint64_t> CgroupMemoryLeft(const std::string& root);

// The limits as read below `root` (proc/meminfo, proc/self/status, the cgroup's files), with the address
// space limit given (nothing for none).
MemoryLimits ReadMemoryLimits(const std::string& root, std::optional<std::uint64_t> addressSpaceLimit);

// BatchMemoryBudget of this process now: the running system's files and its own RLIMIT_AS.
std::uint64_t ProcessBatchMemoryBudget();

} // namespace zorvanta
