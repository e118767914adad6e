#include "imaging/ProcessMemory.h"
#include "tests/imaging/ImagingFixtures.h"

#include <gtest/gtest.h>

using namespace zorvanta;
using namespace zorvanta::testing;

namespace {

constexpr std::uint64_t kMiB = 1ull << 20;
constexpr std::uint64_t kGiB = 1ull << 30;

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(ProcessMemory, BudgetIsTheLeastOfHalfTheAvailableAndWhatEachLimitLeaves) {
    const struct {
        MemoryLimits limits;
        std::uint64_t budget;
    } cases[] = {
        {{64 * kGiB, {}, {}}, 32 * kGiB}, // a server: every core gets its large photo
        {{2 * kGiB, {}, {}}, kGiB},
        {{100 * kMiB, {}, {}}, kMinBatchMemoryBudget}, // a starved laptop: one at a time
        {{{}, {}, {}}, kFallbackBatchMemoryBudget},    // no /proc/meminfo
        {{24 * kGiB, 600 * kMiB, {}}, 600 * kMiB},     // ulimit -v
        {{24 * kGiB, {}, 700 * kMiB}, 700 * kMiB},     // a pod's limit
        {{24 * kGiB, 600 * kMiB, 500 * kMiB}, 500 * kMiB},
        {{24 * kGiB, 0, {}}, 0}, // a limit already reached: one photo at a time
        {{{}, 100 * kMiB, {}}, 100 * kMiB},
        {{100 * kMiB, 10 * kMiB, {}}, 10 * kMiB}, // the floor never passes a limit
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchMemoryBudget(c.limits), c.budget)
            << c.limits.available.value_or(0) << " " << c.limits.addressSpaceLeft.value_or(0) << " "
            << c.limits.cgroupLeft.value_or(0);
}

TEST(ProcessMemory, ReadsKilobyteFiguresOfProc) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"MemTotal:       24576000 kB\nMemFree:         1000000 kB\nMemAvailable:   20000000 kB\n",
         20'000'000ull * 1024},
        {"MemAvailable: 5 kB", 5 * 1024},                      // last line without a newline
        {"MemFree: 1000 kB\nSwapTotal: 0 kB\n", std::nullopt}, // kernels before 3.14 have no such line
        {"MemAvailable:\n", std::nullopt},
        {"MemAvailable: 12 MB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseMemAvailable(c.text), c.bytes) << c.text;
    EXPECT_EQ(ParseVmSize("Name:\tzorvanta-cli\nVmPeak:\t  900000 kB\nVmSize:\t  812345 kB\nVmLck:\t 0 kB\n"),
              812345ull * 1024);
    EXPECT_EQ(ParseVmSize("Name:\tkthreadd\n"), std::nullopt); // a kernel thread maps nothing
}

// A system's files below a folder of the test's own: its meminfo and status, its cgroup and the cgroup2
// mount, and the limits of the cgroups on the way up.
class FakeSystem : public ::testing::Test {
protected:
    void Cgroup(const std::string& cgroupLine, const std::string& mountLine) {
        WriteText(root.Path() / "proc/self/cgroup", "12:memory:/ignored\n" + cgroupLine + "\n");
        WriteText(root.Path() / "proc/self/mountinfo",
                  "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                  "30 22 0:26 / /sys/fs/cgroup/memory rw shared:5 - cgroup cgroup rw,memory\n" +
                      mountLine + "\n");
    }
    void Limit(const std::string& folder, const std::string& max, const std::string& current) {
        WriteText(root.Path() / folder / "memory.max", max + "\n");
        WriteText(root.Path() / folder / "memory.current", current + "\n");
    }
    std::optional<std::uint64_t> Left() const { return CgroupMemoryLeft(root.Path().string()); }

    TempFolder root;
};

TEST_F(FakeSystem, APodsLimitAndItsContainersBothCount) {
    Cgroup("0::/kubepods.slice/pod1/ctr", "31 22 0:27 / /sys/fs/cgroup rw shared:6 - cgroup2 cgroup2 rw");
    Limit("sys/fs/cgroup/kubepods.slice/pod1/ctr", "max", "100000000");
    Limit("sys/fs/cgroup/kubepods.slice/pod1", "1073741824", "300000000");
    Limit("sys/fs/cgroup/kubepods.slice", "8589934592", "5000000000");
    EXPECT_EQ(Left(), 1073741824ull - 300000000ull);

    Limit("sys/fs/cgroup/kubepods.slice/pod1/ctr", "536870912", "100000000"); // tighter in the container
    EXPECT_EQ(Left(), 536870912ull - 100000000ull);

    Limit("sys/fs/cgroup/kubepods.slice", "8589934592", "8589934592"); // used up above: nothing left
    EXPECT_EQ(Left(), 0u);
}

TEST_F(FakeSystem, ACgroupNamespaceAHybridMountAndNoLimitAtAll) {
    // In a container with its own cgroup namespace the process sits at the top of what it sees.
    Cgroup("0::/", "31 22 0:27 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw");
    Limit("sys/fs/cgroup", "1073741824", "73741824");
    EXPECT_EQ(Left(), 1000000000u);

    // A hybrid system mounts the unified tree apart; a mount point may hold an escaped space.
    Cgroup("0::/user.slice/a b", "31 22 0:27 / /sys/fs/cgroup/uni\\040fied rw - cgroup2 cgroup2 rw");
    Limit("sys/fs/cgroup/uni fied/user.slice/a b", "2000", "500");
    EXPECT_EQ(Left(), 1500u);

    // A mount of part of the tree shows the cgroup below the mount's own root.
    Cgroup("0::/machine/vm1/inner", "31 22 0:27 /machine/vm1 /sys/fs/cgroup rw - cgroup2 cgroup2 rw");
    Limit("sys/fs/cgroup/inner", "4000", "1000");
    EXPECT_EQ(Left(), 3000u);

    std::filesystem::remove_all(root.Path() / "sys");
    Cgroup("0::/user.slice", "31 22 0:27 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw");
    Limit("sys/fs/cgroup/user.slice", "max", "123");
    EXPECT_EQ(Left(), std::nullopt);

    Cgroup("0::/outside",
           "31 22 0:27 /machine /sys/fs/cgroup rw - cgroup2 cgroup2 rw"); // not under the mount
    EXPECT_EQ(Left(), std::nullopt);

    Cgroup("1:name=systemd:/", "31 22 0:27 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw"); // cgroup v1 only
    EXPECT_EQ(Left(), std::nullopt);
}

TEST_F(FakeSystem, EveryLimitIsReadFromTheGivenRoot) {
    WriteText(root.Path() / "proc/meminfo", "MemAvailable: 4194304 kB\n");
    WriteText(root.Path() / "proc/self/status", "VmSize:\t  409600 kB\n");
    Cgroup("0::/pod", "31 22 0:27 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw");
    Limit("sys/fs/cgroup/pod", "1073741824", "536870912");
    const MemoryLimits limits = ReadMemoryLimits(root.Path().string(), 1'000'000ull * 1024);
    EXPECT_EQ(limits.available, 4 * kGiB);
    EXPECT_EQ(limits.addressSpaceLeft, (1'000'000ull - 409'600ull) * 1024);
    EXPECT_EQ(limits.cgroupLeft, 512 * kMiB);
    EXPECT_EQ(BatchMemoryBudget(limits), 512 * kMiB);
    EXPECT_EQ(ReadMemoryLimits(root.Path().string(), std::nullopt).addressSpaceLeft, std::nullopt);
}

} // namespace
