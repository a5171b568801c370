#pragma once
// Where the cell and ROW records of a loaded sheet live: a large sheet has hundreds of
// thousands of them, and taking each from a block here costs a pointer bump instead of a heap
// allocation (and, on closing, a heap release). A record made here is deleted as any other
// (TBaseRecord's delete runs its destructor and leaves the memory); the memory returns only
// with the arena, so the arena must outlive every record made in it. A loaded sheet's rows
// take their arrays of records from here too.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/rtl/BigMemory.h"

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

    // The next block takes at least this many bytes (up to MaxHint): a sheet that tells its
    // size up front fills one block in big pages instead of a row of small ones, each of
    // whose pages costs a fault. Room asked for and never used is address space only.
    void Expect(std::size_t bytes) { hint_ = std::min(bytes, MaxHint); }

private:
    // Blocks double from the first size up to the last: a small sheet takes little, and a
    // large one's blocks are big enough to lie in big pages (BigMemory.h).
    static constexpr std::size_t FirstBlockSize = 64 * 1024;
    static constexpr std::size_t LastBlockSize = 4 * 1024 * 1024;
    static constexpr std::size_t MaxHint = 64 * 1024 * 1024;
    using TBlock = TBigBuffer<std::byte>;
    struct TSized {
        TBlock Block;
        std::size_t Size;
    };

    // Out of line: the common allocation is a few instructions where it is made.
    [[gnu::noinline]] void Grow(std::size_t size) {
        std::size_t n = blocks_.empty() ? FirstBlockSize : blocks_.back().Size * 2;
        if (n > LastBlockSize) n = LastBlockSize;
        if (n < hint_) n = hint_;
        hint_ = 0;
        if (n < size) n = size;
        // Blocks of arenas gone before come back through the big memory kept (BigMemory.h).
        TSized block{NewBigBuffer<std::byte>(n), n};
        next_ = block.Block.get();
        left_ = block.Size;
        blocks_.push_back(std::move(block));
    }

    std::vector<TSized> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t hint_ = 0;
};
