// Text cells that hold their own text with formatting runs (RSTRING, as gnumeric writes them)
// among cells that name a string of the shared table: every text cell of the workbook reads
// as python3-xlrd reads it, whatever the order of the two kinds across the sheets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "FormulaTestUtil.h"
#include "WorkbookTestUtil.h"
#include "spreadsheet/DarAvodExcel.h"
#include "spreadsheet/UBiffSST.h"

using namespace bifftest;
using formulatest::U8;

namespace {

// xlrd_dump.py's lines of the file's text cells and their runs ("C" lines of kind T, "R").
std::vector<std::string> XlrdTexts(const std::string& file) {
    const zvtest::TRun r = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlrd_dump.py '" +
                                              file + "' --runs 2>&1");
    EXPECT_EQ(r.Status, 0) << r.Output;
    std::vector<std::string> texts;
    for (const std::string& line : Lines(r.Output)) {
        std::vector<std::string> f;
        for (std::size_t at = 0;;) {
            const std::size_t tab = line.find('\t', at);
            f.push_back(line.substr(at, tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        if ((f[0] == "C" && f.size() == 6 && f[4] == "T") || f[0] == "R") texts.push_back(line);
    }
    return texts;
}

// The same lines as the engine reads the cells xlrd names: each cell's text, and its runs.
std::vector<std::string> EngineTexts(TWorkbook& wb, const std::vector<std::string>& xlrd) {
    std::vector<std::string> texts;
    for (const std::string& line : xlrd) {
        int sheet = -1, row = -1, col = -1;
        std::sscanf(line.c_str() + 2, "%d\t%d\t%d", &sheet, &row, &col);
        const std::string cell = std::to_string(sheet) + "\t" + std::to_string(row) + "\t" + std::to_string(col);
        TRTFRunList runs;
        TBiffCellValue v;
        wb.GetWorkSheets(sheet)->Cells().GetValueX2(row, col, runs, v);
        if (line[0] == 'C') {
            texts.push_back("C\t" + cell + "\tT\t" + U8(VarToWideStr(v.Value)));
        } else {
            std::string r = "R\t" + cell + "\t";
            for (std::size_t i = 0; i < runs.size(); ++i)
                r += (i ? " " : "") + std::to_string(runs[i].FirstChar) + ":" + std::to_string(runs[i].FontIndex);
            texts.push_back(r);
        }
    }
    return texts;
}

// Loads the workbook stream and holds it with the file's other streams.
struct TLoadedBook {
    TOpened File;
    TWorkbook Book;
    explicit TLoadedBook(const std::string& file) {
        Open(file, File);
        Book.LoadFromStream(&File.Workbook);
    }
};

// Both readings line by line: how many lines differ, with the first few of them.
void ExpectSameTexts(const std::vector<std::string>& engine, const std::vector<std::string>& xlrd) {
    ASSERT_EQ(engine.size(), xlrd.size());
    int wrong = 0;
    std::string shown;
    for (std::size_t i = 0; i < xlrd.size(); ++i)
        if (engine[i] != xlrd[i] && ++wrong <= 3) shown += "\n  engine: " + engine[i].substr(0, 80) + "\n  xlrd:   " + xlrd[i].substr(0, 80);
    EXPECT_EQ(wrong, 0) << "of " << xlrd.size() << " lines" << shown;
}

void ExpectEngineReadsAsXlrd(const std::string& file, std::size_t atLeast) {
    const std::vector<std::string> xlrd = XlrdTexts(file);
    ASSERT_GE(xlrd.size(), atLeast);
    TLoadedBook loaded(file);
    ExpectSameTexts(EngineTexts(loaded.Book, xlrd), xlrd);
}

int RecordsOfId(const TBytes& bytes, Word id) {
    int n = 0;
    for (std::size_t pos = 0; pos + 4 <= bytes.size(); pos += 4 + le::Load16(&bytes[pos + 2]))
        if (le::Load16(&bytes[pos]) == id) ++n;
    return n;
}

}  // namespace

// gnumeric's file: three sheets with rich cells in different patterns. Read, and read again
// after a save (where each rich cell has become a cell of the shared table).
TEST(RichTextCells, GnumericsSheetsReadAsXlrdReadsThemAndSurviveASave) {
    for (const char* fixture : {"gnm_rich_sheets.xls", "gnm_rich.xls"}) {
        SCOPED_TRACE(fixture);
        const std::string file = Fixture(fixture);
        TLoadedBook loaded(file);
        ASSERT_GT(RecordsOfId(TBytes(loaded.File.Workbook.Bytes()), BiffIds::RSTRING), 0);
        const std::vector<std::string> xlrd = XlrdTexts(file);
        ExpectSameTexts(EngineTexts(loaded.Book, xlrd), xlrd);

        zvtest::TTempDir dir;
        WriteFile(dir.File("saved.xls"), loaded.File.Others, SaveChecked(loaded.Book));
        ExpectSameTexts(XlrdTexts(dir.File("saved.xls")), xlrd);
        ExpectEngineReadsAsXlrd(dir.File("saved.xls"), xlrd.size());
    }
}

namespace {

// The workbook stream with the LABELSST cells that pick chooses (by their count from 0 over
// the whole stream) turned into RSTRING cells of the text that text gives, with one run;
// the BOUNDSHEET offsets follow the sheets. The old strings stay in the table unused.
TBytes WithRichCells(const TBytes& in, const std::function<bool(int)>& pick,
                     const std::function<WideString(int)>& text) {
    TBytes out;
    int label = 0;
    for (std::size_t pos = 0; pos + 4 <= in.size();) {
        const Word id = le::Load16(&in[pos]);
        const std::size_t size = le::Load16(&in[pos + 2]);
        if (id == BiffIds::LABELSST && size == 10 && pick(label)) {
            const WideString t = text(label);
            TBytes body(in.begin() + std::ptrdiff_t(pos + 4), in.begin() + std::ptrdiff_t(pos + 10));
            Append16(body, unsigned(t.size()));
            body.push_back(1);
            AppendBytes(body, Utf16(t));
            Append16(body, 1);  // one run: from the second character, font 1
            Append16(body, 1);
            Append16(body, 1);
            AppendBytes(out, Rec(BiffIds::RSTRING, body));
        } else {
            out.insert(out.end(), in.begin() + std::ptrdiff_t(pos), in.begin() + std::ptrdiff_t(pos + 4 + size));
        }
        if (id == BiffIds::LABELSST) ++label;
        pos += 4 + size;
    }
    const std::vector<Int64> starts = SectionStarts(out);
    std::size_t sheet = 1;
    for (std::size_t pos = 0; pos + 4 <= out.size() && sheet < starts.size(); pos += 4 + le::Load16(&out[pos + 2]))
        if (le::Load16(&out[pos]) == BiffIds::BOUNDSHEET) le::Store32(&out[pos + 4], Cardinal(starts[sheet++]));
    return out;
}

}  // namespace

// Workbooks of other writers with some of their text cells made rich cells: short texts that
// sort before most of the table, long ones, Hangul ones and texts the table already holds,
// at the start, in runs, scattered and at the end, over one sheet and over three.
TEST(RichTextCells, RichCellsAmongTableCellsInManyOrdersReadAsXlrdReadsThem) {
    const auto shortText = [](int k) { return u"r" + cp949::ToWide(std::to_string(k)); };
    const auto hangul = [](int k) { return u"굵은 글씨 " + cp949::ToWide(std::to_string(k)) + u" 번째 칸"; };
    const auto known = [](int k) { return k % 2 ? WideString(u"text-00001") : WideString(u"재학"); };
    struct TCase {
        const char* Fixture;
        const char* Pattern;
        std::function<bool(int)> Pick;
        std::function<WideString(int)> Text;
    } const cases[] = {
        {"xlwt_long_sst.xls", "first", [](int k) { return k == 0; }, shortText},
        {"xlwt_long_sst.xls", "every 7th", [](int k) { return k % 7 == 3; }, shortText},
        {"xlwt_long_sst.xls", "a run", [](int k) { return k >= 100 && k < 140; }, hangul},
        {"xlwt_long_sst.xls", "the last", [](int k) { return k == 1202; }, hangul},
        {"xlwt_long_sst.xls", "every 3rd, known texts", [](int k) { return k % 3 == 0; }, known},
        {"xlwt_korean.xls", "every other", [](int k) { return k % 2 == 1; }, shortText},
        {"xlwt_korean.xls", "one on each sheet", [](int k) { return k == 2 || k == 20; }, hangul},
        {"lo_rows.xls", "every 5th", [](int k) { return k % 5 == 0; }, hangul},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Fixture) + ", " + c.Pattern);
        TOpened o;
        Open(Fixture(c.Fixture), o);
        const TBytes rich = WithRichCells(o.Workbook.Bytes(), c.Pick, c.Text);
        ASSERT_GT(RecordsOfId(rich, BiffIds::RSTRING), 0);
        zvtest::TTempDir dir;
        WriteFile(dir.File("rich.xls"), o.Others, rich);
        ExpectEngineReadsAsXlrd(dir.File("rich.xls"), 10);
    }
}

// The table while a file is read: a text a cell brings along goes after the file's strings
// (once, however many cells bring it), so that every index the file's cells hold still
// names its string; such a text is no string of the file for those cells.
TEST(SST, TextsAddedWhileReadingGoAfterTheFilesStrings) {
    TBytes body;
    Append32(body, 4);
    Append32(body, 4);
    for (const char* s : {"dd", "a", "ccc", "bb"}) {
        Append16(body, unsigned(std::strlen(s)));
        body.push_back(0);
        for (const char* p = s; *p; ++p) body.push_back(Byte(*p));
    }
    auto record = Make(BiffIds::SST, body);
    TSST table;
    table.Load(static_cast<TSSTRecord*>(record.get()));
    const WideString file[] = {u"dd", u"a", u"ccc", u"bb"};
    struct TCase {
        const char16_t* Text;
        int Position;
    } const added[] = {{u"0", 4}, {u"eeeee", 5}, {u"a", 1}, {u"0", 4}, {u"bb", 3}};
    for (const TCase& c : added) EXPECT_EQ(table.AddString(c.Text, {}), c.Position) << U8(c.Text);
    ASSERT_EQ(table.Count(), 6);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(U8(table.EntryText(table.GetItems(i))), U8(file[i])) << i;
    EXPECT_EQ(table.Refs(table.GetItems(4)), 2u);

    // A cell of the file may name the file's strings only.
    const auto cellNaming = [](Byte index) { return Make(BiffIds::LABELSST, TBytes{0, 0, 0, 0, 0, 0, index, 0, 0, 0}); };
    auto third = cellNaming(2);
    static_cast<TLabelSSTRecord&>(*third).AttachToSST(&table);
    EXPECT_EQ(U8(static_cast<TLabelSSTRecord&>(*third).GetAsString()), "ccc");
    auto added1 = cellNaming(4);
    EXPECT_THROW(static_cast<TLabelSSTRecord&>(*added1).AttachToSST(&table), EWorkbookException);

    // Sorted, the table finds its texts again and adds new ones in order.
    table.Sort();
    const int at = table.AddString(u"a", {});
    EXPECT_EQ(U8(table.EntryText(table.GetItems(at))), "a");
    EXPECT_EQ(table.Count(), 6);
    table.AddString(u"ff", {});
    ASSERT_EQ(table.Count(), 7);
    for (int i = 0; i < table.Count(); ++i) {
        int position = -1;
        EXPECT_TRUE(table.Find(table.GetItems(i), position));
        EXPECT_EQ(position, i);
    }
}

namespace {

// A text of a cell with bold character ranges [first, last).
struct TRichText {
    WideString Text;
    std::vector<std::pair<int, int>> Bold;
};

// gnumeric's own file of one sheet with the texts down column A. Its markup counts bytes of
// the UTF-8 text.
std::string GnumericFile(const std::vector<TRichText>& cells) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">"
        "<gnm:SheetNameIndex><gnm:SheetName>Long</gnm:SheetName></gnm:SheetNameIndex><gnm:Sheets><gnm:Sheet>"
        "<gnm:Name>Long</gnm:Name><gnm:MaxCol>0</gnm:MaxCol><gnm:MaxRow>" +
        std::to_string(cells.size() - 1) + "</gnm:MaxRow><gnm:Cells>";
    for (std::size_t r = 0; r < cells.size(); ++r) {
        const TRichText& c = cells[r];
        std::string markup;
        for (const auto& [first, last] : c.Bold)
            markup += "[bold=1:" + std::to_string(Utf8(c.Text.substr(0, std::size_t(first))).size()) + ":" +
                      std::to_string(Utf8(c.Text.substr(0, std::size_t(last))).size()) + "]";
        xml += "<gnm:Cell Row=\"" + std::to_string(r) + "\" Col=\"0\" ValueType=\"60\" ValueFormat=\"@" + markup +
               "\">" + Utf8(c.Text) + "</gnm:Cell>";
    }
    return xml + "</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n";
}

}  // namespace

// Texts too long for one record, as gnumeric's ssconvert writes them: RSTRING records cut
// into CONTINUE records where the record is full, inside a character, without an option
// byte for the characters that go on. Each reads whole with its runs, and a save (which
// makes them strings of the table) is read by python3-xlrd as the engine read the original.
TEST(RichTextCells, GnumericsTextsLongerThanARecordReadWholeWithTheirRuns) {
    if (::access("/usr/bin/ssconvert", X_OK) != 0) GTEST_SKIP() << "ssconvert is not installed";
    const auto text = [](int length, char16_t first, int letters) {
        WideString t;
        for (int k = 0; k < length; ++k) t += char16_t(first + (k * 7) % letters);
        return t;
    };
    const std::vector<TRichText> cells = {
        // 16-bit characters, cut inside the 4,108th; a bold range across the cut.
        {text(4200, u'\uAC00', 11172), {{3, 9}, {4100, 4150}}},
        // 8-bit characters, cut after the 8,215th.
        {text(8400, u'a', 26), {{100, 200}, {8300, 8310}}},
        // The text ends just before the cut, which splits the run count.
        {text(8214, u'A', 26), {{5, 6}, {8000, 8100}}},
        {u"짧은 글", {{0, 2}}},
    };
    TTempDir dir;
    const std::string xls = dir.File("gnm_long.xls");
    ASSERT_TRUE(zvtest::WriteFileBytes(dir.File("long.gnumeric"), GnumericFile(cells)));
    const zvtest::TRun r = zvtest::RunCommand("/usr/bin/ssconvert -T Gnumeric_Excel:excel_biff8 " +
                                              ShellWord(dir.File("long.gnumeric")) + " " + ShellWord(xls) + " 2>&1");
    ASSERT_EQ(r.Status, 0) << r.Output;

    TLoadedBook loaded(xls);
    const TBytes original = TBytes(loaded.File.Workbook.Bytes());
    ASSERT_EQ(RecordsOfId(original, BiffIds::RSTRING), int(cells.size()));
    ASSERT_GE(RecordsOfId(original, BiffIds::CONTINUE), 3);
    TCells& sheet = loaded.Book.GetWorkSheets(0)->Cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        TRTFRunList runs;
        TBiffCellValue v;
        sheet.GetValueX2(int(i), 0, runs, v);
        const WideString read = VarToWideStr(v.Value);
        ASSERT_EQ(read.size(), cells[i].Text.size());
        std::size_t firstWrong = 0;
        while (firstWrong < read.size() && read[firstWrong] == cells[i].Text[firstWrong]) ++firstWrong;
        EXPECT_EQ(firstWrong, read.size()) << "the first character that differs";
        // A run at each end of a bold range; the bold font differs from the font after it.
        std::vector<int> edges, firsts;
        for (const auto& [first, last] : cells[i].Bold) {
            edges.push_back(first);
            if (last < int(cells[i].Text.size())) edges.push_back(last);
        }
        for (const TRTFRun& run : runs) firsts.push_back(run.FirstChar);
        EXPECT_EQ(firsts, edges);
        for (std::size_t k = 0; k + 1 < runs.size(); k += 2) EXPECT_NE(runs[k].FontIndex, runs[k + 1].FontIndex) << k;
    }

    WriteFile(dir.File("saved.xls"), loaded.File.Others, SaveChecked(loaded.Book));
    const std::vector<std::string> xlrd = XlrdTexts(dir.File("saved.xls"));
    ASSERT_EQ(xlrd.size(), 2 * cells.size());
    ExpectSameTexts(EngineTexts(loaded.Book, xlrd), xlrd);
    ExpectEngineReadsAsXlrd(dir.File("saved.xls"), xlrd.size());
}

// A damaged file: a text cell whose string index lies past the file's own strings, after
// rich cells whose texts the table holds behind those strings. The index names no string
// of the file, and the workbook is refused (before, the cell read a rich cell's text).
TEST(RichTextCells, ATextCellNamingAStringPastTheFilesOwnIsRefused) {
    TOpened o;
    Open(Fixture("gnm_rich_sheets.xls"), o);
    const TBytes bytes = TBytes(o.Workbook.Bytes());
    Cardinal strings = 0;
    std::size_t lastLabel = 0, rich = 0;
    for (std::size_t pos = 0; pos + 4 <= bytes.size(); pos += 4 + le::Load16(&bytes[pos + 2])) {
        const Word id = le::Load16(&bytes[pos]);
        if (id == BiffIds::SST) strings = le::Load32(&bytes[pos + 8]);
        if (id == BiffIds::RSTRING) ++rich;
        if (id == BiffIds::LABELSST && rich > 0) lastLabel = pos;
    }
    ASSERT_GT(strings, 0u);
    ASSERT_GT(rich, 2u);
    ASSERT_GT(lastLabel, 0u);
    struct TCase {
        Cardinal Index;
        bool Refused;
    } const cases[] = {{strings - 1, false}, {strings, true}, {strings + 1, true}, {0xFFFFFFFF, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.Index) + " of " + std::to_string(strings));
        TBytes damaged = bytes;
        le::Store32(&damaged[lastLabel + 4 + 6], c.Index);
        TWorkbook wb;
        auto stream = StreamOf(damaged);
        if (c.Refused) EXPECT_THROW(wb.LoadFromStream(stream.get()), EWorkbookException);
        else EXPECT_NO_THROW(wb.LoadFromStream(stream.get()));

        // The grid import refuses it too.
        TTempDir dir;
        WriteFile(dir.File("damaged.xls"), o.Others, damaged);
        ZIzeDavudaVeda grid(nullptr);
        TDarAvodExcelIO io(nullptr);
        io.SezIzeDavudaVeda(&grid);
        if (c.Refused) EXPECT_THROW(io.XLSImport(dir.File("damaged.xls")), EWorkbookException);
        else EXPECT_NO_THROW(io.XLSImport(dir.File("damaged.xls")));
    }
}
