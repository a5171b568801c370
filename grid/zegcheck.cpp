#include "grid/zegcheck.h"

namespace {

// Byte index of the k-th (1-based) visible character of S, S.size() when there is none.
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
    for (;;) {
        std::size_t p = AnsiUpperCase(s).find(what);
        if (p == AnsiString::npos) return s;
        s.replace(p, what.size(), with);
    }
}

}  // namespace

AnsiString ZIzeDavudaVedaCheck::ReplaceOnce(const AnsiString& S, const AnsiString& Find,
                                            const AnsiString& Replacement) const {
    int p = AnsiPos(Find, S);
    if (p <= 0 || Find.empty()) return S;
    AnsiString r = S;
    r.replace(std::size_t(p - 1), Find.size(), Replacement);
    return r;
}

AnsiString ZIzeDavudaVedaCheck::HiLight(const AnsiString& S, const AnsiString& Word,
                                        const AnsiString& Tag, bool CaseSensitive) const {
    if (Word.empty()) return S;
    // The visible text: line-break tags as CR LF, other tags cut out.
    AnsiString v = ReplaceAllNoCase(S, "<BR>", "\r\n");
    v = ReplaceAllNoCase(v, "<HR>", "\r\n");
    AnsiString visible;
    for (;;) {
        std::size_t lt = v.find('<');
        if (lt == AnsiString::npos) break;
        std::size_t gt = v.find('>', lt);
        if (gt == AnsiString::npos) break;
        visible += v.substr(0, lt);
        v.erase(0, gt + 1);
    }
    visible += v;

    const AnsiString hay = CaseSensitive ? visible : AnsiUpperCase(visible);
    const AnsiString needle = CaseSensitive ? Word : AnsiUpperCase(Word);
    AnsiString result = S;
    std::size_t offset = 0;
    for (;;) {
        if (offset > hay.size()) break;
        int found = AnsiPos(needle, hay.substr(offset));
        if (found <= 0) break;
        int p = int(offset) + found;
        offset = std::size_t(p) + Word.size();
        result.insert(VisibleIndex(result, p), "<" + Tag + ">");
        result.insert(VisibleIndex(result, int(offset)), "</" + Tag + ">");
    }
    return result;
}

AnsiString TCapitalCheck::Correct(int, int, const AnsiString& S) {
    AnsiString r = S;
    char before2 = '.', before1 = ' ';
    for (char& c : r) {
        char orig = c;
        if (before1 == ' ' && (before2 == '.' || before2 == '!' || before2 == '?') && c >= 'a' &&
            c <= 'z')
            c = char(c - 32);
        before2 = before1;
        before1 = orig;
    }
    return r;
}
