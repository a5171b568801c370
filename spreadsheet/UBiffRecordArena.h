#pragma once
// Where the cell and ROW records of a loaded sheet live: a large sheet has hundreds of
// thousands of them, and taking each from a block here costs a pointer bump instead of a heap
// allocation (and, on closing, a heap release). A record made here is deleted as any other
// (TBaseRecord's delete runs its destructor and leaves the memory); the memory returns only
// with the arena, so the arena must outlive every record made in it. A loaded sheet's rows
// take their arrays of records from here too.
#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/rtl/BigMemory.h"

class TRecordArena {
public:
    static constexpr std::size_t Alignment = alignof(void*);

    TRecordArena() = default;
    TRecordArena(const TRecordArena&) = delete;
    TRecordArena& operator=(const TRecordArena&) = delete;
    ~TRecordArena() { Spare::Keep(blocks_); }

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

    // Blocks of arenas that have gone, kept for the next ones up to a bound. Handed back to
    // the allocator, a sheet's tens of megabytes are mostly returned to the system, and the
    // next sheet loaded touches as many fresh pages again.
    class Spare {
    public:
        static constexpr std::size_t MaxBytes = 64 * 1024 * 1024;
        // A kept block of at least the size, or none.
        static TSized Take(std::size_t size) {
            Spare* s = Get();
            if (!s) return {};
            std::lock_guard<std::mutex> lock(s->lock_);
            for (std::size_t i = s->blocks_.size(); i-- > 0;)
                if (s->blocks_[i].Size >= size) {
                    TSized b = std::move(s->blocks_[i]);
                    s->blocks_.erase(s->blocks_.begin() + std::ptrdiff_t(i));
                    s->bytes_ -= b.Size;
                    return b;
                }
            return {};
        }
        // Keeps the blocks it has room for.
        static void Keep(std::vector<TSized>& blocks) {
            Spare* s = Get();
            if (!s) return;
            std::lock_guard<std::mutex> lock(s->lock_);
            for (TSized& b : blocks)
                if (s->bytes_ + b.Size <= MaxBytes) {
                    s->bytes_ += b.Size;
                    s->blocks_.push_back(std::move(b));
                }
        }

        ~Spare() { Gone() = true; }

    private:
        // None once the statics are going: an arena that goes after them frees its blocks.
        static Spare* Get() {
            static Spare spare;
            return Gone() ? nullptr : &spare;
        }
        static bool& Gone() {
            static constinit bool gone = false;
            return gone;
        }
        std::mutex lock_;
        std::vector<TSized> blocks_;
        std::size_t bytes_ = 0;
    };

    // Out of line: the common allocation is a few instructions where it is made.
    [[gnu::noinline]] void Grow(std::size_t size) {
        std::size_t n = blocks_.empty() ? FirstBlockSize : blocks_.back().Size * 2;
        if (n > LastBlockSize) n = LastBlockSize;
        if (n < hint_) n = hint_;
        hint_ = 0;
        if (n < size) n = size;
        TSized block = Spare::Take(n);
        if (!block.Block) block = {NewBigBuffer<std::byte>(n), n};
        next_ = block.Block.get();
        left_ = block.Size;
        blocks_.push_back(std::move(block));
    }

    std::vector<TSized> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t hint_ = 0;
};
