#include "platform/rtl/BigMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace rtl_detail {
void* TKeptRanges::Take(std::size_t size) {
    auto best = ranges_.end();
    for (auto it = ranges_.begin(); it != ranges_.end(); ++it)
        if (it->Size >= size && (best == ranges_.end() || it->Size < best->Size)) best = it;
    if (best == ranges_.end()) return nullptr;
    std::byte* p = best->Begin;
    best->Begin += size;
    best->Size -= size;
    if (best->Size == 0) ranges_.erase(best);
    bytes_ -= size;
    return p;
}

bool TKeptRanges::Keep(void* p, std::size_t size) {
    if (bytes_ + size > maxBytes_) return false;
    bytes_ += size;
    TRange joined{static_cast<std::byte*>(p), size};
    // Joined to the kept ranges on either side, so parts given back make the whole again.
    for (std::size_t i = 0; i < ranges_.size();) {
        TRange& r = ranges_[i];
        if (r.Begin + r.Size == joined.Begin || joined.Begin + joined.Size == r.Begin) {
            joined = {std::min(r.Begin, joined.Begin), r.Size + joined.Size};
            ranges_.erase(ranges_.begin() + std::ptrdiff_t(i));
            i = 0;
            continue;
        }
        ++i;
    }
    ranges_.push_back(joined);
    return true;
}
}  // namespace rtl_detail

namespace {
// Big memory is mapped by itself, so that a range given back can be handed out again in
// parts: the next big allocation then finds its pages there, where fresh ones would each be
// faulted and cleared once more (a file read whole and freed becomes the grid filled from it,
// a sheet's records closed become the next sheet's).
struct TBigPages {
    std::mutex Lock;
    std::unordered_map<void*, std::size_t> Live;  // handed out, with their sizes
    // Given back and kept, at most this much; the rest goes back to the system.
    rtl_detail::TKeptRanges Kept{std::size_t(64) << 20};
};

// Never destroyed: memory may be given back while the program's statics are going.
TBigPages& Pages() {
    static TBigPages* pages = new TBigPages;
    return *pages;
}

// Fresh whole big pages, aligned to them: only an aligned range can be given a big page.
void* MapBig(std::size_t size) {
    void* raw = ::mmap(nullptr, size + BigPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (begin + BigPageSize - 1) & ~std::uintptr_t(BigPageSize - 1);
    if (aligned > begin) ::munmap(raw, aligned - begin);
    const std::uintptr_t end = begin + size + BigPageSize;
    if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    // Advice only: where the system has no big pages the memory is used as it is.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

// A block of the heap; FreeBig tells it by its absence from the live blocks.
void* HeapBlock(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* AllocateBig(std::size_t size) {
    if (size < KeptMemoryThreshold || BigMemoryChecked) return HeapBlock(size);
    // Whole small pages: a block handed out of kept memory leaves the rest page-aligned.
    const std::size_t paged = (size + SmallPageSize - 1) & ~(SmallPageSize - 1);
    const std::size_t rounded = (size + BigPageSize - 1) & ~(BigPageSize - 1);
    if (paged < size || rounded < size || rounded > std::size_t(-1) - BigPageSize) throw std::bad_alloc();
    TBigPages& pages = Pages();
    {
        std::lock_guard<std::mutex> lock(pages.Lock);
        if (void* p = pages.Kept.Take(paged)) {
            pages.Live.emplace(p, paged);
            return p;
        }
    }
    if (size < BigMemoryThreshold) return HeapBlock(size);
    void* p = MapBig(rounded);
    std::byte* tail = static_cast<std::byte*>(p) + paged;
    const std::size_t tailSize = rounded - paged;
    try {
        std::lock_guard<std::mutex> lock(pages.Lock);
        pages.Live.emplace(p, paged);
        // The rest of the last big page is cleared with it anyway: kept for the next blocks.
        if (tailSize == 0 || pages.Kept.Keep(tail, tailSize)) return p;
    } catch (...) {
        ::munmap(p, rounded);
        throw;
    }
    ::munmap(tail, tailSize);
    return p;
}

void FreeBig(void* p) noexcept {
    if (!p) return;
    if constexpr (BigMemoryChecked) return std::free(p);
    TBigPages& pages = Pages();
    std::size_t size;
    {
        std::lock_guard<std::mutex> lock(pages.Lock);
        auto it = pages.Live.find(p);
        if (it == pages.Live.end()) {
            std::free(p);  // a small one
            return;
        }
        size = it->second;
        pages.Live.erase(it);
        if (pages.Kept.Keep(p, size)) return;
    }
    ::munmap(p, size);
}
