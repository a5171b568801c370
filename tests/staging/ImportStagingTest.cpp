// The import forms' sheet reading: which program reads the file and in what order, what the
// programs are told, and how the staging rows become fields.
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

#include "grid/DarAvod.h"
#include "platform/controls/ComCtrls.h"
#include "scores/ImportStaging.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/DarAvodExcel.h"
#include "tests/support/ControlsFixture.h"
#include "tests/support/PictureBombs.h"
#include "tests/support/ScriptedSpreadsheet.h"
#include "tests/support/TestSupport.h"

namespace {

using Rows = std::vector<std::vector<AnsiString>>;
using zvtest::TScriptedSpreadsheets;

// What the engine stand-in reads: the sheet of every file.
struct TEngine {
    Rows Sheet;
    std::vector<AnsiString> Files;
    void operator()(ZIzeDavudaVeda* g, const AnsiString& f) {
        Files.push_back(f);
        g->SetRowCountEx(int(Sheet.size()));
        g->SetColCountEx(Sheet.empty() ? 0 : int(Sheet[0].size()));
        for (size_t r = 0; r < Sheet.size(); ++r)
            for (size_t c = 0; c < Sheet[r].size(); ++c) g->SetCellEx(int(c), int(r), Sheet[r][c]);
    }
};

std::vector<std::vector<Variant>> SheetOf(const Rows& rows) {
    std::vector<std::vector<Variant>> out;
    for (const auto& r : rows) out.emplace_back(r.begin(), r.end());
    return out;
}

class Staging : public ControlsTest {
protected:
    // Reads the file; the lines' fields (slots 1..Count) as the filter saw them.
    Rows Read(TImportStaging s, const AnsiString& file = "C:\\neistext\\a.xls") {
        s.Grid = &grid;
        s.ReadWorkbook = [this](ZIzeDavudaVeda* g, const AnsiString& f) { engine(g, f); };
        Rows lines;
        ImportSheetRows(s, file, [&](const TImportFields& f) {
            EXPECT_TRUE(f.Slots[0].empty());
            for (int p = f.Count + 1; p < ImportFieldSlots; ++p) EXPECT_TRUE(f.Slots[p].empty()) << p;
            lines.emplace_back(f.Slots + 1, f.Slots + 1 + f.Count);
        });
        return lines;
    }
    ZIzeDavudaVeda grid{nullptr};
    TScriptedSpreadsheets programs;
    TEngine engine;
};

TEST_F(Staging, ProgramsAreAskedInOrderAndEachReaderFillsTheLines) {
    const Rows sheet = {{"재학", "1", "x"}, {"", "2", ""}, {"a", "", "c"}};
    const Rows engineSheet = {{"e1", "e2"}, {"", ""}};
    struct Case {
        const char* Name;
        std::vector<const char*> Installed;  // ProgIDs answering
        const char* ExcelFailAt;
        int MinRows;
        std::vector<AnsiString> Asked;
        std::vector<AnsiString> Calls;
        bool EngineRead;
    } cases[] = {
        {"first program", {"excel.application", "HCell.application"}, "", 0,
         {"excel.application"},
         {"excel.application: Open(F)", "excel.application: Close(0)", "excel.application: Quit()"}, false},
        {"second program", {"HCell.application"}, "", 0,
         {"excel.application", "HCell.application"},
         {"HCell.application: Open(F)", "HCell.application: Close(0)", "HCell.application: Quit()"}, false},
        {"first fails midway: told to quit, the second reads", {"excel.application", "HCell.application"},
         "Cells", 0, {"excel.application", "HCell.application"},
         {"excel.application: Open(F)", "excel.application: Quit()", "HCell.application: Open(F)",
          "HCell.application: Close(0)", "HCell.application: Quit()"}, false},
        {"second program, used range too small: the engine reads", {"HCell.application"}, "", 4,
         {"excel.application", "HCell.application"},
         {"HCell.application: Open(F)", "HCell.application: Close(0)", "HCell.application: Quit()"}, true},
        {"no program", {}, "", 0, {"excel.application", "HCell.application"}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        programs.Programs.clear();
        programs.Asked.clear();
        programs.Calls.clear();
        engine = TEngine{engineSheet, {}};
        for (const char* id : c.Installed)
            programs.Programs[LowerCase(id)] = {SheetOf(sheet), SameText(id, "excel.application") ? c.ExcelFailAt : ""};
        TImportStaging s;
        s.SecondProgramMinRows = c.MinRows;
        const Rows lines = Read(s, "F");
        EXPECT_EQ(programs.Asked, c.Asked);
        EXPECT_EQ(programs.Calls, c.Calls);
        if (c.EngineRead) {
            EXPECT_EQ(engine.Files, std::vector<AnsiString>{"F"});
            // The engine's grid has the sheet's size: one field per column and the empty last.
            EXPECT_EQ(lines, (Rows{{"e1", "e2", ""}, {"", "", ""}}));
        } else {
            EXPECT_TRUE(engine.Files.empty());
            // One empty row and column more than the used range.
            EXPECT_EQ(grid.GetRowCountEx(), 4);
            EXPECT_EQ(grid.GetColCountEx(), 4);
            EXPECT_EQ(lines, (Rows{{"재학", "1", "x", "", ""}, {"", "2", "", "", ""}, {"a", "", "c", "", ""},
                                   {"", "", "", "", ""}}));
        }
    }
}

TEST_F(Staging, ProgramValuesBecomeTextsAndCellsKeepTheirTabs) {
    programs.Programs["excel.application"] = {{{Variant(3.5), Variant(), Variant("a\tb"), Variant(true)}}, ""};
    const Rows lines = Read({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (Rows::value_type{"3.5", "", "a", "b", "True", "", ""}));
}

TEST_F(Staging, TheSpreadsheetProgramGetsTheUpperCasedNameAndTheEngineTheChosenOne) {
    programs.Programs["hcell.application"] = {{{Variant("x")}}, ""};
    TImportStaging s;
    s.UpperCaseOpenName = true;
    s.SecondProgramMinRows = 4;
    Read(s, "c:\\neistext\\jp.xls");
    EXPECT_EQ(programs.Calls.front(), "HCell.application: Open(C:\\NEISTEXT\\JP.XLS)");
    EXPECT_EQ(engine.Files, std::vector<AnsiString>{"c:\\neistext\\jp.xls"});
}

TEST_F(Staging, AWideSheetKeepsFortyNineFieldsAndNothingBeyond) {
    Rows wide(1);
    for (int c = 0; c < 60; ++c) wide[0].push_back(IntToStr(c + 1));
    programs.Programs["excel.application"] = {SheetOf(wide), ""};
    const Rows lines = Read({});
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 49u);
    EXPECT_EQ(lines[0].front(), "1");
    EXPECT_EQ(lines[0].back(), "49");
}

TEST_F(Staging, AMergedCellGivesItsTextOnceAndTheCellsUnderItAreEmpty) {
    TImportStaging s;
    s.Grid = &grid;
    s.ReadWorkbook = [](ZIzeDavudaVeda* g, const AnsiString&) {
        g->SetRowCountEx(1);
        g->SetColCountEx(3);
        g->SetCellEx(0, 0, "김가람");
        g->MergeCells(0, 0, 2, 1);
        g->SetCellEx(2, 0, "135-080");
    };
    Rows lines;
    ImportSheetRows(s, "a.xls", [&](const TImportFields& f) { lines.emplace_back(f.Slots + 1, f.Slots + 1 + f.Count); });
    EXPECT_EQ(lines, (Rows{{"김가람", "", "135-080", ""}}));
}

TEST_F(Staging, AnEngineFailureReachesTheCallerAndNoLineTheFilter) {
    TImportStaging s;
    s.Grid = &grid;
    s.ReadWorkbook = [](ZIzeDavudaVeda*, const AnsiString&) { throw Exception("File is password protected"); };
    int lines = 0;
    EXPECT_THROW(ImportSheetRows(s, "a.xls", [&](const TImportFields&) { ++lines; }), Exception);
    EXPECT_EQ(lines, 0);
}

TEST_F(Staging, TheFormNamesTheFileAndTheAnimationRuns) {
    TForm* form = Form();
    auto* anim = new TAnimate(form);
    anim->SetParent(form);
    anim->SetVisible(false);
    anim->SetCommonAVI(aviCopyFile);
    programs.Programs["excel.application"] = {{{Variant("x")}}, ""};
    TImportStaging s;
    s.Form = form;
    s.Animate = anim;
    s.CaptionPrefix = "지필성적 읽어오기 파일명 => ";
    s.CaptionFile = "C:\\neistext\\2학년 국어.xls";
    Read(s);
    EXPECT_EQ(form->Caption(), "지필성적 읽어오기 파일명 => 2학년 국어.xls");
    EXPECT_TRUE(anim->Visible());
    EXPECT_TRUE(anim->Active());
}

// Rows that keep the event loop waiting (here 40 ms each) still move the animation.
TEST_F(Staging, TheAnimationMovesWhileTheRowsLoad) {
    TForm* form = Form(400, 300, true);
    auto* anim = new TAnimate(form);
    anim->SetParent(form);
    anim->SetVisible(false);
    anim->SetCommonAVI(aviCopyFile);
    engine.Sheet = Rows(6, {"a", "b"});
    TImportStaging s;
    s.Form = form;
    s.Animate = anim;
    s.Grid = &grid;
    s.ReadWorkbook = [this](ZIzeDavudaVeda* g, const AnsiString& f) { engine(g, f); };
    ImportSheetRows(s, "a.xls", [](const TImportFields&) { ::usleep(40000); });
    EXPECT_GE(anim->CurrentFrame(), 2);
}

TEST_F(Staging, WithoutAProgramTheEngineReadsTheFileAndFormulasGiveTheirValues) {
    TImportStaging s;
    s.Grid = &grid;
    Rows lines;
    ImportSheetRows(s, NativeToAnsiPath(std::string(ZV_TEST_DATA) + "/summed.xls"),
                    [&](const TImportFields& f) { lines.emplace_back(f.Slots + 1, f.Slots + 1 + f.Count); });
    EXPECT_EQ(programs.Asked, (std::vector<AnsiString>{"excel.application", "HCell.application"}));
    EXPECT_EQ(lines, (Rows{{"성명", "지필", "수행", "합계", ""},
                           {"김가람", "70", "25", "95", ""},
                           {"이나래", "60.5", "30", "90.5", ""}}));
}

// Each cell reaches the staging as the value it holds, as a spreadsheet program's Value hands
// it over, whatever its number format shows (before: "96" for 95.5 under "0", ".5", "-" and
// "점수 85" for scores, nothing for a zero under "#.##"); a date shows as its format (or the
// register's form) shows it, and so does a truth value. The component's own default stays
// the shown text.
TEST_F(Staging, TheEngineGivesEachCellTheValueItHolds) {
    const AnsiString file = NativeToAnsiPath(std::string(ZV_TEST_DATA) + "/values.xls");
    ZIzeDavudaVeda shownGrid(nullptr);
    TDarAvodExcelIO io(nullptr);
    io.UseUnicode = false;
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    io.SezIzeDavudaVeda(&shownGrid);
    io.XLSImport(file);
    std::map<AnsiString, AnsiString> shown;
    for (int r = 0; r < shownGrid.GetRowCountEx(); ++r) shown[shownGrid.GetGridCell(0, r)] = shownGrid.GetGridCell(1, r);
    EXPECT_EQ(shown["round"], "96");
    EXPECT_EQ(shown["hashes zero"], "");

    const struct {
        const char* name;
        const char* value;         // nullptr: as the format shows it
        const char* registerForm;  // under the register's date form, when it differs
    } cases[] = {
        {"round", "95.5", nullptr},
        {"one decimal", "7.25", nullptr},
        {"no leading zero", "0.5", nullptr},
        {"hashes", "0.5", nullptr},
        {"hashes zero", "0", nullptr},
        {"comma zero", "0", nullptr},
        {"comma thousands", "1234567", nullptr},
        {"prefix", "85", nullptr},
        {"negative", "-3.5", nullptr},
        {"small", "1.2E-5", nullptr},
        {"percent", "0.875", nullptr},
        {"text in comma style", "병결", nullptr},
        {"text with prefix", "결석", nullptr},
        {"postal code", "135-080", nullptr},
        {"date", nullptr, "2012.03.02"},
        {"date time", nullptr, "2012.04.10"},
        {"truth", nullptr, nullptr},
    };
    for (const bool registerDates : {false, true}) {
        SCOPED_TRACE(registerDates ? "register dates" : "own date formats");
        TImportStaging s;
        s.Grid = &grid;
        if (registerDates) s.DateCellFormat = RegisterDateFormat;
        std::map<AnsiString, AnsiString> got;
        ImportSheetRows(s, file, [&](const TImportFields& f) { got[f.Slots[1]] = f.Slots[2]; });
        EXPECT_EQ(got.count("merged"), 1u);
        for (const auto& c : cases) {
            const char* want = registerDates && c.registerForm ? c.registerForm : c.value;
            EXPECT_EQ(got[c.name], want ? AnsiString(want) : shown[c.name]) << c.name;
        }
    }
    EXPECT_EQ(shown["date"], "2012-03-02");
}

// The staging reads cell texts only: a workbook's pictures are not decoded (a picture
// claiming a huge frame costs nothing) nor made in the staging grid, and the cells a picture
// lies over give their texts, as a spreadsheet program gives them.
TEST_F(Staging, PicturesAreNotReadAndTheCellsUnderThemGiveTheirTexts) {
    zvtest::TTempDir dir;
    const std::string file = dir.File("pictures.xls");
    {
        TBiffFile book;
        book.Connect();
        book.NewFile(1);
        book.SetCellValue(1, 1, TBiffVariant(WideString(u"name")));
        book.SetCellValue(3, 3, TBiffVariant(WideString(u"under")));
        book.SetCellValue(4, 6, TBiffVariant(WideString(u"end")));
        TImageProperties at;
        at.Col1 = 2, at.Row1 = 2, at.Col2 = 3, at.Row2 = 4, at.dx2 = 512, at.dy2 = 100;
        book.AddImage(zvtest::FlatJpeg(16, 16, false), xli_Jpeg, at, at_MoveAndResize);
        at.Col1 = 5, at.Col2 = 6;
        book.AddImage(zvtest::JpegFilledScan(1, false), xli_Jpeg, at, at_MoveAndResize);
        book.SaveAsXls(file, nullptr);
    }
    TImportStaging s;
    s.Grid = &grid;
    Rows lines;
    ImportSheetRows(s, file.c_str(),
                    [&](const TImportFields& f) { lines.emplace_back(f.Slots + 1, f.Slots + 1 + f.Count); });
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0][0], "name");
    EXPECT_EQ(lines[2][2], "under");
    EXPECT_EQ(lines[3][5], "end");
    for (int c = 0; c < grid.GetColCountEx(); ++c)
        for (int r = 0; r < grid.GetRowCountEx(); ++r) EXPECT_EQ(grid.GetPicture(c, r), nullptr) << c << "," << r;
}

// The workbook engine's file object, counting the cells it is asked about.
class TCountingFile : public TBiffFile {
public:
    TCountingFile(TBiffAdapter* adapter, Int64* asked) : TBiffFile(adapter), asked_(asked) {}
    TCountingFile(TBiffAdapter* adapter, Int64* asked, Int64* mergeAsked)
        : TBiffFile(adapter), asked_(asked), mergeAsked_(mergeAsked) {}
    TBiffCellValue GetCellValueX(Integer row, Integer col) override {
        ++*asked_;
        return TBiffFile::GetCellValueX(row, col);
    }
    TBiffCellRange GetCellMergedBounds(Integer row, Integer col) override {
        if (mergeAsked_) ++*mergeAsked_;
        return TBiffFile::GetCellMergedBounds(row, col);
    }

private:
    Int64* asked_;
    Int64* mergeAsked_ = nullptr;
};

class TCountingAdapter : public TBiffAdapter {
public:
    TCountingAdapter() : TBiffAdapter(nullptr) {}
    TWorkbookFile* GetWorkbook() override { return new TCountingFile(this, &Asked, &MergeAsked); }
    Int64 Asked = 0;
    Int64 MergeAsked = 0;
};

// As the import forms read with the engine, through the counting file object.
void ReadCounting(TCountingAdapter& adapter, ZIzeDavudaVeda* g, const AnsiString& f) {
    TDarAvodExcelIO io(nullptr);
    io.UseUnicode = false;
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    io.Options()->ImportFormulas = false;
    io.SetAdapter(&adapter);
    io.SezIzeDavudaVeda(g);
    io.XLSImport(f);
}

// A damaged file names one cell far down and to the right: the staging grid reaches it, but
// only the two rows that hold cells are read, and every staging row still gives its line.
TEST_F(Staging, AFarCellIsReadWithoutVisitingTheEmptyRows) {
    constexpr int FarRow = 62736, FarCol = 134;  // from 1, as the workbook counts
    zvtest::TTempDir dir;
    const std::string file = dir.File("far.xls");
    {
        TBiffFile book;
        book.Connect();
        book.NewFile(1);
        book.SetCellValue(1, 1, TBiffVariant(WideString(u"first")));
        book.SetCellValue(FarRow, FarCol, TBiffVariant(WideString(u"far")));
        book.Save(false, file.c_str(), {}, {}, nullptr);
    }
    TCountingAdapter adapter;
    TImportStaging s;
    s.Grid = &grid;
    s.ReadWorkbook = [&adapter](ZIzeDavudaVeda* g, const AnsiString& f) { ReadCounting(adapter, g, f); };
    int lines = 0, fieldsPerLine = -1;
    AnsiString first, elsewhere;
    ImportSheetRows(s, file.c_str(), [&](const TImportFields& f) {
        if (lines == 0) first = f.Slots[1];
        else for (int k = 1; k <= f.Count; ++k) elsewhere += f.Slots[k];
        if (fieldsPerLine < 0) fieldsPerLine = f.Count;
        EXPECT_EQ(f.Count, fieldsPerLine);
        ++lines;
    });
    EXPECT_EQ(grid.GetRowCountEx(), FarRow);
    EXPECT_EQ(grid.GetColCountEx(), FarCol);
    EXPECT_EQ(lines, FarRow);
    EXPECT_EQ(fieldsPerLine, ImportFieldSlots - 1);  // a line keeps 49 fields
    EXPECT_EQ(first, "first");
    EXPECT_EQ(grid.GetGridCell(FarCol - 1, FarRow - 1), "far");
    EXPECT_EQ(elsewhere, "");
    // Each cell of the two rows that hold cells is asked about a few times at most; the empty
    // rows between them not at all (before: every one of the 8.4 million cells).
    EXPECT_LE(adapter.Asked, 4 * 2 * FarCol);
}

// The class register (5 KB, written by xlwt) with its last cell record moved to row 62736,
// as a damaged copy has it: the bytes of the record LABELSST at row 10, column 1 (from 0).
std::string DamagedRegister() {
    std::string bytes = zvtest::ReadFileBytes(std::string(ZV_SOURCE_DIR) + "/tests/studentimport/data/register_1_1.xls");
    const std::string record("\xFD\x00\x0A\x00\x0A\x00\x01\x00", 8);
    const std::size_t at = bytes.find(record);
    if (at == std::string::npos || bytes.find(record, at + 1) != std::string::npos) return {};
    bytes[at + 4] = char(62735 & 0xFF);
    bytes[at + 5] = char(62735 >> 8);
    return bytes;
}

// Merges in a sheet whose one cell lies far down: the staging grid reaches that cell and no
// further, the merges are made, and the empty rows between are neither read nor searched
// for merges cell by cell (before: every cell of them asked for its merge, 6 s for a damaged
// class register).
TEST_F(Staging, AFarCellInASheetWithMergesVisitsNoEmptyRow) {
    zvtest::TTempDir dir;
    {
        TBiffFile book;
        book.Connect();
        book.NewFile(1);
        book.SetCellValue(1, 1, TBiffVariant(WideString(u"first")));
        book.MergeCells(1, 1, 2, 3);
        book.MergeCells(62000, 5, 62001, 6);  // in rows without cells
        book.SetCellValue(62736, 134, TBiffVariant(WideString(u"far")));
        book.Save(false, dir.File("made.xls").c_str(), {}, {}, nullptr);
    }
    const std::string damaged = DamagedRegister();
    ASSERT_FALSE(damaged.empty());
    ASSERT_TRUE(zvtest::WriteFileBytes(dir.File("register.xls"), damaged));
    const struct {
        const char* File;
        int Rows, Cols;       // the staging grid: to the far cell
        int RowsWithCells;
        TPoint Merged, Base;  // a cell under a merge, and the merge's first cell
        TPoint Far;
        const char* FarText;
    } cases[] = {
        {"made.xls", 62736, 134, 2, TPoint{2, 1}, TPoint{0, 0}, TPoint{133, 62735}, "far"},
        {"made.xls", 62736, 134, 2, TPoint{5, 62000}, TPoint{4, 61999}, TPoint{133, 62735}, "far"},
        {"register.xls", 62736, 10, 11, TPoint{9, 0}, TPoint{0, 0}, TPoint{1, 62735}, "5명"},
        {"register.xls", 62736, 10, 11, TPoint{7, 4}, TPoint{6, 4}, TPoint{1, 62735}, "5명"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " " + std::to_string(c.Merged.Y));
        TCountingAdapter adapter;
        ZIzeDavudaVeda g(nullptr);
        ReadCounting(adapter, &g, dir.File(c.File).c_str());
        EXPECT_EQ(g.GetRowCountEx(), c.Rows);
        EXPECT_EQ(g.GetColCountEx(), c.Cols);
        EXPECT_EQ(g.BaseCell(c.Merged.X, c.Merged.Y), c.Base);
        EXPECT_EQ(g.GetGridCell(c.Far.X, c.Far.Y), c.FarText);
        // A few asks for each cell of the rows that hold cells, and for each merge.
        EXPECT_LE(adapter.Asked, 4 * c.RowsWithCells * c.Cols);
        EXPECT_LE(adapter.MergeAsked, 4 * c.RowsWithCells * c.Cols + 16);
    }
}

TEST(ImportLine, TabsEndFieldsAndTheLineEndsOneMore) {
    struct Case {
        AnsiString Line;
        std::vector<AnsiString> Fields;
    } cases[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"\t", {"", ""}},
        {"a\tb\t", {"a", "b", ""}},
        {"a\t\t\tc", {"a", "", "", "c"}},
        {"홍길동\t서울시 중구\t", {"홍길동", "서울시 중구", ""}},
    };
    TImportFields f;
    f.Slots[7] = "left over";
    for (const auto& c : cases) {
        CutImportLine(c.Line, f);
        EXPECT_EQ(std::vector<AnsiString>(f.Slots + 1, f.Slots + 1 + f.Count), c.Fields) << c.Line;
        for (int p = f.Count + 1; p < ImportFieldSlots; ++p) EXPECT_TRUE(f.Slots[p].empty());
    }
}

}  // namespace
