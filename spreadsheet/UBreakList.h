#pragma once
// The plan of BIFF record boundaries for one drawing tree being written: made by a first
// walk over the tree, consumed by the writing walk, so that every BIFF header is written
// with its final size in one forward pass.
#include <vector>

#include "platform/rtl/System.h"

class TBreakList {
public:
    explicit TBreakList(Int64 zeroPos) : zeroPos_(zeroPos) {}
    // An entry: the id of the BIFF record beginning here, the body size of the one ending here.
    void Add(Integer id, Integer size);
    // Stream position where the BIFF header of boundary Current goes.
    Int64 AcumSize() const;
    Integer CurrentId() const;
    // The body size of the record that begins at Current.
    Integer CurrentSize() const;
    void IncCurrent() { ++current_; }
    void AddToZeroPos(Int64 bytes) { zeroPos_ += bytes; }
    int Count() const { return int(entries_.size()); }

private:
    struct TEntry {
        Integer Id, Size;
        Int64 Acum;
    };
    const TEntry& At(int i) const;
    std::vector<TEntry> entries_;
    Int64 zeroPos_;
    int current_ = 0;
};
