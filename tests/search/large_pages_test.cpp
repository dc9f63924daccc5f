#include "search/large_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace Tovrin {
namespace {

// Blocks below, at and above the 2 MiB huge page, and sizes that are not whole pages: each
// must be writable end to end, aligned for the table's buckets, and, on Linux, huge-page
// aligned from 2 MiB up (transparent huge pages back only whole aligned 2 MiB ranges).
TEST(LargePagesTest, BlocksAreWholeAlignedAndWritable) {
    constexpr std::size_t MiB = std::size_t{1} << 20;
    const std::size_t sizes[] = {4096, MiB, 2 * MiB, 3 * MiB + 1, 6 * MiB, 64 * MiB};
    for (const std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        LargePageBlock block = allocateLargePages(bytes);
        ASSERT_NE(block.address, nullptr);
        const auto address = reinterpret_cast<std::uintptr_t>(block.address);
        EXPECT_EQ(address % 64, 0u);
        EXPECT_GE(block.bytes, bytes);
#if defined(__linux__)
        if (bytes >= 2 * MiB) {
            EXPECT_EQ(address % (2 * MiB), 0u);
            EXPECT_EQ(block.bytes % (2 * MiB), 0u);
            EXPECT_LT(block.bytes - bytes, 2 * MiB);
        }
#endif
        char* memory = static_cast<char*>(block.address);
        std::memset(memory, 0x5A, bytes);
        EXPECT_EQ(memory[0], 0x5A);
        EXPECT_EQ(memory[bytes - 1], 0x5A);

        freeLargePages(block);
        EXPECT_EQ(block.address, nullptr);
        EXPECT_EQ(block.bytes, 0u);
    }
}

}  // namespace
}  // namespace Tovrin
