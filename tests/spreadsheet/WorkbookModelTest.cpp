// The workbook model on streams built here: what the globals and sheets keep and where,
// cells without ROW records, repeated cells and column settings, embedded charts and records
// the model does not know, and the checks that refuse a stream or an argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "BiffTestUtil.h"
#include "FormulaTestUtil.h"
#include "spreadsheet/WOLE2Stream.h"
#include "spreadsheet/UBiffClientData.h"
#include "spreadsheet/UBiffPalette.h"
#include "spreadsheet/UBiffRecords.h"

using namespace bifftest;

namespace {

// Builds the record that opens each substream: version word 0x0600, the substream type, then
// twelve zero bytes, 16 in all. The tests pass 0x0005 for the globals, 0x0010 for a worksheet,
// 0x0020 for a chart and 0x0040 for a macro sheet, and the type decides which sheet class the
// loader makes.
TBytes Bof(Word type) {
    TBytes b;
    Append16(b, 0x0600);
    Append16(b, type);
    Append32(b, 0);
    Append32(b, 0);
    Append32(b, 0);
    return Rec(BiffIds::BOF, b);
}
TBytes Eof() { return Rec(BiffIds::EOF_, {}); }

// The stream offset at the head of the body is left at zero, so workbooks built here load only
// because sections are paired with sheets by their order. The name is written one byte per
// character after an option byte of 0, and its length must fit in one byte.
TBytes BoundSheet(const char* name, Word flags = 0) {
    TBytes b;
    Append32(b, 0);
    Append16(b, flags);
    b.push_back(Byte(std::strlen(name)));
    b.push_back(0);
    for (const char* p = name; *p; ++p) b.push_back(Byte(*p));
    return Rec(BiffIds::BOUNDSHEET, b);
}

// Only two fields of the 18 bytes are set: the active sheet at offset 10 and the number of
// selected sheets, 1, at offset 14. The index goes through one byte, so it must stay below 256.
TBytes Window1(Word active = 0) {
    TBytes b(18, 0);
    b[10] = Byte(active);
    b[14] = 1;
    return Rec(BiffIds::WINDOW1, b);
}

// The default options include the bits for a selected (0x0200) and displayed (0x0400) sheet. The
// other 16 bytes stay zero, which leaves both zoom fields unset.
TBytes Window2(Word options = 0x06B6) {
    TBytes b;
    Append16(b, options);
    b.resize(18, 0);
    return Rec(BiffIds::WINDOW2, b);
}

// Height is in twentieths of a point, so 200 is 10 points; 0x7FFF is the automatic colour and 400
// the normal weight. The fixed part with the name's length and option byte takes 16 bytes, and the
// refusal test below uses a body of 15 to fall just short of that.
TBytes Font(const char* name, Word height = 200) {
    TBytes b;
    Append16(b, height);
    Append16(b, 0);
    Append16(b, 0x7FFF);
    Append16(b, 400);
    Append16(b, 0);
    b.push_back(0), b.push_back(0), b.push_back(0), b.push_back(0);
    b.push_back(Byte(std::strlen(name)));
    b.push_back(0);
    for (const char* p = name; *p; ++p) b.push_back(Byte(*p));
    return Rec(BiffIds::FONT, b);
}

// A cell format of 20 bytes, all zero but the attribute flags in byte 9. The refusal test below
// gives a body of 18 bytes, which is too short.
TBytes Xf() {
    TBytes b(20, 0);
    b[8] = 0, b[9] = 0xFC;
    return Rec(BiffIds::XF, b);
}

// The double is copied into an integer with memcpy, because reading it through a cast pointer
// would break the aliasing rules, and is then written as two little-endian halves, low half first.
// The default XF 15 must exist in the globals, which Globals provides for.
TBytes Number(Word row, Word col, double v, Word xf = 15) {
    TBytes b;
    Append16(b, row);
    Append16(b, col);
    Append16(b, xf);
    UInt64 bits;
    std::memcpy(&bits, &v, 8);
    Append32(b, Cardinal(bits));
    Append32(b, Cardinal(bits >> 32));
    return Rec(BiffIds::NUMBER, b);
}

// The last column is one past the last cell, so a row with cells in columns 0 to 2 is Row(r, 0,
// 3). The height of 255 twips is 12.75 points.
TBytes Row(Word row, Word first, Word last) {
    TBytes b;
    Append16(b, row);
    Append16(b, first);
    Append16(b, last);
    Append16(b, 255);
    Append16(b, 0);
    Append16(b, 0);
    Append16(b, 0x0100);
    Append16(b, 15);
    return Rec(BiffIds::ROW, b);
}

// The second row and the second column are exclusive ends: one cell at A1 is Dimensions(0, 1, 0,
// 1). The body is 14 bytes.
TBytes Dimensions(Cardinal r1, Cardinal r2, Word c1, Word c2) {
    TBytes b;
    Append32(b, r1);
    Append32(b, r2);
    Append16(b, c1);
    Append16(b, c2);
    Append16(b, 0);
    return Rec(BiffIds::DIMENSIONS, b);
}

// Unlike Row, both columns are inclusive here. Width is in 1/256 of a character, and bit 0 of the
// options hides the columns.
TBytes ColInfo(Word first, Word last, Word width, Word options = 0) {
    TBytes b;
    Append16(b, first);
    Append16(b, last);
    Append16(b, width);
    Append16(b, 15);
    Append16(b, options);
    Append16(b, 0);
    return Rec(BiffIds::COLINFO, b);
}

// Globals with 21 XF records (cells use XF 15) and the given sheets, then more records.
TBytes Globals(const std::vector<const char*>& sheets, const TBytes& more = {}) {
    // The order matters: fonts, formats and sheet entries come first, and the extra records go in
    // just before the EOF so that they still belong to the globals. With 21 formats the indexes
    // run from 0 to 20, which is why tests use 15 as the ordinary format and 20 as a different
    // one.
    TBytes g = Concat({Bof(0x0005), Window1()});
    for (int i = 0; i < 5; ++i) AppendBytes(g, Font("Arial"));
    for (int i = 0; i < 21; ++i) AppendBytes(g, Xf());
    for (const char* s : sheets) AppendBytes(g, BoundSheet(s));
    AppendBytes(g, more);
    AppendBytes(g, Eof());
    return g;
}

// The body goes between the BOF and the window settings, where a worksheet keeps its cells. A test
// that needs records after WINDOW2 has to build its sheet by hand.
TBytes Sheet(const TBytes& body) { return Concat({Bof(0x0010), body, Window2(), Eof()}); }

// Exceptions from the load pass through to the caller, which the refusal tests rely on: they wrap
// this call in MessageOf.
std::unique_ptr<TWorkbook> Load(const TBytes& stream) {
    auto s = StreamOf(stream);
    auto wb = std::make_unique<TWorkbook>();
    wb->LoadFromStream(s.get());
    return wb;
}

// Every save also checks that TotalSize, computed without writing, equals the number of bytes
// really written. A record whose size and output disagree therefore fails in whichever test saves
// it, not just in a test of sizes.
TBytes Save(TWorkbook& wb) {
    TMemoryStream out;
    wb.SaveToStream(&out);
    EXPECT_EQ(wb.TotalSize(), out.Size());
    return out.Bytes();
}

// Walks the stream header by header: two bytes of id, two of body length, both little-endian, then
// a step of 4 plus the length. An EOF with no body is a step of 4. Fewer than four bytes left at
// the end finish the walk, so the count is right only for a stream that starts at a record
// boundary.
int CountRecords(const TBytes& bytes, Word id) {
    int n = 0;
    for (std::size_t pos = 0; pos + 4 <= bytes.size(); pos += 4 + (bytes[pos + 2] | bytes[pos + 3] << 8))
        if ((bytes[pos] | bytes[pos + 1] << 8) == id) ++n;
    return n;
}

// Gives -1 when the cell is empty or holds anything but a double, so a test must not use -1 as a
// real cell value with this helper.
double NumberAt(TWorkbook& wb, int sheet, int row, int col) {
    TBiffCellValue v;
    wb.GetWorkSheets(sheet)->Cells().GetValue(row, col, v);
    const double* d = std::get_if<double>(&v.Value);
    return d ? *d : -1;
}

// An empty result means nothing was thrown, so comparing with an expected message also proves that
// the call was refused. Exceptions not derived from Exception are not caught here and fail the
// test by themselves.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message().c_str();
    }
    return "";
}

}  // namespace

TEST(WorkbookModel, CellsWithoutRowRecordsLoadCountAndSaveWithoutRowRecords) {
    auto wb = Load(Concat({Globals({"A"}), Sheet(Concat({Number(3, 2, 1.5), Number(7, 5, 2.5)}))}));
    EXPECT_EQ(NumberAt(*wb, 0, 3, 2), 1.5);
    EXPECT_EQ(NumberAt(*wb, 0, 7, 5), 2.5);
    // The range is given as left, top, right, bottom with inclusive ends: the cells at row 3,
    // column 2 and row 7, column 5 span columns 2 to 5 and rows 3 to 7.
    EXPECT_EQ(wb->GetWorkSheets(0)->Cells().CalcUsedRange(), (TBiffCellRange{2, 3, 5, 7}));
    const TBytes saved = Save(*wb);
    // Saving must not invent ROW records for rows that had none, and the reload below shows that
    // the cells alone are enough to place them.
    EXPECT_EQ(CountRecords(saved, BiffIds::ROW), 0);
    auto again = Load(saved);
    EXPECT_EQ(NumberAt(*again, 0, 7, 5), 2.5);

    TTempDir dir;
    {
        // The inner block destroys the stream and then the storage, in reverse order of
        // declaration, before the file is opened by the dump. Without the block both would still
        // be open while another reader looks at the file.
        TOle2Storage doc(dir.File("norows.xls"), Ole2_Write);
        TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
        ws.WriteBuffer(saved.data(), Int64(saved.size()));
    }
    std::string errors;
    std::vector<std::string> facts = XlrdDump(dir.File("norows.xls"), errors, true);
    ASSERT_TRUE(errors.empty()) << errors;
    // An independent reader must find the same cell. The tab-separated fact reads as cell, sheet
    // 0, row 7, column 5, a number, 2.5.
    EXPECT_NE(std::find(facts.begin(), facts.end(), "C\t0\t7\t5\tN\t2.5"), facts.end());
}

TEST(WorkbookModel, LaterRecordOfOneCellWins) {
    // The columns arrive as 2, 0, 2, so the repeated cell does not follow its first record and the
    // row is also out of column order. The loader has to sort and replace at the same time.
    auto wb = Load(Concat({Globals({"A"}), Sheet(Concat({Row(0, 0, 3), Number(0, 2, 1), Number(0, 0, 5),
                                                          Number(0, 2, 9)}))}));
    EXPECT_EQ(NumberAt(*wb, 0, 0, 2), 9);
    // The count shows that the earlier record is gone from the row and not merely hidden behind
    // the later one; otherwise the save would write three NUMBER records.
    EXPECT_EQ(wb->GetWorkSheets(0)->Cells().Cells().Row(0)->Count(), 2);
    EXPECT_EQ(CountRecords(Save(*wb), BiffIds::NUMBER), 2);
}

TEST(WorkbookModel, LaterRecordOfOneCellWinsWhenTheyFollowEachOther) {
    // Here the columns arrive as 0, 2, 2, already in order, so the repeat meets the cell just
    // added at the end of the row. An append that looks only for a falling column would keep both.
    auto wb = Load(Concat({Globals({"A"}), Sheet(Concat({Row(0, 0, 3), Number(0, 0, 5), Number(0, 2, 1),
                                                          Number(0, 2, 9)}))}));
    EXPECT_EQ(NumberAt(*wb, 0, 0, 2), 9);
    EXPECT_EQ(NumberAt(*wb, 0, 0, 0), 5);
    EXPECT_EQ(wb->GetWorkSheets(0)->Cells().Cells().Row(0)->Count(), 2);
    EXPECT_EQ(CountRecords(Save(*wb), BiffIds::NUMBER), 2);
}

TEST(WorkbookModel, ColumnSettingsOnePerColumnLaterReplaces) {
    auto wb = Load(Concat({Globals({"A"}), Sheet(Concat({ColInfo(0, 65535, 1000), ColInfo(3, 4, 2000, 1)}))}));
    TWorkSheet* ws = wb->GetWorkSheets(0);
    // The range 0 to 65535 is cut to columns 0 to 256, which makes 257 entries. The second record
    // then replaces the entries of columns 3 and 4 without adding any, so the count stays the
    // same.
    EXPECT_EQ(ws->ColInfo().Count(), 257);
    EXPECT_EQ(ws->GetColWidth(2), 1000);
    EXPECT_EQ(ws->GetColWidth(4), 2000);
    EXPECT_TRUE(ws->GetColHidden(3));
    // Written back as runs of equal neighbours: 0-2, 3-4, 5-256.
    EXPECT_EQ(CountRecords(Save(*wb), BiffIds::COLINFO), 3);
}

TEST(WorkbookModel, StreamShapesThatLoad) {
    const TBytes globals = Globals({"A", "B"});
    const TBytes sheet = Sheet(Number(0, 0, 1));
    // Each case is odd in one way but still has two complete sheet sections after globals that
    // name two sheets. The 16 zero bytes read as four records of id 0 and length 0, and the short
    // DIMENSIONS has a body of 2 bytes where 14 are usual.
    const struct {
        const char* Name;
        TBytes Stream;
    } cases[] = {
        {"ends right after a section", Concat({globals, sheet, sheet})},
        {"padding of id 0", Concat({globals, sheet, sheet, TBytes(16, 0)})},
        {"stray EOF between sections", Concat({globals, Eof(), sheet, Eof(), sheet})},
        {"short DIMENSIONS", Concat({globals, Sheet(Rec(BiffIds::DIMENSIONS, {1, 0})), sheet})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared outside the assertion so that the loaded workbook is still there for the checks
        // that follow the macro's own block.
        std::unique_ptr<TWorkbook> wb;
        ASSERT_NO_THROW(wb = Load(c.Stream));
        EXPECT_EQ(wb->SheetCount(), 2);
        // Loading is not enough: what was tolerated must also leave a model that can be written,
        // with the size check in Save holding.
        EXPECT_NO_THROW(Save(*wb));
    }
}

TEST(WorkbookModel, StreamShapesThatAreRefused) {
    const TBytes globals = Globals({"A", "B"});
    const TBytes sheet = Sheet(Number(0, 0, 1));
    // Each stream breaks one rule, and the message tells which check caught it. The length cases
    // announce more than they hold: CONDFMT claims 9 ranges of 8 bytes and has room for one, CF
    // claims two formulas of 4 bytes in a body of 13, the page breaks claim 2 entries and hold
    // one, and the AI record claims 9 bytes of tokens and has 2. The cases with a short XF, FONT
    // or FORMAT fail within the globals, so they need no sheets.
    const struct {
        const char* Name;
        TBytes Stream;
        const char* Message;
    } cases[] = {
        {"record between sections", Concat({globals, sheet, Number(0, 0, 1), sheet}), BiffMessages::ErrExcelInvalid},
        {"fewer sections than sheets", Concat({globals, sheet}), BiffMessages::ErrExcelInvalid},
        {"more sections than sheets", Concat({globals, sheet, sheet, sheet}), BiffMessages::ErrExcelInvalid},
        {"sheet cut short", Concat({globals, sheet, Bof(0x0010), Number(0, 0, 1)}), BiffMessages::ErrExcelInvalid},
        {"BOF inside a sheet", Concat({globals, sheet, Bof(0x0010), Bof(0x0020), Eof(), Eof()}),
         BiffMessages::ErrExcelInvalid},
        {"STRING without a formula", Concat({globals, sheet, Sheet(Rec(BiffIds::STRING, {0, 0, 0}))}),
         BiffMessages::ErrExcelInvalid},
        {"short XF", Concat({Bof(0x0005), Rec(BiffIds::XF, TBytes(18, 0)), Eof()}), "Record with ID 0xE0 is invalid"},
        {"short FONT", Concat({Bof(0x0005), Rec(BiffIds::FONT, TBytes(15, 0)), Eof()}),
         "Record with ID 0x31 is invalid"},
        {"short FORMAT", Concat({Bof(0x0005), Rec(BiffIds::FORMAT, TBytes(4, 0)), Eof()}),
         "Record with ID 0x41E is invalid"},
        {"CONDFMT without its CF",
         Concat({globals, Sheet(Concat({Rec(0x01B0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), Number(0, 0, 1)})),
                 sheet}),
         "Invalid conditional format record"},
        {"CONDFMT ranges beyond its body",
         Concat({globals, Sheet(Rec(0x01B0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8})),
                 sheet}),
         BiffMessages::ErrReadingRecord},
        {"CF formulas beyond its body",
         Concat({globals, Sheet(Rec(0x01B1, {1, 3, 4, 0, 4, 0, 0, 0, 0, 0, 1, 2, 3})), sheet}),
         "Record with ID 0x1B1 is invalid"},
        {"page breaks beyond their body", Concat({globals, Sheet(Rec(0x001B, {2, 0, 1, 0, 0, 0, 255, 0})), sheet}),
         "Record with ID 0x1B is invalid"},
        {"AI formula beyond its body",
         Concat({globals, sheet, Bof(0x0020), Rec(0x1051, {1, 2, 0, 0, 0, 0, 9, 0, 1, 2}), Window2(), Eof()}),
         "Record with ID 0x1051 is invalid"},
        {"short COLINFO", Concat({globals, Sheet(Rec(BiffIds::COLINFO, TBytes(8, 0))), sheet}),
         "Record with ID 0x7D is invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The comparison needs the exact text, so a stream refused by a different check than the
        // intended one also fails the test.
        EXPECT_EQ(MessageOf([&] { Load(c.Stream); }), c.Message);
    }
}

TEST(WorkbookModel, EmbeddedChartAndUnknownRecordsWrittenBackAsRead) {
    // The object type in the fifth byte is 5, a chart, which is what makes the loader expect a
    // chart substream straight after this record.
    const TBytes obj = Rec(BiffIds::OBJ, {0x15, 0, 0x12, 0, 5, 0, 1, 0, 0x11, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const TBytes chart = Concat({Bof(0x0020), Rec(0x1001, {1, 0}), Rec(0x1033, {}), Rec(0x1034, {}), Eof()});
    // A drawing whose one shape ends in its client data: the OBJ and its chart follow.
    const TBytes drawing = {0x0F, 0, 0x02, 0xF0, 16, 0, 0, 0, 0x0F, 0, 0x04, 0xF0, 8, 0, 0, 0,
                            0,    0, 0x11, 0xF0, 0,  0, 0, 0};
    // One unknown record stands before DIMENSIONS and another after WINDOW2, so the test covers
    // both places where the model has to remember records it does not understand. All other
    // records are already in the order the writer uses, which makes a byte comparison possible.
    const TBytes sheet = Concat({Bof(0x0010), Rec(0x0999, {1, 2, 3}), Dimensions(0, 1, 0, 1), Row(0, 0, 1),
                                 Number(0, 0, 4), Rec(BiffIds::MSODRAWING, drawing), obj, chart,
                                 Window2(), Rec(0x0998, {7}), Eof()});
    const TBytes globals = Globals({"A"});
    auto wb = Load(Concat({globals, sheet}));
    const TBytes saved = Save(*wb);
    // Asserted and not just expected, because the next check steps back from the end by the size
    // of the sheet and would leave the buffer if the saved stream were shorter.
    ASSERT_GE(saved.size(), sheet.size());
    // The sheet is the tail of the saved stream.
    EXPECT_TRUE(TBytes(saved.end() - Int64(sheet.size()), saved.end()) == sheet);
    // Whatever is not the sheet must be the globals, so this checks the size the globals report
    // against the bytes they took.
    EXPECT_EQ(Int64(saved.size() - sheet.size()), wb->Globals().TotalSize());
}

// A drawing read after the window settings is written once, before them, where its notes
// can follow it; a copy of its sheet writes its own drawing.
TEST(WorkbookModel, DrawingAfterTheWindowSettingsIsWrittenOnceBeforeThem) {
    // The object type is 8, a picture, so no chart substream follows and the drawing is just the
    // shape and its OBJ record.
    const TBytes obj = Rec(BiffIds::OBJ, {0x15, 0, 0x12, 0, 8, 0, 1, 0, 0x11, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const TBytes drawing = {0x0F, 0, 0x02, 0xF0, 16, 0, 0, 0, 0x0F, 0, 0x04, 0xF0, 8, 0, 0, 0,
                            0,    0, 0x11, 0xF0, 0,  0, 0, 0};
    const TBytes shape = Concat({Rec(BiffIds::MSODRAWING, drawing), obj});
    const TBytes sheet = Concat({Bof(0x0010), Dimensions(0, 1, 0, 1), Row(0, 0, 1), Number(0, 0, 4), Window2(),
                                 shape, Rec(0x0998, {7}), Eof()});
    auto wb = Load(Concat({Globals({"A"}), sheet}));
    const TBytes saved = Save(*wb);
    EXPECT_EQ(CountRecords(saved, BiffIds::MSODRAWING), 1);
    // The expected sheet differs from the one read only in that the shape has moved in front of
    // WINDOW2; the unknown record 0x0998 stays behind it.
    const TBytes expected = Concat({Bof(0x0010), Dimensions(0, 1, 0, 1), Row(0, 0, 1), Number(0, 0, 4), shape,
                                    Window2(), Rec(0x0998, {7}), Eof()});
    ASSERT_GE(saved.size(), expected.size());
    EXPECT_TRUE(TBytes(saved.end() - Int64(expected.size()), saved.end()) == expected);
    // The copy outlives the sheet it was made from.
    wb->InsertSheets(0, 1, 1);
    // With the source sheet deleted, the save below works only if the copy owns its drawing. One
    // MSODRAWING in the result means that the copy has its drawing and that nothing of the deleted
    // sheet is left.
    wb->DeleteSheets(0, 1);
    const TBytes copied = Save(*wb);
    EXPECT_EQ(CountRecords(copied, BiffIds::MSODRAWING), 1);
    EXPECT_EQ(Load(copied)->SheetCount(), 1);
}

TEST(WorkbookModel, RowsAndColumnsOutsideTheSheetAreRefused) {
    auto wb = Load(Concat({Globals({"A"}), Sheet(Number(0, 0, 1))}));
    TWorkSheet* ws = wb->GetWorkSheets(0);
    TBiffCellValue v;
    // Valid rows are 0 to 65535 and valid cell columns 0 to 255, so 65536 and 256 are the first
    // numbers past the end. The message gives the index exactly as passed, counted from zero. The
    // calls cover reading and writing cells as well as row and column settings.
    const struct {
        std::function<void()> Call;
        const char* Message;
    } cases[] = {
        {[&] { ws->Cells().GetValue(65536, 0, v); }, "Invalid Row (65536)"},
        {[&] { ws->Cells().GetValue(-1, 0, v); }, "Invalid Row (-1)"},
        {[&] { ws->Cells().GetValue(0, 256, v); }, "Invalid Column (256)"},
        {[&] { ws->Cells().SetValue(0, 256, v); }, "Invalid Column (256)"},
        {[&] { ws->SetColWidth(300, 10); }, "Invalid Column (300)"},
        {[&] { ws->SetRowHeight(70000, 10); }, "Invalid Row (70000)"},
        {[&] { ws->SetRowHidden(-5, true); }, "Invalid Row (-5)"},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageOf(c.Call), c.Message);
    // An unused cell within the sheet is no error: it reads as an empty value with format -1, and
    // that -1 is how callers tell a missing cell from a blank one with a format.
    ws->Cells().GetValue(5, 5, v);
    EXPECT_TRUE(VarIsEmpty(v.Value));
    EXPECT_EQ(v.XF, -1);
}

TEST(WorkbookModel, SettingValuesChoosesTheRecord) {
    // RK holds a 30-bit integer or a double with few significant bits, each optionally divided by
    // 100, so 1.0 and 7 fit while 0.123456789 needs a NUMBER. A date is stored as shared text. An
    // empty value or an empty string leaves no record, unless an empty value brings a format,
    // which makes a BLANK.
    const struct {
        TBiffVariant Value;
        Integer XF;
        Word Id;  // 0: no record
    } cases[] = {
        {1.0, -1, BiffIds::RK},
        {0.123456789, -1, BiffIds::NUMBER},
        {Int64(7), -1, BiffIds::RK},
        {WideString(u"abc"), -1, BiffIds::LABELSST},
        {WideString(), -1, 0},
        {true, -1, BiffIds::BOOLERR},
        {TDateTime(46083.0), -1, BiffIds::LABELSST},
        {TBiffVariant{}, -1, 0},
        {TBiffVariant{}, 20, BiffIds::BLANK},
    };
    // Each case starts from a new workbook, since the check that row 2 was trimmed holds only if
    // no earlier case left a cell there.
    for (const auto& c : cases) {
        auto wb = Load(Concat({Globals({"A"}), Sheet(Concat({Row(0, 0, 1), Number(0, 0, 1)}))}));
        TCells& cells = wb->GetWorkSheets(0)->Cells();
        // The fields are the value, the format and whether it is a formula. A format of -1 leaves
        // the choice to the model.
        cells.SetValue(2, 5, TBiffCellValue{c.Value, c.XF, false});
        TCellRecord* r = cells.Cells().Find(2, 5);
        EXPECT_EQ(r ? r->Id() : 0, c.Id);
        if (c.Id == 0) {
            // At the end of the sheet the row made for the value is trimmed away again.
            EXPECT_FALSE(cells.Rows().HasRow(2));
            continue;
        }
        // The row was made by SetValue with the cell in column 5, so its bounds run from 0 to 6,
        // the upper one exclusive as in a ROW record.
        EXPECT_EQ(cells.Rows().Items(2)->GetMinCol(), 0);
        EXPECT_EQ(cells.Rows().Items(2)->GetMaxCol(), 6);
        TBiffCellValue back;
        cells.GetValue(2, 5, back);
        // Compared as text because the type may change on the way: an Int64 comes back from an RK
        // record as a number, and a date comes back as text.
        if (c.Id != BiffIds::BLANK) EXPECT_EQ(VarToWideStr(back.Value), VarToWideStr(c.Value));
        // Two empty strings would pass the comparison above, so a date must also be shown to have
        // produced some text.
        if (std::holds_alternative<TDateTime>(c.Value)) EXPECT_FALSE(VarToWideStr(back.Value).empty());
        auto again = Load(Save(*wb));
        again->GetWorkSheets(0)->Cells().GetValue(2, 5, back);
        // A value set without a format ends up with format 15 once saved and loaded, while a given
        // format such as 20 is kept.
        EXPECT_EQ(back.XF, c.XF < 0 ? 15 : c.XF);
    }
}

TEST(WorkbookModel, ClearingTheLastCellTrimsEmptyRows) {
    auto wb = Load(Concat({Globals({"A"}), Sheet(Concat({Row(0, 0, 1), Row(1, 0, 0), Row(2, 0, 0), Row(3, 1, 2),
                                                          Number(0, 0, 1), Number(3, 1, 2)}))}));
    TCells& cells = wb->GetWorkSheets(0)->Cells();
    // Row 3 loses its only cell, and rows 1 and 2 had none from the start. Trimming runs back from
    // the end to the last row with a cell, so one row is left and not three.
    cells.SetValue(3, 1, TBiffCellValue{});
    EXPECT_EQ(cells.Rows().Count(), 1);
    EXPECT_EQ(cells.CalcUsedRange(), (TBiffCellRange{0, 0, 0, 0}));
}

TEST(WorkbookModel, DeletingSheetsStopsAtTheLastAndKeepsAnActiveSheet) {
    auto wb = Load(Concat({Globals({"A", "B", "C"}), Sheet(Number(0, 0, 1)), Sheet(Number(0, 0, 2)),
                           Sheet(Number(0, 0, 3))}));
    wb->SetActiveSheet(2);
    // A count of 10 from sheet 1 reaches past the end and is cut to the two sheets there are. The
    // active sheet, number 2, goes with them, so the active index has to fall back to 0 or it
    // would point at no sheet.
    wb->DeleteSheets(1, 10);
    EXPECT_EQ(wb->SheetCount(), 1);
    // The workbook's sheet list and the sheet entries in the globals are separate and must shrink
    // together, because the loader refuses a stream where their numbers differ.
    EXPECT_EQ(wb->Globals().GetSheetCount(), 1);
    EXPECT_EQ(wb->GetActiveSheet(), 0);
    // The upper limit in the message is the number of sheets, 1 here, so the bound is one past the
    // last valid index.
    EXPECT_EQ(MessageOf([&] { wb->DeleteSheets(2, 1); }), "Sheet number \"2\" invalid. Must be between 0 and 1");
    auto again = Load(Save(*wb));
    EXPECT_EQ(NumberAt(*again, 0, 0, 0), 1);
}

TEST(WorkbookModel, CopiedSheetsGetUniqueNamesAndTheirOwnCells) {
    auto wb = Load(Concat({Globals({"Sheet"}), Sheet(Number(1, 1, 5))}));
    // The arguments are the sheet to copy, the position to insert before and the number of copies.
    wb->InsertSheets(0, 1, 2);
    ASSERT_EQ(wb->SheetCount(), 3);
    // Each copy goes in at the same place, pushing the one before it on.
    EXPECT_EQ(wb->Globals().GetSheetName(1), u"Sheet2");
    EXPECT_EQ(wb->Globals().GetSheetName(2), u"Sheet1");
    // Only the last copy is changed. After the reload the original must still read 5 and this copy
    // 7, which would fail if the sheets shared their cell records.
    wb->GetWorkSheets(2)->Cells().SetValue(1, 1, TBiffCellValue{7.0, -1, false});
    auto again = Load(Save(*wb));
    EXPECT_EQ(NumberAt(*again, 0, 1, 1), 5);
    EXPECT_EQ(NumberAt(*again, 2, 1, 1), 7);
    // The original is selected by its WINDOW2 options, and a copy that took those over would leave
    // several sheets selected as a group, so the flag is cleared on copying.
    EXPECT_FALSE(again->Sheets().GetItems(2)->GetSelected());
}

TEST(WorkbookModel, ChartAndOtherSheetsWrittenBackRecordForRecord) {
    const TBytes ai = Rec(0x1051, {1, 2, 0, 0, 0, 0, 3, 0, 0x3A, 0, 0});
    // A chart substream has its own WINDOW2, here of 10 bytes where the worksheets in these tests
    // use 18, and two AI records at different depths so that the count of links does not depend on
    // nesting.
    const TBytes chart = Concat({Bof(0x0020), Rec(0x1002, TBytes(16, 1)), ai, Rec(0x1033, {}), ai,
                                 Rec(BiffIds::WINDOW2, TBytes(10, 0)), Rec(0x1034, {}), Eof()});
    const TBytes macro = Concat({Bof(0x0040), Rec(0x0222, {1, 2, 3}), Rec(BiffIds::CONTINUE, {4}), Eof()});
    const TBytes globals = Globals({"Chart", "Macro"});
    auto wb = Load(Concat({globals, chart, macro}));
    ASSERT_EQ(wb->SheetCount(), 2);
    EXPECT_FALSE(wb->IsWorksheet(0));
    // The type word of the BOF picks the class: 0x0020 becomes a chart, while the macro sheet of
    // type 0x0040 becomes the unsupported kind, which keeps its records, CONTINUE included, only
    // to write them back.
    auto* c = dynamic_cast<TDreChart*>(wb->Sheets().GetItems(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Records().AICount(), 2);
    // The chart has no SCL record, so the zoom falls back to 100.
    EXPECT_EQ(c->GetSheetZoom(), 100);
    EXPECT_NE(dynamic_cast<TDreUnsupportedSheet*>(wb->Sheets().GetItems(1)), nullptr);
    const TBytes saved = Save(*wb);
    const TBytes sheets = Concat({chart, macro});
    ASSERT_GE(saved.size(), sheets.size());
    EXPECT_TRUE(TBytes(saved.end() - Int64(sheets.size()), saved.end()) == sheets);
    // Position 1 is the first AI record, after 0x1002; the BOF is not counted in the list.
    // Deleting it must also take it out of the separate index that AICount and AI read, or that
    // index would keep a record that is gone.
    c->Records().Delete(1);
    EXPECT_EQ(c->Records().AICount(), 1);
}

TEST(WorkbookModel, NewSheetsComeFromTheEmptySheetTemplate) {
    // The first name does not exist under any type, and the second exists but not as a bitmap, so
    // a resource is found only when both name and type match. The last lookup differs from the
    // second in letter case as well.
    EXPECT_THROW(TResourceStream("NO SUCH RESOURCE", RT_RCDATA), EResNotFound);
    EXPECT_THROW(TResourceStream("DREEMPTYWSHEET", RT_BITMAP), EResNotFound);
    TResourceStream t("dreEmptyWSheet", RT_RCDATA);
    EXPECT_EQ(t.Size(), 243);

    auto wb = Load(Concat({Globals({"A"}), Sheet(Number(0, 0, 1))}));
    // A source of -1 means no sheet to copy, so the new sheet comes from the template and is
    // placed at index 0, which pushes the loaded sheet to index 1.
    wb->InsertSheets(-1, 0, 1);
    ASSERT_EQ(wb->SheetCount(), 2);
    EXPECT_EQ(wb->Globals().GetSheetName(0), u"Sheet");
    TWorkSheet* ws = wb->GetWorkSheets(0);
    EXPECT_EQ(ws->DefColWidth(), 2344);
    EXPECT_EQ(ws->DefRowHeight(), 255);
    EXPECT_EQ(ws->GetSheetZoom(), 100);
    // The 18 leading records are those between BOF and DIMENSIONS in the list of expected ids
    // below, from 0x0D to DEFCOLWIDTH.
    EXPECT_EQ(ws->LeadingRecords().Count(), 18);
    // The sheet is saved alone, without the globals, so that the first record in the buffer is its
    // own BOF and the ids can be compared from the start.
    TMemoryStream out;
    ws->SaveToStream(&out);
    EXPECT_EQ(out.Size(), ws->TotalSize());
    const TBytes b = out.Bytes();
    std::vector<Word> ids;
    for (std::size_t pos = 0; pos + 4 <= b.size(); pos += 4 + le::Load16(&b[pos + 2])) ids.push_back(le::Load16(&b[pos]));
    const std::vector<Word> expected = {BiffIds::BOF, 0x0D, 0x0C, 0x0F, 0x11, 0x10, 0x5F, 0x2A, 0x2B, 0x82,
                                        BiffIds::GUTS, BiffIds::DEFAULTROWHEIGHT, BiffIds::WSBOOL, BiffIds::HEADER,
                                        BiffIds::FOOTER, 0x83, 0x84, BiffIds::SETUP, BiffIds::DEFCOLWIDTH,
                                        BiffIds::DIMENSIONS, BiffIds::WINDOW2, 0x1D, 0xEF, BiffIds::EOF_};
    EXPECT_EQ(ids, expected);
    // DIMENSIONS of an empty sheet: rows 0 to 0, columns 0 to 1.
    std::size_t at = 0;
    // Adds up the sizes of the records before DIMENSIONS to get its offset. The body then runs
    // from 4 bytes after that offset to 18, the 14 bytes compared below.
    for (std::size_t i = 0; ids[i] != BiffIds::DIMENSIONS; ++i) at += 4 + le::Load16(&b[at + 2]);
    EXPECT_TRUE(TBytes(b.begin() + Int64(at) + 4, b.begin() + Int64(at) + 18) ==
                (TBytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    // A zoom other than the default needs an SCL record, which the template lacks. It must appear
    // among the trailing records in second place, since the order of the records after the window
    // settings matters to readers.
    ws->SetSheetZoom(150);
    EXPECT_EQ(ws->GetSheetZoom(), 150);
    EXPECT_EQ(ws->TrailingRecords().Items(1)->Id(), BiffIds::SCL);

    TTempDir dir;
    const TBytes saved = Save(*wb);
    {
        TOle2Storage doc(dir.File("new.xls"), Ole2_Write);
        TOle2Stream s(&doc, WideString(BiffMessages::WorkbookStrS));
        s.WriteBuffer(saved.data(), Int64(saved.size()));
    }
    std::string errors;
    std::vector<std::string> facts = XlrdDump(dir.File("new.xls"), errors, true);
    ASSERT_TRUE(errors.empty()) << errors;
    // The outside reader must see the template sheet as sheet 0 and, in the next check, the loaded
    // cell at sheet 1 because the new sheet was inserted before it.
    EXPECT_NE(std::find(facts.begin(), facts.end(), "S\t0\tSheet"), facts.end());
    EXPECT_NE(std::find(facts.begin(), facts.end(), "C\t1\t0\t0\tN\t1"), facts.end());
}

// ---- A sheet read from memory and from a stream -----------------------------------------
// Cell records read from memory skip the stream and most of the record loop; both ways must
// keep, refuse and write back the same.
namespace {
// Row, column and format open every single-cell record, so the caller gives only what follows
// them. Leaving the rest empty gives a BLANK, and adding extra bytes gives a record the loader
// cannot reduce to its plain value.
TBytes CellBody(Word id, Word row, Word col, std::initializer_list<Byte> rest, Word xf = 15) {
    TBytes b;
    Append16(b, row);
    Append16(b, col);
    Append16(b, xf);
    b.insert(b.end(), rest);
    return Rec(id, b);
}

// The body is row, first column, six bytes for each cell and the last column, 6 + 6 * count bytes.
// The last column is cut to 16 bits on purpose in one case: first 0xFFFF with two cells wraps to
// 0, so the run ends before it starts and must be refused.
TBytes MulRK(Word row, Word first, int count) {
    TBytes b;
    Append16(b, row);
    Append16(b, first);
    for (int i = 0; i < count; ++i) {
        Append16(b, 15);
        Append32(b, Cardinal((i + 1) * 4 + 2));  // the integer i + 1
    }
    Append16(b, Word(first + count - 1));
    return Rec(BiffIds::MULRK, b);
}

// A FORMULA record: the stored result (8 bytes), options 0, then the tokens.
TBytes Formula(Word row, Word col, const TBytes& result, const TBytes& tokens) {
    // The fixed part is 22 bytes, with the token length in its last word. That length is taken
    // from the tokens, so a formula that announces more than it holds has to be written by hand,
    // as one case below does.
    TBytes b;
    Append16(b, row);
    Append16(b, col);
    Append16(b, 15);
    AppendBytes(b, result);
    Append16(b, 0);
    Append32(b, 0);
    Append16(b, unsigned(tokens.size()));
    AppendBytes(b, tokens);
    return Rec(BiffIds::FORMULA, b);
}

// Stored results and tokens of formulas.
const TBytes ResultNumber = {0, 0, 0, 0, 0, 0, 0x0C, 0x40};  // 3.5
// When the last two bytes are 0xFFFF the result is not a number: byte 0 gives the kind (0 text, 1
// boolean, 2 error, 3 empty text) and byte 2 the value of a boolean or the code of an error.
const TBytes ResultTrue = {1, 0, 1, 0, 0, 0, 0xFF, 0xFF};
const TBytes ResultDivZero = {2, 0, 7, 0, 0, 0, 0xFF, 0xFF};
const TBytes ResultEmptyText = {3, 0, 0, 0, 0, 0, 0xFF, 0xFF};
const TBytes ResultText = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};  // a STRING record follows
const TBytes TokensTrue = {0x1D, 1};
// In postfix order: the integer 1, the integer 0, then the division operator.
const TBytes TokensOneByZero = {0x1E, 1, 0, 0x1E, 0, 0, 0x06};
// A reference to the cell at row, col, both relative.
TBytes TokensRef(Word row, Word col) { return {0x24, Byte(row), Byte(row >> 8), Byte(col), 0xC0}; }
// The stand-in of a cell whose tokens are the shared formula of the cell at row, col.
TBytes TokensExp(Word row, Word col) { return {0x01, Byte(row), Byte(row >> 8), Byte(col), Byte(col >> 8)}; }
// A shared formula over rows first..last of column col: the integer 7.
TBytes SharedFormula(Word first, Word last, Byte col) {
    // The column is written twice, as first and last. The byte before the token length is the
    // number of cells that share the formula, so rows 1 to 2 give 2, and the range must stay below
    // 256 rows.
    TBytes b;
    Append16(b, first);
    Append16(b, last);
    b.push_back(col);
    b.push_back(col);
    b.push_back(0);
    b.push_back(Byte(last - first + 1));
    Append16(b, 3);
    AppendBytes(b, {0x1E, 7, 0});
    return Rec(BiffIds::SHRFMLA, b);
}

// The globals with a table of two texts, "ab" and "c".
TBytes GlobalsWithTexts() {
    TBytes g = Globals({"A"});
    g.resize(g.size() - 4);  // before its EOF
    // The table starts with the total of references and the number of distinct texts. Each text
    // has a length word and an option byte of 0 before its characters. With two entries, index 2
    // is the first one outside the table.
    AppendBytes(g, Rec(BiffIds::SST, {3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 'a', 'b', 1, 0, 0, 'c'}));
    AppendBytes(g, Eof());
    return g;
}

std::unique_ptr<TBOFRecord> SheetBof() {
    // The loader is handed the BOF as a parsed record and reads on from the record after it, so
    // this one must not appear in the bytes given to it. The cast goes through release because a
    // unique_ptr does not convert to a derived type; ownership passes straight to the new pointer.
    TBytes b = {0x00, 0x06, 0x10, 0x00};
    b.resize(16, 0);
    return std::unique_ptr<TBOFRecord>(static_cast<TBOFRecord*>(Make(BiffIds::BOF, b).release()));
}

// "!" and the message of a refused sheet, else the sheet as written and its values. From
// memory with a piece length, the bytes are read in pieces of that length, as a document
// stream's sectors are.
std::string ReadSheet(TWorkbook& wb, const TBytes& body, bool fromMemory, std::size_t pieceLength = 0) {
    // The caller's body has no BOF and no EOF; the EOF is added here. The buffer must outlive the
    // reader, since the pieces are only views into it.
    const TBytes bytes = Concat({body, Eof()});
    // Each read fills a new sheet on the same globals, so the two ways start equal and share one
    // text table.
    TWorkSheet ws(&wb.Globals());
    auto bof = SheetBof();
    try {
        if (fromMemory) {
            std::vector<std::span<const Byte>> pieces;
            for (std::size_t at = 0; pieceLength && at < bytes.size(); at += pieceLength)
                pieces.emplace_back(bytes.data() + at, std::min(pieceLength, bytes.size() - at));
            // A piece length of 0 means one continuous block, and the list of pieces is then left
            // empty and not used.
            TRecordReader reader = pieceLength ? TRecordReader(pieces) : TRecordReader(bytes.data(), bytes.size());
            ws.LoadFromStream(&reader, std::move(bof), &wb.Globals().SST());
        } else {
            auto s = StreamOf(bytes);
            ws.LoadFromStream(s.get(), std::move(bof), &wb.Globals().SST());
        }
    } catch (const Exception& e) {
        return "!" + std::string(e.Message().c_str());
    }
    TMemoryStream out;
    ws.SaveToStream(&out);
    // The saved size and every saved byte go into the text, followed by the format and value of
    // each cell in the used range. Two sheets compare equal only if they both write and read
    // alike. The text starts with a digit, so it cannot be mistaken for a refusal, which starts
    // with an exclamation mark.
    std::string text = std::to_string(out.Size()) + ":";
    for (Byte b : out.Bytes()) text += std::to_string(b) + ",";
    const TBiffCellRange used = ws.Cells().CalcUsedRange();
    for (int r = used.Top; r <= used.Bottom; ++r)
        for (int c = used.Left; c <= used.Right; ++c) {
            TBiffCellValue v;
            ws.Cells().GetValue(r, c, v);
            text += " " + std::to_string(v.XF) + "=" + cp949::FromWide(VarToWideStr(v.Value));
        }
    return text;
}
}  // namespace

// Each body is read from a stream, from one block of memory and from memory cut into pieces, and
// the results must be identical, refusals included. Reading from a stream sets the expected
// result; the table says only whether the body loads and, if not, with which message.
TEST(WorkbookModel, SheetReadsTheSameFromMemoryAsFromAStream) {
    const TBytes number = Number(0, 0, 1.5);
    const TBytes window = Window2();
    // The cases aim at what a shortcut for cells could get wrong: rows that take turns, falling
    // columns and repeated cells, records that belong to the cell before them, and lengths that do
    // not fit. A ragged run of 11 bytes has 5 left after its 6 fixed ones, not a whole cell. The
    // 23-byte formula of 0x01 announces 257 bytes of tokens and holds one.
    const struct {
        const char* Name;
        TBytes Body;
        const char* Refusal;  // none: loads
    } cases[] = {
        {"cells of every kind with rows",
         Concat({Dimensions(0, 2, 0, 8), Row(0, 0, 8), Row(1, 0, 2), number, CellBody(BiffIds::RK, 0, 1, {0x0A, 0, 0, 0}),
                 MulRK(0, 2, 3), CellBody(BiffIds::LABELSST, 0, 5, {1, 0, 0, 0}),
                 CellBody(BiffIds::LABEL, 0, 6, {2, 0, 0, 'x', 'y'}), CellBody(BiffIds::BOOLERR, 0, 7, {1, 0}),
                 CellBody(BiffIds::BLANK, 0, 8, {}), Rec(BiffIds::MULBLANK, {1, 0, 0, 0, 15, 0, 15, 0, 1, 0}), window}),
         nullptr},
        {"cells before any DIMENSIONS", Concat({number, MulRK(1, 0, 2), Dimensions(0, 2, 0, 2), window}), nullptr},
        // Rows whose cells do not come together, rows made past the end between cells of an
        // earlier one, and ROW records out of order with gaps.
        {"rows taken in turn and again",
         Concat({Dimensions(0, 3, 0, 4), Row(3, 0, 4), Row(1, 0, 2), Number(2, 1, 2),
                 CellBody(BiffIds::LABELSST, 0, 0, {1, 0, 0, 0}), Number(2, 2, 3), MulRK(0, 1, 2), Number(40, 0, 4),
                 CellBody(BiffIds::LABELSST, 2, 3, {0, 0, 0, 0}), Rec(BiffIds::MULBLANK, {2, 0, 4, 0, 15, 0, 4, 0}),
                 Number(700, 3, 5), CellBody(BiffIds::BOOLERR, 0, 4, {0, 1}), Row(0, 0, 5), Row(2000, 1, 2),
                 MulRK(1, 0, 3), window}),
         nullptr},
        {"formulas between cells of rows taken in turn, one with its STRING record",
         Concat({Formula(2, 0, ResultNumber, TokensRef(0, 1)), Number(0, 1, 2), Formula(0, 0, ResultTrue, TokensTrue),
                 Number(2, 1, 3), Formula(1, 0, ResultNumber, TokensRef(2, 1)), Formula(0, 2, ResultNumber, TokensRef(0, 1)),
                 Formula(2, 2, ResultText, TokensRef(0, 0)), Rec(BiffIds::STRING, {2, 0, 0, 'p', 'q'}), Number(1, 1, 4),
                 window}),
         nullptr},
        {"columns falling and cells twice within rows",
         Concat({Number(0, 3, 1), Number(0, 1, 2), CellBody(BiffIds::LABELSST, 0, 3, {1, 0, 0, 0}), MulRK(0, 0, 2),
                 Number(1, 2, 6), MulRK(1, 0, 3), CellBody(BiffIds::BLANK, 1, 0, {}), window}),
         nullptr},
        {"a later record of a cell in a run wins", Concat({MulRK(0, 0, 2), Number(0, 1, 7), window}), nullptr},
        {"a run with a CONTINUE record after it",
         Concat({MulRK(0, 0, 2), Rec(BiffIds::CONTINUE, {1, 2}), number, window}), nullptr},
        {"a cell with a CONTINUE record after it", Concat({number, Rec(BiffIds::CONTINUE, {1, 2}), window}), nullptr},
        {"a run of no cells", Concat({Rec(BiffIds::MULRK, {0, 0, 3, 0, 2, 0}), window}), nullptr},
        {"a text beyond the table", Concat({CellBody(BiffIds::LABELSST, 0, 0, {2, 0, 0, 0}), window}),
         BiffMessages::ErrExcelInvalid},
        {"a run past the last column", Concat({MulRK(0, 0xFFFF, 2), window}), "Record with ID 0xBD is invalid"},
        {"a ragged run", Concat({Rec(BiffIds::MULRK, TBytes(11, 0)), window}), "Record with ID 0xBD is invalid"},
        {"a short run of blanks", Concat({Rec(BiffIds::MULBLANK, TBytes(5, 0)), window}),
         "Record with ID 0xBE is invalid"},
        {"a short cell", Concat({Rec(BiffIds::RK, TBytes(8, 0)), window}), "Record with ID 0x27E is invalid"},
        {"a STRING after a number", Concat({number, Rec(BiffIds::STRING, {0, 0, 0}), window}),
         BiffMessages::ErrExcelInvalid},
        {"an ARRAY after a run", Concat({MulRK(0, 0, 2), Rec(BiffIds::ARRAY, TBytes(14, 0)), window}),
         BiffMessages::ErrExcelInvalid},
        {"a ROW record twice", Concat({Row(0, 0, 1), Row(0, 0, 1), window}), BiffMessages::ErrDupRow},
        {"formulas of every stored result and with the records that follow them",
         Concat({Formula(0, 0, ResultNumber, TokensRef(1, 0)), Formula(0, 1, ResultTrue, TokensTrue),
                 Formula(0, 2, ResultDivZero, TokensOneByZero), Formula(0, 3, ResultEmptyText, TokensRef(0, 0)),
                 Formula(0, 4, ResultText, TokensRef(0, 0)), Rec(BiffIds::STRING, {3, 0, 0, 'a', 'b', 'c'}),
                 Formula(1, 0, ResultNumber, TokensExp(1, 0)), SharedFormula(1, 2, 0),
                 Formula(2, 0, ResultNumber, TokensExp(1, 0)), Formula(2, 1, ResultNumber, TokensRef(0, 1)),
                 Rec(BiffIds::CONTINUE, {1, 2}), Formula(2, 2, ResultNumber, {}), number, window}),
         nullptr},
        {"a shared formula's body after a cell that follows a formula",
         Concat({Formula(0, 0, ResultNumber, TokensRef(1, 0)), number, SharedFormula(0, 1, 0),
                 Formula(1, 0, ResultNumber, TokensExp(0, 0)), window}),
         nullptr},
        {"a STRING after a shared formula's body that follows a cell after a formula",
         Concat({Formula(0, 0, ResultText, TokensRef(1, 0)), number, SharedFormula(0, 0, 0),
                 Rec(BiffIds::STRING, {2, 0, 0, 'x', 'y'}), window}),
         nullptr},
        {"a formula short of the tokens it announces", Concat({Formula(0, 0, ResultNumber, TokensRef(1, 0)),
                                                               Rec(BiffIds::FORMULA, TBytes(23, 0x01)), window}),
         "Record with ID 0x6 is invalid"},
        {"a chart after a run instead of an OBJ", Concat({MulRK(0, 0, 2), Bof(0x0020), Eof(), window}),
         BiffMessages::ErrExcelInvalid},
    };
    // The cells refer to texts by index, so the globals need a table with entries 0 and 1. The
    // sheet of this workbook is not used; each read builds its own.
    auto wb = Load(Concat({GlobalsWithTexts(), Sheet(number)}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string fromStream = ReadSheet(*wb, c.Body, false);
        // Everything in one block first, then the piece lengths. A NUMBER record is 18 bytes, so
        // pieces of 18 can end exactly between records and pieces of 22 just after the next
        // header, while pieces of 1 split every field.
        EXPECT_EQ(ReadSheet(*wb, c.Body, true), fromStream);
        // Pieces that end inside headers and bodies, between records and just after the header
        // that follows a record.
        for (std::size_t length : {1, 2, 3, 4, 5, 7, 13, 18, 22, 64})
            EXPECT_EQ(ReadSheet(*wb, c.Body, true, length), fromStream) << "pieces of " << length;
        // Without this check both ways could agree on the wrong outcome, such as both refusing a
        // body that should load.
        if (c.Refusal) EXPECT_EQ(fromStream, "!" + std::string(c.Refusal));
        else EXPECT_NE(fromStream[0], '!') << fromStream;
    }
    // A cell cut short by the end of the stream.
    const TBytes cut(number.begin(), number.end() - 5);
    // The cut record is 13 bytes long: its header still announces 14 bytes of body, but only 9 are
    // there. Both ways must notice this before they read past the end.
    for (bool fromMemory : {false, true}) {
        TWorkSheet ws(&wb->Globals());
        auto bof = SheetBof();
        TRecordReader reader(cut.data(), cut.size());
        auto s = StreamOf(cut);
        EXPECT_EQ(MessageOf([&] {
                      ws.LoadFromStream(fromMemory ? static_cast<TStream*>(&reader) : s.get(), std::move(bof),
                                        &wb->Globals().SST());
                  }),
                  BiffMessages::ErrExcelInvalid);
    }
}

// A workbook in a memory stream is read from the stream's own bytes: the stream is left where
// the workbook ended, as a stream read record by record is.
TEST(WorkbookModel, MemoryStreamIsLeftAfterTheWorkbook) {
    const TBytes book = Concat({Globals({"A"}), Sheet(Number(0, 0, 1))});
    // After the workbook come an empty record of id 0, which ends the reading, and six bytes that
    // are not part of it.
    auto s = StreamOf(Concat({book, Rec(0, {}), TBytes(6, 0xEE)}));
    TWorkbook wb;
    wb.LoadFromStream(s.get());
    // The position is 4 past the workbook because the header of the id 0 record has been read to
    // find the end. The six bytes after it must not be consumed, even though the whole buffer was
    // at hand.
    EXPECT_EQ(s->Position(), Int64(book.size() + 4));
    EXPECT_EQ(NumberAt(wb, 0, 0, 0), 1);
}

namespace {
// Two sheets whose cells are of every kind loading keeps without a record (numbers, RK
// values and runs, shared texts, blanks and runs of them, booleans and errors, formulas of
// every stored result), beside kinds that keep theirs (an RK with extra bytes, a LABEL, a
// formula with a STRING record), with texts shared between cells and sheets, a text
// overwritten by a later record of its cell, and rows without ROW records. The formulas
// refer to cells that row and column edits move.
TBytes PlainCellsBook() {
    // The SST announces 7 references, which is what remains after the overwritten cell at row 5,
    // column 0 is settled: three to "a", two to "b" and two to "c", though eight text records are
    // written.
    TBytes g = Globals({"Data", "Other"});
    g.resize(g.size() - 4);  // before its EOF
    AppendBytes(g, Rec(BiffIds::SST, {7, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 'a', 1, 0, 0, 'b', 1, 0, 0, 'c'}));
    AppendBytes(g, Eof());
    auto text = [](Word row, Word col, Byte index) { return CellBody(BiffIds::LABELSST, row, col, {index, 0, 0, 0}); };
    // An RK integer is stored as value * 4 + 2, so 0x16 is 5 and 0x12 is 4. Row 1 is filled
    // without a gap: a run of four numbers in columns 0 to 3, a run of three blanks with changing
    // formats in columns 4 to 6 and a text in column 7.
    const TBytes data = Concat({
        Row(0, 0, 7), Row(1, 0, 8), Row(2, 0, 6),
        text(0, 0, 0), Number(0, 1, 1.5), CellBody(BiffIds::RK, 0, 2, {0x16, 0, 0, 0}),
        CellBody(BiffIds::BOOLERR, 0, 3, {1, 0}), CellBody(BiffIds::BOOLERR, 0, 4, {0x07, 1}),
        CellBody(BiffIds::BLANK, 0, 5, {}, 20), CellBody(BiffIds::LABEL, 0, 6, {2, 0, 0, 'x', 'y'}),
        MulRK(1, 0, 4), Rec(BiffIds::MULBLANK, {1, 0, 4, 0, 20, 0, 21, 0, 20, 0, 6, 0}), text(1, 7, 0),
        CellBody(BiffIds::RK, 2, 0, {0x0A, 0, 0, 0, 9, 9}), CellBody(BiffIds::RK, 2, 1, {0x0E, 0, 0, 0}),
        CellBody(BiffIds::RK, 2, 2, {0x12, 0, 0, 0}), text(2, 3, 1), text(2, 5, 2),
        Formula(3, 0, ResultNumber, TokensRef(4, 2)), Formula(3, 1, ResultTrue, TokensTrue),
        Formula(3, 2, ResultDivZero, TokensOneByZero), Formula(3, 3, ResultEmptyText, TokensRef(1, 7)),
        Formula(3, 4, ResultText, TokensRef(0, 0)), Rec(BiffIds::STRING, {2, 0, 0, 'x', 'y'}),
        Formula(3, 5, ResultNumber, TokensRef(0, 1)),
        Number(4, 2, -3.25), text(4, 3, 1), text(5, 0, 2), text(5, 0, 0)});
    const TBytes other = Concat({text(0, 0, 2), CellBody(BiffIds::RK, 0, 1, {0x1A, 0, 0, 0})});
    return Concat({g, Sheet(data), Sheet(other)});
}

// Every cell of every sheet given its record, as a workbook whose cells were all made so.
void MakeEveryRecord(TWorkbook& wb) {
    for (int s = 0; s < wb.SheetCount(); ++s) {
        // Items is called for its side effect: asking for a cell's record makes it when loading
        // kept none. The result is dropped, and the cell must keep its value and its text
        // reference.
        TCellList& cells = wb.GetWorkSheets(s)->Cells().Cells();
        for (int r = 0; r < cells.Count(); ++r)
            for (int i = 0; i < cells.Row(r)->Count(); ++i) cells.Row(r)->Items(i);
    }
}

// With formulaResults off a formula shows only that it is one: a formula whose references
// moved is saved as not calculated, while it still gives the result it was read with.
std::string Values(TWorkbook& wb, bool formulaResults = true) {
    // Scans a fixed window of 12 rows and 16 columns on each sheet, large enough for the edits
    // used: copying three rows twice moves row 5 to row 11. A format below 0 marks a missing cell,
    // which is skipped. The variant's index is written too, so the number 7 and the text "7" do
    // not look the same.
    std::string text;
    for (int s = 0; s < wb.SheetCount(); ++s) {
        TCells& cells = wb.GetWorkSheets(s)->Cells();
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 16; ++c) {
                TBiffCellValue v;
                cells.GetValue(r, c, v);
                if (v.XF < 0) continue;
                if (v.IsFormula && !formulaResults) v.Value = TBiffVariant{};
                text += std::to_string(s) + ":" + std::to_string(r) + "," + std::to_string(c) + "=" +
                        std::to_string(v.Value.index()) + ":" + cp949::FromWide(VarToWideStr(v.Value)).c_str() +
                        "/" + std::to_string(v.XF) + (v.IsFormula ? "f " : " ");
            }
    }
    return text;
}

// The SST's count of references, which its entries' counts add up to.
Cardinal SstReferences(const TBytes& bytes) {
    // Finds the first SST record and reads the first four bytes of its body. Without an SST the
    // result is 0, which still matches a workbook that has no text cells.
    for (std::size_t pos = 0; pos + 8 <= bytes.size(); pos += 4 + (bytes[pos + 2] | bytes[pos + 3] << 8))
        if ((bytes[pos] | bytes[pos + 1] << 8) == BiffIds::SST)
            return bytes[pos + 4] | bytes[pos + 5] << 8 | bytes[pos + 6] << 16 | Cardinal(bytes[pos + 7]) << 24;
    return 0;
}
}  // namespace

// Cells loaded without their records read, edit and save exactly as the same cells with
// their records do, and the shared texts keep their reference counts through every edit: the
// saved SST counts as many references as the saved text cells make.
TEST(WorkbookModel, CellsLoadedWithoutRecordsBehaveAsTheirRecords) {
    // Every edit runs on two loads of one book, so its functions must depend on nothing but the
    // workbook they are given. The cases replace, clear, move, copy and delete cells, since each
    // of these must add or drop references to shared texts.
    const struct {
        const char* Name;
        std::function<void(TWorkbook&)> Edit;
    } cases[] = {
        {"as loaded", [](TWorkbook&) {}},
        {"texts replaced and cleared",
         [](TWorkbook& wb) {
             TCells& cells = wb.GetWorkSheets(0)->Cells();
             cells.SetValue(0, 0, TBiffCellValue{WideString(u"b"), -1, false});
             cells.SetValue(1, 7, TBiffCellValue{});
             cells.SetValue(5, 0, TBiffCellValue{WideString(u"new"), -1, false});
             cells.SetValue(2, 5, TBiffCellValue{1.0, -1, false});
         }},
        {"numbers set inside runs",
         [](TWorkbook& wb) {
             TCells& cells = wb.GetWorkSheets(0)->Cells();
             cells.SetValue(1, 5, TBiffCellValue{9.0, 20, false});
             cells.SetValue(2, 3, TBiffCellValue{7.0, -1, false});
             cells.SetValue(0, 5, TBiffCellValue{TBiffVariant{}, 21, false});
         }},
        {"rows deleted", [](TWorkbook& wb) { wb.DeleteRowsAndCols(0, 1, 1, 0, 0); }},
        {"columns deleted", [](TWorkbook& wb) { wb.DeleteRowsAndCols(0, 0, 0, 2, 2); }},
        {"rows copied", [](TWorkbook& wb) { wb.InsertAndCopyRowsAndCols(0, 0, 2, 3, 2, 0, 0, 0, 0); }},
        {"columns copied", [](TWorkbook& wb) { wb.InsertAndCopyRowsAndCols(0, 0, 0, 0, 0, 0, 3, 5, 1); }},
        {"rows inserted in the other sheet", [](TWorkbook& wb) { wb.InsertAndCopyRowsAndCols(1, 0, 0, 0, 1, 0, 0, 0, 0); }},
        {"rows deleted in the cells alone, unchecked",
         [](TWorkbook& wb) { wb.GetWorkSheets(0)->Cells().DeleteRows(1, 1, wb.Globals().SheetInfo(0, 0)); }},
        {"sheet copied, then the original's texts cleared",
         [](TWorkbook& wb) {
             wb.InsertSheets(0, 2, 1);
             TCells& cells = wb.GetWorkSheets(0)->Cells();
             for (auto [r, c] : {std::pair{0, 0}, {1, 7}, {2, 3}, {2, 5}, {4, 3}, {5, 0}})
                 cells.SetValue(r, c, TBiffCellValue{});
         }},
        {"sheet deleted", [](TWorkbook& wb) { wb.DeleteSheets(0, 1); }},
    };
    const TBytes book = PlainCellsBook();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // One workbook keeps its plain cells and the other gets all its records before the edit.
        // Doing this after the edit would only show that reading agrees, not that the edit treats
        // both forms alike.
        auto plain = Load(book), made = Load(book);
        MakeEveryRecord(*made);
        c.Edit(*plain);
        c.Edit(*made);
        EXPECT_EQ(Values(*plain), Values(*made));
        const TBytes saved = Save(*plain);
        EXPECT_TRUE(saved == Save(*made));
        // Each LABELSST record is one reference, so a reference leaked or dropped by the edit
        // shows as a difference between the table's total and the number of text cells.
        EXPECT_EQ(SstReferences(saved), Cardinal(CountRecords(saved, BiffIds::LABELSST)));
        auto again = Load(saved);
        EXPECT_EQ(Values(*again, false), Values(*plain, false));
        // Saving what was loaded from the save gives the same bytes again, so the first save had
        // already settled everything.
        EXPECT_TRUE(Save(*again) == saved);
    }
    // A range cuts the runs at its edges alike.
    for (const TBiffCellRange& range : {TBiffCellRange{1, 0, 4, 2}, TBiffCellRange{2, 1, 5, 5}}) {
        // The first range takes columns 1 to 4 and rows 0 to 2, which cuts the run of numbers in
        // row 1 to columns 1 to 3 and the blanks to column 4. The second starts at column 2 and
        // ends at column 5, cutting both runs at other places.
        auto plain = Load(book), made = Load(book);
        MakeEveryRecord(*made);
        TMemoryStream a, b;
        plain->SaveRangeToStream(&a, 0, range);
        made->SaveRangeToStream(&b, 0, range);
        EXPECT_TRUE(a.Bytes() == b.Bytes()) << range.Left << "," << range.Top;
        // Guards the comparison above: two streams without any RK values would also be equal and
        // prove nothing about the runs.
        EXPECT_GT(CountRecords(a.Bytes(), BiffIds::MULRK) + CountRecords(a.Bytes(), BiffIds::RK), 0);
    }
    // What loading left without a record, and the texts it holds references to.
    auto wb = Load(book);
    // IsPlain is asked on a freshly loaded book, because any call of Items before it would have
    // made the records it looks for. Its argument is the position in the row, not the column.
    const TCellList& cells = wb->GetWorkSheets(0)->Cells().Cells();
    EXPECT_TRUE(cells.Row(0)->IsPlain(0));
    EXPECT_FALSE(cells.Row(0)->IsPlain(6));  // LABEL
    EXPECT_FALSE(cells.Row(2)->IsPlain(0));  // an RK with extra bytes
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(cells.Row(1)->IsPlain(i)) << i;
    for (int i : {0, 1, 2, 3, 5}) EXPECT_TRUE(cells.Row(3)->IsPlain(i)) << "formula " << i;
    EXPECT_FALSE(cells.Row(3)->IsPlain(4));  // with its STRING record
    const TSST& sst = wb->Globals().SST();
    // "a" thrice (once over a "c" of the same cell, whose reference went), "b" twice, "c" in
    // both sheets.
    EXPECT_EQ(sst.Refs(sst.GetItems(0)), 3u);
    EXPECT_EQ(sst.Refs(sst.GetItems(1)), 2u);
    EXPECT_EQ(sst.Refs(sst.GetItems(2)), 2u);
}

// ---- Chart links ----------------------------------------------------------------------------
namespace {

// A reference to one cell on another sheet, 7 bytes: the token id, the entry in the sheet
// references, row and column. The id 0x3C is its error form, which keeps the same length, so a
// reference that is lost can be changed in place.
TBytes Ref3d(Word xti, Word row, Word col, Byte id = 0x3A) {
    TBytes t{id};
    Append16(t, xti);
    Append16(t, row);
    Append16(t, col);
    return t;
}

// The same for a range, 11 bytes with both rows before both columns. The id 0x3D is the error
// form.
TBytes Area3d(Word xti, Word row1, Word row2, Word col1, Word col2, Byte id = 0x3B) {
    TBytes t{id};
    Append16(t, xti);
    Append16(t, row1);
    Append16(t, row2);
    Append16(t, col1);
    Append16(t, col2);
    return t;
}

// An AI record whose formula is the tokens.
TBytes Ai(const TBytes& tokens) {
    // Six fixed bytes and the token length make a head of 8 bytes, which is the number that
    // TokensOf skips to get the tokens back.
    TBytes b{1, 2, 0, 0, 0, 0};
    Append16(b, unsigned(tokens.size()));
    AppendBytes(b, tokens);
    return Rec(BiffIds::CHART_AI, b);
}

TBytes TokensOf(const TChartAIRecord* ai) {
    const TBytes body = ai->Data().ToVector();
    return TBytes(body.begin() + 8, body.end());
}

// A chart substream linking to the tokens of each formula.
TBytes Chart(std::initializer_list<TBytes> formulas) {
    // The links stand between the records 0x1033 and 0x1034, which open and close a block, and
    // keep the order of the argument. Tests find a link again by that position.
    TBytes b = Concat({Bof(0x0020), Rec(0x1002, TBytes(16, 0)), Rec(0x1033, {})});
    for (const TBytes& f : formulas) AppendBytes(b, Ai(f));
    return Concat({b, Rec(0x1034, {}), Eof()});
}

// A worksheet holding one drawing shape whose object is a chart with that substream.
TBytes SheetWithChart(const TBytes& chart, const TBytes& cells = {}) {
    const TBytes obj = Rec(BiffIds::OBJ, {0x15, 0, 0x12, 0, 5, 0, 1, 0, 0x11, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const TBytes drawing = {0x0F, 0, 0x02, 0xF0, 16, 0, 0, 0, 0x0F, 0, 0x04, 0xF0, 8, 0, 0, 0,
                            0,    0, 0x11, 0xF0, 0,  0, 0, 0};
    // The chart must follow its OBJ record directly, since a chart substream in any other place in
    // a sheet is refused.
    return Concat({Bof(0x0010), cells, Rec(BiffIds::MSODRAWING, drawing), obj, chart, Window2(), Eof()});
}

// The internal references: entry 0 is sheet 0 (Data), entry 1 sheet 1 (Other).
TBytes References(Word sheets) {
    // The first record has the number of sheets and the mark 0x0401, which says that the
    // references are to this workbook itself. The second has two entries, each with the index of
    // that record, 0, and a first and last sheet that are the same.
    TBytes supBook, externSheet;
    Append16(supBook, sheets);
    Append16(supBook, 0x0401);
    Append16(externSheet, 2);
    for (Word s : {0, 1}) {
        Append16(externSheet, 0);
        Append16(externSheet, s);
        Append16(externSheet, s);
    }
    return Concat({Rec(0x01AE, supBook), Rec(0x0017, externSheet)});
}

TDreChart* EmbeddedChart(TWorkSheet& ws) {
    // Returns the first chart found among the sheet's objects, or null when the sheet has no
    // object cache or no chart. The sheet keeps ownership, so the pointer is good only until the
    // workbook is replaced or the sheet deleted.
    const TOdrawObjCache* objects = ws.Drawing().Cache().ObjCache.get();
    for (int i = 0; objects && i < objects->Count(); ++i)
        if (auto* obj = dynamic_cast<DOzObj*>(objects->Items(i)->ObjectData.get()); obj && obj->Chart)
            return obj->Chart.get();
    return nullptr;
}

// Data holds 1..5 in A1:A5 and a chart of its own; Other a chart of Data's cells; then a chart
// sheet. Every chart links Data!A2, Data!A2:A5, Other!A6 and nothing; Other!B1 is =Data!A2.
struct TLinked {
    std::unique_ptr<TWorkbook> Book;
    TLinked() {
        const TBytes chart = Chart({Ref3d(0, 1, 0), Area3d(0, 1, 4, 0, 0), Ref3d(1, 5, 0), {}});
        TBytes data;
        for (Word r = 0; r < 5; ++r) AppendBytes(data, Number(r, 0, r + 1));
        Book = Load(Concat({Globals({"Data", "Other", "Chart"}, References(3)), SheetWithChart(chart, data),
                            SheetWithChart(chart), chart}));
        // The formula is set after loading because its text names a sheet, which can be resolved
        // only when the workbook has all its sheets.
        Book->GetWorkSheets(1)->Cells().SetFormula(0, 1, u"=Data!A2");
    }
    // The charts: the chart sheet, the one on Data, the one on Other.
    std::vector<TDreChart*> Charts() const {
        return {dynamic_cast<TDreChart*>(Book->Sheets().GetItems(2)), EmbeddedChart(*Book->GetWorkSheets(0)),
                EmbeddedChart(*Book->GetWorkSheets(1))};
    }
};

}  // namespace

// A chart's series links name cells as the cell formulas do: both follow rows and columns
// inserted or deleted on the sheet they name, wherever the chart stands.
TEST(WorkbookModel, ChartLinksFollowTheCellsTheyName) {
    // Cell, Range and Other are the expected tokens of links 0, 1 and 2, and Formula is the
    // expected text of the cell that names the same place as link 0. Deleting row 1 turns the link
    // to A2 into its error form but only shortens A2:A5 from rows 1-4 to rows 1-3.
    struct TCase {
        const char* Name;
        std::function<void(TWorkbook&)> Edit;
        TBytes Cell, Range, Other;
        std::string Formula;
    } cases[] = {
        {"row above deleted", [](TWorkbook& b) { b.DeleteRowsAndCols(0, 0, 1, 0, 0); }, Ref3d(0, 0, 0),
         Area3d(0, 0, 3, 0, 0), Ref3d(1, 5, 0), "='Data'!A1"},
        {"row of the cell deleted", [](TWorkbook& b) { b.DeleteRowsAndCols(0, 1, 1, 0, 0); }, Ref3d(0, 1, 0, 0x3C),
         Area3d(0, 1, 3, 0, 0), Ref3d(1, 5, 0), "=#REF!"},
        {"rows below deleted", [](TWorkbook& b) { b.DeleteRowsAndCols(0, 2, 2, 0, 0); }, Ref3d(0, 1, 0),
         Area3d(0, 1, 2, 0, 0), Ref3d(1, 5, 0), "='Data'!A2"},
        {"two copies of row 1 inserted", [](TWorkbook& b) { b.InsertAndCopyRowsAndCols(0, 0, 0, 0, 2, 0, 0, 0, 0); },
         Ref3d(0, 3, 0), Area3d(0, 3, 6, 0, 0), Ref3d(1, 5, 0), "='Data'!A4"},
        {"column inserted before", [](TWorkbook& b) { b.InsertAndCopyRowsAndCols(0, 0, 0, 0, 0, 0, 0, 0, 1); },
         Ref3d(0, 1, 1), Area3d(0, 1, 4, 1, 1), Ref3d(1, 5, 0), "='Data'!B2"},
        {"column of the cells deleted", [](TWorkbook& b) { b.DeleteRowsAndCols(0, 0, 0, 0, 1); },
         Ref3d(0, 1, 0, 0x3C), Area3d(0, 1, 4, 0, 0, 0x3D), Ref3d(1, 5, 0), "=#REF!"},
        {"rows of another sheet deleted", [](TWorkbook& b) { b.DeleteRowsAndCols(1, 2, 2, 0, 0); }, Ref3d(0, 1, 0),
         Area3d(0, 1, 4, 0, 0), Ref3d(1, 3, 0), "='Data'!A2"},
    };
    for (const TCase& c : cases) {
        TLinked wb;
        c.Edit(*wb.Book);
        // The first round checks the edited workbook in memory, the second the same workbook after
        // it was saved and loaded.
        for (int round = 0; round < 2; ++round) {
            // The charts are fetched anew in each round, since the reload at the end of a round
            // destroys the workbook that owned the earlier ones.
            const std::vector<TDreChart*> charts = wb.Charts();
            for (std::size_t k = 0; k < charts.size(); ++k) {
                ASSERT_NE(charts[k], nullptr) << c.Name << " chart " << k;
                const TChartRecordList& r = charts[k]->Records();
                ASSERT_EQ(r.AICount(), 4) << c.Name << " chart " << k;
                EXPECT_EQ(TokensOf(r.AI(0)), c.Cell) << c.Name << " chart " << k << " round " << round;
                EXPECT_EQ(TokensOf(r.AI(1)), c.Range) << c.Name << " chart " << k << " round " << round;
                EXPECT_EQ(TokensOf(r.AI(2)), c.Other) << c.Name << " chart " << k << " round " << round;
                EXPECT_TRUE(TokensOf(r.AI(3)).empty()) << c.Name << " chart " << k;
            }
            EXPECT_EQ(formulatest::U8(wb.Book->GetWorkSheets(1)->Cells().GetFormula(0, 1)), c.Formula) << c.Name;
            // What is saved reads back the same.
            wb.Book = Load(Save(*wb.Book));
        }
    }
}

// A copy of a sheet: its charts name the copy's cells where they named the sheet's own, and
// a copied chart sheet keeps its links.
TEST(WorkbookModel, CopiedSheetsChartsNameTheCopy) {
    TLinked wb;
    // Data is copied to the end, index 3, and then the chart sheet to index 4. Adding at the end
    // leaves the indexes of the three original sheets unchanged.
    wb.Book->InsertSheets(0, 3, 1);
    wb.Book->InsertSheets(2, 4, 1);
    TWorkbook& b = *wb.Book;
    ASSERT_EQ(b.SheetCount(), 5);
    const TChartRecordList& copied = EmbeddedChart(*b.GetWorkSheets(3))->Records();
    const TBytes link = TokensOf(copied.AI(0));
    ASSERT_EQ(link.size(), 7u);
    // The copy's link cannot use entry 0, which names Data. It must carry an entry that leads to
    // sheet 3, so the check goes through the reference table instead of expecting a fixed number.
    EXPECT_EQ(b.Globals().References().GetSheet(le::Load16(&link[1])), 3);
    // A link to another sheet does not follow the copy: it still names Other through entry 1.
    EXPECT_EQ(TokensOf(copied.AI(2)), Ref3d(1, 5, 0));
    auto* sheetCopy = dynamic_cast<TDreChart*>(b.Sheets().GetItems(4));
    ASSERT_NE(sheetCopy, nullptr);
    EXPECT_EQ(TokensOf(sheetCopy->Records().AI(0)), Ref3d(0, 1, 0));
    // Copying works on the copy's records only; the link of the original chart still names Data.
    EXPECT_EQ(TokensOf(EmbeddedChart(*b.GetWorkSheets(0))->Records().AI(0)), Ref3d(0, 1, 0));
}

namespace {

// A NAME record: name, the sheet word (0: the workbook's, else the sheet + 1), the tokens.
TBytes NameRec(const std::string& name, Word sheet, const TBytes& tokens) {
    // The fixed part is 14 bytes with the name's length and the token length in it, then an option
    // byte, the name and its tokens. The name's length is one byte, so it must be below 256.
    TBytes b{0, 0, 0, Byte(name.size())};
    Append16(b, unsigned(tokens.size()));
    Append16(b, 0);
    Append16(b, sheet);
    AppendBytes(b, {0, 0, 0, 0, 0});
    b.insert(b.end(), name.begin(), name.end());
    AppendBytes(b, tokens);
    return Rec(BiffIds::NAME, b);
}

TBytes NameToken(Word index) {
    // The index counts names from 1 in the order of their records. The two bytes after it are
    // unused.
    TBytes t{0x23};
    Append16(t, index);
    Append16(t, 0);
    return t;
}

}  // namespace

// Charts whose series name defined names: when a sheet with a name of its own goes (Gone,
// holding Aloc, the first name), each chart names the names it named at their new indexes,
// and one naming Aloc reads #REF!, on a chart sheet and embedded in a worksheet alike.
TEST(WorkbookModel, ChartLinksKeepTheirNamesWhenSheetsGo) {
    // Aloc belongs to sheet index 0, written as 1, and its record comes first. When it goes, the
    // other two names move from 2 and 3 to 1 and 2, so every token that carries an index has to be
    // rewritten.
    const TBytes names = Concat({NameRec("Aloc", 1, {0x1E, 1, 0}), NameRec("Bloc", 0, {0x1E, 2, 0}),
                                 NameRec("Cloc", 0, {0x1E, 3, 0})});
    const TBytes chart = Chart({NameToken(2), NameToken(1), NameToken(3), {}});
    TBytes data;
    for (Word r = 0; r < 3; ++r) AppendBytes(data, Number(r, 0, r + 1));
    auto book = Load(Concat({Globals({"Gone", "Data", "Chart"}, Concat({References(3), names})), Sheet(data),
                             SheetWithChart(chart, data), chart}));
    // The error token is five bytes, as long as the name token it replaces, so the length stored
    // in the AI record stays right.
    const TBytes refErr{0x2A, 0, 0, 0, 0};
    struct TCase {
        const char* Edit;
        std::function<void(TWorkbook&)> Apply;
        int Data, ChartSheet;  // where they stand afterwards
        TBytes B, A, C;        // the links to Bloc, Aloc and Cloc
    } const cases[] = {
        {"none", [](TWorkbook&) {}, 1, 2, NameToken(2), NameToken(1), NameToken(3)},
        {"Gone deleted", [](TWorkbook& b) { b.DeleteSheets(0, 1); }, 0, 1, NameToken(1), refErr, NameToken(2)},
    };
    for (const TCase& c : cases) {
        // Each case works on its own workbook, made by saving and loading the shared one, so the
        // deletion does not reach the next case.
        auto wb = Load(Save(*book));
        c.Apply(*wb);
        for (int round = 0; round < 2; ++round) {
            // The case without an edit keeps Data at index 1 and all three names. After the
            // deletion Data is at 0 and Aloc is gone with its sheet.
            ASSERT_EQ(wb->Globals().Names().Count(), c.Data == 1 ? 3 : 2) << c.Edit;
            const TDreChart* charts[] = {dynamic_cast<TDreChart*>(wb->Sheets().GetItems(c.ChartSheet)),
                                         EmbeddedChart(*wb->GetWorkSheets(c.Data))};
            for (const TDreChart* ch : charts) {
                ASSERT_NE(ch, nullptr) << c.Edit;
                const TChartRecordList& r = const_cast<TDreChart*>(ch)->Records();
                ASSERT_EQ(r.AICount(), 4) << c.Edit;
                EXPECT_EQ(TokensOf(r.AI(0)), c.B) << c.Edit << " round " << round;
                EXPECT_EQ(TokensOf(r.AI(1)), c.A) << c.Edit << " round " << round;
                EXPECT_EQ(TokensOf(r.AI(2)), c.C) << c.Edit << " round " << round;
                EXPECT_TRUE(TokensOf(r.AI(3)).empty()) << c.Edit;
            }
            wb = Load(Save(*wb));
        }
    }
}

// A chart copied with its cells moves every link by the offsets, fixed or not; a link pushed
// off the sheet becomes an error.
TEST(WorkbookModel, CopiedChartLinksMoveByTheOffsets) {
    // The start is A2 and A2:A5, rows 1 and 1-4 in column 0. Moving by 3 rows gives 4 and 4-7, and
    // by 255 columns gives the last valid column. Moving by -2 takes row 1 to -1, so both become
    // errors; the range is then expected with its first row still 1 and its last row already at 4
    // - 2 = 2.
    struct TCase {
        Integer Rows, Cols;
        TBytes Cell, Range;
    } cases[] = {
        {3, 2, Ref3d(0, 4, 2), Area3d(0, 4, 7, 2, 2)},
        {-1, 0, Ref3d(0, 0, 0), Area3d(0, 0, 3, 0, 0)},
        {-2, 0, Ref3d(0, 1, 0, 0x3C), Area3d(0, 1, 2, 0, 0, 0x3D)},
        {0, 255, Ref3d(0, 1, 255), Area3d(0, 1, 4, 255, 255)},
        {0, -1, Ref3d(0, 1, 0, 0x3C), Area3d(0, 1, 4, 0, 0, 0x3D)},
    };
    for (const TCase& c : cases) {
        TLinked wb;
        TDreChart* chart = wb.Charts()[0];
        chart->ArrangeCopyRowsAndCols(c.Rows, c.Cols);
        EXPECT_EQ(TokensOf(chart->Records().AI(0)), c.Cell) << c.Rows << "," << c.Cols;
        EXPECT_EQ(TokensOf(chart->Records().AI(1)), c.Range) << c.Rows << "," << c.Cols;
        EXPECT_TRUE(TokensOf(chart->Records().AI(3)).empty());
    }
}

// A link the walk cannot move refuses the whole edit before anything changes, wherever the
// chart stands.
TEST(WorkbookModel, ChartLinkThatCannotMoveRefusesTheEdit) {
    // The first link can be moved and the second, with token 0x26, cannot. This order matters: an
    // edit that changed links one by one would already have moved the first before it met the
    // second.
    const TBytes bad = Chart({Ref3d(0, 1, 0), {0x26, 0, 0, 0, 0, 0, 0}});
    const TBytes good = Chart({Ref3d(0, 1, 0)});
    TBytes data;
    for (Word r = 0; r < 5; ++r) AppendBytes(data, Number(r, 0, r + 1));
    const std::string refused = "Error in Chart formula. Token Id: 0x26";
    struct TCase {
        const char* Name;
        TBytes Stream;
        Integer Sheet;  // where the chart that cannot move stands
    } cases[] = {
        {"chart sheet",
         Concat({Globals({"Data", "Other", "Chart"}, References(3)), SheetWithChart(good, data), SheetWithChart(good), bad}),
         2},
        {"chart on the sheet", Concat({Globals({"Data", "Other"}, References(2)), SheetWithChart(bad, data), SheetWithChart(good)}),
         0},
        {"chart on another sheet",
         Concat({Globals({"Data", "Other"}, References(2)), SheetWithChart(good, data), SheetWithChart(bad)}), 1},
    };
    for (const TCase& c : cases) {
        auto wb = Load(c.Stream);
        wb->GetWorkSheets(1)->Cells().SetFormula(0, 1, u"=Data!A2");
        // The saved bytes are the measure of an unchanged workbook, and each refused edit is
        // compared with them. That covers cells, formulas and all charts at once.
        const TBytes before = Save(*wb);
        EXPECT_EQ(MessageOf([&] { wb->DeleteRowsAndCols(0, 0, 1, 0, 0); }), refused) << c.Name;
        EXPECT_TRUE(Save(*wb) == before) << c.Name;
        EXPECT_EQ(MessageOf([&] { wb->InsertAndCopyRowsAndCols(0, 0, 0, 0, 1, 0, 0, 0, 0); }), refused) << c.Name;
        EXPECT_TRUE(Save(*wb) == before) << c.Name;
        // The sheet copied is the one that has the failing chart, so the refusal must also come
        // before the new sheet is added.
        EXPECT_EQ(MessageOf([&] { wb->InsertSheets(c.Sheet, 0, 1); }), refused) << c.Name;
        EXPECT_TRUE(Save(*wb) == before) << c.Name;
        // The chart alone: the same message, and its links as they were.
        TDreChart* chart = c.Sheet == 2 ? dynamic_cast<TDreChart*>(wb->Sheets().GetItems(2))
                                        : EmbeddedChart(*wb->GetWorkSheets(c.Sheet));
        ASSERT_NE(chart, nullptr) << c.Name;
        EXPECT_EQ(MessageOf([&] { chart->ArrangeCopyRowsAndCols(1, 0); }), refused) << c.Name;
        // The good first link is still at row 1, so the chart checks all its links before it moves
        // any of them.
        EXPECT_EQ(TokensOf(chart->Records().AI(0)), Ref3d(0, 1, 0)) << c.Name;
    }
}

// The chart list tells each chart and saves each in order.
TEST(WorkbookModel, ChartListPassesEditsToEachChart) {
    TWorkbookGlobals globals;
    TChartList list;
    const TBytes streams[] = {Chart({Ref3d(0, 1, 0)}), Chart({Area3d(0, 2, 3, 0, 0), Ref3d(1, 5, 0)})};
    for (const TBytes& bytes : streams) {
        auto s = StreamOf(bytes);
        // The BOF is read here first, because the chart's loader takes it as a parsed record and
        // goes on with the record after it.
        std::unique_ptr<TBaseRecord> bof = Next(s.get());
        auto chart = std::make_unique<TDreChart>(&globals);
        chart->LoadFromStream(s.get(), std::unique_ptr<TBOFRecord>(static_cast<TBOFRecord*>(bof.release())),
                              &globals.SST());
        // The list takes over the chart, so the pointer is released to it.
        list.Add(chart.release());
    }
    // The edit is on sheet 0, and the charts count as standing on sheet 2. GetSheet gives back the
    // entry number itself, which makes entry 0 sheet 0 and entry 1 sheet 1 without a reference
    // table.
    TSheetInfo info;
    info.InsertSheet = 0;
    info.FormulaSheet = 2;
    info.GetSheet = [](Word xti) { return Integer(xti); };
    // Inserts four rows before row 1. Row 1 becomes 5 and rows 2-3 become 6-7, while the link to
    // sheet 1 stays at row 5 although that row is also below the insertion.
    list.ArrangeInsertRowsAndCols(1, 4, 0, 0, info);
    EXPECT_EQ(TokensOf(list.Items(0)->Records().AI(0)), Ref3d(0, 5, 0));
    EXPECT_EQ(TokensOf(list.Items(1)->Records().AI(0)), Area3d(0, 6, 7, 0, 0));
    EXPECT_EQ(TokensOf(list.Items(1)->Records().AI(1)), Ref3d(1, 5, 0));
    TMemoryStream out;
    list.SaveToStream(&out);
    const TBytes expected = Concat({Chart({Ref3d(0, 5, 0)}), Chart({Area3d(0, 6, 7, 0, 0), Ref3d(1, 5, 0)})});
    EXPECT_TRUE(out.Bytes() == expected);
}

// ---- Code names -----------------------------------------------------------------------------
namespace {

TBytes CodeName(const char* name) {
    TBytes b;
    Append16(b, unsigned(std::strlen(name)));
    b.push_back(0);
    for (const char* p = name; *p; ++p) b.push_back(Byte(*p));
    return Rec(BiffIds::CODENAME, b);
}

}  // namespace

// With a macro project every sheet is saved with a code name: its own, or one made from its
// sheet name that no other code name of the workbook has, in any case.
TEST(WorkbookModel, SheetsOfAMacroWorkbookGetCodeNames) {
    // An empty code name means that the sheet has none, and an empty expected name that none is
    // written. Where a name is taken, the number at its end is raised until one is free: S9 gives
    // S10, S99 gives S100, and T007 gives T8 without its zeros. A name with no number at its end
    // starts at 1, as Data gives Data1. The number may have more digits than a 64-bit integer can
    // hold.
    struct TCase {
        const char* Name;
        bool Macros;
        const char* Workbook;  // the workbook's own code name
        std::vector<std::pair<const char*, const char*>> Sheets;  // name, code name or none
        std::vector<WideString> Expected;                         // none: not written
    } cases[] = {
        {"no macro project", false, "", {{"Sheet1", ""}, {"Sheet2", ""}}, {u"", u""}},
        {"two sheets without", true, "", {{"Sheet1", ""}, {"Sheet2", ""}}, {u"Sheet1", u"Sheet2"}},
        {"two sheets with", true, "", {{"Sheet1", "Foo"}, {"Sheet2", "Bar"}}, {u"Foo", u"Bar"}},
        {"taken in another case", true, "", {{"A", "SHEET1"}, {"Sheet1", ""}}, {u"SHEET1", u"Sheet2"}},
        {"taken by a later sheet", true, "", {{"Data", ""}, {"B", "data"}}, {u"Data1", u"data"}},
        {"taken by the workbook", true, "ThisWorkbook", {{"ThisWorkbook", ""}}, {u"ThisWorkbook1"}},
        {"taken by a name given now", true, "", {{"Data", ""}, {"data", ""}}, {u"Data", u"data1"}},
        {"digits not at the end", true, "", {{"Sheet1", ""}, {"Sheet1x", ""}, {"Sheet10", ""}},
         {u"Sheet1", u"Sheet1x", u"Sheet10"}},
        {"number raised", true, "",
         {{"A", "S9"}, {"S9", ""}, {"S99", ""}, {"T007", ""}, {"D", "S99"}, {"E", "t007"}},
         {u"S9", u"S10", u"S100", u"T8", u"S99", u"t007"}},
        {"number past 64 bits", true, "", {{"A", "N99999999999999999999"}, {"N99999999999999999999", ""}},
         {u"N99999999999999999999", u"N100000000000000000000"}},
    };
    for (const TCase& c : cases) {
        std::vector<const char*> names;
        TBytes sheets;
        for (const auto& [name, code] : c.Sheets) {
            names.push_back(name);
            // The code name is put in only when the case has one, so the loader sees sheets with
            // and without the record side by side.
            AppendBytes(sheets, Sheet(*code ? CodeName(code) : TBytes{}));
        }
        // An empty OBPROJ record in the globals is what marks the workbook as having a macro
        // project. The workbook's own code name follows it and also counts as taken.
        TBytes more = c.Macros ? Rec(BiffIds::OBPROJ, {}) : TBytes{};
        if (*c.Workbook) AppendBytes(more, CodeName(c.Workbook));
        auto wb = Load(Concat({Globals(names, more), sheets}));
        const TBytes saved = Save(*wb);
        // Counts the sheets expected to have a code name; the workbook's own record is added in
        // the check below because it has the same id. This catches a sheet that writes its name
        // twice.
        const auto given = std::count_if(c.Expected.begin(), c.Expected.end(), [](const WideString& e) { return !e.empty(); });
        EXPECT_EQ(CountRecords(saved, BiffIds::CODENAME), given + (*c.Workbook ? 1 : 0)) << c.Name;
        // The names are read from a reload and not from the first workbook, so the test sees what
        // was really written.
        auto again = Load(saved);
        for (std::size_t i = 0; i < c.Expected.size(); ++i)
            EXPECT_TRUE(again->Sheets().GetItems(int(i))->GetCodeName() == c.Expected[i]) << c.Name << " sheet " << i;
        // Saving again changes nothing.
        EXPECT_TRUE(Save(*again) == saved) << c.Name;
    }
}
