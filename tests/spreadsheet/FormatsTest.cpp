// Cell formats, fonts and number formats: the index arithmetic between the file's records
// and the engine's format records, the add rules of the three lists, and the globals that
// hold them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "BiffTestUtil.h"
#include "spreadsheet/UBiffPalette.h"
#include "spreadsheet/UBiffWorkbookGlobals.h"

using namespace bifftest;

namespace {

// The other fields keep their TDreFont defaults, so two fonts made here with the same size differ
// by name alone. AddFont's search for an equal font relies on that.
TDreFont NamedFont(const char16_t* name, Integer size = 200) {
    TDreFont f;
    f.Name = name;
    f.Size20 = size;
    return f;
}

// A list holding fonts named F0, F1, ... at positions 0..count-1.
void FillFonts(TFontRecordList& fonts, int count) {
    // The name gets a single character for its number, so count has to stay at 10 or below for the
    // names to read F0 to F9.
    for (int i = 0; i < count; ++i) {
        WideString name = u"F";
        name += char16_t(u'0' + i);
        // The list is given the raw pointer and nothing here deletes it.
        fonts.Add(new TFontRecord(NamedFont(name.c_str())));
    }
}

// Builds an XF record from a zeroed 20-byte body with single bytes set at the given offsets, so a
// test states just the field it is about. Offsets must be below 20, since the write into the
// vector is not bounds-checked.
std::unique_ptr<TXFRecord> XfWith(std::initializer_list<std::pair<std::size_t, Byte>> bytes) {
    TBytes b(20, 0);
    for (auto [at, v] : bytes) b[at] = v;
    return std::make_unique<TXFRecord>(BiffIds::XF, b);
}

}  // namespace

TEST(Formats, XfFontIndexSkipsFourAndFallsBackToTheFirst) {
    TFontRecordList fonts;
    FillFonts(fonts, 6);
    TFormatRecordList formats;
    // Index 4 is never stored in a file, so indexes above it lie one past the list position: 5
    // reads position 4 (F4). Index 4 itself also steps back one, to F3, the same font as index 3.
    // Index 9 would be position 8 of a list of six and falls back to F0.
    const struct {
        Byte FontIndex;
        const char16_t* Name;
    } cases[] = {{5, u"F4"}, {4, u"F3"}, {3, u"F3"}, {0, u"F0"}, {9, u"F0"}};
    for (const auto& c : cases) EXPECT_EQ(XfWith({{0, c.FontIndex}})->DreFormat(&fonts, &formats).Font.Name, c.Name);
    // Without any font the XF still reads, with the default font.
    TFontRecordList none;
    EXPECT_EQ(XfWith({{0, 5}})->DreFormat(&none, &formats).Font.Name, TDreFont{}.Name);
}

TEST(Formats, AddFontReturnsTheIndexAnXfStores) {
    // The reverse of the reading rule. F4 sits at position 4 and is stored as 5, F2 at position 2
    // stays 2, and neither adds a font. A new font after four others lands at position 4 and gets
    // index 5; after two others it gets 2.
    const struct {
        int Fonts;
        const char16_t* Name;
        Integer Index;
        int CountAfter;
    } cases[] = {
        {6, u"F4", 5, 6}, {6, u"F2", 2, 6}, {4, u"new", 5, 5}, {2, u"new", 2, 3},
    };
    for (const auto& c : cases) {
        TFontRecordList fonts;
        FillFonts(fonts, c.Fonts);
        EXPECT_EQ(fonts.AddFont(NamedFont(c.Name)), c.Index) << c.Fonts << " fonts";
        EXPECT_EQ(fonts.Count(), c.CountAfter);
    }
}

TEST(Formats, FontThatCannotBeBuiltFailsItsXfAndAddsNothing) {
    TFontRecordList fonts;
    TFormatRecordList formats;
    TDreFormat f;
    // A FONT record holds the length of its name in one byte, so 255 characters is the limit and
    // 256 is the first length that cannot be stored.
    f.Font.Name = WideString(256, u'x');
    // AddFont reports the failure as -1 without throwing. The XF constructor has to turn that into
    // an exception, or the -1 would end up as a font index in the record.
    EXPECT_EQ(fonts.AddFont(f.Font), -1);
    EXPECT_THROW(TXFRecord(f, &fonts, &formats), EWorkbookException);
    EXPECT_EQ(fonts.Count(), 0);
}

TEST(Formats, AddFormatAndGetFormat) {
    // A built-in text gives its built-in id ("0.00" is 2) and a text already in the list gives
    // that record's id. Otherwise the new id is one above the highest in use, 170 giving 171, but
    // not below 164: a list holding just id 20 still gives 164.
    const struct {
        std::vector<Word> Ids;
        const char16_t* Text;
        Word Expected;
    } cases[] = {
        {{}, u"0.00", 2},          {{164, 170}, u"0.000", 171}, {{}, u"0.000", 164},
        {{20}, u"0.000", 164},     {{}, u"", 0},                {{164}, u"text 164", 164},
        {{164, 65535}, u"x", 165},  // the highest id is taken: the lowest free one
    };
    for (const auto& c : cases) {
        TFormatRecordList formats;
        for (Word id : c.Ids) {
            // Each record's text carries its own id, so "text 164" finds an existing record while
            // the other texts match none of them.
            WideString t = u"text ";
            for (char ch : std::to_string(id)) t += char16_t(ch);
            formats.Add(new TFormatRecord(t, id));
        }
        EXPECT_EQ(formats.AddFormat(c.Text), c.Expected);
        EXPECT_EQ(formats.GetFormat(c.Expected), c.Text);
    }
    TFormatRecordList own;
    // Without a record, id 14 gives the built-in text and the unassigned id 100 gives an empty
    // one. Once the list has its own record for 14, that record wins over the built-in text.
    EXPECT_EQ(own.GetFormat(14), u"dd/mm/YYYY");
    EXPECT_EQ(own.GetFormat(100), u"");
    own.Add(new TFormatRecord(u"yyyy-mm-dd", 14));
    EXPECT_EQ(own.GetFormat(14), u"yyyy-mm-dd");
}

TEST(Formats, EveryFormatIdTakenIsRefused) {
    TFormatRecordList formats;
    // The counter is wider than a Word on purpose: a Word would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (Integer id = 164; id <= 0xFFFF; ++id) formats.Add(new TFormatRecord(u"f", Word(id)));
    EXPECT_THROW(formats.AddFormat(u"one more"), EWorkbookException);
}

TEST(Formats, FontFieldsRead) {
    TDreFont f = NamedFont(u"굴림", 280);
    f.ColorIndex = 3;
    // Style is a bit set in which each fls value is a bit position, hence the shifts.
    f.Style = (1 << flsBold) | (1 << flsItalic) | (1 << flsSubscript);
    f.Underline = fu_DoubleAccounting;
    const TDreFont back = TFontRecord(f).DreFont();
    EXPECT_EQ(back.Name, f.Name);
    EXPECT_EQ(back.Size20, 280);
    EXPECT_EQ(back.ColorIndex, 3);
    EXPECT_EQ(back.Style, f.Style);
    EXPECT_EQ(back.Underline, fu_DoubleAccounting);

    TBytes body = TFontRecord(f).Data().ToVector();
    // Bytes 6 and 7 are the font weight, low byte first: 600 is stored as 0x58, 0x02. The body
    // came from a bold font, so replacing the weight alone shows that bold is read from it and
    // that 600 is too light to count.
    body[6] = Byte(600 & 0xFF), body[7] = Byte(600 >> 8);
    EXPECT_FALSE(TFontRecord(BiffIds::FONT, body).Style() & (1 << flsBold));
}

TEST(Formats, ColourIndexArithmetic) {
    TFontRecordList fonts;
    TFormatRecordList formats;
    // The engine's colour index is the file's less 7, so 8 gives 1 and 64 gives 57. Borders do not
    // go below 1, so 0 and 7 both give 1, while a fill keeps the plain difference: 0 gives -7 and
    // 7 gives 0.
    const struct {
        Byte Border, Fill;
        Integer BorderColour, FillColour;
    } cases[] = {{8, 8, 1, 1}, {64, 64, 57, 57}, {0, 0, 1, -7}, {7, 7, 1, 0}};
    for (const auto& c : cases) {
        const TDreFormat f = XfWith({{12, c.Border}, {18, c.Fill}})->DreFormat(&fonts, &formats);
        EXPECT_EQ(f.Borders.Left.ColorIndex, c.BorderColour);
        EXPECT_EQ(f.FillPattern.FgColorIndex, c.FillColour);
    }
    TDreFormat f;
    // Going back to the file adds 7 and then limits the result: 60 would be 67 and is stored as
    // 64, and -3 would be 4 and is stored as 8.
    f.Borders.Left.ColorIndex = 60;
    f.Borders.Bottom.ColorIndex = -3;
    TXFRecord xf(f, &fonts, &formats);
    EXPECT_EQ(xf.GetWordAt(12) & 0x7F, 64);
    // The bottom border's colour takes bits 7 to 13 of the value at offset 14, hence the shift
    // before the 7-bit mask.
    EXPECT_EQ((xf.GetCardinalAt(14) >> 7) & 0x7F, 8u);
}

TEST(Formats, XfBuiltAndReadBack) {
    TFontRecordList fonts;
    FillFonts(fonts, 5);
    TFormatRecordList formats;
    TDreFormat f;
    f.Font = NamedFont(u"바탕", 240);
    f.Format = u"0.0%";
    f.Borders.Left = {fbs_Thin, 10};
    f.Borders.Right = {fbs_Double, 12};
    f.Borders.Top = {fbs_Dashed, 20};
    f.Borders.Bottom = {fbs_Medium_dash_dot, 30};
    f.Borders.Diagonal = {fbs_Hair, 5};
    f.Borders.DiagonalStyle = fdb_Both;
    f.FillPattern = {2, 6, 9};
    f.HAlignment = fha_center_across_selection;
    f.VAlignment = fva_justify;
    f.Locked = false;
    f.Hidden = true;
    f.WrapText = true;
    f.ShrinkToFit = true;
    f.Rotation = 90;
    f.Indent = 3;
    // The constructor adds the new font and number format to the two lists and stores just their
    // indexes, so the record can only be read back through these same lists.
    TXFRecord xf(f, &fonts, &formats);
    EXPECT_EQ(xf.FontIndex(), 6);  // the sixth font, stored past the missing index 4
    EXPECT_EQ(xf.FormatIndex(), 164);
    const TDreFormat b = xf.DreFormat(&fonts, &formats);
    EXPECT_EQ(b.Font.Name, f.Font.Name);
    EXPECT_EQ(b.Format, f.Format);
    EXPECT_EQ(b.Borders.Left.Style, fbs_Thin);
    EXPECT_EQ(b.Borders.Right.ColorIndex, 12);
    EXPECT_EQ(b.Borders.Top.ColorIndex, 20);
    EXPECT_EQ(b.Borders.Bottom.Style, fbs_Medium_dash_dot);
    EXPECT_EQ(b.Borders.Diagonal.Style, fbs_Hair);
    EXPECT_EQ(b.Borders.Diagonal.ColorIndex, 5);
    EXPECT_EQ(b.Borders.DiagonalStyle, fdb_Both);
    EXPECT_EQ(b.FillPattern.Pattern, 2);
    EXPECT_EQ(b.FillPattern.FgColorIndex, 6);
    EXPECT_EQ(b.FillPattern.BgColorIndex, 9);
    EXPECT_EQ(b.HAlignment, fha_center_across_selection);
    EXPECT_EQ(b.VAlignment, fva_justify);
    EXPECT_FALSE(b.Locked);
    EXPECT_TRUE(b.Hidden && b.WrapText && b.ShrinkToFit);
    EXPECT_EQ(b.Rotation, 90);
    EXPECT_EQ(b.Indent, 3);
    int at;
    TXFRecordList list;
    // An all-zero XF takes position 0, so a search that stopped at the first entry would give 0
    // and not the 1 expected below.
    list.Add(new TXFRecord(BiffIds::XF, TBytes(20, 0)));
    // The list gets a copy because xf lives on the stack. The match that follows is therefore by
    // content and not by address.
    list.Add(xf.CopyTo().release());
    EXPECT_TRUE(list.FindFormat(&xf, at));
    EXPECT_EQ(at, 1);
}

namespace {
// The first two words, low byte first, are version 0x0600 (BIFF8) and type 5, which marks the
// workbook globals.
TBytes Bof5() { return Rec(BiffIds::BOF, {0x00, 0x06, 0x05, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }

// A complete globals block from BOF to EOF. The caller's records go between the STYLE records and
// COUNTRY, and the string table is empty.
TBytes GlobalsBody(const TBytes& middle) {
    TBytes font = TFontRecord(NamedFont(u"Arial")).Data().ToVector();
    TBytes g = Concat({Bof5(), Rec(0x0042, {0xB5, 0x04}), Rec(BiffIds::WINDOW1, TBytes(18, 0))});
    for (int i = 0; i < 5; ++i) AppendBytes(g, Rec(BiffIds::FONT, font));
    AppendBytes(g, Rec(BiffIds::FORMAT, TFormatRecord(u"0.0", 164).Data().ToVector()));
    AppendBytes(g, Rec(BiffIds::FORMAT, TFormatRecord(u"0.00", 165).Data().ToVector()));
    for (int i = 0; i < 20; ++i) AppendBytes(g, Rec(BiffIds::XF, TBytes(20, Byte(i))));
    for (int i = 0; i < 6; ++i) AppendBytes(g, Rec(BiffIds::STYLE, {Byte(0x10 + i), 0x80, 0, 0xFF}));
    AppendBytes(g, middle);
    AppendBytes(g, Rec(0x008C, {0x52, 0, 0x52, 0}));  // COUNTRY
    AppendBytes(g, Rec(BiffIds::SST, {0, 0, 0, 0, 0, 0, 0, 0}));
    AppendBytes(g, Rec(BiffIds::EXTSST, {8, 0}));
    AppendBytes(g, Rec(BiffIds::EOF_, {}));
    return g;
}

// LoadFromStream takes a BOF that has already been read and goes on from the record after it, so
// the header and the BOF are consumed here first. The static cast requires bytes to begin with a
// BOF record.
std::unique_ptr<TWorkbookGlobals> LoadGlobals(const TBytes& bytes) {
    auto s = StreamOf(bytes);
    TRecordHeader h;
    ReadRecordHeader(s.get(), h);
    std::unique_ptr<TBaseRecord> bof = LoadRecord(s.get(), h);
    auto g = std::make_unique<TWorkbookGlobals>();
    g->LoadFromStream(s.get(), std::unique_ptr<TBOFRecord>(static_cast<TBOFRecord*>(bof.release())), nullptr);
    return g;
}

std::vector<Word> SavedIds(TWorkbookGlobals& g) {
    TMemoryStream out;
    g.SaveToStream(&out);
    // TotalSize has to agree with what is really written.
    EXPECT_EQ(out.Size(), g.TotalSize());
    const TBytes b = out.Bytes();
    std::vector<Word> ids;
    // Each record is a 2-byte id, a 2-byte body length and the body, so the step is 4 plus the
    // length: 4 for the empty EOF, 8 for a STYLE with its 4-byte body.
    for (std::size_t pos = 0; pos + 4 <= b.size(); pos += 4 + le::Load16(&b[pos + 2])) ids.push_back(le::Load16(&b[pos]));
    return ids;
}

std::vector<Word> IdRuns(std::initializer_list<std::pair<Word, int>> parts) {
    std::vector<Word> v;
    for (auto [id, n] : parts) v.insert(v.end(), std::size_t(n), id);
    return v;
}
}  // namespace

TEST(Globals, KeepsWhatItDoesNotReadInPlaceAndWritesInItsOrder) {
    const TBytes sheets = Concat({TBytes(), Rec(BiffIds::BOUNDSHEET, {0, 0, 0, 0, 0, 0, 1, 0, 'A'}),
                                  Rec(BiffIds::BOUNDSHEET, {0, 0, 0, 0, 0, 0, 1, 0, 'B'}),
                                  Rec(BiffIds::BOUNDSHEET, {0, 0, 0, 0, 0, 0, 1, 0, 'C'})});
    auto g = LoadGlobals(GlobalsBody(sheets));
    EXPECT_EQ(g->GetSheetCount(), 3);
    EXPECT_EQ(g->OtherRecords().Count(), 2 + 3 + 6 + 1);
    // The sheets were loaded ahead of COUNTRY (0x008C) but are written after it, so the saved
    // order is the globals' own and not simply that of the input.
    EXPECT_EQ(SavedIds(*g), IdRuns({{BiffIds::BOF, 1}, {0x0042, 1}, {BiffIds::WINDOW1, 1}, {BiffIds::FONT, 5},
                                 {BiffIds::FORMAT, 2}, {BiffIds::XF, 20}, {BiffIds::STYLE, 6}, {0x008C, 1},
                                 {BiffIds::BOUNDSHEET, 3}, {BiffIds::SST, 1}, {BiffIds::EXTSST, 1},
                                 {BiffIds::EOF_, 1}}));
    // A new palette goes in before the last STYLE record.
    g->SetColorPalette(3, 0x123456);
    // The run of six STYLE records is now split into five, the palette and one; all other runs are
    // as before.
    EXPECT_EQ(SavedIds(*g), IdRuns({{BiffIds::BOF, 1}, {0x0042, 1}, {BiffIds::WINDOW1, 1}, {BiffIds::FONT, 5},
                                 {BiffIds::FORMAT, 2}, {BiffIds::XF, 20}, {BiffIds::STYLE, 5},
                                 {BiffIds::PALETTE, 1}, {BiffIds::STYLE, 1}, {0x008C, 1},
                                 {BiffIds::BOUNDSHEET, 3}, {BiffIds::SST, 1}, {BiffIds::EXTSST, 1},
                                 {BiffIds::EOF_, 1}}));
    EXPECT_EQ(g->GetColorPalette(3), 0x123456u);
    // Setting one colour creates the whole palette, and the entries not set keep their standard
    // colours.
    EXPECT_EQ(g->GetColorPalette(4), StandardPalette(4));
    TMemoryStream out;
    // The inner catch checks the message and throws again so that the outer check sees the type.
    // If nothing were thrown the message check would not run, but the outer one would still fail.
    // Sheets count from 0, so 3 is the first number past the three sheets.
    EXPECT_THROW(
        {
            try {
                g->SaveRangeToStream(&out, 3, TBiffCellRange{});
            } catch (const Exception& e) {
                EXPECT_STREQ(e.Message().c_str(), "Sheet number \"3\" invalid. Must be between 0 and 2");
                throw;
            }
        },
        EWorkbookException);
}

TEST(Globals, WithoutWindowOrPaletteAndWithMacros) {
    TBytes g = Concat({Bof5(), Rec(BiffIds::OBPROJ, {}), Rec(BiffIds::BOUNDSHEET, {0, 0, 0, 0, 0, 0, 1, 0, 'A'}),
                       Rec(BiffIds::EOF_, {})});
    auto globals = LoadGlobals(g);
    EXPECT_EQ(globals->GetActiveSheet(), 0);
    // There is no WINDOW1 record to hold the active sheet, so setting it has no effect and raises
    // no error.
    globals->SetActiveSheet(1);
    EXPECT_EQ(globals->GetActiveSheet(), 0);
    EXPECT_EQ(globals->GetColorPalette(10), StandardPalette(10));
    EXPECT_TRUE(globals->HasMacros());
    EXPECT_THROW(globals->DeleteSheets(0, 1), EWorkbookException);
    // The refusal has to come before any sheet is removed, so the count is still 1.
    EXPECT_EQ(globals->GetSheetCount(), 1);
}
