#pragma once
// Little-endian loads and stores on buffers the caller has sized: every file format the
// program reads or writes (dBase, score files, compound documents, BIFF, version data)
// stores its numbers this way, whatever the machine's own order.
#include <cstdint>
#include <cstring>

#include "platform/rtl/System.h"

namespace le {

inline Word Load16(const void* src) {
    const Byte* p = static_cast<const Byte*>(src);
    return Word(p[0] | p[1] << 8);
}
inline Cardinal Load32(const void* src) {
    const Byte* p = static_cast<const Byte*>(src);
    return Cardinal(p[0]) | Cardinal(p[1]) << 8 | Cardinal(p[2]) << 16 | Cardinal(p[3]) << 24;
}
inline UInt64 Load64(const void* src) {
    const Byte* p = static_cast<const Byte*>(src);
    return UInt64(Load32(p)) | UInt64(Load32(p + 4)) << 32;
}
inline double LoadDouble(const void* src) {
    UInt64 bits = Load64(src);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline void Store16(void* dst, Word v) {
    Byte* p = static_cast<Byte*>(dst);
    p[0] = Byte(v);
    p[1] = Byte(v >> 8);
}
inline void Store32(void* dst, Cardinal v) {
    Byte* p = static_cast<Byte*>(dst);
    p[0] = Byte(v);
    p[1] = Byte(v >> 8);
    p[2] = Byte(v >> 16);
    p[3] = Byte(v >> 24);
}
inline void Store64(void* dst, UInt64 v) {
    Byte* p = static_cast<Byte*>(dst);
    Store32(p, Cardinal(v));
    Store32(p + 4, Cardinal(v >> 32));
}
inline void StoreDouble(void* dst, double d) {
    UInt64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    Store64(dst, bits);
}

}  // namespace le
