#pragma once
// Where the cell and ROW records of a loaded sheet live: a large sheet has hundreds of
// thousands of them, and taking each from a block here costs a pointer bump instead of a heap
// allocation (and, on closing, a heap release). A record made here is deleted as any other
// (TBaseRecord's delete runs its destructor and leaves the memory); the memory returns only
// with the arena, so the arena must outlive every record made in it.
#include <cstddef>
#include <memory>
#include <vector>

class TRecordArena {
public:
    static constexpr std::size_t Alignment = alignof(void*);

    TRecordArena() = default;
    TRecordArena(const TRecordArena&) = delete;
    TRecordArena& operator=(const TRecordArena&) = delete;

    void* Allocate(std::size_t size) {
        size = (size + Alignment - 1) & ~(Alignment - 1);
        if (size > left_) [[unlikely]]
            Grow(size);
        void* p = next_;
        next_ += size;
        left_ -= size;
        return p;
    }

private:
    // Under the allocator's threshold for mapping blocks of their own, so a block freed with
    // one sheet is reused by the next.
    static constexpr std::size_t BlockSize = 64 * 1024;

    // Out of line: the common allocation is a few instructions where it is made.
    [[gnu::noinline]] void Grow(std::size_t size) {
        const std::size_t n = size > BlockSize ? size : BlockSize;
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(n));
        next_ = blocks_.back().get();
        left_ = n;
    }

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
};
