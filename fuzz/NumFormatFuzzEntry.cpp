#include "NumFormatFuzzEntry.h"

#include <cstring>
#include <vector>

#include "platform/rtl/Cp949.h"
#include "spreadsheet/UBiffNumFormat.h"

int ZvFuzzNumFormatInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    double number;
    std::memcpy(&number, data + 1, 8);
    Int64 bits;
    std::memcpy(&bits, data + 1, 8);
    // The text in a buffer of its own size, so that a read past its end is one past the
    // allocation.
    const std::size_t chars = (size - 9) / 2;
    std::vector<char16_t> text(chars);
    for (std::size_t i = 0; i < chars; ++i) text[i] = char16_t(data[9 + 2 * i] | data[10 + 2 * i] << 8);
    const WideString format(text.begin(), text.end());
    TBiffVariant value;
    switch (data[0] % 7) {
    case 0: value = number; break;
    case 1: value = bits; break;
    case 2: value = TDateTime(number); break;
    case 3: value = format.substr(0, 8); break;
    case 4: value = (bits & 1) != 0; break;
    case 5: value = TVarNull{}; break;
    default: break;
    }
    TColor colour = 0;
    BiffFormatValue(value, format, colour);
    // A number's text written in code page form at once is the wide text converted.
    const TBiffNumFormat compiled(format);
    TColor wideColour = 0, directColour = 0;
    AnsiString direct;
    if (compiled.FormatNumberAnsi(value, directColour, direct) &&
        (direct != cp949::FromWide(compiled.Format(value, wideColour)) || directColour != wideColour))
        __builtin_trap();
    // A text the format shows as it stands is the value itself.
    if (const WideString* shown = std::get_if<WideString>(&value); shown && compiled.ShowsTextAsItIs()) {
        TColor textColour = 0;
        if (compiled.Format(value, textColour) != *shown || textColour != 0) __builtin_trap();
    }
    bool hasDate, hasTime;
    HasXlsDateTime(format, hasDate, hasTime);
    return 0;
}
