#include "grid/MiniHtml.h"

#include "platform/rtl/SysUtils.h"

namespace {

// Byte index of the k-th (1-based) visible byte of S, S.size() when there is none.
// A '<' opens a tag only when a '>' follows it somewhere.
std::size_t VisibleIndex(const AnsiString& S, int k) {
    int seen = 0;
    std::size_t i = 0;
    while (i < S.size()) {
        if (S[i] == '<') {
            std::size_t close = S.find('>', i);
            if (close != AnsiString::npos) {
                i = close + 1;
                continue;
            }
        }
        if (++seen == k) return i;
        ++i;
    }
    return S.size();
}

AnsiString ReplaceAllNoCase(AnsiString s, const AnsiString& what, const AnsiString& with) {
    std::size_t from = 0;
    for (;;) {
        std::size_t p = AnsiUpperCase(s).find(what, from);
        if (p == AnsiString::npos) return s;
        s.replace(p, what.size(), with);
        from = p + with.size();
    }
}

// Tags cut out, nothing else changed.
AnsiString CutTags(AnsiString v) {
    AnsiString visible;
    for (;;) {
        std::size_t lt = v.find('<');
        if (lt == AnsiString::npos) break;
        std::size_t gt = v.find('>', lt);
        if (gt == AnsiString::npos) break;
        visible += v.substr(0, lt);
        v.erase(0, gt + 1);
    }
    return visible + v;
}

}  // namespace

AnsiString HTMLStrip(const AnsiString& S) {
    AnsiString v = ReplaceAllNoCase(S, "<BR>", "\r\n");
    return CutTags(ReplaceAllNoCase(v, "<HR>", "\r\n"));
}

AnsiString HiLight(const AnsiString& Text, const AnsiString& Hi, const AnsiString& Tag, bool DoCase) {
    if (Hi.empty()) return Text;
    // Offsets count the bytes of Text outside its tags (line-break tags included).
    const AnsiString visible = CutTags(Text);
    const AnsiString hay = DoCase ? visible : AnsiUpperCase(visible);
    const AnsiString needle = DoCase ? Hi : AnsiUpperCase(Hi);
    AnsiString result = Text;
    std::size_t offset = 0;
    while (offset <= hay.size()) {
        // AnsiPos matches whole characters only, never from a trailing byte.
        const int found = AnsiPos(needle, hay.substr(offset));
        if (found <= 0) break;
        const int p = int(offset) + found;
        offset = std::size_t(p - 1) + Hi.size();
        result.insert(VisibleIndex(result, p), "<" + Tag + ">");
        result.insert(VisibleIndex(result, int(offset) + 1), "</" + Tag + ">");
    }
    return result;
}

AnsiString UnHiLight(const AnsiString& Text, const AnsiString& Tag) {
    AnsiString r = ReplaceAllNoCase(Text, "<" + AnsiUpperCase(Tag) + ">", "");
    return ReplaceAllNoCase(r, "</" + AnsiUpperCase(Tag) + ">", "");
}
