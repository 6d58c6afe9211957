/*
 * Checks the conversion of bytes to mebibytes and a live query of the machine the test runs on,
 * which must be Linux.
 */
#include "engine/platform/SystemInfo.h"

#include <gtest/gtest.h>

TEST(SystemInfo, MemoryIsReportedInWholeMebibytes) {
    struct Case {
        std::uint64_t bytes;
        std::int64_t mib;
    };
    // The division rounds down: 1048575 bytes are one short of a mebibyte and give 0, and the same
    // remainder on top of 3584 MiB changes nothing.
    const Case cases[] = {
        {3758096384ull, 3584}, {0, 0}, {1048575, 0}, {1048576, 1}, {3758096384ull + 1048575, 3584}};
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfo::memory_mib(c.bytes), c.mib) << c.bytes;
}

TEST(SystemInfo, QueriesThisMachine) {
    const SystemInfo info = SystemInfo::query();
    EXPECT_EQ(info.os_name, "Linux");
    EXPECT_FALSE(info.os_version.empty());
    EXPECT_GT(info.physical_memory_bytes, 0u);
    EXPECT_FALSE(info.mobile);
    EXPECT_TRUE(info.gpu_name.empty()) << "the renderer supplies the adapter";
}
