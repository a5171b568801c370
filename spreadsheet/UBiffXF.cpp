#include "spreadsheet/UBiffXF.h"

#include <array>

#include "spreadsheet/SortedFind.h"
#include "spreadsheet/UBiffBaseRecords_p.h"
#include "spreadsheet/UBiffStrings.h"

using namespace BiffMessages;

namespace {
const std::array<const char*, 50>& BuiltIns() {
    static const std::array<const char*, 50> table = [] {
        std::array<const char*, 50> t{};
        t.fill("");
        t[1] = "0";
        t[2] = "0.00";
        t[3] = "#,##0";
        t[4] = "#,##0.00";
        t[9] = "0%";
        t[10] = "0.00%";
        t[11] = "0.00E+00";
        t[12] = "?/?";
        t[13] = "# ??/??";
        t[14] = "dd/mm/YYYY";
        t[15] = "DD-MMM-YY";
        t[16] = "DD-MMM";
        t[17] = "MMM-YY";
        t[18] = "h:mm AM/PM";
        t[19] = "h:mm:ss AM/PM";
        t[20] = "hh:mm";
        t[21] = "hh:mm:ss";
        t[22] = "dd/mm/YYYY hh:mm";
        t[37] = "#,##0 _$;-#,##0 _$";
        t[38] = "#,##0 _$;[Red]-#,##0 _$";
        t[39] = "#,##0.00 _$;-#,##0.00 _$";
        t[40] = "#,##0.00 _$;[Red]-#,##0.00 _$";
        t[45] = "mm:ss";
        t[46] = "[h]:mm:ss";
        t[47] = "mm:ss,0";
        t[48] = "##0.0E+0";
        t[49] = "@";
        return t;
    }();
    return table;
}

// A colour of the format records as the file numbers it (from 8), kept to 7 bits.
Cardinal FileColor(Integer colour) { return Cardinal(colour + 7) & 0x7F; }
Cardinal BorderFileColor(Integer colour) { return std::clamp<Cardinal>(FileColor(colour), 8, 64); }
Integer BorderColor(Cardinal fileIndex) { return fileIndex > 7 ? Integer(fileIndex) - 7 : 1; }
}  // namespace

WideString BuiltInFormat(Integer formatId) {
    if (formatId < 0 || formatId >= 50) return {};
    return StringToWideStringNoCodePage(BuiltIns()[std::size_t(formatId)]);
}

// ---- FONT -------------------------------------------------------------------------------
TFontRecord::TFontRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) { RequireSize(16); }

TFontRecord::TFontRecord(const TDreFont& font) : TBaseRecord(BiffIds::FONT, {}) {
    const TBiffString name(1, true, font.Name);
    std::vector<Byte> b(14);
    le::Store16(&b[0], Word(font.Size20));
    Word options = 0;
    if (font.Style & (1 << flsItalic)) options |= 2;
    if (font.Style & (1 << flsStrikeOut)) options |= 8;
    le::Store16(&b[2], options);
    le::Store16(&b[4], Word(font.ColorIndex + 7));
    le::Store16(&b[6], (font.Style & (1 << flsBold)) ? 700 : 400);
    le::Store16(&b[8], (font.Style & (1 << flsSubscript)) ? 2 : (font.Style & (1 << flsSuperscript)) ? 1 : 0);
    static const Byte underline[] = {0, 1, 2, 0x21, 0x22};
    b[10] = font.Underline <= fu_DoubleAccounting ? underline[font.Underline] : 0;
    b[11] = font.Family;
    b[12] = font.CharSet;
    b[13] = 0;
    const std::vector<Byte> n = name.Bytes();
    b.insert(b.end(), n.begin(), n.end());
    SetData(std::move(b));
}

WideString TFontRecord::Name() const {
    const TBaseRecord* r = this;
    std::size_t pos = 14;
    return TBiffString(1, r, pos).GetValue();
}

TDreFontStyles TFontRecord::Style() const {
    TDreFontStyles s = 0;
    if (GetWordAt(6) == 700) s |= 1 << flsBold;
    if (GetWordAt(2) & 2) s |= 1 << flsItalic;
    if (GetWordAt(2) & 8) s |= 1 << flsStrikeOut;
    if (GetWordAt(8) == 1) s |= 1 << flsSuperscript;
    if (GetWordAt(8) == 2) s |= 1 << flsSubscript;
    return s;
}

TDreUnderline TFontRecord::Underline() const {
    switch (GetByteAt(10)) {
    case 1: return fu_Single;
    case 2: return fu_Double;
    case 0x21: return fu_SingleAccounting;
    case 0x22: return fu_DoubleAccounting;
    default: return fu_None;
    }
}

TDreFont TFontRecord::DreFont() const {
    TDreFont f;
    f.Name = Name();
    f.Size20 = Height();
    f.ColorIndex = Integer(ColorIndex()) - 8 + 1;
    f.Style = Style();
    f.Underline = Underline();
    f.Family = Family();
    f.CharSet = Charset();
    return f;
}

// ---- FORMAT -----------------------------------------------------------------------------
TFormatRecord::TFormatRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) { RequireSize(5); }

TFormatRecord::TFormatRecord(const WideString& text, Word formatId) : TBaseRecord(BiffIds::FORMAT, {}) {
    std::vector<Byte> b(2);
    le::Store16(&b[0], formatId);
    const std::vector<Byte> s = TBiffString(2, false, text).Bytes();
    b.insert(b.end(), s.begin(), s.end());
    SetData(std::move(b));
}

WideString TFormatRecord::Value() const {
    const TBaseRecord* r = this;
    std::size_t pos = 2;
    return TBiffString(2, r, pos).GetValue();
}

// ---- XF ---------------------------------------------------------------------------------
TXFRecord::TXFRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) { RequireSize(20); }

TXFRecord::TXFRecord(const TDreFormat& f, TFontRecordList* fonts, TFormatRecordList* formats)
    : TBaseRecord(BiffIds::XF, std::vector<Byte>(20, 0)) {
    const Integer font = fonts->AddFont(f.Font);
    if (font < 0) RaiseWorkbook(ErrInternal);
    SetWordAt(0, Word(font));
    SetWordAt(2, formats->AddFormat(f.Format));
    SetWordAt(4, Word((f.Locked ? 1 : 0) | (f.Hidden ? 2 : 0)));
    SetWordAt(6, Word(f.HAlignment + (f.WrapText ? 8 : 0) + f.VAlignment * 16 + (f.Rotation << 8)));
    SetWordAt(8, Word((f.Indent & 0xF) + (f.ShrinkToFit ? 16 : 0) + 0xFC00));
    const TDreBorders& b = f.Borders;
    SetByteAt(10, Byte((b.Left.Style & 0xF) | (b.Right.Style & 0xF) << 4));
    SetByteAt(11, Byte((b.Top.Style & 0xF) | (b.Bottom.Style & 0xF) << 4));
    SetWordAt(12, Word(BorderFileColor(b.Left.ColorIndex) + BorderFileColor(b.Right.ColorIndex) * 128 +
                       (Cardinal(b.DiagonalStyle) & 3) * 16384));
    SetCardinalAt(14, BorderFileColor(b.Top.ColorIndex) + (BorderFileColor(b.Bottom.ColorIndex) << 7) +
                          (FileColor(b.Diagonal.ColorIndex) << 14) + ((Cardinal(b.Diagonal.Style) & 0xF) << 21) +
                          ((Cardinal(f.FillPattern.Pattern - 1) & 0x3F) << 26));
    SetWordAt(18, Word(FileColor(f.FillPattern.FgColorIndex) + FileColor(f.FillPattern.BgColorIndex) * 128));
}

TDreBorderStyle TXFRecord::GetBorderStyle(std::size_t pos, int shift) const {
    return TDreBorderStyle((GetByteAt(pos) >> shift) & 0xF);
}
TDreBorderStyle TXFRecord::GetBorderStyleExt(std::size_t pos, int shift) const {
    return TDreBorderStyle((GetCardinalAt(pos) >> shift) & 0xF);
}
Integer TXFRecord::GetBorderColorIndex(std::size_t pos, int shift) const {
    return BorderColor((GetWordAt(pos) >> shift) & 0x7F);
}
Integer TXFRecord::GetBorderColorIndexExt(std::size_t pos, int shift) const {
    return BorderColor((GetCardinalAt(pos) >> shift) & 0x7F);
}

void TXFRecord::FillMisc(bool& locked, bool& hidden, Byte& indent, Byte& rotation, bool& shrinkToFit,
                         bool& wrapText, Integer& parent) const {
    locked = GetWordAt(4) & 1;
    hidden = GetWordAt(4) & 2;
    parent = GetWordAt(4) & 0xFFF0;
    indent = Byte(GetWordAt(8) & 0xF);
    shrinkToFit = GetWordAt(8) & 0x10;
    rotation = Byte(GetWordAt(6) >> 8);
    wrapText = GetWordAt(6) & 8;
}

TDreFormat TXFRecord::DreFormat(const TFontRecordList* fonts, const TFormatRecordList* formats) const {
    TDreFormat f;
    int font = TFontRecordList::FontPosition(FontIndex());
    if (fonts && fonts->Count() > 0) {
        if (font < 0 || font >= fonts->Count()) font = 0;
        f.Font = fonts->Items(font)->DreFont();
    }  // no fonts at all: the default font
    TDreBorders& b = f.Borders;
    b.Left.Style = GetBorderStyle(10, 0);
    b.Right.Style = GetBorderStyle(10, 4);
    b.Top.Style = GetBorderStyle(11, 0);
    b.Bottom.Style = GetBorderStyle(11, 4);
    b.Diagonal.Style = GetBorderStyleExt(14, 21);
    b.Left.ColorIndex = GetBorderColorIndex(12, 0);
    b.Right.ColorIndex = GetBorderColorIndex(12, 7);
    b.Top.ColorIndex = GetBorderColorIndexExt(14, 0);
    b.Bottom.ColorIndex = GetBorderColorIndexExt(14, 7);
    b.Diagonal.ColorIndex = GetBorderColorIndexExt(14, 14);
    b.DiagonalStyle = DiagonalStyle();
    f.Format = formats ? formats->GetFormat(FormatIndex()) : BuiltInFormat(FormatIndex());
    f.FillPattern.Pattern = CellPattern();
    f.FillPattern.FgColorIndex = CellFgColorIndex();
    f.FillPattern.BgColorIndex = CellBgColorIndex();
    f.HAlignment = HAlign();
    f.VAlignment = VAlign();
    FillMisc(f.Locked, f.Hidden, f.Indent, f.Rotation, f.ShrinkToFit, f.WrapText, f.Parent);
    return f;
}

// ---- Lists ------------------------------------------------------------------------------
bool TXFRecordList::FindFormat(const TXFRecord* xf, int& index) const {
    const TRecordBody& want = xf->Data();
    for (int i = 0; i < Count(); ++i) {
        const TRecordBody& have = Items(i)->Data();
        if (have.size() >= want.size() && std::equal(want.begin(), want.end(), have.begin())) {
            index = i;
            return true;
        }
    }
    index = -1;
    return false;
}

Integer TFontRecordList::AddFont(const TDreFont& font) {
    std::unique_ptr<TFontRecord> r;
    try {
        r = std::make_unique<TFontRecord>(font);
    } catch (const Exception&) {
        return -1;
    }
    auto index = [](int position) { return position <= 3 ? position : position + 1; };
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Data() == r->Data()) return index(i);
    return index(Add(r.release()));
}

void TFormatRecordList::Sort() {
    TList::Sort([](void* a, void* b) {
        const Word x = static_cast<TFormatRecord*>(AsRecord(a))->FormatId();
        const Word y = static_cast<TFormatRecord*>(AsRecord(b))->FormatId();
        return x < y ? -1 : x > y ? 1 : 0;
    });
    sorted_ = true;
}

void TFormatRecordList::EnsureSorted() const {
    if (!sorted_) const_cast<TFormatRecordList*>(this)->Sort();
}

bool TFormatRecordList::Find(Word formatId, int& position) const {
    EnsureSorted();
    return SortedFind(Count(), position, [&](int i) {
        const Word id = Items(i)->FormatId();
        return id < formatId ? -1 : id == formatId ? 0 : 1;
    });
}

Word TFormatRecordList::AddFormat(const WideString& text) {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Value() == text) return Items(i)->FormatId();
    for (int id = 0; id < 50; ++id)
        if (BuiltInFormat(id) == text) return Word(id);
    EnsureSorted();
    Integer id = Count() > 0 ? Integer(Items(Count() - 1)->FormatId()) + 1 : 164;
    if (id < 164) id = 164;
    if (id > 0xFFFF) {
        // The highest id is taken: the lowest free one from 164.
        id = 164;
        for (int i = 0; i < Count(); ++i) {
            const Integer have = Items(i)->FormatId();
            if (have < id) continue;
            if (have > id) break;
            ++id;
        }
        if (id > 0xFFFF) RaiseWorkbook(ErrTooManyEntries, id, 0xFFFF);
    }
    Add(new TFormatRecord(text, Word(id)));
    return Word(id);
}

WideString TFormatRecordList::GetFormat(Word formatId) const {
    int position;
    if (Find(formatId, position)) return Items(position)->Value();
    return BuiltInFormat(formatId);
}

namespace {
const TRecordHandler XFHandlers[] = {
    {BiffIds::XF, MakeRecord<TXFRecord>},
    {BiffIds::FONT, MakeRecord<TFontRecord>},
    {BiffIds::FORMAT, MakeRecord<TFormatRecord>},
    {BiffIds::STYLE, MakeRecord<TStyleRecord>},
};
}  // namespace

TRecordHandlerSlice XFRecordHandlers() { return SliceOf(XFHandlers); }
