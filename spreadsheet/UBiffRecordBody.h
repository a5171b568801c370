#pragma once
// The bytes of one record's body. Most records of a sheet are cells of 6 to 20 bytes, and a
// large sheet has hundreds of thousands of them: bodies up to InlineSize bytes live inside
// the record itself, so reading a cell costs one allocation, not two. Longer bodies are on
// the heap. It reads like a vector of bytes and converts to and from one; edits that change
// the size go through a vector (they are rare and never on the reading path). A longer
// body's pointer lives in the inline bytes, so the body takes 24 bytes and a cell record fits
// a 64-byte allocation. A view (View) points at longer bytes held elsewhere without copying
// them, for a record read and dropped while those bytes stay; a copy of it owns its bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/rtl/System.h"

class TRecordBody {
public:
    static constexpr std::size_t InlineSize = 20;
    using value_type = Byte;
    using iterator = Byte*;
    using const_iterator = const Byte*;

    TRecordBody() = default;
    // size bytes, their values not set (the reader fills them).
    explicit TRecordBody(std::size_t size) { Allocate(size); }
    TRecordBody(std::size_t size, Byte value) {
        Allocate(size);
        std::memset(data(), value, size);
    }
    TRecordBody(const Byte* first, std::size_t size) {
        Allocate(size);
        if (size) std::memcpy(data(), first, size);
    }
    TRecordBody(const std::vector<Byte>& v) : TRecordBody(v.data(), v.size()) {}
    // The bytes where they are when longer than InlineSize (the body must go before them),
    // else copied.
    static TRecordBody View(const Byte* first, std::size_t size) {
        if (size <= InlineSize || size > SizeMask) return TRecordBody(first, size);
        TRecordBody b;
        std::memset(b.small_, 0, InlineSize);
        std::memcpy(b.small_, &first, sizeof first);
        b.size_ = std::uint32_t(size) | Viewed;
        return b;
    }
    TRecordBody(std::initializer_list<Byte> bytes) : TRecordBody(bytes.begin(), bytes.size()) {}
    template <class It, class = decltype(*std::declval<It>())>
    TRecordBody(It first, It last) : TRecordBody(std::vector<Byte>(first, last)) {}
    TRecordBody(const TRecordBody& o) : TRecordBody(o.data(), o.size()) {}
    TRecordBody(TRecordBody&& o) noexcept { Take(o); }
    TRecordBody& operator=(const TRecordBody& o) {
        if (this != &o) *this = TRecordBody(o);
        return *this;
    }
    TRecordBody& operator=(TRecordBody&& o) noexcept {
        if (this != &o) {
            Free();
            Take(o);
        }
        return *this;
    }
    TRecordBody& operator=(const std::vector<Byte>& v) { return *this = TRecordBody(v); }
    ~TRecordBody() { Free(); }

    explicit operator std::vector<Byte>() const { return ToVector(); }
    std::vector<Byte> ToVector() const { return std::vector<Byte>(begin(), end()); }

    std::size_t size() const { return size_ & SizeMask; }
    bool empty() const { return size() == 0; }
    Byte* data() { return OnHeap() ? Heap() : small_; }
    const Byte* data() const { return OnHeap() ? Heap() : small_; }
    Byte& operator[](std::size_t i) { return data()[i]; }
    const Byte& operator[](std::size_t i) const { return data()[i]; }
    Byte* begin() { return data(); }
    Byte* end() { return data() + size(); }
    const Byte* begin() const { return data(); }
    const Byte* end() const { return data() + size(); }

    // Changes made through a vector of the same bytes, then taken back.
    template <class F>
    void Edit(F edit) {
        std::vector<Byte> v = ToVector();
        edit(v);
        *this = TRecordBody(v);
    }
    void resize(std::size_t size, Byte value = 0) {
        Edit([&](std::vector<Byte>& v) { v.resize(size, value); });
    }
    template <class It>
    void insert(const Byte* at, It first, It last) {
        const std::size_t pos = std::size_t(at - begin());
        Edit([&](std::vector<Byte>& v) { v.insert(v.begin() + std::ptrdiff_t(pos), first, last); });
    }
    void erase(const Byte* first, const Byte* last) {
        const std::size_t a = std::size_t(first - begin()), b = std::size_t(last - begin());
        Edit([&](std::vector<Byte>& v) { v.erase(v.begin() + std::ptrdiff_t(a), v.begin() + std::ptrdiff_t(b)); });
    }

    friend bool operator==(const TRecordBody& a, const TRecordBody& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const TRecordBody& a, const std::vector<Byte>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    // The top bit of size_ marks a view; sizes stay below it.
    static constexpr std::uint32_t Viewed = 0x80000000u, SizeMask = 0x7FFFFFFFu;
    bool OnHeap() const { return size() > InlineSize; }
    Byte* Heap() const {
        Byte* p;
        std::memcpy(&p, small_, sizeof p);
        return p;
    }
    void Allocate(std::size_t size) {
        if (size > SizeMask) throw std::length_error("record body too long");
        if (size > InlineSize) {
            Byte* p = new Byte[size];
            std::memcpy(small_, &p, sizeof p);
        }
        size_ = std::uint32_t(size);
    }
    void Free() {
        if (OnHeap() && !(size_ & Viewed)) delete[] Heap();
        size_ = 0;
    }
    void Take(TRecordBody& o) {
        // The whole inline array, pointer or bytes: a fixed-size copy is a few moves.
        std::memcpy(small_, o.small_, InlineSize);
        size_ = o.size_;
        o.size_ = 0;
    }

    alignas(Byte*) Byte small_[InlineSize];
    std::uint32_t size_ = 0;
};
static_assert(sizeof(TRecordBody) == 24, "a cell record's body stays small");
