/*
 * Converts spreadsheet strings between their record bytes and memory. One constructor parses a
 * string from a record, the other builds one from text, and both leave the characters in either
 * Chars8 or Chars16, as bit 0 of OptionFlags selects. The sizing, writing and comparing code
 * relies on that bit, so flags, Count and character buffer must change together. Output goes
 * through AppendTo: Bytes wraps it, and SaveToStream and CopyToPtr send on what Bytes returns.
 */
#include "spreadsheet/UBiffStrings.h"

#include <cstring>

using namespace BiffMessages;

TBiffString::TBiffString(int countWidth, const TBaseRecord*& record, std::size_t& pos)
    : CountWidth(countWidth) {
    Byte b[4] = {0, 0, 0, 0};
    ReadMem(record, pos, countWidth == 1 ? 1 : 2, b);
    Count = countWidth == 1 ? b[0] : le::Load16(b);
    ReadMem(record, pos, 1, &OptionFlags);
    // The optional sizes precede the characters, run count first, while the data they measure
    // follows the characters; reading in another order would misplace pos.
    if (OptionFlags & 8) {
        ReadMem(record, pos, 2, b);
        RunCount = le::Load16(b);
    }
    if (OptionFlags & 4) {
        ReadMem(record, pos, 4, b);
        FarEastSize = le::Load32(b);
    }
    AnsiString s8;
    WideString s16;
    Byte piece = OptionFlags, result = OptionFlags;
    std::size_t done = 0;
    ReadStr(record, pos, s8, s16, piece, result, done, Count);
    // Only the width bit comes from ReadStr's result; the rich-text and phonetic bits stay as
    // read, since later output depends on them.
    OptionFlags = Byte((OptionFlags & ~1) | (result & 1));
    if (OptionFlags & 1) Chars16 = std::move(s16);
    else Chars8 = std::move(s8);
    // Sizes read from the file are checked against what is left before any allocation.
    const UInt64 tail = 4 * UInt64(RunCount) + FarEastSize;
    // The sum is 64-bit because a FarEastSize near 4 GB plus the runs would wrap in 32 bits. The
    // current record is tried first, and BytesLeft is called only when the tail does not fit
    // there.
    if (tail > UInt64(record->DataSize() - std::min<std::size_t>(pos, record->DataSize())) &&
        tail > BytesLeft(record, pos))
        RaiseWorkbook(ErrReadingRecord);
    Runs.resize(4 * std::size_t(RunCount));
    ReadMem(record, pos, Runs.size(), Runs.data());
    FarEast.resize(FarEastSize);
    ReadMem(record, pos, FarEast.size(), FarEast.data());
}

TBiffString::TBiffString(int countWidth, bool force16Bit, const WideString& text)
    : CountWidth(countWidth) {
    if (countWidth == 1 && text.size() > 255) RaiseWorkbook(ErrInvalidStringRecord);
    if (text.size() > 0xFFFF) RaiseWorkbook(ErrStringTooLarge, Int64(text.size()), 0xFFFF);
    Count = Word(text.size());
    if (force16Bit || IsWide(text)) {
        OptionFlags = 1;
        Chars16 = text;
    } else {
        Chars8 = WideStringToStringNoCodePage(text);
    }
}

WideString TBiffString::GetValue() const {
    return (OptionFlags & 1) ? Chars16 : StringToWideStringNoCodePage(Chars8);
}

// Must agree with what AppendTo writes. With a 2-byte count, three 16-bit characters and two runs:
// 2 + 1 + 6 + 2 + 8 = 19 bytes.
Int64 TBiffString::TotalSize() const {
    Int64 n = CountWidth + 1 + Int64(Count) * GetCharSize();
    if (HasRichText()) n += 2 + 4 * Int64(RunCount);
    if (HasFarInfo()) n += 4 + Int64(FarEastSize);
    return n;
}

std::vector<Byte> TBiffString::Bytes() const {
    std::vector<Byte> out;
    out.reserve(std::size_t(TotalSize()));
    AppendTo(out);
    return out;
}

void TBiffString::AppendTo(std::vector<Byte>& out) const {
    if (CountWidth != 1 && CountWidth != 2) RaiseWorkbook(ErrInvalidStrLenLength);
    out.push_back(Byte(Count));
    if (CountWidth == 2) out.push_back(Byte(Count >> 8));
    out.push_back(OptionFlags);
    if (HasRichText()) {
        out.push_back(Byte(RunCount));
        out.push_back(Byte(RunCount >> 8));
    }
    if (HasFarInfo())
        for (int i = 0; i < 4; ++i) out.push_back(Byte(FarEastSize >> (8 * i)));
    if (OptionFlags & 1) {
        const std::size_t at = out.size();
        out.resize(at + 2 * Chars16.size());
        for (std::size_t i = 0; i < Chars16.size(); ++i) le::Store16(out.data() + at + 2 * i, Word(Chars16[i]));
    } else {
        out.insert(out.end(), Chars8.begin(), Chars8.end());
    }
    if (HasRichText()) out.insert(out.end(), Runs.begin(), Runs.end());
    if (HasFarInfo()) out.insert(out.end(), FarEast.begin(), FarEast.end());
}

void TBiffString::SaveToStream(TStream* stream) const {
    std::vector<Byte> b = Bytes();
    WriteChecked(stream, b.data(), Int64(b.size()));
}

void TBiffString::CopyToPtr(std::vector<Byte>& buffer, std::size_t offset) const {
    std::vector<Byte> b = Bytes();
    // Testing offset first keeps the unsigned subtraction from wrapping round to a huge value.
    if (offset > buffer.size() || buffer.size() - offset < b.size()) RaiseWorkbook(ErrInternal);
    std::memcpy(buffer.data() + offset, b.data(), b.size());
}

// Equal text in different widths is unequal here, as the flags are compared first. 16-bit text
// sorts by length before content ("b" before "aa"), 8-bit text by bytes and then length ("aa"
// before "b").
int TBiffString::Compare(const TBiffString& other) const {
    if (CountWidth != other.CountWidth) return CountWidth < other.CountWidth ? -1 : 1;
    if (OptionFlags != other.OptionFlags) return OptionFlags < other.OptionFlags ? -1 : 1;
    if (OptionFlags & 1) {
        if (Chars16.size() != other.Chars16.size()) return Chars16.size() < other.Chars16.size() ? -1 : 1;
        for (std::size_t i = 0; i < Chars16.size(); ++i)
            if (Chars16[i] != other.Chars16[i]) return Chars16[i] < other.Chars16[i] ? -1 : 1;
        return 0;
    }
    std::size_t n = std::min(Chars8.size(), other.Chars8.size());
    int c = std::memcmp(Chars8.data(), other.Chars8.data(), n);
    if (c != 0) return c < 0 ? -1 : 1;
    if (Chars8.size() != other.Chars8.size()) return Chars8.size() < other.Chars8.size() ? -1 : 1;
    return 0;
}
