// Text cells that hold their own text with formatting runs (RSTRING, as gnumeric writes them)
// among cells that name a string of the shared table: every text cell of the workbook reads
// as python3-xlrd reads it, whatever the order of the two kinds across the sheets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "FormulaTestUtil.h"
#include "WorkbookTestUtil.h"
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
