#pragma once
// The BIFF8 string: count (1 or 2 bytes), option byte, optional rich-text runs and phonetic
// data, characters of 8 or 16 bits.
#include <vector>

#include "spreadsheet/UBiffBaseRecords.h"

class TBiffString {
public:
    // Reads one string at the position of the record, continuing into CONTINUE records as
    // needed; record and position end after the string. Running past the chain raises
    // "Error reading record".
    TBiffString(int countWidth, const TBaseRecord*& record, std::size_t& pos);
    // Builds a string: 16-bit characters when forced or when a character is above 255. A text
    // that its count cannot hold is refused (255 characters with a 1-byte count, 65,535 with
    // a 2-byte one).
    TBiffString(int countWidth, bool force16Bit, const WideString& text);

    WideString GetValue() const;
    int GetCharSize() const { return (OptionFlags & 1) ? 2 : 1; }
    bool HasRichText() const { return OptionFlags & 8; }
    bool HasFarInfo() const { return OptionFlags & 4; }
    Int64 TotalSize() const;
    // The string in stream form; a count width other than 1 or 2 raises ErrInvalidStrLenLength.
    std::vector<Byte> Bytes() const;
    // The same bytes appended to out.
    void AppendTo(std::vector<Byte>& out) const;
    void SaveToStream(TStream* stream) const;
    // Writes the stream form into the buffer at the offset (the buffer must hold it).
    void CopyToPtr(std::vector<Byte>& buffer, std::size_t offset) const;
    // Orders by count width, option flags, then text; runs and phonetic data are ignored.
    int Compare(const TBiffString& other) const;

    int CountWidth;
    Word Count = 0;
    Byte OptionFlags = 0;
    AnsiString Chars8;    // when bit 0 is clear
    WideString Chars16;   // when bit 0 is set
    Word RunCount = 0;
    std::vector<Byte> Runs;     // 4 bytes per run
    Cardinal FarEastSize = 0;
    std::vector<Byte> FarEast;
};
