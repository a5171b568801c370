// zv: own unit
// The condition language of the grid's filter and text search.
#include <cstdlib>

#include "grid/RorArar.h"

namespace RorArar {

namespace {

// '=' belongs here because the spaces round it are dropped too, so "> = 5" becomes ">=5", although
// MatchStrEx does not split a condition at it. '<' and '>' can stay out, since Operand skips the
// spaces that follow them.
bool IsOperator(char c) { return c == '&' || c == ';' || c == '^' || c == '|' || c == '='; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number written with '.' as decimal point, as a whole: sign, digits, fraction, exponent.
bool DotNumber(const AnsiString& s, double& out) {
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) ++i, ++digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "." and an empty
    // text do not.
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t ed = 0;
        while (i < n && IsDigit(s[i])) ++i, ++ed;
        if (ed == 0) return false;
    }
    // The whole text has to be used up before strtod sees it, so forms strtod would also take,
    // such as "inf" or a number with letters after it, do not count as numbers.
    if (i != n) return false;
    out = std::strtod(s.c_str(), nullptr);
    return true;
}

bool AsNumber(const AnsiString& s, double& out) {
    const char T = FormatSettings().ThousandSeparator;
    const char D = FormatSettings().DecimalSeparator;
    AnsiString t;
    t.reserve(s.size());
    for (char c : s) {
        // Thousand separators are dropped wherever they stand, without checking groups of three.
        // With ',' and '.' as the two separators "1,234.5" becomes "1234.5".
        if (c == T) continue;
        t += (c == D) ? '.' : c;
    }
    return DotNumber(t, out);
}

// A date in the locale's short date order, split at the locale's date separator.
bool AsDate(const AnsiString& s, double& out) {
    const TFormatSettings& fs = FormatSettings();
    AnsiString fmt = UpperCase(fs.ShortDateFormat);
    std::size_t pd = fmt.find('D'), pm = fmt.find('M'), py = fmt.find('Y');
    if (pd == AnsiString::npos || pm == AnsiString::npos || py == AnsiString::npos) return false;
    int parts[3];
    std::size_t start = 0;
    for (int k = 0; k < 3; ++k) {
        std::size_t e = s.find(fs.DateSeparator, start);
        if (k < 2 && e == AnsiString::npos) return false;
        if (k == 2) {
            // The third field must run to the end of the text; a further separator means this is
            // not a date.
            if (e != AnsiString::npos) return false;
            e = s.size();
        }
        AnsiString p = s.substr(start, e - start);
        if (!TryStrToInt(p, parts[k])) return false;
        start = e + 1;
    }
    // Rank the three fields by their position in the format.
    auto rank = [&](std::size_t p) {
        // Counts how many of the three letters come earlier in the format, which gives the field's
        // index in parts. For "YYYY-MM-DD" the positions are Y 0, M 5 and D 8, so "2024-03-15"
        // yields year parts[0], month parts[1] and day parts[2].
        return int(p > pd) + int(p > pm) + int(p > py);
    };
    int day = parts[rank(pd)], month = parts[rank(pm)], year = parts[rank(py)];
    if (day >= 32 || month > 12) return false;
    TDateTime dt;
    if (!TryEncodeDate(year, month, day, dt)) return false;
    out = dt.Val;
    return true;
}

// The operand of a comparison starting after the operator: spaces skipped, up to the next
// space, '&', '|' or the end; leading double quotes and one trailing double quote dropped.
AnsiString Operand(const AnsiString& p, std::size_t from) {
    std::size_t i = from;
    while (i < p.size() && p[i] == ' ') ++i;
    std::size_t e = i;
    while (e < p.size() && p[e] != ' ' && p[e] != '&' && p[e] != '|') ++e;
    AnsiString op = p.substr(i, e - i);
    std::size_t q = 0;
    while (q < op.size() && op[q] == '"') ++q;
    op.erase(0, q);
    if (!op.empty() && op.back() == '"') op.pop_back();
    return op;
}

// Compares Text against the operand; returns text <=> operand as -1, 0, 1.
int CompareValues(const AnsiString& text, const AnsiString& operand) {
    double a, b;
    // Both sides must read as the same kind before they are compared as that kind; otherwise the
    // first 255 bytes decide. "10" against "9" gives 1 as numbers, but "10" against "9a" gives -1
    // as text. An empty text is neither number nor date and sorts below any operand that is not
    // empty.
    if (AsNumber(text, a) && AsNumber(operand, b)) return a < b ? -1 : (a > b ? 1 : 0);
    if (AsDate(text, a) && AsDate(operand, b)) return a < b ? -1 : (a > b ? 1 : 0);
    int c = text.substr(0, 255).compare(operand.substr(0, 255));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool Wildcard(const AnsiString& p, std::size_t pi, const AnsiString& t, std::size_t ti) {
    bool negate = false;
    bool ok = true;
    while (pi < p.size()) {
        char c = p[pi];
        // The flag holds for the rest of this call and turns round the final answer, not just the
        // next character; a second '!' does not cancel the first. "!a*" therefore rejects "abc"
        // and accepts "xbc".
        if (c == '!') {
            negate = true;
            ++pi;
            continue;
        }
        if (c == '"') {
            ++pi;
            continue;
        }
        if (c == '*') {
            while (pi < p.size() && p[pi] == '*') ++pi;
            AnsiString rest = p.substr(pi);
            // Shortest tail first: the star takes as much of the text as it can.
            std::vector<std::size_t> starts;
            // Tails start only at character boundaries, so the rest of the pattern is never tried
            // from the second byte of a double-byte character. The empty tail is added after the
            // loop, which lets a closing star match everything left.
            for (std::size_t k = ti; k < t.size();) {
                starts.push_back(k);
                k += cp949::CharLength(t, k);
            }
            starts.push_back(t.size());
            ok = false;
            for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
                // Going back through Matches makes the part after the star a full pattern, with
                // comparisons and a '!' of its own. This call's negation is applied afterwards, on
                // return.
                if (Matches(rest, t.substr(*it))) {
                    ok = true;
                    break;
                }
            }
            return negate ? !ok : ok;
        }
        if (c == '?') {
            if (ti >= t.size()) {
                ok = false;
                break;
            }
            ti += cp949::CharLength(t, ti);
            ++pi;
            continue;
        }
        // A backslash makes the next character literal: the tests for '*', '?', '!' and '"' are
        // already behind, so "\*" is compared as a plain star. A backslash at the very end stands
        // for itself.
        if (c == '\\' && pi + 1 < p.size()) {
            ++pi;
            c = p[pi];
        }
        if (ti >= t.size() || t[ti] != c) {
            ok = false;
            break;
        }
        ++pi;
        ++ti;
    }
    // The pattern has run out, so the text must have too: "ab" does not match "abc", and an empty
    // pattern matches only an empty text.
    if (ok) ok = ti == t.size();
    return negate ? !ok : ok;
}

}  // namespace

// Looks for the first '>' and the first '<' anywhere in the pattern and compares the text with the
// operand after each. Either comparison holding is enough; if neither does, the whole pattern,
// signs included, is tried as a wildcard.
bool Matches(const AnsiString& Pattern, const AnsiString& Text) {
    bool greater = false, less = false;
    std::size_t gp = Pattern.find('>');
    if (gp != AnsiString::npos) {
        bool incl = gp + 1 < Pattern.size() && Pattern[gp + 1] == '=';
        AnsiString op = Operand(Pattern, gp + 1 + (incl ? 1 : 0));
        int c = CompareValues(Text, op);
        greater = incl ? c >= 0 : c > 0;
    }
    std::size_t lp = Pattern.find('<');
    if (lp != AnsiString::npos) {
        bool incl = lp + 1 < Pattern.size() && Pattern[lp + 1] == '=';
        AnsiString op = Operand(Pattern, lp + 1 + (incl ? 1 : 0));
        int c = CompareValues(Text, op);
        less = incl ? c <= 0 : c < 0;
    }
    if (gp != AnsiString::npos && greater) return true;
    if (lp != AnsiString::npos && less) return true;
    return Wildcard(Pattern, 0, Text, 0);
}

bool MatchStr(const AnsiString& Pattern, const AnsiString& Text, bool CaseSensitive) {
    if (CaseSensitive) return Matches(Pattern, Text);
    // Upper-casing both sides leaves the operators as they are, and DotNumber accepts 'E' as well
    // as 'e', so numeric operands still parse.
    return Matches(AnsiUpperCase(Pattern), AnsiUpperCase(Text));
}

bool MatchStrEx(const AnsiString& Condition, const AnsiString& Text, bool CaseSensitive) {
    AnsiString c = Trim(Condition);
    // Spaces next to the operators carry no meaning.
    AnsiString r;
    r.reserve(c.size());
    for (char ch : c) {
        // This pass drops the spaces before an operator and the next one those after it: "= a* &
        // !ab" becomes "= a*& !ab", then "=a*&!ab".
        if (IsOperator(ch))
            while (!r.empty() && r.back() == ' ') r.pop_back();
        r += ch;
    }
    c.clear();
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i] == ' ' && !c.empty() && IsOperator(c.back())) continue;
        c += r[i];
    }
    // One leading '=' only says "equals", which a plain pattern means anyway, so it is removed
    // before the split.
    if (!c.empty() && c[0] == '=') c.erase(0, 1);

    bool result = false;
    bool first = true;
    char op = 0;
    std::size_t start = 0;
    // Runs one step past the last character so that the final term is matched as well. An empty
    // condition is thus a single empty term, true only for an empty text.
    for (std::size_t i = 0; i <= c.size(); ++i) {
        bool end = i == c.size();
        if (!end && c[i] != '&' && c[i] != ';' && c[i] != '^' && c[i] != '|') continue;
        bool m = MatchStr(c.substr(start, i - start), Text, CaseSensitive);
        if (first) result = m;
        else if (op == '&') result = result && m;
        else result = result || m;
        first = false;
        if (!end) op = c[i];
        start = i + 1;
    }
    return result;
}

}  // namespace RorArar
