#pragma once
// Where the cell and ROW records of a loaded sheet live: a large sheet has hundreds of
// thousands of them, and taking each from a block here costs a pointer bump instead of a heap
// allocation (and, on closing, a heap release). A record made here is deleted as any other
// (TBaseRecord's delete runs its destructor and leaves the memory); the memory returns only
// with the arena, so the arena must outlive every record made in it. A loaded sheet's rows
// take their arrays of records from here too.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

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

private:
    static constexpr std::size_t BlockSize = 64 * 1024;
    using TBlock = std::unique_ptr<std::byte[]>;

    // Blocks of arenas that have gone, kept for the next ones up to a bound. Handed back to
    // the allocator, a sheet's tens of megabytes are mostly returned to the system, and the
    // next sheet loaded touches as many fresh pages again.
    class Spare {
    public:
        static constexpr std::size_t MaxBlocks = 1024;  // 64 MB
        static TBlock Take() {
            Spare* s = Get();
            if (!s) return nullptr;
            std::lock_guard<std::mutex> lock(s->lock_);
            if (s->blocks_.empty()) return nullptr;
            TBlock b = std::move(s->blocks_.back());
            s->blocks_.pop_back();
            return b;
        }
        // Keeps the whole blocks (their size in the block list's sizes) it has room for.
        static void Keep(std::vector<std::pair<TBlock, std::size_t>>& blocks) {
            Spare* s = Get();
            if (!s) return;
            std::lock_guard<std::mutex> lock(s->lock_);
            for (auto& [block, size] : blocks)
                if (size == BlockSize && s->blocks_.size() < MaxBlocks) s->blocks_.push_back(std::move(block));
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
        std::vector<TBlock> blocks_;
    };

    // Out of line: the common allocation is a few instructions where it is made.
    [[gnu::noinline]] void Grow(std::size_t size) {
        const std::size_t n = size > BlockSize ? size : BlockSize;
        TBlock block = n == BlockSize ? Spare::Take() : nullptr;
        if (!block) block = std::make_unique_for_overwrite<std::byte[]>(n);
        next_ = block.get();
        left_ = n;
        blocks_.emplace_back(std::move(block), n);
    }

    std::vector<std::pair<TBlock, std::size_t>> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
};
