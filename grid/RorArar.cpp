/*
 * Converts, classifies and searches the byte strings that cells hold. The codings come mostly in
 * pairs that swap line breaks for characters a target format can carry; a CR marks a break for
 * GetNextLine and LinesInText, and an LF directly after it belongs to the same break. Wide text
 * travels in an ordinary string behind WideStrMarker, which DecodeWideStr, CodePageText and
 * TextType recognise. Number typing follows the separators in FormatSettings, read at each call.
 * Positions handed out by the search functions are 1-based byte positions, with 0 for not found.
 */
#include "grid/RorArar.h"

#include <cctype>

namespace RorArar {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

bool HasChar(const AnsiString& s, char c) { return s.find(c) != AnsiString::npos; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole decimal number with an optional sign, as the date texts hold them.
bool WholeNumber(const AnsiString& s, int& out) {
    AnsiString t = Trim(s);
    if (t.empty()) return false;
    std::size_t i = 0;
    bool neg = false;
    if (t[0] == '-' || t[0] == '+') {
        neg = t[0] == '-';
        i = 1;
    }
    if (i >= t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i])) return false;
        v = v * 10 + (t[i] - '0');
        // Checked after each digit, so v cannot overflow on long input. The largest size accepted
        // is 2147483647 for either sign, and out stays untouched on failure.
        if (v > 0x7FFFFFFFLL) return false;
    }
    out = int(neg ? -v : v);
    return true;
}

// Reads exactly three whole numbers divided by one kind of separator, and returns date 0 when the
// text has another shape. A slash is preferred to a full stop, and that to a hyphen.
TDateTime ShortDate(const AnsiString& s, bool monthFirst) {
    char sep = HasChar(s, '/') ? '/' : (HasChar(s, '.') ? '.' : '-');
    int v[3];
    std::size_t start = 0;
    for (int k = 0; k < 3; ++k) {
        std::size_t e = s.find(sep, start);
        if (k < 2 && e == AnsiString::npos) return TDateTime(0);
        if (k == 2) {
            // A third separator means a fourth part, so the text is refused.
            if (e != AnsiString::npos) return TDateTime(0);
            e = s.size();
        }
        if (!WholeNumber(s.substr(start, e - start), v[k])) return TDateTime(0);
        start = e + 1;
    }
    int year = v[2];
    // A two-digit year is completed; a longer one is already complete.
    if (year >= 0 && year <= 25) year += 2000;
    else if (year > 25 && year < 100) year += 1900;
    // The text 3/4/26 is 4 March 1926 with monthFirst and 3 April 1926 without; a year of 25 would
    // give 2025.
    int month = monthFirst ? v[0] : v[1];
    int day = monthFirst ? v[1] : v[0];
    return EncodeDate(year, month, day);
}

}  // namespace

// ---- Codings ----------------------------------------------------------------------------

AnsiString LfToFile(const AnsiString& s) {
    // CR becomes a tab and LF a backspace, so the length stays the same and the text fits on one
    // line. Without a CR the text is returned as it is, tabs included.
    if (!HasChar(s, CR)) return s;
    AnsiString r = s;
    for (char& c : r) {
        if (c == CR) c = '\t';
        else if (c == LF) c = '\b';
    }
    return r;
}

// The backspace is the sign that the text was coded; without one, tabs are taken as real tabs and
// kept. When Multiline is false only the part before the first CR comes back.
AnsiString FileToLf(const AnsiString& s, bool Multiline) {
    AnsiString r = s;
    if (HasChar(r, '\b')) {
        for (char& c : r) {
            if (c == '\t') c = CR;
            else if (c == '\b') c = LF;
        }
    }
    if (Multiline) return r;
    return GetNextLine(r, false);
}

// Encloses the text in quotes and stores each CR LF pair as one vertical tab; a lone CR or LF
// passes through. Quotes inside the text are not doubled here, which is the work of CSVQuotes.
AnsiString LineFeedsToCSV(const AnsiString& s) {
    AnsiString r;
    r.reserve(s.size() + 2);
    r += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == CR && i + 1 < s.size() && s[i + 1] == LF) {
            r += '\x0B';
            ++i;
        } else {
            r += s[i];
        }
    }
    r += '"';
    return r;
}

// The pairs vanish without a replacement, so the lines a and b come out as ab.
AnsiString LineFeedsToCSVNQ(const AnsiString& s) {
    AnsiString r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == CR && i + 1 < s.size() && s[i + 1] == LF) continue;
        r += s[i];
    }
    return r;
}

// Undoes the vertical tabs of LineFeedsToCSV but leaves the enclosing quotes in place.
AnsiString CSVToLineFeeds(const AnsiString& s) {
    if (!HasChar(s, '\x0B')) return s;
    AnsiString r;
    r.reserve(s.size() + 8);
    for (char c : s) {
        if (c == '\x0B') r += "\r\n";
        else r += c;
    }
    return r;
}

// Doubles each quote, so that a reader can tell it from the one that ends the field.
AnsiString CSVQuotes(const AnsiString& s) {
    AnsiString r;
    r.reserve(s.size());
    for (char c : s) {
        r += c;
        if (c == '"') r += '"';
    }
    return r;
}

// Undoes CSVQuotes when Ch is the quote: each pair gives one Ch. Three in a row also give one,
// because the third has no partner.
AnsiString DoubleToSingleChar(char Ch, const AnsiString& s) {
    if (s.empty() || !HasChar(s, Ch)) return s;
    AnsiString r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != Ch) {
            r += s[i];
        } else if (i + 1 < s.size() && s[i + 1] == Ch) {
            r += Ch;
            ++i;
        }
        // a lone Ch is dropped
    }
    return r;
}

// CR alone carries the break and LF is dropped, so a CR LF pair gives a single '~'. The text
// should hold no '~' of its own, since JavaToLineFeeds reads each one as a break.
AnsiString LineFeedsToJava(const AnsiString& s) {
    AnsiString r;
    r.reserve(s.size());
    for (char c : s) {
        if (c == CR) r += '~';
        else if (c != LF) r += c;
    }
    return r;
}

AnsiString JavaToLineFeeds(const AnsiString& s) {
    AnsiString r;
    r.reserve(s.size() + 4);
    for (char c : s) {
        if (c == '~') r += "\r\n";
        else r += c;
    }
    // A text that is just "^" stands for an empty one; a '^' within a longer text is kept.
    if (r == "^") r.clear();
    return r;
}

// Writes a break as a backslash and the letter n. The LF is dropped, so a pair gives one mark.
AnsiString LFToCLF(const AnsiString& s) {
    AnsiString r;
    r.reserve(s.size() + 4);
    for (char c : s) {
        if (c == CR) r += "\\n";
        else if (c != LF) r += c;
    }
    return r;
}

// Each mark comes back as a bare CR, not a CR LF pair; GetNextLine and LinesInText accept that. A
// backslash before another character is kept.
AnsiString CLFToLF(const AnsiString& s) {
    AnsiString r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            r += CR;
            ++i;
        } else {
            r += s[i];
        }
    }
    return r;
}

// A CR LF pair leaves its LF, while a lone CR leaves nothing.
AnsiString LineFeedsToXLS(const AnsiString& s) {
    AnsiString r;
    r.reserve(s.size());
    for (char c : s)
        if (c != CR) r += c;
    return r;
}

AnsiString CRToLF(const AnsiString& s) { return LineFeedsToXLS(s); }

// Only the CR is replaced; the LF of a pair stays behind the tag, where HTML takes it as white
// space.
AnsiString HTMLLineBreaks(const AnsiString& s) {
    if (!HasChar(s, CR)) return s;
    AnsiString r;
    r.reserve(s.size() + 16);
    for (char c : s) {
        if (c == CR) r += "<br>";
        else r += c;
    }
    return r;
}

// Each UTF-16 unit is written high byte first, so A becomes the bytes 00 and 41 hex. The result
// can hold zero bytes and must be handled by its length, not as a C string.
AnsiString EncodeWideStr(const WideString& w) {
    AnsiString r = WideStrMarker;
    r.reserve(2 + w.size() * 2);
    for (char16_t u : w) {
        r += char((u >> 8) & 0xFF);
        r += char(u & 0xFF);
    }
    return r;
}

WideString DecodeWideStr(const AnsiString& s) {
    // Without the marker the bytes are ordinary CP949 text.
    if (s.size() < 2 || s[0] != '|' || s[1] != '\\') return cp949::ToWide(s);
    WideString w;
    w.reserve((s.size() - 2) / 2);
    // A single byte left over at the end is ignored.
    for (std::size_t i = 2; i + 1 < s.size(); i += 2) {
        // The casts stop bytes from 80 hex up from being sign-extended into the other half. The
        // bytes AC and 00 hex give U+AC00.
        w += char16_t((static_cast<unsigned char>(s[i]) << 8) | static_cast<unsigned char>(s[i + 1]));
    }
    return w;
}

AnsiString CodePageText(const AnsiString& s) {
    // rfind from 0 can match only at the start, so this is a prefix test that does not scan the
    // whole text.
    return s.rfind(WideStrMarker, 0) == 0 ? cp949::FromWide(DecodeWideStr(s)) : s;
}

// ---- Lines ------------------------------------------------------------------------------

AnsiString GetNextLine(AnsiString& Text, bool Multiline) {
    // Takes the first line off the front of Text, so repeated calls walk through the lines.
    std::size_t p = Text.find(CR);
    if (p == AnsiString::npos) {
        AnsiString r = std::move(Text);
        // A moved-from string has no guaranteed content, so it is cleared explicitly to tell the
        // caller that nothing is left.
        Text.clear();
        return r;
    }
    AnsiString r = Text.substr(0, p);
    // In single-line mode whatever follows the first CR is thrown away.
    if (!Multiline) {
        Text.clear();
        return r;
    }
    std::size_t cut = p + 1;
    if (cut < Text.size() && Text[cut] == LF) ++cut;
    Text.erase(0, cut);
    return r;
}

// Counts breaks plus one, so an empty text has one line and a text ending in CR has an empty last
// line. A loop over GetNextLine that stops at an empty Text does not see that last line.
int LinesInText(const AnsiString& Text, bool Multiline) {
    if (!Multiline) return 1;
    int n = 1;
    for (char c : Text)
        if (c == CR) ++n;
    return n;
}

// ---- Typing -----------------------------------------------------------------------------

TAutoType IsType(const AnsiString& s) {
    // With a comma for thousands and a full stop for decimals, -12 is atNumeric and -1,234.5 is
    // atFloat, but 1,234,567 is atString because more than one thousand separator is refused.
    if (s.empty()) return atString;
    const char T = FormatSettings().ThousandSeparator;
    const char D = FormatSettings().DecimalSeparator;
    bool isInt = true, isFloat = true;
    int th = 0, dec = 0, minus = 0;
    int lastTh = -1;
    for (int i = 1; i <= int(s.size()); ++i) {
        char c = s[i - 1];
        if (IsDigit(c)) continue;
        if (c == '-') {
            ++minus;
            // A minus counts only in the first place.
            if (i > 1) isInt = isFloat = false;
        } else if (c == T) {
            isInt = false;
            // As lastTh starts at -1, this rules out a separator in the very first place; one in
            // the second place gives 3 and passes.
            if (i - lastTh < 3) isFloat = false;
            lastTh = i;
            ++th;
        } else if (c == D) {
            isInt = false;
            ++dec;
        } else {
            isInt = isFloat = false;
        }
    }
    if (th > 1 || dec > 1 || minus > 1) return atString;
    if (isInt) return atNumeric;
    if (isFloat) return atFloat;
    return atString;
}

TTextType TextType(const AnsiString& Text, bool HTML) {
    // The added space guarantees that s[1] exists for any text that is not empty.
    AnsiString s = Text + " ";
    if (s.size() > 1) {
        if (s[0] == '=') return ttFormula;
        // Behind the two marker bytes, s[3] is the low byte of the first wide character.
        if (s[0] == '|' && s[1] == '\\') return (s.size() > 3 && s[3] == '=') ? ttFormula : ttUnicode;
        if (s[0] == '{' && s[1] == '\\') return ttRTF;
        // The tag search is case-sensitive, so opening tags count only when written in capitals.
        if (HTML && (s.find("</") != AnsiString::npos || s.find("<B") != AnsiString::npos ||
                     s.find("<I") != AnsiString::npos))
            return ttHTML;
    }
    return ttText;
}

// Turns a formatted number into plain form with a full stop as decimal mark. With the separators
// above, (1,234.50) becomes -1234.50: the brackets mean negative, the comma is dropped and the
// closing bracket ends the number.
AnsiString RemoveSeps(const AnsiString& Text) {
    if (Text.empty()) return AnsiString();
    const char T = FormatSettings().ThousandSeparator;
    const char D = FormatSettings().DecimalSeparator;
    AnsiString s = Text;
    bool neg = s.front() == '(' && s.back() == ')';
    std::size_t i = 0;
    // Skips leading text such as a currency sign, noting a minus on the way. The last character is
    // left for the loop below.
    while (s.size() - i >= 2) {
        char c = s[i];
        if (IsDigit(c) || c == 'E' || c == 'e' || c == T || c == D) break;
        if (c == '-') neg = true;
        ++i;
    }
    AnsiString r;
    for (; i < s.size(); ++i) {
        char c = s[i];
        // Tested before the full stop is accepted, so a full stop used for thousands is dropped
        // and not copied.
        if (c == T) continue;
        if (c == D) r += '.';
        else if (c == '+' || c == '-' || c == '.' || IsDigit(c) || c == 'E' || c == 'e') r += c;
        else break;
    }
    if (neg) r.insert(r.begin(), '-');
    return r;
}

// Only the first comma is changed, and only when the comma is the decimal separator.
AnsiString FixDecimalSeparator(const AnsiString& s) {
    if (FormatSettings().DecimalSeparator != ',') return s;
    AnsiString r = s;
    std::size_t p = r.find(',');
    if (p != AnsiString::npos) r[p] = '.';
    return r;
}

// Looks only at where two separators stand: something before the first and something between them.
// Digits and ranges are not checked.
bool IsDateStr(const AnsiString& s) {
    const char sep = FormatSettings().DateSeparator;
    std::size_t p = s.find(sep);
    if (p == AnsiString::npos || p == 0) return false;
    std::size_t q = s.find(sep, p + 1);
    return q != AnsiString::npos && q > p + 1;
}

TDateTime StrToShortdateUS(const AnsiString& s) { return ShortDate(s, true); }
TDateTime StrToShortDateEU(const AnsiString& s) { return ShortDate(s, false); }

// A single non-zero amount picks the unit; with none, or with several, Step is added as days.
TDateTime GetNextDate(TDateTime D, Word Years, Word Months, Word Days, double Step) {
    Word y, m, d;
    if (Days != 0 && Years == 0 && Months == 0) return TDateTime(D.Val + Days);
    if (Years != 0 && Months == 0 && Days == 0) {
        DecodeDate(D, y, m, d);
        return EncodeDate(int(y) + Years, m, d);
    }
    if (Months != 0 && Years == 0 && Days == 0) {
        DecodeDate(D, y, m, d);
        int year = y;
        Word month = Word(m + Months);  // 16-bit wrap-around, as the amounts are passed
        // One turn of the year is handled, so Months has to lie from -1, passed as 65535, to 12.
        // January less one month wraps to 0 and becomes December of the year before; December plus
        // one gives 13 and becomes January of the next.
        int mm = month;
        if (mm == 0) {
            mm = 12;
            --year;
        } else if (mm > 12) {
            mm -= 12;
            ++year;
        }
        return EncodeDate(year, mm, d);
    }
    return TDateTime(D.Val + Step);
}

// R3C5 gives the point (5, 3), column first. Cell is untouched on failure, and the numbers are not
// checked against the size of a grid.
bool NameToCell(const AnsiString& Name, TPoint& Cell) {
    AnsiString s = UpperCase(Name);
    if (s.size() <= 3 || s[0] != 'R') return false;
    std::size_t c = s.find('C', 1);
    if (c == AnsiString::npos) return false;
    int row, col;
    if (!WholeNumber(s.substr(1, c - 1), row)) return false;
    if (!WholeNumber(s.substr(c + 1), col)) return false;
    Cell = Point(col, row);
    return true;
}

// A plain search anywhere in the text, with mailto in small letters only.
bool IsURL(const AnsiString& s) {
    return s.find("://") != AnsiString::npos || s.find("mailto:") != AnsiString::npos;
}

// Whatever stands before the protocol mark goes with it.
void StripURLProtocol(AnsiString& s) {
    std::size_t p = s.find("://");
    if (p != AnsiString::npos) {
        s.erase(0, p + 3);
        return;
    }
    p = s.find("mailto:");
    if (p != AnsiString::npos) s.erase(0, p + 7);
}

AnsiString ShiftCase(const AnsiString& s) {
    AnsiString r;
    r.reserve(s.size());
    bool wordStart = true;
    const int len = int(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t n = cp949::CharLength(s, i);
        if (n == 2) {
            // A double-byte character is copied whole; it starts no word.
            r.append(s, i, 2);
            wordStart = false;
            i += 2;
            continue;
        }
        char c = s[i];
        c = wordStart ? cp949::UpperAscii(c) : cp949::LowerAscii(c);
        r += c;
        ++i;
        const int pos = int(i);  // 1-based position of the character just written
        wordStart = c == ' ' || c == '\'' || c == ',' || c == '-' || c == '.';
        // The letter after Mc is a capital too, so mcdonald becomes McDonald.
        if (r == "Mc") wordStart = true;
        if (pos > 2) {
            std::size_t mc = r.find(" Mc");
            if (mc != AnsiString::npos && int(mc) + 3 == pos) wordStart = true;
        }
        if (pos > len - 3) {
            auto endsWith = [&](const char* t) {
                std::size_t n2 = std::char_traits<char>::length(t);
                return r.size() >= n2 && r.compare(r.size() - n2, n2, t) == 0;
            };
            if (endsWith(" I") || endsWith(" II")) wordStart = true;
        }
    }
    return r;
}

void StringToPassword(AnsiString& s, char Ch) {
    AnsiString r;
    r.reserve(s.size());
    // Steps by character, so a double-byte character gives one Ch and not two.
    for (std::size_t i = 0; i < s.size(); i += cp949::CharLength(s, i)) r += Ch;
    s = r;
}

AnsiString RectString(const TRect& R) {
    return "[" + IntToStr(R.Left) + ":" + IntToStr(R.Top) + "][" + IntToStr(R.Right) + ":" +
           IntToStr(R.Bottom) + "]";
}

// The red byte is the lowest in a TColor, so 0000FF hex gives FF0000. The value is not passed
// through ColorToRGB, so a system colour has to be resolved beforehand.
AnsiString HTMLColor(TColor Color) {
    const COLORREF c = COLORREF(Color);
    return Format("%.2X%.2X%.2X", int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
}

// Halves each channel, rounding down, after a system colour has been resolved; 255 becomes 127.
TColor DarkenColor(TColor Color) {
    const COLORREF c = ColorToRGB(Color);
    return TColor(RGB(Byte(GetRValue(c) / 2), Byte(GetGValue(c) / 2), Byte(GetBValue(c) / 2)));
}

// Equal bounds switch the check off, and a bound of 0 or less is no bound: 10 with 0 and 5 gives
// 5. Max is applied last and so wins over a larger Min.
int CheckLimits(int Value, int Min, int Max) {
    if (Min == Max) return Value;
    if (Min > 0 && Value < Min) Value = Min;
    if (Max > 0 && Value > Max) Value = Max;
    return Value;
}

// ---- String searches --------------------------------------------------------------------

int CharPos(char Ch, const AnsiString& s) {
    std::size_t p = s.find(Ch);
    return p == AnsiString::npos ? 0 : int(p) + 1;
}

// Pos keeps its old value when nothing is found, unlike in VarPos, which sets it to 0.
int VarCharPos(char Ch, const AnsiString& s, int& Pos) {
    int p = CharPos(Ch, s);
    if (p > 0) Pos = p;
    return p;
}

int VarCharPosNC(char Ch, const AnsiString& s, int& Pos) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only the text is upper-cased, so Ch has to be a capital already.
        if (cp949::UpperAscii(s[i]) == Ch) {
            Pos = int(i) + 1;
            return Pos;
        }
    }
    return 0;
}

int VarPos(const AnsiString& Sub, const AnsiString& s, int& Pos) {
    // The leading colons are needed because the parameter hides the function of the same name.
    Pos = ::Pos(Sub, s);
    return Pos;
}

// Sub has to be in capitals, as only s is converted.
int FIPos(const AnsiString& Sub, const AnsiString& s) { return ::Pos(Sub, AnsiUpperCase(s)); }

AnsiString GetToken(AnsiString& s, const AnsiString& Delimiter) {
    std::size_t p = Delimiter.empty() ? AnsiString::npos : s.find(Delimiter);
    // Here s stays as it was, which sets a missing delimiter apart from an empty token.
    if (p == AnsiString::npos) return AnsiString();
    AnsiString r = s.substr(0, p);
    s.erase(0, p + 1);
    return r;
}

// The order of s decides, not that of Charset.
char FirstChar(const AnsiString& Charset, const AnsiString& s) {
    for (char c : s)
        if (Charset.find(c) != AnsiString::npos) return c;
    return '\0';
}

// Finds the last Ch of the first run of odd length, since doubled ones stand for a literal
// character. With a quote as Ch, a""b"c gives 5: the run of two is passed over. A Ch in the last
// place is accepted whatever its run.
int SinglePos(char Ch, const AnsiString& s, int& Pos) {
    int count = 0;
    int ans = 0;
    const int len = int(s.size());
    for (int i = 1; i <= len; ++i) {
        if (s[i - 1] == Ch) {
            if (i == len) {
                ans = i;
                break;
            }
            ++count;
        } else {
            if (count % 2 == 1) {
                ans = i - 1;
                break;
            }
            count = 0;
        }
    }
    Pos = ans;
    return ans;
}

int NumSingleChar(char Ch, const AnsiString& s) {
    AnsiString t = s;
    int n = 0;
    int p;
    while (SinglePos(Ch, t, p) > 0) {
        ++n;
        // Cuts through the place found, which shortens t by at least one byte and so ends the
        // loop.
        t.erase(0, std::size_t(p));
    }
    return n;
}

int NumChar(char Ch, const AnsiString& s) {
    int n = 0;
    for (char c : s)
        if (c == Ch) ++n;
    return n;
}

int NumCharInStr(char Ch, const AnsiString& s) { return NumChar(Ch, s); }

int StrPosWide(const WideString& Sub, const WideString& s) {
    // find would report an empty Sub at the start; here it counts as not found.
    if (Sub.empty() || Sub.size() > s.size()) return 0;
    std::size_t p = s.find(Sub);
    return p == WideString::npos ? 0 : int(p) + 1;
}

// The items are joined with nothing between them, and a null list gives an empty text.
AnsiString StringListToText(TStrings* List) {
    AnsiString r;
    if (!List) return r;
    for (int i = 0; i < List->Count(); ++i) r += List->Get(i);
    return r;
}

// Right and Bottom belong to the rectangle, unlike in a pixel rectangle.
bool IsInGridRect(const TRect& R, int Col, int Row) {
    return Col >= R.Left && Col <= R.Right && Row >= R.Top && Row <= R.Bottom;
}

// The OEM code page of a Korean system is 949 as well, so both directions keep the bytes.
void StringToOem(AnsiString&) {}
void OemToString(AnsiString&) {}

// Wraps Html as a Windows clipboard HTML fragment, whose header states where the document and the
// fragment begin and end.
void MakeFragment(AnsiString& Html) {
    static const AnsiString Doctype =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
    static const AnsiString Head =
        "<html><head><META http-equiv=Content-Type content=\"text/html; charset=utf-8\">"
        "</head><body><!--StartFragment-->";
    static const AnsiString Tail = "<!--EndFragment--></body></html>";
    // Converted first, because the header counts bytes of the UTF-8 form.
    const std::string fragment = cp949::ToUtf8(Html);
    auto header = [](int startHtml, int endHtml, int startFrag, int endFrag) {
        return AnsiString("Version:1.0\r\n") + Format("%s%.8d", "StartHTML:", startHtml) + "\r\n" +
               Format("%s%.8d", "EndHTML:", endHtml) + "\r\n" +
               Format("%s%.8d", "StartFragment:", startFrag) + "\r\n" +
               Format("%s%.8d", "EndFragment:", endFrag) + "\r\n";
    };
    // The offsets are padded to eight digits, so a header of zeros is as long as the final one: 97
    // bytes, which is also where the document starts.
    const int headerLen = int(header(0, 0, 0, 0).size());
    const int startFrag = headerLen + int(Doctype.size() + Head.size());
    const int endFrag = startFrag + int(fragment.size());
    const int endHtml = endFrag + int(Tail.size());
    Html = header(headerLen, endHtml, startFrag, endFrag) + Doctype + Head + fragment + Tail;
}

}  // namespace RorArar
