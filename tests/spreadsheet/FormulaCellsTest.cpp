// Formula cells of the workbook model: the results read from the file, kept while the tokens
// stay and reset when they change; formula text read and written through a sheet's cells;
// round trips through python3-xlrd and LibreOffice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "FormulaTestUtil.h"
#include "WorkbookTestUtil.h"
#include "spreadsheet/UBiffFormulaRecords.h"

using namespace bifftest;
using formulatest::Normalised;
using formulatest::MessageOf;
using formulatest::U8;

namespace {

const TBytes ResetResult = {3, 0, 0, 0, 0, 0, 0xFF, 0xFF};  // an empty text
const TBytes RefA5 = {0x24, 4, 0, 0x00, 0xC0};  // tRef A5, row and column relative

TBytes FormulaBody(const TBytes& result, const TBytes& tokens) {
    TBytes b;
    Append16(b, 0);   // row
    Append16(b, 1);   // column
    Append16(b, 15);  // XF
    AppendBytes(b, result);
    Append16(b, 0);
    Append32(b, 0);
    Append16(b, unsigned(tokens.size()));
    AppendBytes(b, tokens);
    return b;
}

TBytes Slice(const TBytes& b, std::size_t at, std::size_t n) {
    return TBytes(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
}

TFormulaRecord& AsFormula(TBaseRecord& r) { return dynamic_cast<TFormulaRecord&>(r); }

struct TResultCase {
    const char* Name;
    TBytes Result;
    TBytes String;  // a STRING record's body, or none
    TBiffVariant Expected;
};

const TResultCase ResultCases[] = {
    {"number", {0, 0, 0, 0, 0, 0, 0x0C, 0x40}, {}, 3.5},
    {"true", {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, {}, true},
    {"error", {2, 0, 7, 0, 0, 0, 0xFF, 0xFF}, {}, WideString(u"#DIV/0!")},
    {"text", {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, {3, 0, 0, 'a', 'b', 'c'}, WideString(u"abc")},
    {"Hangul text", {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, {1, 0, 1, 0x6D, 0xAD}, WideString(u"국")},
    {"empty text", {3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, {}, WideString()},
    {"unknown error code", {2, 0, 0x63, 0, 0, 0, 0xFF, 0xFF}, {}, TBiffVariant{}},
};

// A loaded formula keeps the result the file holds, and its STRING record, marked to be
// calculated on open; so does a copy.
TEST(FormulaCells, StoredResultsAreReadAndWrittenBack) {
    for (const TResultCase& c : ResultCases) {
        SCOPED_TRACE(c.Name);
        auto r = Make(BiffIds::FORMULA, FormulaBody(c.Result, RefA5));
        if (!c.String.empty()) AsFormula(*r).SetStringRecord(Make(BiffIds::STRING, c.String));
        EXPECT_EQ(AsFormula(*r).GetValue(), c.Expected);
        const TBytes saved = Saved(*r);
        EXPECT_EQ(Int64(saved.size()), r->TotalSize());
        EXPECT_EQ(Slice(saved, 4 + 6, 8), c.Result);
        EXPECT_EQ(saved[4 + 14] & 2, 2) << "calculate on open";
        const TBytes string = c.String.empty() ? TBytes{} : Rec(BiffIds::STRING, c.String);
        EXPECT_EQ(Slice(saved, saved.size() - string.size(), string.size()), string);
        auto copy = r->CopyTo();
        EXPECT_EQ(static_cast<TCellRecord&>(*copy).GetValue(), c.Expected);
        EXPECT_EQ(Saved(*copy), saved);
    }
}

// A move that changes which cells the tokens reach no longer matches the stored result: it
// becomes "not calculated" and the STRING record goes. Moves that leave the tokens alone, or
// only move the cells they reach, keep both.
TEST(FormulaCells, ChangedTokensResetTheStoredResult) {
    const TBytes text = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    TSheetInfo own;
    own.InsertSheet = own.FormulaSheet = 0;
    TSheetInfo other = own;
    other.InsertSheet = 1;
    enum TEffect { Untouched, Moved, Reset };
    struct TCase {
        const char* Name;
        std::function<void(TFormulaRecord&)> Edit;
        TEffect Effect;
    } cases[] = {
        {"rows inserted below the reference", [&](TFormulaRecord& f) { f.ArrangeInsertRowsAndCols(9, 2, 0, 0, own); }, Untouched},
        {"rows inserted on another sheet", [&](TFormulaRecord& f) { f.ArrangeInsertRowsAndCols(0, 2, 0, 0, other); }, Untouched},
        {"rows inserted above the reference", [&](TFormulaRecord& f) { f.ArrangeInsertRowsAndCols(2, 1, 0, 0, own); }, Moved},
        {"the referenced row deleted", [&](TFormulaRecord& f) { f.ArrangeInsertRowsAndCols(4, -1, 0, 0, own); }, Reset},
        {"copied one row down", [&](TFormulaRecord& f) { f.ArrangeCopyRowsAndCols(1, 0); }, Reset},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto r = Make(BiffIds::FORMULA, FormulaBody(text, RefA5));
        AsFormula(*r).SetStringRecord(Make(BiffIds::STRING, {3, 0, 0, 'a', 'b', 'c'}));
        const TBytes before = Saved(*r);
        c.Edit(AsFormula(*r));
        const TBytes after = Saved(*r);
        EXPECT_EQ(Int64(after.size()), r->TotalSize());
        switch (c.Effect) {
            case Untouched:
                EXPECT_EQ(Slice(after, 8, after.size() - 8), Slice(before, 8, before.size() - 8));
                break;
            case Moved:
                EXPECT_NE(after, before) << "the reference moves";
                EXPECT_EQ(Slice(after, 4 + 6, 8), text) << "the result stays";
                EXPECT_EQ(after.size(), before.size()) << "the STRING record stays";
                break;
            case Reset:
                EXPECT_EQ(Slice(after, 4 + 6, 8), ResetResult);
                EXPECT_EQ(after.size(), before.size() - Rec(BiffIds::STRING, {3, 0, 0, 'a', 'b', 'c'}).size());
                break;
        }
    }
}

// A TABLE record moves with the cells of its own sheet; an input cell pushed off the sheet
// becomes "none" (0xFFFF) and a range pushed off is refused without change.
TEST(FormulaCells, TableRecordsMoveWithTheirCells) {
    TBytes body = {2, 0, 3, 0, 1, 2, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    TTableRecord t(BiffIds::TABLE, body);
    EXPECT_EQ(t.GetByteAt(6), 3) << "calculated always and on open";
    t.ArrangeInsertRowsAndCols(3, 2, 0, 0);
    EXPECT_EQ(t.GetWordAt(0), 2);
    EXPECT_EQ(t.GetWordAt(2), 5);
    t.ArrangeCopyRowsAndCols(1, 1);
    EXPECT_EQ(Slice(t.Data().ToVector(), 0, 6), (TBytes{3, 0, 6, 0, 2, 3}));
    EXPECT_EQ(t.GetWordAt(8), 2) << "the row input cell follows the copy";
    EXPECT_EQ(t.GetWordAt(12), 0xFFFF) << "no column input cell stays none";
    t.ArrangeCopyRowsAndCols(-3, 0);
    EXPECT_EQ(t.GetWordAt(8), 0xFFFF) << "pushed above the sheet";
    const TBytes held = t.Data().ToVector();
    EXPECT_EQ(MessageOf([&] { t.ArrangeInsertRowsAndCols(0, 65535, 0, 0); }),
              "Too many entries for this kind of record (65538 out of a maximum of 65535)");
    EXPECT_EQ(t.Data(), held);
}

struct TLoaded {
    TOpened File;
    TWorkbook Book;
    explicit TLoaded(const std::string& path) {
        Open(path, File);
        Book.LoadFromStream(&File.Workbook);
    }
    TCells& Cells(int sheet) { return Book.GetWorkSheets(sheet)->Cells(); }
    // Saved and loaded again.
    void Reload() {
        TBytes bytes = SaveChecked(Book);
        auto s = StreamOf(bytes);
        Book.LoadFromStream(s.get());
    }
};

// Formula text written into cells reads back the same, also after a save; sheet references
// that the workbook lacks are added to its references (a file without any gets them too).
TEST(FormulaCells, FormulasWrittenReadBackAfterASave) {
    struct TCase {
        const char* File;
        const char16_t* Text;
    } cases[] = {
        {"lo_formulas.xls", u"=SUM(A1:B3)*2"},
        {"lo_formulas.xls", u"='Other'!A1+'국어 점수'!B2"},
        {"lo_formulas.xls", u"=SUM('Other:국어 점수'!A1:B2)"},
        {"lo_formulas.xls", u"=IF(A1>0,\"큰 \"\"값\"\"\",#N/A)"},
        {"xlwt_formats.xls", u"='Zoomed'!A1*2"},
        {"xlwt_formats.xls", u"=SUM('서식:숨김'!$B$1:B3)"},
        {"lo_formulas.xls", u"=Rate*2"},
        {"lo_formulas.xls", u"=INDEX({\"a\",\"국어\";TRUE,#N/A},2,1)&SUM({1.5,-2})"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(U8(c.Text));
        TLoaded wb(Fixture(c.File));
        wb.Cells(0).SetFormula(30, 7, c.Text);
        EXPECT_EQ(U8(wb.Cells(0).GetFormula(30, 7)), U8(c.Text));
        wb.Reload();
        EXPECT_EQ(U8(wb.Cells(0).GetFormula(30, 7)), U8(c.Text));
        TBiffCellValue v;
        wb.Cells(0).GetValue(30, 7, v);
        EXPECT_TRUE(v.IsFormula);
    }
}

std::string CsvOf(const std::string& dir, const std::string& name) { return ReadAll(dir + "/out/" + name + ".csv"); }

// The defined name a formula cell's first token points at, 0 for another token.
Word NameIndexOf(TCells& cells, int row, int col) {
    const TCellRecord* cell = cells.Cells().Find(row, col);
    if (!cell || cell->Data().size() < 25 || BaseToken(cell->Data()[22]) != 0x23) return 0;
    return cell->GetWordAt(23);
}

// A name in formula text is a defined name: the sheet's own before the workbook's. Copying a
// sheet gives the copy its own names (and the workbook-wide names whose range is on the
// source), pointing at the copy; xlrd reads them so, and the original names stay.
TEST(FormulaCells, DefinedNamesInTextAndInSheetCopies) {
    TLoaded wb(Fixture("lo_formulas.xls"));
    TWorkbookGlobals& g = wb.Book.Globals();
    const int before = g.Names().Count();
    ASSERT_EQ(g.FindName(u"rate", 0), 1) << "LibreOffice's workbook-wide Rate";
    TReferences& refs = g.References();
    const Word localRate = g.AddName(u"Rate", u"='Other'!$A$2", 1), local = g.AddName(u"Local", u"='Data'!$A$1", 0);

    wb.Cells(0).SetFormula(12, 2, u"=Rate*2");
    wb.Cells(1).SetFormula(12, 2, u"=rate*2");
    wb.Cells(0).SetFormula(13, 2, u"=SUM({1,2;3,4})*Rate+Local");
    EXPECT_EQ(NameIndexOf(wb.Cells(0), 12, 2), 1);
    EXPECT_EQ(NameIndexOf(wb.Cells(1), 12, 2), localRate) << "the sheet's own name first";
    EXPECT_EQ(MessageOf([&] { wb.Cells(1).SetFormula(13, 2, u"=Local"); }),
              "Unexpected Identifier: \"LOCAL\" on formula \"=Local\"")
        << "another sheet's name is not seen";
    EXPECT_EQ(U8(wb.Cells(0).GetFormula(13, 2)), "=SUM({1,2;3,4})*Rate+Local");

    wb.Book.InsertSheets(0, 3, 1);  // Data copied to the end
    ASSERT_EQ(g.Names().Count(), before + 4) << "Rate (its range is on Data) and Local copied";
    std::vector<std::pair<Integer, Integer>> scopes;  // range sheet, referred sheet
    auto getSheet = [&refs](Word r) { return refs.GetSheet(r); };
    for (int i = 0; i < g.Names().Count(); ++i)
        scopes.push_back({g.Names().Items(i)->RangeSheet(), g.Names().Items(i)->RefersToSheet(getSheet)});
    EXPECT_EQ(scopes[0], std::make_pair(-1, 0));
    EXPECT_EQ(scopes[localRate - 1], std::make_pair(1, 1));
    EXPECT_EQ(scopes[local - 1], std::make_pair(0, 0));
    EXPECT_EQ(scopes[std::size_t(before + 2)], std::make_pair(3, 3));
    EXPECT_EQ(scopes[std::size_t(before + 3)], std::make_pair(3, 3));
    EXPECT_EQ(U8(wb.Cells(3).GetFormula(13, 2)), "=SUM({1,2;3,4})*Rate+Local");
    EXPECT_EQ(NameIndexOf(wb.Cells(3), 12, 2), before + 3) << "the copy's formulas name the copy's Rate";
    EXPECT_EQ(NameIndexOf(wb.Cells(0), 12, 2), 1) << "the source's stay";
    wb.Cells(3).SetFormula(14, 2, u"=Local");
    EXPECT_EQ(NameIndexOf(wb.Cells(3), 14, 2), before + 4) << "the copy's own Local";

    TTempDir dir;
    WriteFile(dir.Path() + "/names.xls", wb.File.Others, SaveChecked(wb.Book));
    const zvtest::TRun r = zvtest::RunCommand(
        "/usr/bin/python3 -c \"import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "for n in b.name_obj_list: print('%s %d %s' % (n.name, n.scope, n.result.value[0].coords if n.result and "
        "n.result.value else None))\" '" +
        dir.Path() + "/names.xls' 2>&1");
    ASSERT_EQ(r.Status, 0) << r.Output;
    for (const char* line : {"Rate -1 (0, 1, 2, 3, 0, 1)", "Rate 1 (1, 2, 1, 2, 0, 1)", "Local 0 (0, 1, 0, 1, 0, 1)",
                             "Rate 3 (3, 4, 2, 3, 0, 1)", "Local 3 (3, 4, 0, 1, 0, 1)"})
        EXPECT_NE(r.Output.find(line), std::string::npos) << line << "\n" << r.Output;

    const char* const soffice = "/usr/bin/soffice";
    if (::access(soffice, X_OK) != 0) GTEST_SKIP() << soffice << " is not installed";
    const zvtest::TRun lo = zvtest::RunCommand(std::string(soffice) + " " + LibreOfficeProfile(dir.Path()) +
                                               " --headless --convert-to csv --outdir " +
                                               ShellWord(dir.Path() + "/out") + " '" + dir.Path() + "/names.xls' 2>&1");
    ASSERT_EQ(lo.Status, 0) << lo.Output;
    const std::vector<std::string> csv = Lines(CsvOf(dir.Path(), "names"));
    ASSERT_GE(csv.size(), 14u) << lo.Output;
    EXPECT_EQ(csv[12].rfind(",,6", 0), 0u) << csv[12] << ": Rate is A3, 3";
    EXPECT_EQ(csv[13].rfind(",,31", 0), 0u) << csv[13] << ": 10 * 3 + A1";
}

// A name defined through another of the sheet's names: each copy of the sheet gets a copy
// of both, and the copy of the first names the copy of the second made for the same sheet.
TEST(FormulaCells, CopiedNamesNameEachOthersCopies) {
    TLoaded wb(Fixture("lo_formulas.xls"));
    TWorkbookGlobals& g = wb.Book.Globals();
    const Word local = g.AddName(u"Local", u"='Data'!$A$1", 0);
    const Word twice = g.AddName(u"Twice", u"=Local*2+Rate", 0);
    auto namesIn = [&](Word name) {  // the name indexes the name's tokens hold
        std::vector<Word> found;
        const std::vector<Byte> f = g.Names().Items(name - 1)->Formula();
        for (std::size_t i = 2; i + 4 < f.size(); ++i)
            if (BaseToken(f[i]) == 0x23) found.push_back(Word(f[i + 1] | f[i + 2] << 8)), i += 4;
        return found;
    };
    ASSERT_EQ(namesIn(twice), (std::vector<Word>{local, 1}));

    wb.Book.InsertSheets(0, 3, 2);  // Data copied twice, to sheets 3 and 4
    auto find = [&](const char16_t* name, Integer sheet) -> Word {
        for (int i = 0; i < g.Names().Count(); ++i)
            if (g.Names().Items(i)->Name() == name && g.Names().Items(i)->RangeSheet() == sheet) return Word(i + 1);
        return 0;
    };
    EXPECT_EQ(namesIn(twice), (std::vector<Word>{local, 1})) << "the source's name stays";
    for (Integer sheet : {3, 4}) {
        const Word copy = find(u"Twice", sheet), localCopy = find(u"Local", sheet);
        ASSERT_NE(copy, 0) << sheet;
        ASSERT_NE(localCopy, 0) << sheet;
        EXPECT_EQ(namesIn(copy), (std::vector<Word>{localCopy, find(u"Rate", sheet)})) << sheet;
        EXPECT_EQ(U8(g.GetNameFormula(copy - 1)), "=Local*2+Rate") << sheet;
    }
    SaveChecked(wb.Book);
}

// Defined names read and written as formula text through the workbook's own context; a
// name that formula text could not reach, a second one in one scope or text that does not
// parse is refused with nothing added. LibreOffice calculates a cell that uses the new name.
TEST(FormulaCells, DefinedNamesFromText) {
    TLoaded wb(Fixture("lo_formulas.xls"));
    TWorkbookGlobals& g = wb.Book.Globals();
    EXPECT_EQ(U8(g.GetNameFormula(0)), "='Data'!$A$3");
    const int before = g.Names().Count();
    const Word bonus = g.AddName(u"Bonus", u"='Other'!$A$2*2+Rate", -1);
    EXPECT_EQ(bonus, before + 1);
    EXPECT_EQ(U8(g.GetNameFormula(bonus - 1)), "='Other'!$A$2*2+Rate");
    const Word local = g.AddName(u"Rate", u"={1,2}", 1);
    EXPECT_EQ(U8(g.GetNameFormula(local - 1)), "={1,2}");
    EXPECT_EQ(g.Names().Items(local - 1)->RangeSheet(), 1);
    struct TCase {
        const char16_t* Name;
        const char16_t* Formula;
        Integer Sheet;
        const char* Message;
    } refused[] = {
        {u"rate", u"=1", -1, "Duplicated name: rate"},
        {u"A1", u"=1", -1, "Invalid name: A1"},
        {u"IV65536", u"=1", 0, "Invalid name: IV65536"},
        {u"Two words", u"=1", -1, "Invalid name: Two words"},
        {u"", u"=1", -1, "Invalid name: "},
        {u"TRUE", u"=1", -1, "Invalid name: TRUE"},
        {u"Fine", u"=SUM(1", -1, "Missing closing parentheses on formula: \"=SUM(1\""},
        {u"Fine", u"=1", 3, "Sheet number \"3\" invalid. Must be between -1 and 2"},
    };
    for (const TCase& c : refused) {
        EXPECT_EQ(MessageOf([&] { g.AddName(c.Name, c.Formula, c.Sheet); }), c.Message) << U8(c.Name);
        EXPECT_EQ(g.Names().Count(), before + 2);
    }
    EXPECT_EQ(MessageOf([&] { g.GetNameFormula(before + 2); }),
              "The index \"" + std::to_string(before + 2) + "\" of the property \"Name\" is not in the range 0-" +
                  std::to_string(before + 1));

    wb.Cells(0).SetFormula(12, 2, u"=Bonus");
    TTempDir dir;
    WriteFile(dir.Path() + "/bonus.xls", wb.File.Others, SaveChecked(wb.Book));
    const char* const soffice = "/usr/bin/soffice";
    if (::access(soffice, X_OK) != 0) GTEST_SKIP() << soffice << " is not installed";
    const zvtest::TRun lo = zvtest::RunCommand(std::string(soffice) + " " + LibreOfficeProfile(dir.Path()) +
                                               " --headless --convert-to csv --outdir " +
                                               ShellWord(dir.Path() + "/out") + " '" + dir.Path() + "/bonus.xls' 2>&1");
    ASSERT_EQ(lo.Status, 0) << lo.Output;
    const std::vector<std::string> csv = Lines(CsvOf(dir.Path(), "bonus"));
    ASSERT_GE(csv.size(), 13u) << lo.Output;
    EXPECT_EQ(csv[12].rfind(",,23", 0), 0u) << csv[12] << ": 10 * 2 + 3";
}

// The result given with a formula is stored for readers that do not calculate: numbers and
// booleans as such; anything else leaves the formula "not calculated" (no number a reader
// could show), to be calculated on open.
TEST(FormulaCells, AssignedResultsAreStored) {
    struct TCase {
        TBiffVariant Value;
        TBytes Result;
        Word Options;
    } cases[] = {
        {42.5, {0, 0, 0, 0, 0, 0x40, 0x45, 0x40}, 0},
        {Int64(3), {0, 0, 0, 0, 0, 0, 0x08, 0x40}, 0},
        {true, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, 0},
        {WideString(u"text"), ResetResult, 2},
        {TBiffVariant{}, ResetResult, 2},
    };
    TLoaded wb(Fixture("xlwt_formats.xls"));
    TCells& cells = wb.Cells(0);
    for (const TCase& c : cases) {
        cells.AssignFormulaX(30, 1, u"=A1+1", c.Value);
        const TCellRecord* cell = cells.Cells().Find(30, 1);
        ASSERT_TRUE(cell);
        EXPECT_EQ(Slice(cell->Data().ToVector(), 6, 8), c.Result);
        EXPECT_EQ(cell->GetWordAt(14), c.Options);
    }
    cells.SetFormula(30, 1, u"");
    EXPECT_EQ(cells.Cells().Find(30, 1), nullptr) << "an empty text clears the cell";
}

TEST(FormulaCells, RefusalsLeaveTheCellAsItWas) {
    TLoaded wb(Fixture("lo_formulas.xls"));
    TCells& cells = wb.Cells(0);
    TCellList& list = cells.Cells();
    const WideString before = cells.GetFormula(0, 1);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(MessageOf([&] { cells.SetFormula(0, 1, u"=SUM(A1"); }),
              "Missing closing parentheses on formula: \"=SUM(A1\"");
    EXPECT_EQ(MessageOf([&] { cells.SetFormula(0, 1, u"='Nowhere'!A1"); }), "Invalid sheet: Nowhere");
    EXPECT_EQ(cells.GetFormula(0, 1), before);
    EXPECT_EQ(MessageOf([&] { cells.GetFormula(65536, 0); }), "Invalid Row (65536)");
    EXPECT_EQ(MessageOf([&] { cells.SetFormula(0, 256, u"=1"); }), "Invalid Column (256)");
    EXPECT_EQ(cells.GetFormula(0, 0), WideString()) << "a number is no formula";
    EXPECT_EQ(MessageOf([&] { list.ArrayFormula(0, 0); }), "Can't find Shared Formula");
    EXPECT_EQ(MessageOf([&] { list.TableFormula(0, 1); }), "Formula at Row 0, column 1 is not supported. Token Id: 0x 1");
    EXPECT_EQ(MessageOf([&] { list.ArrayFormula(60000, 0); }), "Invalid Row (60000)");
    EXPECT_FALSE(list.ArrayFormula(0, 3).empty()) << "the array formula's master cell";
    Integer index = 7;
    EXPECT_TRUE(list.FindSheet(u"other", index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(list.FindSheet(u"국어 점수", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.FindSheet(u"Others", index));
    EXPECT_EQ(index, -1);
}

// Formulas of other programs print their source text through the model, before and after
// the model has written the workbook back (shared formulas are then the cells' own).
TEST(FormulaCells, LoadedFormulasPrintTheirSourceText) {
    for (const char* name : {"lo_formulas", "xlwt_formulas"}) {
        SCOPED_TRACE(name);
        TLoaded wb(Fixture(std::string(name) + ".xls"));
        const std::string listed = zvtest::ReadFileBytes(Fixture(std::string(name) + ".txt"));
        for (int pass = 0; pass < 2; ++pass) {
            int compared = 0;
            for (const std::string& line : Lines(listed)) {
                const std::size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
                const int sheet = std::stoi(line.substr(0, a)), row = std::stoi(line.substr(a + 1, b - a - 1)),
                          col = std::stoi(line.substr(b + 1, c - b - 1));
                EXPECT_EQ(U8(wb.Cells(sheet).GetFormula(row, col)), line.substr(c + 1)) << line;
                ++compared;
            }
            EXPECT_GE(compared, 10);
            wb.Reload();
        }
    }
}

// The formulas of the round-trip table, written here and by python3-xlwt over the same
// values: xlrd decompiles every one of ours to the same text and reads the results given
// with them; LibreOffice computes the same values for both files.
struct TRoundTripFormula {
    Word Row, Col;
    const char16_t* Text;
};
const TRoundTripFormula RoundTripFormulas[] = {
    {0, 2, u"=A1+B1*2"},
    {1, 2, u"=SUM(A1:B3)"},
    {2, 2, u"=AVERAGE(A1:A6)"},
    {3, 2, u"=IF(A1>1,\"big\",\"small\")"},
    {4, 2, u"=A1&\"x\"\"y\""},
    {5, 2, u"=-A2^2+50%"},
    {6, 2, u"=ROUND(B2/3,2)"},
    {7, 2, u"='Other'!A1*3"},
    {8, 2, u"=SUM('Other'!$A$1:$A$3)"},  // xlrd cannot decompile relative 3-D areas
    {9, 2, u"=LEN(\"가나다\")"},
    {10, 2, u"=A1>=2"},
    {11, 2, u"=1/0"},
    {12, 2, u"=MAX(A1:B6)-MIN($A$1:B6)"},
    {13, 2, u"=NOT(TRUE)"},
    {14, 2, u"=A7"},
    {15, 2, u"=(1+2)*3-4/2"},
};


TEST(FormulaCells, RoundTripThroughXlrdAndLibreOffice) {
    const char* const soffice = "/usr/bin/soffice";
    TTempDir dir;
    {
        std::ofstream list(dir.Path() + "/formulas.txt", std::ios::binary);
        for (const TRoundTripFormula& f : RoundTripFormulas)
            list << f.Row << '\t' << f.Col << '\t' << U8(f.Text).substr(1) << '\n';
    }
    const zvtest::TRun made = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlwt_twin.py '" +
                                                 dir.Path() + "/formulas.txt' '" + dir.Path() + "' 2>&1");
    ASSERT_EQ(made.Status, 0) << made.Output;

    TLoaded wb(dir.Path() + "/base.xls");
    TCells& cells = wb.Cells(0);
    for (const TRoundTripFormula& f : RoundTripFormulas) cells.SetFormula(f.Row, f.Col, f.Text);
    cells.AssignFormulaX(16, 2, u"=A1*4", 99.0);  // not what it gives: readers that calculate show 4
    cells.AssignFormulaX(17, 2, u"=A1>0", true);
    WriteFile(dir.Path() + "/ours.xls", wb.File.Others, SaveChecked(wb.Book));

    const zvtest::TRun xl = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlrd_formulas.py '" +
                                               dir.Path() + "/ours.xls' 2>&1");
    ASSERT_EQ(xl.Status, 0) << xl.Output;
    for (const TRoundTripFormula& f : RoundTripFormulas) {
        const std::string line = "0\t" + std::to_string(f.Row) + "\t" + std::to_string(f.Col) + "\t";
        const std::size_t at = xl.Output.find(line);
        ASSERT_NE(at, std::string::npos) << U8(f.Text);
        const std::size_t from = at + line.size();
        EXPECT_EQ(Normalised(xl.Output.substr(from, xl.Output.find('\n', from) - from)), Normalised(U8(f.Text)));
    }
    const std::string facts = XlrdFull(dir.Path() + "/ours.xls");
    EXPECT_NE(facts.find("C\t0\t16\t2\t2\t99\t"), std::string::npos) << facts;
    EXPECT_NE(facts.find("C\t0\t17\t2\t4\t1\t"), std::string::npos) << facts;

    if (::access(soffice, X_OK) != 0) GTEST_SKIP() << soffice << " is not installed";
    const zvtest::TRun r = zvtest::RunCommand(
        std::string(soffice) + " " + LibreOfficeProfile(dir.Path()) + " --headless --convert-to csv --outdir " +
        ShellWord(dir.Path() + "/out") + " '" + dir.Path() + "/ours.xls' '" + dir.Path() + "/twin.xls' 2>&1");
    ASSERT_EQ(r.Status, 0) << r.Output;
    const std::string ours = CsvOf(dir.Path(), "ours"), twin = CsvOf(dir.Path(), "twin");
    ASSERT_FALSE(twin.empty()) << r.Output;
    const std::vector<std::string> a = Lines(ours), b = Lines(twin);
    ASSERT_GE(a.size(), std::size(RoundTripFormulas));
    for (std::size_t i = 0; i < std::size(RoundTripFormulas); ++i) EXPECT_EQ(a[i], b[i]) << "row " << i;
    ASSERT_GE(a.size(), 17u);
    EXPECT_EQ(a[16], ",,4") << "calculated anew, not the result given";
}

}  // namespace
