// The allocation meter that the readers' memory tests use: it counts what operator new
// holds, and under the address sanitizer it must neither make leaks of blocks still held
// nor hide the faults the sanitizer finds in the blocks it hands out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "tests/support/AllocationMeter.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZV_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_TEST_SANITIZED 1
#endif
#endif

#ifdef ZV_TEST_SANITIZED
// The leak checker's own (its headers do not come with every compiler).
extern "C" int __lsan_do_recoverable_leak_check();
#endif

namespace {

// Kept out of the optimiser's sight, so that each fault below really happens.
void* volatile gKept = nullptr;

[[gnu::noinline]] char* Bytes(std::size_t n) { return new char[n]; }

TEST(AllocationMeter, CountsThePeakOfWhatIsHeld) {
    zvtest::TAllocationMeter meter;
    char* a = Bytes(1000);
    char* b = Bytes(3000);
    delete[] a;
    char* c = Bytes(500);
    delete[] b;
    delete[] c;
    // Other threads may hold a little more meanwhile, never less.
    EXPECT_GE(meter.PeakBytes(), 4000);
    EXPECT_LT(meter.PeakBytes(), 4000 + 4096);
    zvtest::TAllocationMeter again;
    for (int i = 0; i < 100; ++i) delete[] Bytes(0);
    EXPECT_LT(again.PeakBytes(), 4096) << "blocks of nothing";
}

#ifdef ZV_TEST_SANITIZED
// Exits with what a leak check now finds: 1 with a leak, else 0.
[[noreturn]] void ExitWithTheLeakCheck() { std::_Exit(__lsan_do_recoverable_leak_check() ? 1 : 0); }

[[gnu::noinline]] void DropABlock(std::size_t n) {
    void* volatile lost = ::operator new(n);
    (void)lost;
}

[[noreturn]] void HoldNothing() {
    gKept = ::operator new(0);
    ExitWithTheLeakCheck();
}

[[noreturn]] void DropABlockOf24() {
    DropABlock(24);
    ExitWithTheLeakCheck();
}
#endif

// A block of 0 bytes still held is no leak; one dropped is (so the check does look).
TEST(AllocationMeter, ABlockOfNothingHeldIsNoLeak) {
#ifndef ZV_TEST_SANITIZED
    GTEST_SKIP() << "leaks are checked under the address sanitizer";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DropABlockOf24(), ::testing::ExitedWithCode(1), "") << "the leak check is off";
    EXPECT_EXIT(HoldNothing(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(AllocationMeter, TheSanitizerStillSeesFaultsInItsBlocks) {
#ifndef ZV_TEST_SANITIZED
    GTEST_SKIP() << "only the address sanitizer sees these";
#else
    const struct {
        const char* name;
        void (*fault)();
        const char* report;
    } cases[] = {
        {"a write before the block", [] { Bytes(8)[-1] = 1; }, "heap-buffer-overflow"},
        {"a read before the block", [] { gKept = reinterpret_cast<void*>(Bytes(8)[-3]); }, "heap-buffer-overflow"},
        {"a write past the block", [] { Bytes(8)[8] = 1; }, "heap-buffer-overflow"},
        {"new[] given to delete", [] { ::operator delete(static_cast<void*>(Bytes(8))); }, "alloc-dealloc-mismatch"},
        {"new given to delete[]", [] { ::operator delete[](::operator new(8)); }, "alloc-dealloc-mismatch"},
        {"a delete of the wrong size", [] { ::operator delete(::operator new(16), 8); }, "new-delete-type-mismatch"},
        {"a block freed twice",
         [] {
             char* p = Bytes(8);
             delete[] p;
             gKept = p;
             delete[] static_cast<char*>(gKept);
         },
         "double-free"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.fault(), c.report);
    }
#endif
}

}  // namespace
