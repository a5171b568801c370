#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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
        // Big ones start a small page at least (a part of kept memory); fresh ones a big page.
        if (size >= BigMemoryThreshold && !BigMemoryChecked)
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.get()) % SmallPageSize, 0u) << size;
    }
}

// Run in a process of its own (the test re-run alone), where no memory has been kept yet:
// what the blocks' addresses must be then is known.
void InAFreshProcess(void (*checks)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            checks();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A big block takes whole big pages: the rest of its last one, cleared with it when first
// touched, serves the next blocks, from 64 KB up. So does memory given back.
TEST(BigMemory, TheRestOfABigBlocksLastPageServesTheNextBlocks) {
    if (BigMemoryChecked) GTEST_SKIP() << "plain memory under the address checker";
    InAFreshProcess([] {
        constexpr std::size_t Page = 2u << 20;
        constexpr std::size_t FirstSize = Page * 3 / 4 + 1;  // 1.5 MB and a byte
        auto* first = static_cast<std::byte*>(AllocateBig(FirstSize));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % Page, 0u);  // fresh: on a big page bound
        std::memset(first, 1, FirstSize);
        // In whole small pages, right after the first block.
        auto* second = static_cast<std::byte*>(AllocateBig(256u << 10));
        EXPECT_EQ(second, first + Page * 3 / 4 + SmallPageSize);
        std::memset(second, 2, 256u << 10);
        // Below 64 KB blocks come from the heap, never from there.
        auto* small = static_cast<std::byte*>(AllocateBig(1000));
        EXPECT_TRUE(small < first || small >= first + Page);
        FreeBig(small);
        // What is left of the page (252 KB) cannot hold these: a block below the big size
        // comes from the heap, a big one takes a fresh page.
        auto* heap = static_cast<std::byte*>(AllocateBig(300u << 10));
        EXPECT_TRUE(heap < first || heap >= first + Page);
        auto* third = static_cast<std::byte*>(AllocateBig(600u << 10));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(third) % Page, 0u);
        FreeBig(heap);
        // Given back, the second block joins the page's rest: the smallest kept range that
        // holds the next one (the third block's rest is larger).
        FreeBig(second);
        auto* again = static_cast<std::byte*>(AllocateBig(200u << 10));
        EXPECT_EQ(again, second);
        EXPECT_EQ(first[FirstSize - 1], std::byte{1});  // the first block is untouched by all this
        FreeBig(again);
        FreeBig(third);
        FreeBig(first);
    });
}

TEST(BigMemory, AContainerGrowsPastTheThresholdKeepingItsElements) {
    std::vector<std::uint32_t, TBigAllocator<std::uint32_t>> v;
    for (std::uint32_t i = 0; i < BigMemoryThreshold; ++i) v.push_back(i);  // 2 MB at the end
    v.resize(v.size() + 3, 7);
    for (std::uint32_t i : {0u, 1000u, std::uint32_t(BigMemoryThreshold - 1)}) EXPECT_EQ(v[i], i);
    EXPECT_EQ(v.back(), 7u);
    v.resize(10);
    v.shrink_to_fit();
    EXPECT_EQ(v[9], 9u);
}

// Big memory given back is handed out again, in parts: the pages of a file read whole serve
// the tables filled after it. Addresses here are only counted, never touched.
TEST(BigMemory, KeptRangesAreHandedOutInPartsAndJoinAgain) {
    constexpr std::size_t Page = 2u << 20;
    std::byte* const base = reinterpret_cast<std::byte*>(std::uintptr_t(1) << 40);
    rtl_detail::TKeptRanges kept(6 * Page);
    EXPECT_EQ(kept.Take(Page), nullptr);
    ASSERT_TRUE(kept.Keep(base, 4 * Page));
    ASSERT_TRUE(kept.Keep(base + 10 * Page, Page));
    EXPECT_FALSE(kept.Keep(base + 20 * Page, 2 * Page));  // past the bound: back to the system
    EXPECT_EQ(kept.Bytes(), 5 * Page);
    // The smallest range that holds the size, from its front.
    EXPECT_EQ(kept.Take(Page), base + 10 * Page);
    EXPECT_EQ(kept.Take(Page), base);
    EXPECT_EQ(kept.Take(2 * Page), base + Page);
    EXPECT_EQ(kept.Take(2 * Page), nullptr);  // one page left
    EXPECT_EQ(kept.Bytes(), Page);
    // Parts given back in any order join their neighbours on both sides.
    ASSERT_TRUE(kept.Keep(base, Page));
    ASSERT_TRUE(kept.Keep(base + 2 * Page, Page));
    ASSERT_TRUE(kept.Keep(base + Page, Page));
    EXPECT_EQ(kept.Take(4 * Page), base);
    EXPECT_EQ(kept.Bytes(), 0u);
}

TEST(BigMemory, BigMemoryGivenBackIsUsableAgain) {
    constexpr std::size_t Page = 2u << 20;
    void* whole = AllocateBig(4 * Page);
    std::memset(whole, 0x11, 4 * Page);
    FreeBig(whole);
    std::vector<void*> parts;
    for (int i = 0; i < 4; ++i) {
        void* p = AllocateBig(Page);
        std::memset(p, 0x20 + i, Page);
        parts.push_back(p);
    }
    for (int i = 0; i < 4; ++i) {
        const auto* bytes = static_cast<const unsigned char*>(parts[std::size_t(i)]);
        EXPECT_EQ(bytes[0], 0x20 + i);
        EXPECT_EQ(bytes[Page - 1], 0x20 + i);
    }
    void* small = AllocateBig(100);  // the allocator's, given back through the same call
    FreeBig(small);
    FreeBig(nullptr);
    for (void* p : parts) FreeBig(p);
}

}  // namespace
