#pragma once
// Cell formats (XF), fonts (FONT), number formats (FORMAT) and styles (STYLE) of the
// workbook globals, with their conversion to and from the engine's format records and the
// built-in number formats.
#include "spreadsheet/UBiffBaseRecordLists.h"

class TFontRecordList;
class TFormatRecordList;

// FONT (0x0031): height, options, colour, weight, escapement, underline, family, character
// set, then the name with a 1-byte count at 14.
class TFontRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TFontRecord)
    TFontRecord(Word id, TRecordBody body);  // needs the fields and the name's header
    // A name of 256 characters or more raises ErrInvalidStringRecord.
    explicit TFontRecord(const TDreFont& font);
    TDreFont DreFont() const;
    WideString Name() const;
    Word Height() const { return GetWordAt(0); }
    Word ColorIndex() const { return GetWordAt(4); }
    TDreFontStyles Style() const;
    TDreUnderline Underline() const;
    Byte Family() const { return GetByteAt(11); }
    Byte Charset() const { return GetByteAt(12); }
};

// FORMAT (0x041E): the format id, then its text with a 2-byte count.
class TFormatRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TFormatRecord)
    TFormatRecord(Word id, TRecordBody body);  // needs the id and the text's header
    TFormatRecord(const WideString& text, Word formatId);
    Word FormatId() const { return GetWordAt(0); }
    WideString Value() const;
};

// XF (0x00E0): one cell format of 20 bytes.
class TXFRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TXFRecord)
    TXFRecord(Word id, TRecordBody body);  // needs the 20-byte body
    // Adds the font and the number format to their lists when they are new. A font or
    // format that cannot be added fails the record.
    TXFRecord(const TDreFormat& format, TFontRecordList* fonts, TFormatRecordList* formats);
    TDreFormat DreFormat(const TFontRecordList* fonts, const TFormatRecordList* formats) const;

    Word FontIndex() const { return GetWordAt(0); }
    Word FormatIndex() const { return GetWordAt(2); }
    THDreAlignment HAlign() const { return THDreAlignment(GetWordAt(6) & 7); }
    TVDreAlignment VAlign() const { return TVDreAlignment((GetWordAt(6) >> 4) & 7); }
    TDrePatternStyle CellPattern() const { return TDrePatternStyle((GetCardinalAt(14) >> 26) + 1); }
    Integer CellFgColorIndex() const { return Integer(GetWordAt(18) & 0x7F) - 7; }
    Integer CellBgColorIndex() const { return Integer((GetWordAt(18) >> 7) & 0x7F) - 7; }
    TDreDiagonalBorder DiagonalStyle() const { return TDreDiagonalBorder(GetWordAt(12) >> 14); }
    // A border style: the nibble of the byte at pos (shift 0 or 4); Ext: of the 32-bit field
    // at pos, four bits from shift.
    TDreBorderStyle GetBorderStyle(std::size_t pos, int shift) const;
    TDreBorderStyle GetBorderStyleExt(std::size_t pos, int shift) const;
    // A border colour as the format records number it: file index - 7, at least 1.
    Integer GetBorderColorIndex(std::size_t pos, int shift) const;
    Integer GetBorderColorIndexExt(std::size_t pos, int shift) const;
    void FillMisc(bool& locked, bool& hidden, Byte& indent, Byte& rotation, bool& shrinkToFit,
                  bool& wrapText, Integer& parent) const;
};

// STYLE (0x0293): kept as read; it marks where a new palette goes in the globals.
class TStyleRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TStyleRecord)
    using TBaseRecord::TBaseRecord;
};

class TXFRecordList : public TBaseRecordList {
public:
    AnsiString ClassName() const override { return "TXFRecordList"; }
    TXFRecord* Items(int i) const { return static_cast<TXFRecord*>(TBaseRecordList::Items(i)); }
    // The first XF whose body starts with the record's body.
    bool FindFormat(const TXFRecord* xf, int& index) const;
};

class TFontRecordList : public TBaseRecordList {
public:
    AnsiString ClassName() const override { return "TFontRecordList"; }
    TFontRecord* Items(int i) const { return static_cast<TFontRecord*>(TBaseRecordList::Items(i)); }
    // The font index an XF stores for the font (index 4 does not exist in the file's
    // numbering); -1 when the font cannot be added.
    Integer AddFont(const TDreFont& font);
    // The list position of an XF's font index; -1 when the list holds none there.
    static int FontPosition(Integer fontIndex) { return fontIndex > 3 ? fontIndex - 1 : fontIndex; }
};

class TFormatRecordList : public TBaseRecordList {
public:
    AnsiString ClassName() const override { return "TFormatRecordList"; }
    TFormatRecord* Items(int i) const { return static_cast<TFormatRecord*>(TBaseRecordList::Items(i)); }
    int Add(TFormatRecord* r) {
        sorted_ = false;
        return TBaseRecordList::Add(r);
    }
    void Sort();
    bool Find(Word formatId, int& position) const;
    // The id of the text: a format of the list, a built-in one, or a new format with the
    // lowest free id from 164 (none free raises ErrTooManyEntries).
    Word AddFormat(const WideString& text);
    WideString GetFormat(Word formatId) const;

private:
    mutable bool sorted_ = true;
    void EnsureSorted() const;
};

// The text of a built-in number format 0 to 49; empty for any other id.
WideString BuiltInFormat(Integer formatId);
