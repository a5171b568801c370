// UTF-8 <-> UTF-16 by hand: a few lines, and no converter state to keep per thread.
#include "platform/rtl/Utf8.h"

// Each pass reads one lead byte, folds in its continuation bytes and emits one or two units. A bad
// sequence yields a single U+FFFD, then the loop resynchronises on the next byte that is not a
// continuation byte, so it always advances.
WideString UTF8Decode(const std::string& u8) {
    WideString w;
    w.reserve(u8.size());
    const std::size_t n = u8.size();
    for (std::size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(u8[i]);
        // The lead byte's high bits give the count of continuation bytes; -1 marks a stray
        // continuation byte or one from 0xF8 up.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        char32_t cp = extra <= 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + std::size_t(k) >= n) {
                ok = false;
                break;
            }
            const auto c = static_cast<unsigned char>(u8[i + std::size_t(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = cp << 6 | (c & 0x3F);
        }
        static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, values past U+10FFFF and encoded surrogates. C0 80 decodes to 0,
        // below the two-byte minimum 0x80, so it fails.
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))) ok = false;
        if (!ok) {
            w += char16_t(0xFFFD);
            ++i;
            while (i < n && (static_cast<unsigned char>(u8[i]) & 0xC0) == 0x80) ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, giving the pair D83D DE00.
            cp -= 0x10000;
            w += char16_t(0xD800 + (cp >> 10));
            w += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            w += char16_t(cp);
        }
        i += std::size_t(extra) + 1;
    }
    return w;
}

// Inverse of UTF8Decode for well-formed text; a surrogate without its partner becomes U+FFFD, so
// the output is always valid UTF-8.
std::string UTF8Encode(const WideString& w) {
    std::string s;
    s.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        char32_t cp = w[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
            // Joins the pair and consumes the second unit: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;  // a lone surrogate
        }
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | cp >> 6);
            s += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += char(0xE0 | cp >> 12);
            s += char(0x80 | (cp >> 6 & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xF0 | cp >> 18);
            s += char(0x80 | (cp >> 12 & 0x3F));
            s += char(0x80 | (cp >> 6 & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }
    return s;
}
