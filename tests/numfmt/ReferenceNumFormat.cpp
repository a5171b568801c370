// The interpreter that reads a format text anew for every value, kept as the reference the
// compiled formats are compared with.
#include "ReferenceNumFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// Moves a time of day from 0:xx and 13:00-23:59 into the 12-hour clock's 12:xx and 1:00-11:59
// of the same day, so that a run with an hour but without the section's AM/PM marker shows
// the hour the marker calls for.
double TwelveHourValue(double v) {
    Word h, m, s, ms;
    DecodeTime(TDateTime(v), h, m, s, ms);
    const double shift = h == 0 ? 0.5 : h > 12 ? -0.5 : 0.0;
    return v < 0 ? v - shift : v + shift;  // before 1899-12-30 the time counts backwards
}

// One section of a format, [begin, end) of the whole text, rendered for one value.
class TSectionRenderer {
public:
    TSectionRenderer(const WideString& f, std::size_t begin, std::size_t end, const TBiffVariant& value,
                     TColor& colour, bool& hasDate, bool& hasTime)
        : f_(f), pos_(begin), end_(end), value_(value), hasDate_(hasDate), hasTime_(hasTime) {
        ColourPrefix(colour);
    }

    // minus: the sign of a length of time, put before the section's text.
    WideString NumberOrDate(double v, bool minus = false) {
        number_ = v;
        twelveHour_ = HoldsAmPm();
        if (minus) result_ = u"-";
        while (pos_ < end_) {
            const std::size_t start = pos_;
            if (!BracketStep()) return PlainText();
            LiteralStep();
            if (!DateTimeStep()) return PlainText();
            NumberStep();
            if (MatchesAt(f_, pos_, end_, "GENERAL")) {
                result_ += PlainText();
                pos_ += 7;
                numberOpen_ = false;
            }
            if (pos_ == start) return PlainText();
        }
        return result_;
    }

    bool SawElapsed() const { return sawElapsed_; }
    int SecondFractionDigits() const { return fractionDigits_; }

    WideString Text() {
        while (pos_ < end_) {
            const std::size_t start = pos_;
            BracketStep();
            LiteralStep();
            if (pos_ < end_ && f_[pos_] == u'@') {
                result_ += VarToWideStr(value_);
                ++pos_;
            }
            if (pos_ == start) return PlainText();
        }
        return result_;
    }

private:
    WideString PlainText() const { return VarToWideStr(value_); }

    std::size_t Find(char16_t c, std::size_t from) const {
        for (std::size_t i = from; i < end_; ++i)
            if (f_[i] == c) return i;
        return npos;
    }

    void ColourPrefix(TColor& colour) {
        if (pos_ >= end_ || f_[pos_] != u'[') return;
        const std::size_t close = Find(u']', pos_);
        if (close == npos) return;
        WideString name = f_.substr(pos_ + 1, close - pos_ - 1);
        for (char16_t& c : name) c = AsciiUpper(c);
        for (const TColourName& c : ColourNames) {
            WideString upper = c.Name;
            for (char16_t& u : upper) u = AsciiUpper(u);
            if (name == upper) {
                colour = c.Value;
                pos_ = close + 1;
                return;
            }
        }
        for (int n = 1; n <= 56; ++n)
            if (name == u"COLOR" + cp949::ToWide(IntToStr(n))) {
                colour = TColor(StandardPalette(n - 1));
                pos_ = close + 1;
                return;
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

    // False when an elapsed time meets a value that can be no date.
    bool BracketStep() {
        if (pos_ >= end_ || f_[pos_] != u'[') return true;
        const std::size_t close = Find(u']', pos_);
        if (close == npos) return true;
        const WideString code = f_.substr(pos_ + 1, close - pos_ - 1);
        const char16_t letter = code.empty() ? 0 : AsciiUpper(code[0]);
        const bool elapsed = (letter == u'H' || letter == u'M' || letter == u'S') &&
                             std::all_of(code.begin(), code.end(), [&](char16_t c) { return AsciiUpper(c) == letter; });
        if (elapsed) {
            sawElapsed_ = hasTime_ = true;
            hourFlag_ = letter == u'H';
            if (!IsCalendarDate(number_)) return false;
            const Int64 ms = std::llround(number_ * 86400000.0);
            const Int64 units = ms / (letter == u'H' ? 3600000 : letter == u'M' ? 60000 : 1000);
            AnsiString digits = IntToStr(units);
            if (digits.size() < code.size()) digits.insert(0, code.size() - digits.size(), '0');
            result_ += cp949::ToWide(digits);
            numberOpen_ = false;
            if (letter == u'S') {
                pos_ = close + 1;
                AnsiString pattern;
                SecondFraction(pattern);
                if (!pattern.empty()) result_ += cp949::ToWide(FormatDateTime(pattern, TDateTime(number_)));
                return true;
            }
        } else if (pos_ + 1 < close && f_[pos_ + 1] == u'$') {
            std::size_t stop = Find(u'-', pos_ + 2);
            if (stop == npos || stop > close) stop = close;
            result_.append(f_, pos_ + 2, stop - (pos_ + 2));
            literalSince_ = true;
        }
        pos_ = close + 1;
        return true;
    }

    void LiteralStep() {
        if (pos_ >= end_) return;
        const std::size_t start = pos_;
        LiteralItem();
        if (pos_ != start) literalSince_ = true;
    }

    void LiteralItem() {
        const char16_t c = f_[pos_];
        if (IsLiteral(c)) {
            result_ += c;
            ++pos_;
        } else if (c == u'\\') {
            if (pos_ + 1 < end_) result_ += f_[pos_ + 1];
            pos_ = std::min(pos_ + 2, end_);
        } else if (c == u'*') {  // a fill: no width to fill
            pos_ = std::min(pos_ + 2, end_);
        } else if (c == u'_') {
            if (pos_ + 1 < end_) {
                result_ += u' ';
                pos_ += 2;
            }
        } else if (c == u'"') {
            const std::size_t close = Find(u'"', pos_ + 1);
            const std::size_t stop = close == npos ? end_ : close;
            result_.append(f_, pos_ + 1, stop - pos_ - 1);
            pos_ = close == npos ? end_ : close + 1;
        }
    }

    // "m" or "mm" with a seconds code next (past separators) means minutes, as in "mm:ss".
    bool SecondsFollow(std::size_t i) const {
        while (i < end_ && (f_[i] == u':' || f_[i] == u'.' || f_[i] == u' ')) ++i;
        return i < end_ && AsciiUpper(f_[i]) == u'S';
    }

    // Zeros after the seconds' point are tenths, hundredths and thousandths of the second
    // shown. They round, but never up into the next second: the seconds stay as shown.
    // The built-in "mm:ss,0" writes the point as a comma.
    void SecondFraction(AnsiString& pattern) {
        if (pos_ + 1 >= end_ || (f_[pos_] != u'.' && f_[pos_] != u',') || f_[pos_ + 1] != u'0') return;
        std::size_t zeros = 0;
        ++pos_;
        while (pos_ < end_ && f_[pos_] == u'0') ++zeros, ++pos_;
        fractionDigits_ = std::max(fractionDigits_, int(std::min<std::size_t>(zeros, 3)));
        Word h, m, s, ms;
        DecodeTime(TDateTime(number_), h, m, s, ms);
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
    }

    // False when the value can be no date: the section then shows the plain text.
    bool DateTimeStep() {
        // ".00" is a number; seconds' fractions are read within their run.
        if (pos_ + 1 < end_ && f_[pos_] == u'.' && (f_[pos_ + 1] == u'0' || f_[pos_ + 1] == u'#') && !sawElapsed_)
            return true;
        AnsiString pattern;
        bool hasHour = false, hasMarker = false;
        while (pos_ < end_ && IsDateTimeCode(f_[pos_])) {
            const char16_t c = AsciiUpper(f_[pos_]);
            if (MatchesAt(f_, pos_, end_, "AMPM")) {
                pattern += "ampm";
                hasMarker = true;
                pos_ += 4;
                continue;
            }
            if (c == u'M') {
                std::size_t stop = pos_;
                while (stop < end_ && AsciiUpper(f_[stop]) == u'M') ++stop;
                const std::size_t count = stop - pos_;
                if (hourFlag_ || (count <= 2 && SecondsFollow(stop))) {
                    pattern.append(count, 'n');
                    hasTime_ = true;
                    hourFlag_ = false;
                } else {
                    pattern.append(count, char(f_[pos_]));
                    hasDate_ = true;
                }
                pos_ = stop;
                continue;
            }
            if (c == u'S') {
                while (pos_ < end_ && AsciiUpper(f_[pos_]) == u'S') pattern += char(f_[pos_++]);
                hasTime_ = true;
                SecondFraction(pattern);
                continue;
            }
            if (c == u'C' || c == u'D' || c == u'Y') hasDate_ = true;
            if (c == u'H' || c == u'N' || c == u'S') hasTime_ = true;
            if (c == u'H') hourFlag_ = hasHour = true;
            if (c == u'A' && MatchesAt(f_, pos_, end_, "A/P")) hasMarker = true;
            pattern += char(f_[pos_]);
            ++pos_;
        }
        if (pattern.empty()) return true;
        numberOpen_ = false;
        if (!IsCalendarDate(number_)) return false;
        double v = number_;
        if (twelveHour_ && hasHour && !hasMarker) v = TwelveHourValue(v);
        result_ += cp949::ToWide(FormatDateTime(pattern, TDateTime(v)));
        return true;
    }

    // A run without a digit placeholder shows no number: its characters stand as they are,
    // so the comma of "mmmm d, yyyy" is not taken for a grouping switch and lost.
    void NumberStep() {
        const std::size_t start = pos_;
        AnsiString pattern;
        bool digits = false;
        while (pos_ < end_ && IsNumberCode(f_[pos_])) {
            digits = digits || f_[pos_] == u'0' || f_[pos_] == u'#';
            pattern += char(f_[pos_]);
            ++pos_;
        }
        if (!digits) {
            result_.append(f_, start, pos_ - start);
            if (pos_ > start) literalSince_ = true;
            return;
        }
        if (numberOpen_ && literalSince_) {
            // Literals after digits, then digits: one number, the literals between its digits.
            literals_.push_back(result_.substr(literalsAt_));
            result_.erase(numberAt_);
            numberSource_ += "\"\x01\"" + pattern;
        } else {
            numberAt_ = result_.size();
            numberSource_ = pattern;
            literals_.clear();
            percents_ = 0;
        }
        for (char c : pattern) percents_ += c == '%';
        double shown = number_;
        for (int k = 0; k < percents_; ++k) shown *= 100;
        WideString text = cp949::ToWide(FormatFloat(numberSource_, shown));
        // The marks, one for each literal in order; a thousands separator just before one
        // goes after it.
        const char16_t thousands = char16_t(Byte(FormatSettings().ThousandSeparator));
        WideString out;
        std::size_t next = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != u'\x01' || next >= literals_.size()) {
                out += text[i];
                continue;
            }
            const bool moved = i > 0 && text[i - 1] == thousands;
            if (moved) out.pop_back();
            out += literals_[next++];
            if (moved) out += thousands;
        }
        result_ += out;
        numberOpen_ = true;
        literalSince_ = false;
        literalsAt_ = result_.size();
    }

    const WideString& f_;
    std::size_t pos_, end_;
    const TBiffVariant& value_;
    bool& hasDate_;
    bool& hasTime_;
    double number_ = 0;
    bool hourFlag_ = false;
    bool twelveHour_ = false;
    bool sawElapsed_ = false;
    int fractionDigits_ = 0;
    // The number shown last, while only literals follow it: where its text begins, its
    // pattern (a mark for each literal), its literals and its percent signs.
    bool numberOpen_ = false, literalSince_ = false;
    std::size_t numberAt_ = 0, literalsAt_ = 0;
    AnsiString numberSource_;
    std::vector<WideString> literals_;
    int percents_ = 0;
    WideString result_;
};

// Section k (from 1): after k-1 separators up to the next one; section 1 when one is missing.
void SectionBounds(const WideString& f, int k, std::size_t& begin, std::size_t& end) {
    begin = 0;
    for (int i = 1; i < k; ++i) {
        const std::size_t sep = f.find(u';', begin);
        if (sep == npos) {
            begin = 0;
            break;
        }
        begin = sep + 1;
    }
    end = f.find(u';', begin);
    if (end == npos) end = f.size();
}

bool HasSeparators(const WideString& f, int count) {
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
        at = f.find(u';', at);
        if (at == npos) return false;
        ++at;
    }
    return true;
}

// The value of the negative section, of the same kind, for its plain text.
TBiffVariant Negated(const TBiffVariant& value, double v) {
    if (const Int64* i = std::get_if<Int64>(&value); i && *i != INT64_MIN) return Int64(-*i);
    if (std::holds_alternative<TDateTime>(value)) return TDateTime(-v);
    return -v;
}

// A section with an elapsed time shows a length: its sign first, the magnitude in every part,
// rounded to the second unless the section shows fractions of one. A first pass over the
// section, with a value every part can show, finds what it holds.
WideString RenderSection(const WideString& f, std::size_t begin, std::size_t end, double v, const TBiffVariant& value,
                         TColor& colour, bool& hasDate, bool& hasTime) {
    TColor probeColour = colour;
    bool probeDate = false, probeTime = false;
    TSectionRenderer probe(f, begin, end, value, probeColour, probeDate, probeTime);
    probe.NumberOrDate(0);
    if (!probe.SawElapsed()) return TSectionRenderer(f, begin, end, value, colour, hasDate, hasTime).NumberOrDate(v);
    double magnitude = std::fabs(v);
    const double units = 86400.0 * std::pow(10.0, probe.SecondFractionDigits());
    magnitude = std::round(magnitude * units) / units;
    return TSectionRenderer(f, begin, end, value, colour, hasDate, hasTime).NumberOrDate(magnitude, v < 0 && magnitude != 0);
}

WideString RenderNumber(const WideString& f, double v, bool isDate, const TBiffVariant& value, TColor& colour,
                        bool& hasDate, bool& hasTime) {
    std::size_t begin, end;
    if (v < 0 && HasSeparators(f, 1)) {
        if (isDate) return WideString(19, u'#');
        SectionBounds(f, 2, begin, end);
        const TBiffVariant shown = Negated(value, v);
        return RenderSection(f, begin, end, -v, shown, colour, hasDate, hasTime);
    }
    SectionBounds(f, v == 0 && HasSeparators(f, 2) ? 3 : 1, begin, end);
    return RenderSection(f, begin, end, v, value, colour, hasDate, hasTime);
}

WideString Render(const TBiffVariant& value, const WideString& format, TColor& colour, bool& hasDate,
                  bool& hasTime) {
    hasDate = hasTime = false;
    if (format.empty()) return VarToWideStr(value);
    // Most formats hold no AM/PM: they are used as they are, not copied for every value.
    bool amPm = false;
    for (std::size_t i = format.find(u'/'); i != npos && !amPm; i = format.find(u'/', i + 1))
        amPm = i >= 2 && (format[i - 1] | 0x20) == u'm' && (format[i - 2] | 0x20) == u'a';
    const WideString replaced = amPm ? StringReplaceSkipQuotes(format, u"AM/PM", u"AMPM") : WideString();
    const WideString& f = amPm ? replaced : format;
    struct V {
        const WideString& f;
        const TBiffVariant& value;
        TColor& colour;
        bool &hasDate, &hasTime;
        WideString operator()(Int64 i) const { return RenderNumber(f, double(i), false, value, colour, hasDate, hasTime); }
        WideString operator()(double d) const { return RenderNumber(f, d, false, value, colour, hasDate, hasTime); }
        WideString operator()(TDateTime d) const {
            return RenderNumber(f, d.Val, true, value, colour, hasDate, hasTime);
        }
        WideString operator()(bool b) const { return b ? TxtTrue : TxtFalse; }
        WideString operator()(const WideString&) const { return Text(); }
        WideString operator()(const AnsiString&) const { return Text(); }
        WideString operator()(std::monostate) const { return {}; }
        WideString operator()(TVarNull) const { return {}; }
        WideString Text() const {
            std::size_t begin, end;
            if (HasSeparators(f, 3)) {
                SectionBounds(f, 4, begin, end);
            } else if (f.find(u'@') != npos) {
                SectionBounds(f, 1, begin, end);
            } else {
                return VarToWideStr(value);
            }
            return TSectionRenderer(f, begin, end, value, colour, hasDate, hasTime).Text();
        }
    };
    return std::visit(V{f, value, colour, hasDate, hasTime}, value);
}

}  // namespace

WideString ReferenceFormatValue(const TBiffVariant& value, const WideString& format, TColor& colour) {
    bool hasDate, hasTime;
    return Render(value, format, colour, hasDate, hasTime);
}

bool ReferenceHasXlsDateTime(const WideString& format, bool& hasDate, bool& hasTime) {
    TColor colour = 0;
    Render(TBiffVariant(Int64(10)), format, colour, hasDate, hasTime);
    return hasDate || hasTime;
}
