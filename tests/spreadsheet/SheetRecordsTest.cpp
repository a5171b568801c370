// Records of rows, windows, page setup and the workbook globals, read and changed in place;
// sheet names kept unique; the standard palette as xlrd knows it.
#include <gtest/gtest.h>

#include "BiffTestUtil.h"
#include "spreadsheet/UBiffOtherRecords.h"
#include "spreadsheet/UBiffPalette.h"
#include "spreadsheet/UBiffSections.h"
#include "spreadsheet/USheetNameList.h"

using namespace bifftest;

// Exercises workbook record objects at two levels at once: typed setters change a field, then
// GetWordAt, GetByteAt or DataSize read the raw body, so both the accessor and the byte layout are
// pinned. Records come either from a constructor or from Make, which is handed a record id and
// body bytes, and are then cast to their class. Refused input is expected to raise
// EWorkbookException, in several places with the exact message. The palette test needs python3
// with xlrd installed. In the first sheet name test one list is carried through the whole
// sequence, so each step depends on the names left by the steps before it.
TEST(RowRecord, NewAndChanged) {
    TRowRecord row(7);
    EXPECT_EQ(row.GetRow(), 7);
    EXPECT_EQ(row.GetHeight(), 255);
    EXPECT_EQ(row.GetXF(), 15);
    EXPECT_FALSE(row.IsHidden());
    EXPECT_TRUE(row.IsAutoHeight());
    EXPECT_FALSE(row.IsModified());
    row.SetXF(20);
    EXPECT_EQ(row.GetXF(), 20);
    EXPECT_TRUE(row.IsModified());
    row.Hide(true);
    row.SetRowOutlineLevel(9);  // kept to 3 bits
    EXPECT_TRUE(row.IsHidden());
    // 9 is binary 1001, so keeping three bits leaves 1. The mask also drops the hidden flag, which
    // shares this options value and has to survive the level being set.
    EXPECT_EQ(row.GetOptions() & 7, 1);
    row.ManualHeight();
    EXPECT_FALSE(row.IsAutoHeight());

    // Loading clears the word at offset 8.
    TBytes body(16, 0xAB);
    // The body is filled with 0xAB so that a zero at offset 8 can only come from loading.
    auto loaded = Make(BiffIds::ROW, body);
    EXPECT_EQ(loaded->GetWordAt(8), 0);
}

TEST(RowRecord, RangeSaveKeepsItsColumnsAfterwards) {
    TRowRecord row(1);
    row.SetMinCol(2);
    row.SetMaxCol(12);
    TMemoryStream out;
    // The row spans columns 2 to 12, but only 5 to 8 are asked for. The saved record must carry 5
    // as its first column and 9 as its last, because the stored upper bound is one past the last
    // column.
    row.SaveRangeToStream(&out, 5, 8);
    // The 4 skips the record header of id and size; the row number then takes two bytes, which
    // puts the first column at offset 2 of the body and the upper bound at 4.
    EXPECT_EQ(le::Load16(&out.Bytes()[4 + 2]), 5);
    EXPECT_EQ(le::Load16(&out.Bytes()[4 + 4]), 9);
    // Saving a part of the row must not narrow the row itself, otherwise a second range saved from
    // it would start from the wrong bounds.
    EXPECT_EQ(row.GetMinCol(), 2);
    EXPECT_EQ(row.GetMaxCol(), 12);
}

TEST(WindowRecords, ZoomSelectionAndActiveSheet) {
    auto scl = std::make_unique<TSCLRecord>(80);
    EXPECT_EQ(scl->GetZoom(), 80);
    // Zoom is stored as a fraction, numerator at offset 0 and denominator at 2, and read as a
    // percentage: 1/8 gives 12.5 and 3/8 gives 37.5. Both are exact halves, so the pair tells
    // rounding to even apart from always rounding up or down.
    scl->SetWordAt(0, 1);
    scl->SetWordAt(2, 8);
    EXPECT_EQ(scl->GetZoom(), 12);  // 12.5 to the even neighbour
    scl->SetWordAt(0, 3);
    EXPECT_EQ(scl->GetZoom(), 38);  // 37.5 to the even neighbour
    // A zero denominator reads as 100 percent instead of dividing by it.
    scl->SetWordAt(2, 0);
    EXPECT_EQ(scl->GetZoom(), 100);
    // SetZoom limits the value to 10 through 400 and writes it over a denominator of 100, which
    // also replaces the zero left by the step above.
    scl->SetZoom(5);
    EXPECT_EQ(scl->GetWordAt(0), 10);
    EXPECT_EQ(scl->GetWordAt(2), 100);
    scl->SetZoom(500);
    EXPECT_EQ(scl->GetWordAt(0), 400);

    auto w2 = Make(BiffIds::WINDOW2, TBytes(18, 0));
    auto& window = static_cast<TWindow2Record&>(*w2);
    window.SetSheetZoom(0);
    EXPECT_EQ(window.GetSheetZoom(), 10);
    window.SetSelected(true);
    // Selecting sets two bits together, 0x0200 and 0x0400, in an options word that was zero.
    EXPECT_EQ(window.GetWordAt(0), 0x0600);
    window.SetShowGridLines(true);
    EXPECT_TRUE(window.GetShowGridLines());
    std::unique_ptr<TBaseRecord> copy = w2->CopyTo();
    // A copied sheet must not be selected along with its source, so CopyTo clears the selection in
    // the copy and leaves the original alone.
    EXPECT_FALSE(static_cast<TWindow2Record&>(*copy).GetSelected());
    EXPECT_TRUE(window.GetSelected());

    // A malformed window record too short for its options still copies (found by fuzzing:
    // the copy leaked when unselecting it failed).
    auto stub = Make(BiffIds::WINDOW2, TBytes{1});
    EXPECT_EQ(Saved(*stub->CopyTo()), Saved(*stub));

    // With every byte 0xFF, the 0 and 1 below prove that SetActiveSheet also resets the first
    // visible tab (offset 12) and the count of selected tabs (offset 14).
    auto w1 = Make(BiffIds::WINDOW1, TBytes(18, 0xFF));
    static_cast<TWindow1Record&>(*w1).SetActiveSheet(2);
    EXPECT_EQ(w1->GetWordAt(10), 2);
    EXPECT_EQ(w1->GetWordAt(12), 0);
    EXPECT_EQ(w1->GetWordAt(14), 1);
}

TEST(PageSetupRecords, FieldsInPlace) {
    auto setup = Make(BiffIds::SETUP, TBytes(34, 0));
    auto& s = static_cast<TSetupRecord&>(*setup);
    s.SetWordAt(2, 55);
    // While option bit 0x0004 is set the stored scale does not count, so GetScale answers 100
    // although 55 is in the record. SetScale therefore has to make its value count as well as
    // store it.
    s.SetPrintOptions(0x0004);
    EXPECT_EQ(s.GetScale(), 100);
    s.SetScale(80);
    EXPECT_EQ(s.GetScale(), 80);
    s.SetHeaderMargin(0.5);
    EXPECT_EQ(s.GetValue().HeaderMargin, 0.5);
    TSetupRec rec = s.GetValue();
    // The copy count is the last word of the 34-byte body, so finding 3 at offset 32 shows that
    // SetValue writes the structure to its end.
    rec.Copies = 3;
    s.SetValue(rec);
    EXPECT_EQ(s.GetWordAt(32), 3);
    // Four bytes short of the full structure: SetValue must refuse it, since writing would run
    // past the body.
    auto shortSetup = Make(BiffIds::SETUP, TBytes(30, 0));
    try {
        static_cast<TSetupRecord&>(*shortSetup).SetValue(rec);
        // Reached only if the call above did not throw.
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Error in Setup Record");
    }

    auto margin = Make(0x0026, TBytes(8, 0));
    static_cast<TMarginRecord&>(*margin).SetValue(0.75);
    EXPECT_EQ(static_cast<TMarginRecord&>(*margin).GetValue(), 0.75);
    // The body must be exactly the eight bytes of one double; a longer one is refused too,
    // although the value would fit.
    auto longMargin = Make(0x0026, TBytes(10, 0));
    EXPECT_THROW(static_cast<TMarginRecord&>(*longMargin).SetValue(1), EWorkbookException);

    // The bytes form the word 0x05C1, in which fit-to-page is bit 0x0100. Clearing it twice must
    // give 0x04C1 both times, which a toggle would not, and the other bits must stay put.
    auto wsbool = Make(0x0081, {0xC1, 0x05});
    auto& wb = static_cast<TWsBoolRecord&>(*wsbool);
    wb.SetFitToPage(false);
    EXPECT_EQ(wb.GetValue(), 0x04C1);
    wb.SetFitToPage(false);
    EXPECT_EQ(wb.GetValue(), 0x04C1);
    wb.SetFitToPage(true);
    EXPECT_EQ(wb.GetValue(), 0x05C1);

    // A header record with no body at all is valid and reads as empty text.
    auto header = Make(BiffIds::HEADER, {});
    auto& h = static_cast<TPageHeaderFooterRecord&>(*header);
    EXPECT_EQ(h.GetText(), u"");
    h.SetText(u"&C학생 명부");
    EXPECT_EQ(h.GetText(), u"&C학생 명부");
    // Three bytes hold the length and the character-width flag, then come seven characters of two
    // bytes. Text that fits in 8 bits, as below, takes one byte each.
    EXPECT_EQ(h.DataSize(), 3 + 2 * 7);
    h.SetText(u"plain");
    EXPECT_EQ(h.DataSize(), 3 + 5);
    EXPECT_THROW(h.SetText(WideString(9000, u'x')), EWorkbookException);  // over one record

    auto grid = Make(0x002B, {1, 0});
    EXPECT_TRUE(static_cast<TPrintGridLinesRecord&>(*grid).GetValue());
    // Rows are 32-bit and columns 16-bit, all little-endian: 1 and 9 at offsets 0 and 4, 2 and 7
    // at offsets 8 and 10.
    auto dim = Make(BiffIds::DIMENSIONS, {1, 0, 0, 0, 9, 0, 0, 0, 2, 0, 7, 0, 0, 0});
    TDimensionsRec d = static_cast<TDimensionsRecord&>(*dim).Dim();
    EXPECT_EQ(d.FirstRow, 1u);
    EXPECT_EQ(d.LastRow, 9u);
    EXPECT_EQ(d.LastCol, 7);
}

TEST(GlobalsRecords, BofBoundSheetCodeNameGuts) {
    auto bof = Make(BiffIds::BOF, {0x00, 0x06, 0x10, 0x00});
    EXPECT_EQ(static_cast<TBOFRecord&>(*bof).GetBOFType(), 0x0010);

    TBoundSheetRecord hangul(0, u"학생");
    EXPECT_EQ(hangul.GetByteAt(7), 1);  // 16-bit characters
    EXPECT_EQ(hangul.GetSheetName(), u"학생");
    TBoundSheetRecord latin(1, u"Sheet1");
    EXPECT_EQ(latin.GetByteAt(7), 0);
    // Six bytes of stream position and options, one length byte, one width flag, then six 8-bit
    // characters.
    EXPECT_EQ(latin.DataSize(), 6 + 2 + 6);
    // The longer name makes the body grow; the option flags in front of the name must come through
    // unchanged.
    latin.SetSheetName(u"A much longer name");
    EXPECT_EQ(latin.GetSheetName(), u"A much longer name");
    EXPECT_EQ(latin.GetOptionFlags(), 1);
    // The name length is a single byte, so 255 is the longest that can be stored and 256 must be
    // refused rather than wrap to 0.
    EXPECT_NO_THROW(EXPECT_EQ(TBoundSheetRecord(0, WideString(255, u'n')).GetSheetName(), WideString(255, u'n')));
    try {
        TBoundSheetRecord(0, WideString(256, u'n'));
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Invalid String record");
    }

    TCodeNameRecord code(u"ThisWorkbook");
    EXPECT_EQ(code.GetSheetName(), u"ThisWorkbook");

    auto guts = Make(BiffIds::GUTS, TBytes(8, 0));
    auto& g = static_cast<TGutsRecord&>(*guts);
    // For a level above 0 the gutter size is 29 + 12 * level, so 1 gives 41 and 7 gives 113, and
    // the stored depth is level + 1. Level 0 stores zeros, and 9 is treated as 7, the deepest
    // outline level.
    struct {
        int Level;
        Word Size, Depth;
    } levels[] = {{0, 0, 0}, {1, 41, 2}, {7, 113, 8}, {9, 113, 8}};
    for (auto l : levels) {
        g.SetColLevel(l.Level);
        EXPECT_EQ(g.GetWordAt(2), l.Size) << l.Level;
        EXPECT_EQ(g.GetColLevel(), l.Depth) << l.Level;
    }
    g.RecalcNeeded = true;
    EXPECT_TRUE(static_cast<TGutsRecord&>(*guts->CopyTo()).RecalcNeeded);

    auto obj = Make(BiffIds::OBJ, {0x15, 0x00, 0x12, 0x00, 0x19, 0x00, 0x01, 0x00});
    EXPECT_EQ(static_cast<TObjRecord&>(*obj).SubRecordType, 0x15);
    EXPECT_EQ(static_cast<TObjRecord&>(*obj).ObjectType, 0x19);
    TTXORecord txo;
    EXPECT_EQ(txo.DataSize(), 18);
    EXPECT_EQ(txo.GetWordAt(0), 0x0212);
}

TEST(Palette, StandardColoursAreXlrds) {
    const std::string out = zvtest::RunCommand("/usr/bin/python3 -c 'import xlrd.formatting as f\n"
                                               "for c in f.excel_default_palette_b8: print(\"%d %d %d\" % c)'")
                                .Output;
    std::vector<std::string> lines = Lines(out);
    // An assertion that stops the test, because the loop below indexes all 56 lines.
    ASSERT_EQ(lines.size(), 56u) << out;
    TPaletteRecord palette;
    EXPECT_EQ(palette.GetCount(), 56);
    // Two bytes of count and four for each of the 56 colours.
    EXPECT_EQ(palette.DataSize(), 226);
    for (int i = 0; i < 56; ++i) {
        unsigned r, g, b;
        std::sscanf(lines[i].c_str(), "%u %u %u", &r, &g, &b);
        // Red sits in the lowest byte, then green, then blue.
        const LongWord expected = r | g << 8 | b << 16;
        EXPECT_EQ(StandardPalette(i), expected) << i;
        EXPECT_EQ(palette.GetColor(i), expected) << i;
    }
    try {
        palette.GetColor(56);
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "The index \"56\" of the property \"Palette Color Index\" is not in the range 0-55");
    }
    EXPECT_THROW(palette.SetColor(-1, 0), EWorkbookException);
    EXPECT_THROW(StandardPalette(56), EWorkbookException);
    palette.SetColor(3, 0x00123456);
    EXPECT_EQ(palette.GetColor(3), 0x00123456u);

    // A palette record whose count runs past its body is refused when a colour is read.
    auto lying = Make(0x0092, {56, 0, 1, 2, 3, 4});
    // Colour 10 would start at offset 2 + 10 * 4 = 42 of a six-byte body, so the index is within
    // the claimed count but must still be checked against the real size.
    EXPECT_THROW(static_cast<TPaletteRecord&>(*lying).GetColor(10), EWorkbookException);
}

TEST(SheetNameList, KeepsNamesUnique) {
    TSheetNameList names;
    names.Add(u"Sheet1");
    names.Add(u"Sheet2");
    EXPECT_EQ(names.AddUniqueName(u"Sheet"), u"Sheet");
    // Sheet is now taken, and so are Sheet1 and Sheet2, so the first free number is 3.
    EXPECT_EQ(names.AddUniqueName(u"Sheet"), u"Sheet3");
    try {
        names.Add(u"Sheet1");
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Sheet name already exists: Sheet1");
    }
    // Letter case does not make another name: other programs would take both for one sheet.
    for (const char16_t* same : {u"sheet1", u"SHEET1", u"sHeEt3"}) {
        try {
            names.Add(same);
            ADD_FAILURE() << cp949::FromWide(same);
        } catch (const EWorkbookException& e) {
            EXPECT_EQ(e.Message(), "Sheet name already exists: " + cp949::FromWide(same));
        }
    }
    int posLower;
    // The lookup ignores case, but the entry found keeps the spelling it was added with.
    EXPECT_TRUE(names.FindFullString(u"sheet1", posLower));
    EXPECT_EQ(names.FullName(posLower), u"Sheet1");
    names.Add(u"data2");
    EXPECT_EQ(names.AddUniqueName(u"DATA"), u"DATA");
    // The number is put after the spelling asked for, while the search for a free name ignores
    // case.
    EXPECT_EQ(names.AddUniqueName(u"Data"), u"Data1");
    EXPECT_EQ(names.AddUniqueName(u"Data"), u"Data3");  // data2 is taken
    names.Add(u"Sheet10");
    int pos2, pos10;
    ASSERT_TRUE(names.FindFullString(u"Sheet2", pos2));
    ASSERT_TRUE(names.FindFullString(u"Sheet10", pos10));
    // Plain text order would put Sheet10 before Sheet2.
    EXPECT_LT(pos2, pos10);  // shorter names first
    // Renaming a sheet to the name it already has must not count as a clash with itself.
    names.Rename(u"Sheet2", u"Sheet2");
    EXPECT_THROW(names.Rename(u"Sheet2", u"Sheet1"), EWorkbookException);
    EXPECT_THROW(names.Rename(u"Sheet2", u"SHEET1"), EWorkbookException);
    names.Rename(u"Sheet2", u"SHEET2");  // its own name in other letters
    ASSERT_TRUE(names.FindFullString(u"sheet2", pos2));
    EXPECT_EQ(names.FullName(pos2), u"SHEET2");
    names.Rename(u"sheet2", u"Sheet2");
    EXPECT_THROW(names.Rename(u"Missing", u"New"), EWorkbookException);
    names.Rename(u"Sheet2", u"성적");
    EXPECT_TRUE(names.FindFullString(u"성적", pos2));
    EXPECT_FALSE(names.FindFullString(u"Sheet2", pos2));
    names.DeleteSheet(u"성적");
    EXPECT_THROW(names.DeleteSheet(u"성적"), EWorkbookException);
}

// Names the file format does not allow a sheet are refused with what is wrong, and the list
// stays as it was.
TEST(SheetNameList, RefusesNamesTheFileFormatForbids) {
    // Lengths are counted in UTF-16 units, not code page bytes: 31 Hangul letters pass although
    // they take 62 bytes in CP949. The name with twelve emoji has only 22 characters but 7 + 24 +
    // 3 = 34 units, so it is refused.
    struct TCase {
        const char16_t* Name;
        // A null pointer means the name is refused as too long, with only the start of the message
        // compared.
        const char* Message;  // empty: accepted
    } const cases[] = {
        {u"", "A sheet name cannot be empty"},
        {u"1234567890123456789012345678901", ""},
        {u"12345678901234567890123456789012", "Sheet name is longer than 31 characters: 12345678901234567890123456789012"},
        {u"가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다", ""},
        {u"가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다라", nullptr},
        {u"a:b", "Sheet name cannot contain any of : \\ / ? * [ ]: a:b"},
        {u"a\\b", "Sheet name cannot contain any of : \\ / ? * [ ]: a\\b"},
        {u"1/2", "Sheet name cannot contain any of : \\ / ? * [ ]: 1/2"},
        {u"why?", "Sheet name cannot contain any of : \\ / ? * [ ]: why?"},
        {u"*", "Sheet name cannot contain any of : \\ / ? * [ ]: *"},
        {u"[1]", "Sheet name cannot contain any of : \\ / ? * [ ]: [1]"},
        {u"a]", "Sheet name cannot contain any of : \\ / ? * [ ]: a]"},
        {u"성적 (1학기) - 'A'반!", ""},
        {u"'Data", "Sheet name cannot begin or end with an apostrophe: 'Data"},
        {u"Data'", "Sheet name cannot begin or end with an apostrophe: Data'"},
        {u"'", "Sheet name cannot begin or end with an apostrophe: '"},
        {u"Data's", ""},
        // Characters outside the code page shown by their codes, not as the "?" the
        // conversion makes of them.
        {u"Scores \U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\u00FF\u0100\u20AC",
         "Sheet name is longer than 31 characters: Scores U+1F600U+1F600U+1F600U+1F600U+1F600U+1F600U+1F600U+1F600U+1F600U+1F600U+1F600U+1F600U+00FFU+0100\xA2\xE6"},
        {u"\u0100:?", "Sheet name cannot contain any of : \\ / ? * [ ]: U+0100:?"},
    };
    for (const TCase& c : cases) {
        TSheetNameList names;
        names.Add(u"Old");
        // The null test must come first, as a null Message cannot be dereferenced.
        if (c.Message && !*c.Message) {
            EXPECT_NO_THROW(names.Rename(u"Old", c.Name)) << cp949::FromWide(c.Name);
            continue;
        }
        try {
            names.Rename(u"Old", c.Name);
            ADD_FAILURE() << cp949::FromWide(c.Name);
        } catch (const EWorkbookException& e) {
            if (c.Message) EXPECT_EQ(e.Message(), c.Message);
            else EXPECT_EQ(e.Message().rfind("Sheet name is longer than 31 characters: ", 0), 0u) << e.Message();
        }
        int pos;
        // After a refusal the old name must still be there, alone: a rename that deleted first and
        // checked afterwards would fail here.
        EXPECT_TRUE(names.FindFullString(u"Old", pos));
        EXPECT_EQ(names.Count(), 1);
    }
}
