// Random format texts and values never raise, hang or grow without bound; the fuzz target's
// corpus (fuzz/corpus-numfmt: seeds and inputs that once failed) is replayed through the
// same entry.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

#include "fuzz/NumFormatFuzzEntry.h"
#include "spreadsheet/UBiffNumFormat.h"
#include "tests/support/TestSupport.h"

TEST(NumFormatFuzz, CorpusInputsRenderCleanly) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_SOURCE_DIR "/fuzz/corpus-numfmt")) {
        if (!entry.is_regular_file()) continue;
        const auto bytes = zvtest::ReadFileBytes<std::vector<std::uint8_t>>(entry.path().string());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_NO_THROW(ZvFuzzNumFormatInput(bytes.data(), bytes.size()));
        ++files;
    }
    EXPECT_GE(files, 10);
}

TEST(NumFormatFuzz, GeneratedFormatsAndValuesRenderWithinBounds) {
    // Pieces that steer into every step, and characters of no set.
    const std::u16string pieces[] = {
        u"0", u"#", u".", u",", u"%", u"E+", u"e-", u"E", u"-", u"+", u"d", u"dd", u"ddd", u"dddddd", u"m",
        u"mm", u"mmm", u"mmmm", u"yy", u"yyyy", u"h", u"hh", u"n", u"s", u"ss", u"AM/PM", u"am/pm", u"A/P",
        u"AMPM", u"c", u"t", u"tt", u"q", u"w", u":", u"/", u" ", u"\"", u"\"lit\"", u"\\", u"*", u"_", u"[",
        u"]", u"[Red]", u"[$", u"[$USD-409]", u"[$₩-412]", u"[h]", u"[>=100]", u";", u"@", u"?", u"G",
        u"한", u"점", u"\u00B4", u"\u00FF", u"\uFFFF", u"$", u"(", u")", u"'",
    };
    const double numbers[] = {0.0, -0.0, 1.0, -1.0, 0.5, 10.0, 39873.75, -1.75, 1e-300, 5e-324, 1e15, -1e300,
                              1.7976931348623157e308, 2958465.99999, 2958466.0, -693593.5, -693594.0,
                              std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    std::mt19937 rng(20261212);
    for (int round = 0; round < 20000; ++round) {
        std::u16string format;
        const int count = int(rng() % 12);
        for (int k = 0; k < count; ++k) {
            if (rng() % 8 == 0) format += char16_t(rng() % 0x110);
            else format += pieces[rng() % std::size(pieces)];
        }
        const double number = numbers[rng() % std::size(numbers)];
        TBiffVariant value;
        switch (rng() % 6) {
        case 0: value = number; break;
        case 1: value = Int64(rng() % 2 ? std::numeric_limits<Int64>::min() : Int64(rng()) - 0x7FFFFFFF); break;
        case 2: value = TDateTime(number); break;
        case 3: value = WideString(u"텍스트"); break;
        case 4: value = bool(rng() % 2); break;
        default: break;
        }
        TColor colour = 0;
        WideString shown;
        ASSERT_NO_THROW(shown = BiffFormatValue(value, format, colour));
        // Each character of the format adds at most a long date, a section or a number.
        EXPECT_LE(shown.size(), (format.size() + 1) * 400);
        bool hasDate, hasTime;
        ASSERT_NO_THROW(HasXlsDateTime(format, hasDate, hasTime));
    }
}
