#include "tests/support/AllocationMeter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

// Each block carries its size in front, so that every delete can take it off the count.
constexpr std::size_t kHeader = 16;

void* Take(std::size_t n) {
    void* p = std::malloc(n + kHeader);
    if (!p) return nullptr;
    *static_cast<std::size_t*>(p) = n;
    const std::int64_t now = g_live.fetch_add(std::int64_t(n)) + std::int64_t(n);
    std::int64_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + kHeader;
}

void Give(void* p) {
    if (!p) return;
    void* block = static_cast<char*>(p) - kHeader;
    g_live.fetch_sub(std::int64_t(*static_cast<std::size_t*>(block)));
    std::free(block);
}

void* TakeOrThrow(std::size_t n) {
    if (void* p = Take(n)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace zvtest {

TAllocationMeter::TAllocationMeter() : start_(g_live.load()) { g_peak.store(start_); }

std::int64_t TAllocationMeter::PeakBytes() const { return g_peak.load() - start_; }

}  // namespace zvtest

void* operator new(std::size_t n) { return TakeOrThrow(n); }
void* operator new[](std::size_t n) { return TakeOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Take(n); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
