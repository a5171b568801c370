/*
 * Edits 8-bit strings: replaces the first match of a text, passes highlighting to the free HiLight
 * function, and capitalizes sentence starts.
 */
#include "grid/zegcheck.h"

#include "grid/MiniHtml.h"

AnsiString ZIzeDavudaVedaCheck::ReplaceOnce(const AnsiString& S, const AnsiString& Find,
                                            const AnsiString& Replacement) const {
    // AnsiPos counts from 1; 0 means no match.
    int p = AnsiPos(Find, S);
    if (p <= 0 || Find.empty()) return S;
    AnsiString r = S;
    r.replace(std::size_t(p - 1), Find.size(), Replacement);
    return r;
}

AnsiString ZIzeDavudaVedaCheck::HiLight(const AnsiString& S, const AnsiString& Word,
                                        const AnsiString& Tag, bool CaseSensitive) const {
    return ::HiLight(S, Word, Tag, CaseSensitive);
}

AnsiString TCapitalCheck::Correct(int, int, const AnsiString& S) {
    AnsiString r = S;
    // Starting as if after a full stop and a space capitalizes the first character too: "hi. you"
    // becomes "Hi. You".
    char before2 = '.', before1 = ' ';
    for (char& c : r) {
        char orig = c;
        if (before1 == ' ' && (before2 == '.' || before2 == '!' || before2 == '?')) c = cp949::UpperAscii(c);
        before2 = before1;
        before1 = orig;
    }
    return r;
}
