#include "tests/support/AllocationMeter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZV_METER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_METER_SANITIZED 1
#endif
#endif

#ifdef ZV_METER_SANITIZED
#include <dlfcn.h>
// The sanitizer's own (its headers do not come with every compiler).
extern "C" int __sanitizer_get_ownership(const volatile void* p);
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace {

std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void Count(std::int64_t n) {
    const std::int64_t now = g_live.fetch_add(n) + n;
    std::int64_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

#ifdef ZV_METER_SANITIZED
// Under the address sanitizer the blocks come from its own operator new and go back to its
// own delete, untouched: its red zones stay right against the caller's bytes and it keeps
// its record of which form of new made each block, so it still reports an underflow and a
// delete that does not match its new. It knows each block's size, too.
template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using TNew = void* (*)(std::size_t);
using TNewNothrow = void* (*)(std::size_t, const std::nothrow_t&);
using TDelete = void (*)(void*);
using TDeleteSized = void (*)(void*, std::size_t);
using TDeleteNothrow = void (*)(void*, const std::nothrow_t&);

struct TNext {
    TNew New = Next<TNew>("_Znwm");
    TNew NewArray = Next<TNew>("_Znam");
    TNewNothrow NewNothrow = Next<TNewNothrow>("_ZnwmRKSt9nothrow_t");
    TNewNothrow NewArrayNothrow = Next<TNewNothrow>("_ZnamRKSt9nothrow_t");
    TDelete Delete = Next<TDelete>("_ZdlPv");
    TDelete DeleteArray = Next<TDelete>("_ZdaPv");
    TDeleteSized DeleteSized = Next<TDeleteSized>("_ZdlPvm");
    TDeleteSized DeleteArraySized = Next<TDeleteSized>("_ZdaPvm");
    TDeleteNothrow DeleteNothrow = Next<TDeleteNothrow>("_ZdlPvRKSt9nothrow_t");
    TDeleteNothrow DeleteArrayNothrow = Next<TDeleteNothrow>("_ZdaPvRKSt9nothrow_t");
};

const TNext& Sanitizer() {
    static const TNext next;
    return next;
}

void* Took(void* p) {
    if (p) Count(std::int64_t(__sanitizer_get_allocated_size(p)));
    return p;
}

template <class F, class... A>
void Give(F give, void* p, A... a) {
    if (!p) return;
    // A block that is not held (freed already, never made here) is the sanitizer's to report.
    if (__sanitizer_get_ownership(p)) Count(-std::int64_t(__sanitizer_get_allocated_size(p)));
    give(p, a...);
}

#else
// Each block carries its size in front, so that every delete can take it off the count.
constexpr std::size_t kHeader = 16;

void* Take(std::size_t n) {
    // A block of 0 bytes still gets one past the header: a pointer to its end would point at
    // no byte of the block, and a leak checker takes such a block for lost.
    void* p = std::malloc((n > 0 ? n : 1) + kHeader);
    if (!p) return nullptr;
    *static_cast<std::size_t*>(p) = n;
    Count(std::int64_t(n));
    return static_cast<char*>(p) + kHeader;
}

void Give(void* p) {
    if (!p) return;
    void* block = static_cast<char*>(p) - kHeader;
    Count(-std::int64_t(*static_cast<std::size_t*>(block)));
    std::free(block);
}

void* TakeOrThrow(std::size_t n) {
    if (void* p = Take(n)) return p;
    throw std::bad_alloc();
}
#endif

}  // namespace

namespace zvtest {

TAllocationMeter::TAllocationMeter() : start_(g_live.load()) { g_peak.store(start_); }

std::int64_t TAllocationMeter::PeakBytes() const { return g_peak.load() - start_; }

}  // namespace zvtest

#ifdef ZV_METER_SANITIZED
void* operator new(std::size_t n) { return Took(Sanitizer().New(n)); }
void* operator new[](std::size_t n) { return Took(Sanitizer().NewArray(n)); }
void* operator new(std::size_t n, const std::nothrow_t& t) noexcept { return Took(Sanitizer().NewNothrow(n, t)); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return Took(Sanitizer().NewArrayNothrow(n, t));
}
void operator delete(void* p) noexcept { Give(Sanitizer().Delete, p); }
void operator delete[](void* p) noexcept { Give(Sanitizer().DeleteArray, p); }
void operator delete(void* p, std::size_t n) noexcept { Give(Sanitizer().DeleteSized, p, n); }
void operator delete[](void* p, std::size_t n) noexcept { Give(Sanitizer().DeleteArraySized, p, n); }
void operator delete(void* p, const std::nothrow_t& t) noexcept { Give(Sanitizer().DeleteNothrow, p, t); }
void operator delete[](void* p, const std::nothrow_t& t) noexcept { Give(Sanitizer().DeleteArrayNothrow, p, t); }
#else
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
#endif
