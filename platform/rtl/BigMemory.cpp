#include "platform/rtl/BigMemory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {
constexpr std::size_t BigPage = std::size_t(2) << 20;
}

void* AllocateBig(std::size_t size) {
    void* p;
    if (size < BigMemoryThreshold) {
        p = std::malloc(size ? size : 1);
    } else {
        // Whole big pages, aligned to them: only an aligned range can be given a big page.
        const std::size_t rounded = (size + BigPage - 1) & ~(BigPage - 1);
        if (rounded < size) throw std::bad_alloc();
        p = std::aligned_alloc(BigPage, rounded);
        // Advice only: where the system has no big pages the memory is used as it is.
        if (p) ::madvise(p, rounded, MADV_HUGEPAGE);
    }
    if (!p) throw std::bad_alloc();
    return p;
}

void FreeBig(void* p) noexcept { std::free(p); }
