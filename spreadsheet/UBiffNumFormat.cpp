#include "spreadsheet/UBiffNumFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/rtl/FormatPattern.h"
#include "platform/rtl/SysUtils.h"
#include "spreadsheet/UBiffPalette.h"

namespace {

constexpr std::size_t npos = WideString::npos;

bool InSet(char16_t c, const char* set) {
    if (c == 0 || c >= 255) return false;
    for (const char* p = set; *p; ++p)
        if (Byte(*p) == c) return true;
    return false;
}
bool IsLiteral(char16_t c) { return InSet(c, " !$&'()<=>^{}~\xB4"); }
bool IsDateTimeCode(char16_t c) { return InSet(AsciiUpper(c), "./:ACDHMNPQSTWY"); }
bool IsNumberCode(char16_t c) { return InSet(c, "#%+,-.0Ee"); }

struct TColourName {
    const char16_t* Name;
    TColor Value;
};
constexpr TColourName ColourNames[] = {
    {u"Black", 0x000000},   {u"Cyan", 0xFFFF00},  {u"Blue", 0xFF0000},  {u"Green", 0x008000},
    {u"Magenta", 0xFF00FF}, {u"Red", 0x0000FF},   {u"White", 0xFFFFFF}, {u"Yellow", 0x00FFFF},
};

// True when the format text at i reads word (ASCII, any letter case) before end.
bool MatchesAt(const WideString& f, std::size_t i, std::size_t end, const char* word) {
    for (std::size_t k = 0; word[k]; ++k, ++i)
        if (i >= end || AsciiUpper(f[i]) != char16_t(word[k])) return false;
    return true;
}

// The colour a bracket names, f[begin, end): a colour's name or "Color1" to "Color56" of the
// standard palette, in any letter case (a re-saved workbook writes "[RED]").
bool ColourNamed(const WideString& f, std::size_t begin, std::size_t end, TColor& colour) {
    for (const TColourName& c : ColourNames) {
        const std::size_t length = std::char_traits<char16_t>::length(c.Name);
        if (end - begin != length) continue;
        std::size_t k = 0;
        while (k < length && AsciiUpper(f[begin + k]) == AsciiUpper(c.Name[k])) ++k;
        if (k == length) return colour = c.Value, true;
    }
    if (!MatchesAt(f, begin, end, "COLOR")) return false;
    int index = 0;
    std::size_t i = begin + 5;
    if (i == end || end - i > 2) return false;
    for (; i < end; ++i) {
        if (f[i] < u'0' || f[i] > u'9') return false;
        index = index * 10 + (f[i] - u'0');
    }
    if (index < 1 || index > 56) return false;
    colour = TColor(StandardPalette(index - 1));
    return true;
}

// Moves a time of day from 0:xx and 13:00-23:59 into the 12-hour clock's 12:xx and 1:00-11:59
// of the same day, so that a run with an hour but without the section's AM/PM marker shows
// the hour the marker calls for.
double TwelveHourValue(double v) {
    Word h, m, s, ms;
    DecodeTime(TDateTime(v), h, m, s, ms);
    const double shift = h == 0 ? 0.5 : h > 12 ? -0.5 : 0.0;
    return v < 0 ? v - shift : v + shift;  // before 1899-12-30 the time counts backwards
}

// The digits written wide from the last one back.
void AppendInteger(WideString& out, Int64 i) {
    char16_t digits[24];
    char16_t* p = std::end(digits);
    UInt64 u = i < 0 ? 0 - UInt64(i) : UInt64(i);
    do {
        *--p = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u);
    if (i < 0) *--p = u'-';
    out.append(p, std::size_t(std::end(digits) - p));
}

// The digits of a non-negative number, zeros put before them up to width.
void AppendPadded(WideString& out, Int64 i, int width) {
    const std::size_t start = out.size();
    AppendInteger(out, i);
    const std::size_t count = out.size() - start;
    if (count < std::size_t(width)) out.insert(start, std::size_t(width) - count, u'0');
}

// The unit of an elapsed-time code between brackets, f[begin, end): one letter h, m or s
// repeated, in either case; 0 for anything else.
Int64 ElapsedUnit(const WideString& f, std::size_t begin, std::size_t end) {
    if (begin >= end) return 0;
    const char16_t letter = AsciiUpper(f[begin]);
    for (std::size_t i = begin; i < end; ++i)
        if (AsciiUpper(f[i]) != letter) return 0;
    return letter == u'H' ? 3600000 : letter == u'M' ? 60000 : letter == u'S' ? 1000 : 0;
}

// A whole number of up to 15 digits, as FloatToStr shows by its digits; told without a call
// (trunc is one on the base instruction set).
bool IsShortWhole(double d) { return std::fabs(d) < 1e15 && double(Int64(d)) == d; }

// VarToWideStr of the value, appended; a number's digits without a detour.
void AppendPlain(WideString& out, const TBiffVariant& value) {
    if (const Int64* i = std::get_if<Int64>(&value)) return AppendInteger(out, *i);
    if (const double* d = std::get_if<double>(&value)) {
        // FloatToStr shows a whole number of up to 15 digits as its digits.
        if (IsShortWhole(*d)) return AppendInteger(out, Int64(*d));
        return cp949::AppendToWide(out, FloatToStr(*d));
    }
    if (const WideString* w = std::get_if<WideString>(&value)) return out.append(*w), void();
    out += VarToWideStr(value);
}

bool IsAscii(const AnsiString& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The text made the string's whole content. A column's texts are mostly of one size: the
// string is then only written over, with no call.
void SetShortText(AnsiString& out, const char* text, std::size_t size) {
    if (out.size() != size) out.resize(size);
    std::memcpy(out.data(), text, size);
}

// AppendPlain of a number in code page form as the whole text, when it is ASCII.
bool PlainAnsi(AnsiString& out, const TBiffVariant& value) {
    char digits[24];
    Int64 i;
    if (const Int64* integer = std::get_if<Int64>(&value)) {
        i = *integer;
    } else {
        const double d = std::get<double>(value);
        if (!IsShortWhole(d)) {
            out = FloatToStr(d);
            return IsAscii(out);
        }
        i = Int64(d);
    }
    const auto end = std::to_chars(digits, std::end(digits), i).ptr;
    SetShortText(out, digits, std::size_t(end - digits));
    return true;
}

// The value of the negative section, of the same kind, for its plain text.
TBiffVariant Negated(const TBiffVariant& value, double v) {
    if (const Int64* i = std::get_if<Int64>(&value); i && *i != INT64_MIN) return Int64(-*i);
    if (std::holds_alternative<TDateTime>(value)) return TDateTime(-v);
    return -v;
}

// What a section does with a value, step by step. Date and elapsed-time steps show the plain
// text instead when the value is no calendar day; a plain step shows it in place of all
// before it.
enum class TStepKind : unsigned char { Text, Date, Number, Value, Plain, Elapsed };

struct TStep {
    TStepKind Kind;
    int Run = 0;  // of a date or number step
    WideString Text;
};

struct TSectionForm {
    bool HasColour = false;
    TColor Colour = 0;
    std::vector<TStep> Steps;
    // As they stand when the section is done with a calendar day (or falls back).
    bool HasDate = false, HasTime = false;
    // An elapsed time ("[h]", "[mm]", "[ss]"), and the most digits of a fraction of a second
    // anywhere in it (up to 3).
    bool HasElapsed = false;
    int SecondFractionDigits = 0;
};

struct TDateRun {
    std::optional<TDateTimePattern> Pattern;  // a run without fractions of a second
    // Otherwise the run's pattern around each fraction, and each fraction's zeros: the
    // fractions are the value's own and are put in per value.
    std::vector<AnsiString> Pieces;
    std::vector<std::size_t> Fractions;
    bool TwelveHour = false;  // an hour without a marker in a section with one
};

// A number run of digit placeholders and grouping commas, and at most a point with zeros
// after it ("0", "0.00", "#,##0.0"): its text is the value's fixed digits laid out, which
// TFixedRun::Write writes without the general pattern when the rounding is sure.
struct TFixedRun {
    bool Valid = false;
    bool Grouping = false;
    int MinInt = 0;  // integer digits always shown
    int Decimals = 0;
    explicit TFixedRun(const AnsiString& pattern);
    // The text the pattern gives for v as out's whole content, or false, out as it was.
    bool Write(double v, AnsiString& out) const;
};

TFixedRun::TFixedRun(const AnsiString& pattern) {
    // The shape TFloatPattern reads from the same text: placeholders and commas before the
    // point, zeros only after it.
    int places = 0, firstZero = -1;
    bool point = false;
    for (char c : pattern) {
        if (point) {
            if (c != '0') return;
            ++Decimals;
        } else if (c == '0' || c == '#') {
            if (c == '0' && firstZero < 0) firstZero = places;
            ++places;
        } else if (c == ',') {
            Grouping = true;
        } else if (c == '.') {
            point = true;
        } else {
            return;
        }
    }
    MinInt = firstZero < 0 ? 0 : places - firstZero;
    // The text is laid out in a fixed buffer: a run asking for more integer zeros than a
    // value below 10^12 has digits takes the general path.
    Valid = places > 0 && Decimals <= 9 && MinInt <= 16;
}

bool TFixedRun::Write(double v, AnsiString& out) const {
    static constexpr std::uint64_t pow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                              1000000000, 10000000000, 100000000000, 1000000000000};
    if (!Valid) return false;
    // |v| x 10^Decimals rounded: the pattern rounds the value's 18 significant digits half
    // away from zero. Below 10^12 those digits lie within 10^-6 of the exact value, so the
    // exact value rounds the same way unless it lies within 2^-20 of a half; such values, and
    // those out of range, take the general path.
    const double magnitude = std::fabs(v);
    std::uint64_t scaled = 0;
    if (magnitude != 0) {
        if (!(magnitude >= 0x1p-60 && magnitude < 1e12)) return false;
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
        const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
        const int shift = 53 - (int(bits >> 52) - 1022);  // magnitude = m / 2^shift
        const unsigned __int128 product = static_cast<unsigned __int128>(m) * pow10[Decimals];
        // Below 10^12 (< 2^40) the shift is at least 13, at most 113 from 2^-60 up.
        const unsigned __int128 one = 1, rest = product & ((one << shift) - 1), half = one << (shift - 1);
        const unsigned __int128 off = rest > half ? rest - half : half - rest;
        if (off < (shift > 20 ? one << (shift - 20) : one)) return false;
        scaled = std::uint64_t(product >> shift) + (rest > half ? 1 : 0);
        if (scaled >= pow10[12]) return false;
    }
    const TFormatSettings& fs = FormatSettings();
    const char thousands = fs.ThousandSeparator, point = fs.DecimalSeparator;
    if (static_cast<unsigned char>(thousands) >= 0x80 || static_cast<unsigned char>(point) >= 0x80) return false;

    // Laid out as the pattern lays out fixed digits: a lone integer zero is no digit, the
    // integer part padded with zeros to MinInt and grouped in threes where asked.
    char whole[24], body[65];
    const std::uint64_t integer = scaled / pow10[Decimals];
    const int digits = integer == 0 ? 0 : int(std::to_chars(whole, whole + sizeof whole, integer).ptr - whole);
    const int pad = std::max(MinInt - digits, 0);
    // body[0] is kept for a minus sign.
    char* p = TFloatPattern::LayOutInteger(body + 1, whole, std::size_t(digits), pad, Grouping, thousands);
    if (Decimals > 0) {
        *p++ = point;
        std::uint64_t fraction = scaled % pow10[Decimals];
        for (int k = Decimals - 1; k >= 0; --k, fraction /= 10) p[k] = char('0' + fraction % 10);
        p += Decimals;
    }
    // No minus sign when the value shows as zero.
    char* first = body + 1;
    const std::string_view shown(first, std::size_t(p - first));
    if (v < 0 && shown.find_first_of("123456789") != std::string_view::npos) *--first = '-';
    SetShortText(out, first, std::size_t(p - first));
    return true;
}

// The literals between the digit placeholders of one number stand as this mark in its pattern.
constexpr char LiteralMark = '\x01';

// The digit placeholders of a section make one number, also where literals stand between
// them (000\-000, 00"-"00): the digits flow across them as the pattern lays them out,
// each literal a mark in the pattern put back as it stands once the digits are written.
struct TNumberRun {
    TFloatPattern Pattern;
    int Percents = 0;
    TFixedRun Fixed{AnsiString()};
    AnsiString Source;                 // the pattern, a mark for each literal
    std::vector<WideString> Literals;  // in order
};

// The text of a number run appended at out[from, end): its marks replaced by its literals. A
// thousands separator the pattern wrote just before a literal goes after it, where the
// digits it separates begin (#,##0\-000 shows 1234 as 1-,234).
void PutLiterals(WideString& out, std::size_t from, const std::vector<WideString>& literals) {
    const char16_t thousands = char16_t(Byte(FormatSettings().ThousandSeparator));
    std::size_t i = from, written = from;  // past the literal put in last
    for (const WideString& literal : literals) {
        i = out.find(char16_t(LiteralMark), i);
        if (i == npos) return;
        const bool separator = i > written && out[i - 1] == thousands;
        if (separator) out.erase(--i, 1);
        out.replace(i, 1, literal);
        i += literal.size();
        if (separator) out.insert(i++, 1, thousands);
        written = i;
    }
}

// "[h]", "[mm]" or "[ss]": the whole hours, minutes or seconds of the value, with at least as
// many digits as letters.
struct TElapsedRun {
    Int64 UnitMs = 0;
    int Digits = 1;
};

// The milliseconds of the elapsed length of a non-negative value, as the time of day rounds
// them; the whole hours, minutes or seconds of it.
Int64 ElapsedUnits(double v, Int64 unitMs) { return std::llround(v * 86400000.0) / unitMs; }

// An elapsed time shows the value rounded to the second, or to the fractions of a second it
// shows: 59.996 s is 1:00.00 under "[mm]:ss.00".
double RoundedToTheSecond(double v, int fractionDigits) {
    double units = 86400.0;
    for (int k = 0; k < fractionDigits; ++k) units *= 10;
    return std::round(v * units) / units;
}

}  // namespace

struct TBiffNumFormat::TCompiled {
    bool Empty = false;
    int Separators = 0;
    TSectionForm Numbers[3];  // the positive, negative and zero sections as far as they exist
    bool HasTextSection = false;
    TSectionForm Text;
    std::vector<TDateRun> Dates;
    std::vector<TNumberRun> NumberRuns;
    std::vector<TElapsedRun> ElapsedRuns;
};

namespace {

using TCompiled = TBiffNumFormat::TCompiled;

// Reads one section of a format, [begin, end) of the whole text, into its steps.
class TSectionCompiler {
public:
    TSectionCompiler(const WideString& f, std::size_t begin, std::size_t end, TCompiled& compiled, TSectionForm& form)
        : f_(f), pos_(begin), end_(end), compiled_(compiled), form_(form) {
        ColourPrefix();
    }

    void NumberOrDate() {
        twelveHour_ = HoldsAmPm();
        while (pos_ < end_) {
            const std::size_t start = pos_;
            BracketStep();
            LiteralStep();
            DateTimeStep();
            NumberStep();
            GeneralStep();
            if (pos_ == start) return Add(TStepKind::Plain);
        }
    }

    void Text() {
        while (pos_ < end_) {
            const std::size_t start = pos_;
            BracketStep();
            LiteralStep();
            if (pos_ < end_ && f_[pos_] == u'@') {
                Add(TStepKind::Value);
                ++pos_;
            }
            if (pos_ == start) return Add(TStepKind::Plain);
        }
    }

private:
    void Add(TStepKind kind, int run = 0) { form_.Steps.push_back({kind, run}); }

    WideString& Literal() {
        if (form_.Steps.empty() || form_.Steps.back().Kind != TStepKind::Text) Add(TStepKind::Text);
        return form_.Steps.back().Text;
    }

    std::size_t Find(char16_t c, std::size_t from) const {
        for (std::size_t i = from; i < end_; ++i)
            if (f_[i] == c) return i;
        return npos;
    }

    void ColourPrefix() {
        if (pos_ >= end_ || f_[pos_] != u'[') return;
        const std::size_t close = Find(u']', pos_);
        if (close == npos) return;
        if (ColourNamed(f_, pos_ + 1, close, form_.Colour)) {
            form_.HasColour = true;
            pos_ = close + 1;
        }
    }

    // An AM/PM marker outside quotes puts every hour of the section on the 12-hour clock.
    bool HoldsAmPm() const {
        bool quoted = false;
        for (std::size_t i = pos_; i < end_; ++i) {
            if (f_[i] == u'"') quoted = !quoted;
            else if (!quoted && (MatchesAt(f_, i, end_, "AMPM") || MatchesAt(f_, i, end_, "A/P"))) return true;
        }
        return false;
    }

    void BracketStep() {
        if (pos_ >= end_ || f_[pos_] != u'[') return;
        const std::size_t close = Find(u']', pos_);
        if (close == npos) return;
        if (const Int64 unitMs = ElapsedUnit(f_, pos_ + 1, close)) {
            compiled_.ElapsedRuns.push_back({unitMs, int(close - pos_ - 1)});
            Add(TStepKind::Elapsed, int(compiled_.ElapsedRuns.size() - 1));
            form_.HasTime = form_.HasElapsed = true;
            hourFlag_ = unitMs == 3600000;  // "[h]:mm" shows minutes
            pos_ = close + 1;
            // "[ss].00": the seconds' hundredths, as after "ss".
            if (unitMs == 1000) {
                TDateRun run;
                AnsiString piece;
                SecondFraction(run, piece);
                if (run.Fractions.empty()) return;
                run.Pieces.emplace_back();
                compiled_.Dates.push_back(std::move(run));
                Add(TStepKind::Date, int(compiled_.Dates.size() - 1));
            }
            return;
        } else if (pos_ + 1 < close && f_[pos_ + 1] == u'$') {
            std::size_t stop = Find(u'-', pos_ + 2);
            if (stop == npos || stop > close) stop = close;
            Literal().append(f_, pos_ + 2, stop - (pos_ + 2));
        }
        pos_ = close + 1;
    }

    void LiteralStep() {
        if (pos_ >= end_) return;
        const char16_t c = f_[pos_];
        if (IsLiteral(c)) {
            Literal() += c;
            ++pos_;
        } else if (c == u'\\' || c == u'*') {
            // "*x" fills the cell's width with x: a text of no width shows none of it, a
            // literal still (digits on both sides of it are one number).
            WideString& text = Literal();
            if (pos_ + 1 < end_ && c == u'\\') text += f_[pos_ + 1];
            pos_ = std::min(pos_ + 2, end_);
        } else if (c == u'_') {
            if (pos_ + 1 < end_) {
                Literal() += u' ';
                pos_ += 2;
            }
        } else if (c == u'"') {
            const std::size_t close = Find(u'"', pos_ + 1);
            const std::size_t stop = close == npos ? end_ : close;
            Literal().append(f_, pos_ + 1, stop - pos_ - 1);
            pos_ = close == npos ? end_ : close + 1;
        }
    }

    // "m" or "mm" with a seconds code next (past separators) means minutes, as in "mm:ss".
    bool SecondsFollow(std::size_t i) const {
        while (i < end_ && (f_[i] == u':' || f_[i] == u'.' || f_[i] == u' ')) ++i;
        return i < end_ && AsciiUpper(f_[i]) == u'S';
    }

    // Zeros after the seconds' point are tenths, hundredths and thousandths of the second;
    // a comma stands for the point as well, as in the built-in "mm:ss,0".
    void SecondFraction(TDateRun& run, AnsiString& piece) {
        if (pos_ + 1 >= end_ || (f_[pos_] != u'.' && f_[pos_] != u',') || f_[pos_ + 1] != u'0') return;
        std::size_t zeros = 0;
        ++pos_;
        while (pos_ < end_ && f_[pos_] == u'0') ++zeros, ++pos_;
        form_.SecondFractionDigits = std::max(form_.SecondFractionDigits, int(std::min<std::size_t>(zeros, 3)));
        run.Pieces.push_back(std::move(piece));
        piece.clear();
        run.Fractions.push_back(zeros);
    }

    // "General" shows the value's plain text where it stands, between the section's literals
    // and after its sign ("-General" of the negative section).
    void GeneralStep() {
        if (!MatchesAt(f_, pos_, end_, "GENERAL")) return;
        Add(TStepKind::Value);
        pos_ += 7;
    }

    // A point with a digit placeholder after it (".00") begins a number, not a date-time run
    // (seconds' fractions are read within their run; after an elapsed time it stays as it was).
    bool NumberBegins() const {
        return pos_ + 1 < end_ && f_[pos_] == u'.' && (f_[pos_ + 1] == u'0' || f_[pos_ + 1] == u'#') &&
               !form_.HasElapsed;
    }

    void DateTimeStep() {
        if (NumberBegins()) return;
        TDateRun run;
        AnsiString piece;
        bool hasHour = false, hasMarker = false;
        while (pos_ < end_ && IsDateTimeCode(f_[pos_])) {
            const char16_t c = AsciiUpper(f_[pos_]);
            if (MatchesAt(f_, pos_, end_, "AMPM")) {
                piece += "ampm";
                hasMarker = true;
                pos_ += 4;
                continue;
            }
            if (c == u'M') {
                std::size_t stop = pos_;
                while (stop < end_ && AsciiUpper(f_[stop]) == u'M') ++stop;
                const std::size_t count = stop - pos_;
                if (hourFlag_ || (count <= 2 && SecondsFollow(stop))) {
                    piece.append(count, 'n');
                    form_.HasTime = true;
                    hourFlag_ = false;
                } else {
                    piece.append(count, char(f_[pos_]));
                    form_.HasDate = true;
                }
                pos_ = stop;
                continue;
            }
            if (c == u'S') {
                while (pos_ < end_ && AsciiUpper(f_[pos_]) == u'S') piece += char(f_[pos_++]);
                form_.HasTime = true;
                SecondFraction(run, piece);
                continue;
            }
            if (c == u'A' && !MatchesAt(f_, pos_, end_, "A/P")) {
                std::size_t stop = pos_;
                while (stop < end_ && AsciiUpper(f_[stop]) == u'A') ++stop;
                if (stop - pos_ >= 3) {
                    // "aaa" and "aaaa", the Korean day-of-week codes: the short and the long
                    // day name, in a run of their own so that no day code next to them
                    // joins theirs.
                    if (!piece.empty() || !run.Fractions.empty()) break;
                    piece = stop - pos_ == 3 ? "ddd" : "dddd";
                    form_.HasDate = true;
                    pos_ = stop;
                    break;
                }
            }
            if (c == u'C' || c == u'D' || c == u'Y') form_.HasDate = true;
            if (c == u'H' || c == u'N' || c == u'S') form_.HasTime = true;
            if (c == u'H') hourFlag_ = hasHour = true;
            if (c == u'A' && MatchesAt(f_, pos_, end_, "A/P")) hasMarker = true;
            piece += char(f_[pos_]);
            ++pos_;
        }
        if (run.Fractions.empty() && piece.empty()) return;
        if (run.Fractions.empty()) run.Pattern.emplace(piece);
        else run.Pieces.push_back(std::move(piece));
        run.TwelveHour = twelveHour_ && hasHour && !hasMarker;
        compiled_.Dates.push_back(std::move(run));
        Add(TStepKind::Date, int(compiled_.Dates.size() - 1));
    }

    // A run without a digit placeholder shows no number: its characters stand as they are,
    // so the comma of "mmmm d, yyyy" is not taken for a grouping switch and lost.
    void NumberStep() {
        const std::size_t start = pos_;
        AnsiString pattern;
        int percents = 0;
        bool digits = false;
        while (pos_ < end_ && IsNumberCode(f_[pos_])) {
            if (f_[pos_] == u'%') ++percents;
            digits = digits || f_[pos_] == u'0' || f_[pos_] == u'#';
            pattern += char(f_[pos_]);
            ++pos_;
        }
        const std::size_t steps = form_.Steps.size();
        if (digits && steps >= 2 && form_.Steps[steps - 1].Kind == TStepKind::Text &&
            form_.Steps[steps - 2].Kind == TStepKind::Number) {
            // Digits after a literal after digits: the same number goes on.
            TNumberRun& run = compiled_.NumberRuns[std::size_t(form_.Steps[steps - 2].Run)];
            run.Literals.push_back(std::move(form_.Steps.back().Text));
            form_.Steps.pop_back();
            ((run.Source += '"') += LiteralMark) += '"';
            run.Source += pattern;
            run.Percents += percents;
            run.Pattern = TFloatPattern(run.Source);
            run.Fixed = TFixedRun(run.Source);
        } else if (digits) {
            compiled_.NumberRuns.push_back({TFloatPattern(pattern), percents, TFixedRun(pattern), pattern, {}});
            Add(TStepKind::Number, int(compiled_.NumberRuns.size() - 1));
        } else if (pos_ > start) {
            Literal().append(f_, start, pos_ - start);
        }
    }

    const WideString& f_;
    std::size_t pos_, end_;
    TCompiled& compiled_;
    TSectionForm& form_;
    bool hourFlag_ = false;
    bool twelveHour_ = false;
};

// Renders values with a compiled format; the fields of a date are worked out once for all
// the runs that show them.
class TRenderer {
public:
    // dateShift: added to a number before its calendar date is worked out.
    TRenderer(const TCompiled& compiled, WideString& out, double dateShift = 0)
        : compiled_(compiled), out_(out), dateShift_(dateShift) {}

    void Number(double v, bool isDate, const TBiffVariant& value, TColor& colour) {
        if (isDate) dateShift_ = 0;
        if (v < 0 && compiled_.Separators >= 1) {
            if (isDate) return out_.assign(19, u'#'), void();
            return Section(compiled_.Numbers[1], -v, Negated(value, v), colour);
        }
        Section(compiled_.Numbers[v == 0 && compiled_.Separators >= 2 ? 2 : 0], v, value, colour);
    }

    void Text(const TBiffVariant& value, TColor& colour) {
        if (!compiled_.HasTextSection) return AppendPlain(out_, value);
        Section(compiled_.Text, 0, value, colour);
    }

private:
    void Section(const TSectionForm& form, double number, const TBiffVariant& shown, TColor& colour) {
        if (form.HasColour) colour = form.Colour;
        if (form.HasElapsed) {
            // A length of time: its sign goes before it, and every part shows the magnitude.
            const bool negative = number < 0;
            number = std::fabs(number);
            number = RoundedToTheSecond(number, form.SecondFractionDigits);
            if (negative && number != 0) out_ += u'-';
        }
        for (const TStep& step : form.Steps) {
            switch (step.Kind) {
                case TStepKind::Text: out_ += step.Text; break;
                case TStepKind::Value: AppendPlain(out_, shown); break;
                case TStepKind::Plain: return Plain(shown);
                case TStepKind::Date:
                    if (PartsOf(number + dateShift_).Year == 0) return Plain(shown);  // no calendar day
                    DateRun(compiled_.Dates[std::size_t(step.Run)], number + dateShift_);
                    break;
                case TStepKind::Elapsed: {
                    if (PartsOf(number).Year == 0) return Plain(shown);
                    const TElapsedRun& run = compiled_.ElapsedRuns[std::size_t(step.Run)];
                    AppendPadded(out_, ElapsedUnits(number, run.UnitMs), run.Digits);
                    break;
                }
                case TStepKind::Number: {
                    const TNumberRun& run = compiled_.NumberRuns[std::size_t(step.Run)];
                    double v = number;
                    for (int k = 0; k < run.Percents; ++k) v *= 100;
                    const std::size_t at = out_.size();
                    run.Pattern.AppendTo(out_, v);
                    if (!run.Literals.empty()) PutLiterals(out_, at, run.Literals);
                    break;
                }
            }
        }
    }

    void Plain(const TBiffVariant& shown) {
        out_.clear();
        AppendPlain(out_, shown);
    }

    const TDateTimePattern::TParts& PartsOf(double v) {
        if (!decoded_ || decodedValue_ != v) {
            parts_ = TDateTimePattern::Decode(TDateTime(v));
            decodedValue_ = v;
            decoded_ = true;
        }
        return parts_;
    }

    void DateRun(const TDateRun& run, double number) {
        const double v = run.TwelveHour ? TwelveHourValue(number) : number;
        if (run.Pattern) return run.Pattern->AppendTo(out_, PartsOf(v));
        cp949::AppendToWide(out_, FormatDateTime(WithFractions(run, number), TDateTime(v)));
    }

    // The fractions round, but never up into the next second: the seconds stay as shown.
    static AnsiString WithFractions(const TDateRun& run, double number) {
        Word h, m, s, ms;
        DecodeTime(TDateTime(number), h, m, s, ms);
        AnsiString pattern = run.Pieces[0];
        for (std::size_t k = 0; k < run.Fractions.size(); ++k) {
            const std::size_t zeros = run.Fractions[k];
            const int digits = int(std::min<std::size_t>(zeros, 3));
            const int scale = digits == 1 ? 100 : digits == 2 ? 10 : 1;
            const int top = 1000 / scale - 1;
            const int shown = std::min(int((ms + scale / 2) / scale), top);
            AnsiString text = IntToStr(shown);
            while (int(text.size()) < digits) text.insert(text.begin(), '0');
            text.append(zeros - std::size_t(digits), '0');
            pattern += '"';
            pattern += FormatSettings().DecimalSeparator;
            pattern += text;
            pattern += '"';
            pattern += run.Pieces[k + 1];
        }
        return pattern;
    }

    const TCompiled& compiled_;
    WideString& out_;
    double dateShift_;
    bool decoded_ = false;
    double decodedValue_ = 0;
    TDateTimePattern::TParts parts_;
};

}  // namespace

TBiffNumFormat::TBiffNumFormat(const WideString& format) {
    auto compiled = std::make_shared<TCompiled>();
    compiled->Empty = format.empty();
    if (!compiled->Empty) {
        bool amPm = false;
        for (std::size_t i = format.find(u'/'); i != npos && !amPm; i = format.find(u'/', i + 1))
            amPm = i >= 2 && (format[i - 1] | 0x20) == u'm' && (format[i - 2] | 0x20) == u'a';
        const WideString f = amPm ? StringReplaceSkipQuotes(format, u"AM/PM", u"AMPM") : format;
        // Section k (from 0) runs from after the k-th ";" to the next one.
        std::vector<std::size_t> starts{0};
        for (std::size_t i = f.find(u';'); i != npos; i = f.find(u';', i + 1)) starts.push_back(i + 1);
        auto end = [&](std::size_t k) { return k + 1 < starts.size() ? starts[k + 1] - 1 : f.size(); };
        compiled->Separators = int(std::min<std::size_t>(starts.size() - 1, 3));
        for (std::size_t k = 0; k < 3 && k < starts.size(); ++k)
            TSectionCompiler(f, starts[k], end(k), *compiled, compiled->Numbers[k]).NumberOrDate();
        const std::size_t text = starts.size() >= 4 ? 3 : f.find(u'@') != npos ? 0 : npos;
        compiled->HasTextSection = text != npos;
        if (compiled->HasTextSection)
            TSectionCompiler(f, starts[text], end(text), *compiled, compiled->Text).Text();
    }
    compiled_ = std::move(compiled);
}

void TBiffNumFormat::Format(const TBiffVariant& value, TColor& colour, WideString& text, bool dates1904) const {
    text.clear();
    if (compiled_->Empty) return AppendPlain(text, value);
    TRenderer renderer(*compiled_, text, dates1904 ? Dates1904Shift : 0);
    struct V {
        TRenderer& r;
        const TBiffVariant& value;
        TColor& colour;
        WideString& text;
        void operator()(Int64 i) const { r.Number(double(i), false, value, colour); }
        void operator()(double d) const { r.Number(d, false, value, colour); }
        void operator()(TDateTime d) const { r.Number(d.Val, true, value, colour); }
        void operator()(bool b) const { text = b ? TxtTrue : TxtFalse; }
        void operator()(const WideString&) const { r.Text(value, colour); }
        void operator()(const AnsiString&) const { r.Text(value, colour); }
        void operator()(std::monostate) const {}
        void operator()(TVarNull) const {}
    };
    std::visit(V{renderer, value, colour, text}, value);
}

bool TBiffNumFormat::FormatNumberAnsi(const TBiffVariant& value, TColor& colour, AnsiString& text) const {
    const Int64* integer = std::get_if<Int64>(&value);
    const double* real = std::get_if<double>(&value);
    if (!integer && !real) return false;
    const TCompiled& compiled = *compiled_;
    if (compiled.Empty) return PlainAnsi(text, value);
    // The section and the number TRenderer::Number takes for a value that is no date.
    const double v = integer ? double(*integer) : *real;
    const bool negative = v < 0 && compiled.Separators >= 1;
    const TSectionForm& form = compiled.Numbers[negative ? 1 : v == 0 && compiled.Separators >= 2 ? 2 : 0];
    if (form.HasElapsed || form.Steps.size() != 1) return false;
    const TStep& step = form.Steps.front();
    if (step.Kind == TStepKind::Plain || step.Kind == TStepKind::Value) {
        if (!PlainAnsi(text, negative ? Negated(value, v) : value)) return false;
    } else if (step.Kind == TStepKind::Number) {
        const TNumberRun& run = compiled.NumberRuns[std::size_t(step.Run)];
        if (!run.Literals.empty()) return false;
        double number = negative ? -v : v;
        for (int k = 0; k < run.Percents; ++k) number *= 100;
        if (!run.Fixed.Write(number, text)) {
            text.clear();
            run.Pattern.AppendTo(text, number);
            if (!IsAscii(text)) return false;
        }
    } else {
        return false;
    }
    if (form.HasColour) colour = form.Colour;
    return true;
}

WideString TBiffNumFormat::Format(const TBiffVariant& value, TColor& colour, bool dates1904) const {
    WideString text;
    Format(value, colour, text, dates1904);
    return text;
}

bool TBiffNumFormat::ShowsTextAsItIs() const { return compiled_->Empty || !compiled_->HasTextSection; }

bool TBiffNumFormat::HasDateTime(bool& hasDate, bool& hasTime) const {
    hasDate = !compiled_->Empty && compiled_->Numbers[0].HasDate;
    hasTime = !compiled_->Empty && compiled_->Numbers[0].HasTime;
    return hasDate || hasTime;
}

WideString BiffFormatValue(const TBiffVariant& value, const WideString& format, TColor& colour, bool dates1904) {
    return TBiffNumFormat(format).Format(value, colour, dates1904);
}

bool HasXlsDateTime(const WideString& format, bool& hasDate, bool& hasTime) {
    return TBiffNumFormat(format).HasDateTime(hasDate, hasTime);
}
