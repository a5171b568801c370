#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/rtl/BigMemory.h"
#include "platform/rtl/System.h"

namespace {

TEST(BigMemory, EverySizeIsWholeAndBigOnesLieOnBigPageBounds) {
    const std::size_t sizes[] = {0, 1, 4096, BigMemoryThreshold - 1, BigMemoryThreshold, 3 * BigMemoryThreshold + 5};
    for (std::size_t size : sizes) {
        TBigBuffer<Byte> b = NewBigBuffer<Byte>(size);
        ASSERT_TRUE(b) << size;
        if (size > 0) {
            std::memset(b.get(), 0xA5, size);  // every byte is the caller's
            EXPECT_EQ(b[size - 1], 0xA5) << size;
        }
        if (size >= BigMemoryThreshold) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.get()) % (2u << 20), 0u) << size;
    }
}

TEST(BigMemory, AContainerGrowsPastTheThresholdKeepingItsElements) {
    std::vector<std::uint32_t, TBigAllocator<std::uint32_t>> v;
    for (std::uint32_t i = 0; i < BigMemoryThreshold; ++i) v.push_back(i);  // 4 MB at the end
    v.resize(v.size() + 3, 7);
    for (std::uint32_t i : {0u, 1000u, std::uint32_t(BigMemoryThreshold - 1)}) EXPECT_EQ(v[i], i);
    EXPECT_EQ(v.back(), 7u);
    v.resize(10);
    v.shrink_to_fit();
    EXPECT_EQ(v[9], 9u);
}

}  // namespace
