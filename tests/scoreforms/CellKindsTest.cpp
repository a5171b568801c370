// What a score cell holds beside its text: the staging tells an error, a truth value, a date
// and a time from a number or a word, as the engine and a spreadsheet program read them, and
// full-width digits are read as digits.
#include <gtest/gtest.h>

#include <algorithm>

#include "grid/DarAvod.h"
#include "scores/ClassSheetImport.h"
#include "scores/ImportStaging.h"
#include "spreadsheet/BiffAdapter.h"
#include "tests/scoreforms/ImportFormsFixture.h"
#include "tests/support/ControlsFixture.h"
#include "tests/support/ScriptedSpreadsheet.h"

namespace {

using K = TImportCellKind;

TEST(CellKinds, FullWidthDigitsPointAndSignsAreReadAsTheirAsciiForms) {
    const struct {
        const char* text;
        const char* read;
    } cases[] = {
        {"９５", "95"},        {"９５．５", "95.5"},   {"－３", "-3"},         {"＋７", "+7"},
        {"8５", "85"},         {"병결", "병결"},       {"가９", "가9"},        {"Ａ１", "Ａ1"},  // a full-width letter stays
        {"（１２）", "（12）"}, {"", ""},               {"12\xA3", "12\xA3"},  // a lead byte without its trail
    };
    for (const auto& c : cases) EXPECT_EQ(HalfWidthDigits(c.text), c.read) << c.text;
}

TEST(CellKinds, EachFilledCellCarriesTheKindTheLoadFoundAndItsDigitsHalfWidth) {
    TStringGrid grid(nullptr);
    grid.SetColCount(4);
    grid.SetRowCount(2);
    const char* cells[] = {" 번호", "1반", "2반", "3반", "1", "2023-05-01", "９５", "00:54"};
    for (int i = 0; i < 8; ++i) grid.SetCells(i % 4, i / 4, cells[i]);
    const std::vector<TSheetScoreCell> read = SheetScoreCells(&grid, {{{1, 1}, K::Date}, {{1, 3}, K::Time}});
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].Kind, K::Date);
    EXPECT_EQ(read[1].Kind, K::Value);
    EXPECT_EQ(read[1].Text, "95");
    EXPECT_EQ(read[2].Kind, K::Time);
}

class CellKindsStaging : public ControlsTest {
protected:
    // The kinds of fields 2 to 4 of each line from the fifth on (the score rows).
    std::vector<std::vector<K>> ScoreKinds(const AnsiString& file) {
        TImportStaging s;
        s.Grid = &grid;
        std::vector<std::vector<K>> kinds;
        int line = 0;
        ImportSheetRows(s, file, [&](const TImportFields& f) {
            if (++line >= 5) kinds.push_back({f.Kinds[2], f.Kinds[3], f.Kinds[4]});
        });
        return kinds;
    }
    ZIzeDavudaVeda grid{nullptr};
    zvtest::TScriptedSpreadsheets programs;
};

// The exports of three programs, read by the engine: each cell's kind whatever its text shows.
TEST_F(CellKindsStaging, TheEngineTellsEachCellsKind) {
    for (const scoreformstest::TKindsFixture& fx : scoreformstest::KindsFixtures) {
        const std::string fixture = fx.File("written");
        SCOPED_TRACE(fixture);
        const bool averaged = fx.Averaged;
        const std::vector<std::vector<K>> want = {
            {K::Error, K::Value, K::Truth},                            // #DIV/0!, ９５, TRUE
            {K::Truth, K::Date, K::Time},                              // FALSE, a date, 00:54
            {K::Value, K::Value, K::Value},                            // 88.5, -4, 1000
            {averaged ? K::Error : K::Value, K::Date, K::Value},       // an average, 5/1, ９５．５
        };
        EXPECT_EQ(ScoreKinds(NativeToAnsiPath(scoreformstest::NatImportFixtures + fixture)), want);
    }
}

// A program hands a truth value over as one, and an error as its text; a cell holding a tab
// gives two fields, and the kinds of the cells after it stay with their own fields.
TEST_F(CellKindsStaging, AProgramsTruthValuesAndErrorsKeepTheirFields) {
    programs.Programs["excel.application"].Sheet = {
        {Variant("번호"), Variant("a"), Variant("b"), Variant("c"), Variant("d"), Variant("e")},
        {Variant("1"), Variant(true), Variant("a\tb"), Variant("#N/A"), Variant("TRUE"), Variant(false)},
    };
    TImportStaging s;
    s.Grid = &grid;
    std::vector<AnsiString> texts;
    std::vector<K> kinds;
    int line = 0;
    ImportSheetRows(s, "C:\\neistext\\list.xls", [&](const TImportFields& f) {
        if (++line != 2) return;
        for (int p = 1; p <= f.Count; ++p) {
            texts.push_back(f.Slots[p]);
            kinds.push_back(f.Kinds[p]);
        }
    });
    EXPECT_EQ(texts, (std::vector<AnsiString>{"1", "True", "a", "b", "#N/A", "TRUE", "False", "", ""}));
    // A text that reads TRUE is a text: the program said so.
    EXPECT_EQ(kinds, (std::vector<K>{K::Value, K::Truth, K::Value, K::Value, K::Error, K::Value, K::Truth, K::Value,
                                     K::Value}));
}

}  // namespace

namespace {

// The kinds cost a walk of the cells the engine read, not a second reading: a sheet of
// numbers (a tenth of them truth values) and texts of the shared strings is loaded once with
// the kinds as without them, each cell is looked at once, and a number format is judged once
// a run of cells of one format, not once a cell.
TEST_F(CellKindsStaging, TheKindsCostOneWalkOfTheCellsRead) {
    constexpr int Rows = 3000, Cols = 30;
    zvtest::TTempDir dir;
    const std::string file = dir.File("big.xls");
    {
        TBiffFile book;
        book.Connect();
        book.NewFile(1);
        for (int r = 1; r <= Rows; ++r)
            for (int c = 1; c <= Cols; ++c) {
                if (c % 10 == 0) book.SetCellValue(r, c, TBiffVariant(c % 20 == 0));
                else if (c % 3 == 0) book.SetCellValue(r, c, TBiffVariant(WideString(u"병결")));
                else book.SetCellValue(r, c, TBiffVariant(double(r % 100) + 0.5));
            }
        book.SaveAsXls(file.c_str(), nullptr);
    }
    auto once = [&](bool kinds) {
        TImportStaging s;
        s.Grid = &grid;
        if (!kinds) s.ReadWorkbook = [](ZIzeDavudaVeda* g, const AnsiString& f) { ReadWorkbookIntoGrid(g, f); };
        int truths = 0;
        ImportSheetRows(s, file.c_str(), [&](const TImportFields& f) {
            for (int p = 1; p <= f.Count; ++p) truths += f.Kinds[p] == K::Truth;
        });
        EXPECT_EQ(truths, kinds ? Rows * 3 : 0);
        return StagingWork();
    };
    const TStagingWork without = once(false), with = once(true);
    EXPECT_EQ(without.Loads, 1);
    EXPECT_EQ(without.CellsLooked, 0);
    EXPECT_EQ(with.Loads, 1);
    EXPECT_EQ(with.CellsLooked, Int64(Rows) * Cols);
    // The numbers share one format.
    EXPECT_EQ(with.FormatsJudged, 1);
}

}  // namespace

namespace {

// The fuzz corpora of workbooks, staged as the imports stage them: a damaged file is read or
// refused with the engine's error, and a kind is only ever given to a field that holds a text.
TEST_F(CellKindsStaging, TheWorkbookCorporaAreStagedWithKindsOnlyOnFilledFields) {
    const auto stage = [](const std::uint8_t* data, std::size_t size) {
        zvtest::TTempDir dir;
        const std::string file = dir.File("in.xls");
        if (!zvtest::WriteFileBytes(file, std::string(reinterpret_cast<const char*>(data), size))) return 0;
        ZIzeDavudaVeda g(nullptr);
        TImportStaging s;
        s.Grid = &g;
        try {
            ImportSheetRows(s, file.c_str(), [](const TImportFields& f) {
                for (int p = 0; p < ImportFieldSlots; ++p) {
                    if (f.Kinds[p] != K::Value) {
                        EXPECT_FALSE(f.Slots[p].empty()) << "field " << p;
                    }
                }
            });
        } catch (const Exception&) {
        }
        return 0;
    };
    for (const char* corpus : {"/fuzz/corpus-xls-import", "/fuzz/corpus"})
        EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR + std::string(corpus), stage), 2) << corpus;
}

}  // namespace
