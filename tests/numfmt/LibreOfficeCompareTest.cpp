// Our rendering against LibreOffice's: data/formats.csv holds formats x values written by
// python3-xlwt and saved by LibreOffice headless with every cell as shown (make_formats.sh).
// LibreOffice ran in English, so the comparison uses English month, day and AM/PM names and
// "/" as the date separator; the separators and names are the locale's business.
// data/scientific.csv holds exponent formats x values close to a decimal half the same way
// (make_formats.sh too), and data/literals.csv digits split by literals, elapsed seconds with
// fractions, fills and colour names in other capitals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "NumFormatTestUtil.h"
#include "tests/support/TestSupport.h"
#include "spreadsheet/UBiffNumFormat.h"

namespace {

// One line of comma-separated fields; a quoted field may hold commas and doubled quotes.
std::vector<std::string> SplitCsvLine(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
            else if (c == '"') quoted = false;
            else fields.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

struct TCase {
    WideString Format;
    TBiffVariant Value;
    double Number = 0;
    bool IsNumber = false;
    std::string Shown;
};

// Where LibreOffice goes beyond the subset this renderer understands, or where the two
// programs' conventions differ; such rows are not compared.
struct TKnownDifference {
    const char* Why;
    std::function<bool(const TCase&)> Applies;
};

bool Holds(const TCase& c, const char16_t* part) { return c.Format.find(part) != WideString::npos; }
bool ShowsDateOrTime(const TCase& c) {
    bool hasDate, hasTime;
    return HasXlsDateTime(c.Format, hasDate, hasTime);
}

const std::vector<TKnownDifference>& KnownDifferences() {
    static const std::vector<TKnownDifference> list = {
        {"fractions", [](const TCase& c) { return Holds(c, u"?"); }},
        {"engineering exponent", [](const TCase& c) { return Holds(c, u"##0.0E+0"); }},
        {"decimal comma of another locale", [](const TCase& c) { return Holds(c, u"mm:ss,0"); }},
        {"Boolean under a number format", [](const TCase& c) { return std::holds_alternative<bool>(c.Value); }},
        {"date beyond the year 9999", [](const TCase& c) { return c.Shown == "#FMT"; }},
        {"time of a date before 1899-12-30",
         [](const TCase& c) {
             return c.IsNumber && c.Number < 0 && c.Number != double(Int64(c.Number)) && ShowsDateOrTime(c);
         }},
        {"time of a value beyond the year 9999",
         [](const TCase& c) { return c.IsNumber && c.Number > 2958465 && ShowsDateOrTime(c); }},
        {"thousands scaling by a trailing comma", [](const TCase& c) { return Holds(c, u",;") || c.Format.back() == u','; }},
        {"minus sign of a one-section format with text before the digits",
         [](const TCase& c) {
             return c.IsNumber && c.Number < 0 && !Holds(c, u";") && c.Format[0] != u'0' && c.Format[0] != u'#' &&
                    !ShowsDateOrTime(c);
         }},
        {"text cells saved without their format",
         [](const TCase& c) { return std::holds_alternative<WideString>(c.Value) && Holds(c, u"@\""); }},
    };
    return list;
}

std::vector<TCase> LoadCases(const std::string& file = ZV_TEST_DATA "/formats.csv") {
    std::vector<TCase> cases;
    const std::string text = zvtest::ReadFileBytes(file);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(at, eol - at);
        at = eol + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> f = SplitCsvLine(line);
        if (f.size() != 3 || f[1].size() < 2) continue;
        TCase c;
        c.Format = FromUtf8(f[0]);
        c.Shown = f[2];
        const std::string v = f[1].substr(2);
        if (f[1][0] == 'n') {
            c.Number = std::strtod(v.c_str(), nullptr);  // stod refuses a subnormal
            c.IsNumber = true;
            c.Value = c.Number;
        } else if (f[1][0] == 'b') {
            c.Value = v == "1";
        } else {
            c.Value = FromUtf8(v);
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

// The significant digits of a magnitude's decimal form ("%.*e"), trailing zeros dropped, and
// its exponent.
std::string DecimalDigits(double magnitude, int precision, int& exponent) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, magnitude);
    std::string digits;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return digits;
}

// LibreOffice rounds a value's fifteen-digit form: where that form is a half in the last
// shown digit while the stored double lies below the half, it rounds up where the double
// itself rounds down.
bool BelowAFifteenDigitHalf(double v, int shown) {
    int e15, exact;
    const std::string fifteen = DecimalDigits(std::fabs(v), 15, e15);
    if (int(fifteen.size()) != shown + 1 || fifteen.back() != '5') return false;
    const std::string digits = DecimalDigits(std::fabs(v), 80, exact);
    return exact == e15 && digits < fifteen + std::string(digits.size() > fifteen.size() ? digits.size() - fifteen.size() : 0, '0');
}

class EnglishSettings {
public:
    EnglishSettings() : saved_(FormatSettings()) {
        TFormatSettings& fs = FormatSettings();
        fs.DateSeparator = '/';
        fs.TimeAMString = "AM";
        fs.TimePMString = "PM";
        const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
        const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        for (int i = 0; i < 12; ++i) {
            fs.LongMonthNames[i] = months[i];
            fs.ShortMonthNames[i] = AnsiString(months[i], 3);
        }
        for (int i = 0; i < 7; ++i) {
            fs.LongDayNames[i] = days[i];
            fs.ShortDayNames[i] = AnsiString(days[i], 3);
        }
    }
    ~EnglishSettings() { FormatSettings() = saved_; }

private:
    TFormatSettings saved_;
};


// Each case outside the known differences rendered and compared; the count compared.
int CompareWithLibreOffice(const std::vector<TCase>& cases, std::map<std::string, int>& skipped,
                           const std::vector<TKnownDifference>& more = {}) {
    EnglishSettings english;
    int compared = 0;
    for (const TCase& c : cases) {
        const TKnownDifference* known = nullptr;
        for (const auto* list : {&KnownDifferences(), &more})
            for (const TKnownDifference& d : *list)
                if (!known && d.Applies(c)) known = &d;
        if (known) {
            ++skipped[known->Why];
            continue;
        }
        TColor colour = 0;
        std::string got = ToUtf8(BiffFormatValue(c.Value, c.Format, colour));
        std::string shown = c.Shown;
        if (Holds(c, u"_")) {
            // "_x" stands for the width of x: one blank here, as many as fit there.
            while (!got.empty() && got.back() == ' ') got.pop_back();
            while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        }
        if (got != shown)
            ADD_FAILURE() << "format [" << ToUtf8(c.Format) << "] value [" << ToUtf8(VarToWideStr(c.Value))
                          << "]: ours [" << got << "], LibreOffice [" << shown << "]";
        ++compared;
    }
    return compared;
}

}  // namespace

TEST(LibreOfficeCompare, EveryCaseInsideTheSubsetShowsAsLibreOfficeShowsIt) {
    const std::vector<TCase> cases = LoadCases();
    ASSERT_GT(cases.size(), 500u) << "formats.csv missing or unreadable";
    std::map<std::string, int> skipped;
    const int compared = CompareWithLibreOffice(cases, skipped);
    for (const auto& [why, n] : skipped) RecordProperty(why, n);
    EXPECT_GT(compared, int(cases.size()) / 2);
}

// Postal-code, registration-number and phone formats (000\-000, 00"-"00): the number's
// digits flow across the placeholders on both sides of a literal, the extra ones before the
// first; elapsed seconds with their fractions; a fill shows nothing without a width.
TEST(LibreOfficeCompare, DigitsSplitByLiteralsElapsedFractionsAndFills) {
    const std::vector<TCase> cases = LoadCases(ZV_TEST_DATA "/literals.csv");
    ASSERT_GT(cases.size(), 500u) << "literals.csv missing or unreadable";
    std::map<std::string, int> skipped;
    const int compared = CompareWithLibreOffice(
        cases, skipped,
        {{"elapsed seconds with a point, which LibreOffice reads as General",
          [](const TCase& c) { return c.Format.starts_with(u"[ss].") || c.Format.starts_with(u"[s]."); }},
         {"General's fifteen digits of a small fraction, or its exponent",
          [](const TCase& c) { return Holds(c, u"General") && c.IsNumber && std::fabs(c.Number) < 0.1 && c.Number != 0; }}});
    for (const auto& [why, n] : skipped) RecordProperty(why, n);
    EXPECT_GT(compared, int(cases.size()) * 3 / 4);
}

// The mantissa of an exponent format is the stored double rounded as fixed notation rounds
// it, as LibreOffice shows it: 56.35 (56.350000000000001...) under 0.00E+00 is 5.64E+01.
TEST(LibreOfficeCompare, ExponentFormatsRoundTheStoredDouble) {
    const std::vector<TCase> cases = LoadCases(ZV_TEST_DATA "/scientific.csv");
    ASSERT_GT(cases.size(), 150u) << "scientific.csv missing or unreadable";
    int compared = 0, halves = 0;
    for (const TCase& c : cases) {
        ASSERT_TRUE(c.IsNumber);
        const int shown = int(std::count(c.Format.begin(), c.Format.begin() + std::ptrdiff_t(c.Format.find(u'E')), u'0'));
        TColor colour = 0;
        const std::string got = ToUtf8(BiffFormatValue(c.Value, c.Format, colour));
        if (BelowAFifteenDigitHalf(c.Number, shown)) {
            ++halves;
            continue;
        }
        EXPECT_EQ(got, c.Shown) << "format [" << ToUtf8(c.Format) << "] value [" << c.Number << "]";
        ++compared;
    }
    RecordProperty("fifteen-digit halves", halves);
    EXPECT_GT(compared, int(cases.size()) * 3 / 4);
}
