#pragma once
// Large memory (a whole file read, the bulk tables of a loaded workbook) in big pages where
// the system allows. Each small page touched first costs a fault, and on a virtual machine a
// fault can take tens of microseconds: for a file of a few megabytes that is most of the time
// of reading it. A big page is one fault for 512 small ones. The memory is not initialised.
// Big memory given back is kept, up to a bound, for the next big allocations: their pages
// are then touched already.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Sizes from here up are taken in big pages. On a virtual machine a big page, cleared whole
// when first touched, costs about as much as a hundred small faults, so half a megabyte (128
// small pages) is where it starts to pay, for the memory of the whole big page.
inline constexpr std::size_t BigMemoryThreshold = std::size_t(1) << 19;
// Under the address checker big memory is plain memory of the size asked for, so that a
// read past its end or after it is freed is caught as in any other block.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool BigMemoryChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool BigMemoryChecked = true;
#else
inline constexpr bool BigMemoryChecked = false;
#endif
#else
inline constexpr bool BigMemoryChecked = false;
#endif
// The size of a big page: memory taken in whole big pages wastes none of them.
inline constexpr std::size_t BigPageSize = std::size_t(2) << 20;
inline constexpr std::size_t SmallPageSize = std::size_t(4) << 10;
// From here up a block is taken from kept big memory when some holds it (its pages are
// touched already); below BigMemoryThreshold it otherwise comes from the heap.
inline constexpr std::size_t KeptMemoryThreshold = std::size_t(64) << 10;

namespace rtl_detail {
// Ranges of big memory given back, up to a bound, for the next big allocations.
class TKeptRanges {
public:
    explicit TKeptRanges(std::size_t maxBytes) : maxBytes_(maxBytes) {}
    // The front of the smallest kept range that holds size; null when none does.
    void* Take(std::size_t size);
    // Keeps the range when the bound allows, joined to its kept neighbours; false otherwise.
    bool Keep(void* p, std::size_t size);
    std::size_t Bytes() const { return bytes_; }

private:
    struct TRange {
        std::byte* Begin;
        std::size_t Size;
    };
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    std::vector<TRange> ranges_;
};
}  // namespace rtl_detail

// Never null (raises std::bad_alloc); give it back with FreeBig.
void* AllocateBig(std::size_t size);
void FreeBig(void* p) noexcept;

struct TBigFree {
    void operator()(void* p) const noexcept { FreeBig(p); }
};
template <class T>
using TBigBuffer = std::unique_ptr<T[], TBigFree>;

// Room for n objects of T, left uninitialised (T trivial).
template <class T>
TBigBuffer<T> NewBigBuffer(std::size_t n) {
    return TBigBuffer<T>(static_cast<T*>(AllocateBig(n * sizeof(T))));
}

// An allocator for containers that may grow large. Resizing default-initialises: a vector of
// bytes grows without filling the new bytes with zeros.
template <class T>
struct TBigAllocator {
    using value_type = T;
    TBigAllocator() = default;
    template <class U>
    TBigAllocator(const TBigAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateBig(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { FreeBig(p); }
    template <class U>
    void construct(U* p) noexcept(noexcept(::new (static_cast<void*>(p)) U)) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
    template <class U>
    bool operator==(const TBigAllocator<U>&) const noexcept {
        return true;
    }
};
